#pragma once

#include "composer/active_word.h"
#include "connection/life_guard.h"
#include "sync/sync.h"
#include "sync/value_sync.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace tandry {

class Sync;

namespace composer {

// One row of the suggestion list.
struct Suggestion {
    enum class Kind { Command, File, Mention };
    Kind kind = Kind::Command;
    QString key;      // unique
    QString text;     // what replaces the active word
    QString title;    // command name, file name or mention name
    QString subtitle; // command description or the file's folder part
    bool isFolder = false;
};

// The suggestions for an active word: "/" completes the session's commands, "@" its files (five at most
// each).
class SuggestionSource {
public:
    virtual ~SuggestionSource() = default;
    virtual QCoro::Task<QList<Suggestion>> suggestions(QString sessionId, QString word) = 0;
};

// Commands from the store and files from the session's file search of the sync engine.
class SyncSuggestionSource : public SuggestionSource {
public:
    explicit SyncSuggestionSource(Sync* sync)
        : m_sync(sync) {}
    QCoro::Task<QList<Suggestion>> suggestions(QString sessionId, QString word) override;

private:
    QPointer<Sync> m_sync;
};

// The composer's suggestion list. The screen reports every text and selection change; the active word (or
// mention) is searched one word at a time, the newest waiting word next, and the rows replace the list.
class SuggestionEngine : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId NOTIFY inputChanged)
    Q_PROPERTY(QStringList prefixes MEMBER m_prefixes NOTIFY inputChanged)
    Q_PROPERTY(QStringList mentionCandidates MEMBER m_candidates NOTIFY inputChanged)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY changed)
    Q_PROPERTY(QString activeWord READ activeWord NOTIFY changed)

public:
    enum Role { KeyRole = Qt::UserRole + 1, TextRole, KindRole, TitleRole, SubtitleRole, IsFolderRole };

    explicit SuggestionEngine(QObject* parent = nullptr);
    ~SuggestionEngine() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    // Tests give their own source; null goes back to the sync engine's.
    void setSource(std::shared_ptr<SuggestionSource> source);

    int count() const { return int(m_rows.size()); }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QString activeWord() const { return m_word ? m_word->word : QString(); }

    // The text field's content and selection changed.
    Q_INVOKABLE void update(const QString& text, int selectionStart, int selectionEnd);
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void moveDown();
    // The text and caret after taking a row (the selected one, else the first, for -1); the list closes.
    Q_INVOKABLE QVariantMap apply(int row = -1);
    Q_INVOKABLE void clear();
    // One row as a record of its roles (empty past the end).
    Q_INVOKABLE QVariantMap row(int index) const;

signals:
    void inputChanged();
    void changed();

private:
    QCoro::Task<> search(QString word);
    void setRows(QList<Suggestion> rows);
    QList<Suggestion> mentionRows(const QString& typed) const;

    QPointer<Sync> m_sync;
    std::shared_ptr<SuggestionSource> m_source;
    QString m_sessionId;
    QStringList m_prefixes{QStringLiteral("@"), QStringLiteral("/"), QStringLiteral("#")};
    QStringList m_candidates;
    QString m_text;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    std::optional<ActiveWord> m_word;
    bool m_mention = false;
    QString m_searched; // the last word handed to the runner
    QList<Suggestion> m_rows;
    int m_selected = -1;
    LifeGuard m_life;
    std::unique_ptr<ValueSync<QString>> m_runner;
};

} // namespace composer
} // namespace tandry
