#pragma once

#include "store/incremental_list_model.h"
#include "sync/sync.h"
#include "tasks/task_list.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace tandry {

// What the task screens bind to: the open tasks in their order (rows), one task's details, and the changes.
// Every change shows at once and is written in the background (see TaskList); a task whose change waits
// for the server says so (unsaved).
class TasksModel : public IncrementalListModel {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY syncChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The realtime connection as the list's header shows it: "connected", "connecting", "disconnected" or
    // "error"; "" for any other state (no status line then).
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, DoneRole, UnsavedRole };
    static constexpr int kRowHeight = 56;
    static constexpr int kRowSpacing = 12;

    explicit TasksModel(QObject* parent = nullptr);
    ~TasksModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    int revision() const { return m_revision; }
    QString connectionStatus() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A dragged row's slot: round(y / (height + spacing)), kept inside the list.
    Q_INVOKABLE static int slotForY(double y, int count);
    // Whether a key typed on a task's details opens a new task: one printable character, without Control,
    // Alt or Command (Escape, Return, Backspace and the like carry text too, but print nothing).
    Q_INVOKABLE static bool opensNewTask(const QString& text, int modifiers);

    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void moveOpen(const QString& id, int slot);
    Q_INVOKABLE void remove(const QString& id);
    // Saves a title (not blank, changed) or a description (changed) as the task view does.
    Q_INVOKABLE void saveTitle(const QString& id, const QString& title, const QString& description);
    Q_INVOKABLE void saveDescription(const QString& id, const QString& description);
    // What is being typed into a task's title or description ("title" or "description"), kept until it is
    // saved; an edit the program closed on is saved when the list is next loaded.
    Q_INVOKABLE void keepEdit(const QString& id, const QString& field, const QString& text);
    Q_INVOKABLE void dropEdit(const QString& id, const QString& field);
    // {title?, description?} of the edits kept for the task.
    Q_INVOKABLE QVariantMap keptEdit(const QString& id) const;
    // {found, title, description, done, unsaved, sessions: [{sessionId, title}]}; unsaved: a change of it
    // waits for the server.
    Q_INVOKABLE QVariantMap detail(const QString& id) const;
    // Keeps the hand-off for the new-session screen and returns its id ("Work on task" or "Clarify").
    Q_INVOKABLE QString handOff(const QString& id, bool clarify) const;

signals:
    void syncChanged();
    void countChanged();
    void revisionChanged();
    void connectionStatusChanged();

private:
    void reread();
    void saveKeptEdits();
    QString account() const;

    QPointer<Sync> m_sync;
    std::unique_ptr<tasks::TaskList> m_list;
    QMetaObject::Connection m_watch;
    QMetaObject::Connection m_writesWatch;
    QMetaObject::Connection m_statusWatch;
    std::vector<QJsonObject> m_rows;
    int m_revision = 0;
    bool m_editsSaved = false;
};

} // namespace tandry
