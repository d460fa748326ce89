#pragma once

#include "sync/sync.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace tandry {

// The new-task screen (/tand/new): the title, and optionally the machine and folder the task is about, with
// the folders recently used there. What the user typed is kept as a draft until the task is added.
class NewTaskModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY syncChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputChanged)
    Q_PROPERTY(QString machineId READ machineId WRITE setMachineId NOTIFY inputChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY inputChanged)
    Q_PROPERTY(QString machineTitle READ machineTitle NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList machines READ machines NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList recentPaths READ recentPaths NOTIFY optionsChanged)

public:
    static constexpr int kRecentPathCount = 5;

    explicit NewTaskModel(QObject* parent = nullptr);

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString machineId() const { return m_machineId; }
    // Another machine clears the folder.
    void setMachineId(const QString& id);
    QString path() const { return m_path; }
    void setPath(const QString& path);

    // The chosen machine's name; "" with none.
    QString machineTitle() const;
    // [{id, title}] of the account's active machines, newest first.
    QVariantList machines() const;
    // [{path, subtitle, git}]: the chosen machine's first five folders; a git one says its branch.
    QVariantList recentPaths() const;

    // Adds the task (signed in, title not blank) with the folder and, when that folder is a recent one with a
    // known branch and remote, its git repository. Returns whether it was added.
    Q_INVOKABLE bool add();

signals:
    void syncChanged();
    void inputChanged();
    void optionsChanged();

private:
    QString account() const;
    void restoreDraft();
    void keepDraft();

    QPointer<Sync> m_sync;
    QList<QMetaObject::Connection> m_watches;
    QString m_title;
    QString m_machineId;
    QString m_path;
};

} // namespace tandry
