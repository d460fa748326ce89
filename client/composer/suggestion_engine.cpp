/*
 * Offers completions for the word at the cursor and puts the chosen one into the text. update()
 * finds that word: names from m_candidates are matched on the spot, while other words go through
 * m_runner to search(), which asks a SuggestionSource and may finish much later. Both paths end in
 * setRows(), which replaces the list model's rows and adjusts the selection. apply() works on the
 * text and selection stored by the last update(), so QML has to report edits there before applying
 * a row.
 */
#include "composer/suggestion_engine.h"

#include "composer/slash_commands.h"
#include "composer/suggestion_selection.h"
#include "connection/life_guard.h"
#include "files/time_limit.h"
#include "sync/sync.h"

#include <chrono>

namespace tandry::composer {

namespace {

constexpr int kSuggestionLimit = 5;
constexpr std::chrono::milliseconds kFileSearchLimit{10000};

QString kindName(Suggestion::Kind kind) {
    switch (kind) {
    case Suggestion::Kind::File:
        return QStringLiteral("file");
    case Suggestion::Kind::Mention:
        return QStringLiteral("mention");
    case Suggestion::Kind::Command:
        break;
    }
    return QStringLiteral("command");
}

// A search that fails or takes longer than 10 seconds looks like one without matches. OwnerGone is
// let through so that the waiting coroutine ends as well. The caller makes sure that sync is not
// null.
QCoro::Task<QList<FileItem>> findFiles(QPointer<Sync> sync, QString sessionId, QString query) {
    try {
        QCoro::Task<QList<FileItem>> call =
            sync->gitStatusSync().searchFiles(sessionId, query, kSuggestionLimit);
        const auto found = co_await withTimeLimit(std::move(call), kFileSearchLimit);
        co_return found.value_or(QList<FileItem>{});
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        co_return QList<FileItem>{};
    }
}

} // namespace

// "/comp" searches the commands for "comp" and can give a row with key "cmd-compact" and text
// "/compact"; "@But" searches the session's files for "But". A word with another first character
// gives no rows. The text keeps its prefix because it replaces the typed word as a whole.
QCoro::Task<QList<Suggestion>> SyncSuggestionSource::suggestions(QString sessionId, QString word) {
    QList<Suggestion> rows;
    if (word.isEmpty() || !m_sync)
        co_return rows;
    const QString rest = word.mid(1);
    if (word.startsWith(u'/')) {
        const auto commands =
            searchCommands(allCommands(m_sync->storage(), sessionId), rest, kSuggestionLimit);
        for (const SlashCommand& command : commands)
            rows.append({Suggestion::Kind::Command, "cmd-" + command.command, "/" + command.command,
                         command.command, command.description, false});
    } else if (word.startsWith(u'@')) {
        const QList<FileItem> files = co_await findFiles(m_sync, sessionId, rest);
        for (const FileItem& file : files)
            rows.append({Suggestion::Kind::File, "file-" + file.fullPath, "@" + file.fullPath, file.fileName,
                         file.filePath, file.fileType == u"folder"});
    }
    co_return rows;
}

SuggestionEngine::SuggestionEngine(QObject* parent)
    : QAbstractListModel(parent) {
    const LifeGuard::Token token = m_life.token();
    // The runner calls this with the word to look up. The token is taken once here and checked
    // before the member function is entered, as a run may begin after the engine is gone.
    m_runner = std::make_unique<ValueSync<QString>>([this, token](QString word) -> QCoro::Task<> {
        co_await stayAlive(token);
        co_await search(word);
    });
}

SuggestionEngine::~SuggestionEngine() {
    // The guard ends before the runner is stopped, so a search still waiting for its source does
    // not write rows into a model that is being destroyed.
    m_life.end();
    m_runner->stop();
}

int SuggestionEngine::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SuggestionEngine::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Suggestion& row = m_rows[index.row()];
    switch (role) {
    case KeyRole:
        return row.key;
    case TextRole:
        return row.text;
    case KindRole:
        return kindName(row.kind);
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case IsFolderRole:
        return row.isFolder;
    default:
        return {};
    }
}

QHash<int, QByteArray> SuggestionEngine::roleNames() const {
    return {{KeyRole, "key"},     {TextRole, "text"},         {KindRole, "kind"},
            {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {IsFolderRole, "isFolder"}};
}

void SuggestionEngine::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    emit inputChanged();
}

void SuggestionEngine::setSource(std::shared_ptr<SuggestionSource> source) {
    m_source = std::move(source);
}

void SuggestionEngine::setSelectedIndex(int index) {
    // Anything outside the rows becomes -1, which stands for no selection; m_selected therefore
    // never points past the list.
    const int bounded = index >= 0 && index < m_rows.size() ? index : -1;
    if (bounded == m_selected)
        return;
    m_selected = bounded;
    emit changed();
}

void SuggestionEngine::update(const QString& text, int selectionStart, int selectionEnd) {
    m_text = text;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    m_mention = false;
    m_word.reset();
    // Mention candidates are tried first, so a word that matches one is completed from the names
    // and is not also looked up as a file.
    if (!m_candidates.isEmpty()) {
        m_word = findMention(text, selectionStart, selectionEnd, m_candidates);
        m_mention = m_word.has_value();
    }
    if (!m_word)
        m_word = findActiveWord(text, selectionStart, selectionEnd, m_prefixes);
    if (!m_word) {
        // Forgetting the last word makes the same word search again when it is typed anew after
        // the list was closed.
        m_searched.clear();
        setRows({});
        return;
    }
    if (m_mention) {
        m_searched.clear();
        setRows(mentionRows(m_word->word.mid(1)));
        return;
    }
    // Moving the cursor within the same word does not start another search. For a new word the old
    // rows stay until its results arrive, which avoids a list that flickers on each key.
    if (m_word->word != m_searched) {
        m_searched = m_word->word;
        m_runner->setValue(m_word->word);
    }
    emit changed();
}

// Compares the beginning of the names without regard to case: "an" finds "Anna" but not "Joanna".
// Nothing typed after the "@" lists all candidates.
QList<Suggestion> SuggestionEngine::mentionRows(const QString& typed) const {
    QList<Suggestion> rows;
    const QString lower = typed.toLower();
    for (const QString& name : m_candidates)
        if (name.toLower().startsWith(lower))
            rows.append({Suggestion::Kind::Mention, "mention-" + name, "@" + name, name, {}, false});
    return rows;
}

QCoro::Task<> SuggestionEngine::search(QString word) {
    const LifeGuard::Token token = m_life.token();
    // The local shared pointer keeps the source alive during the wait, even if setSource()
    // replaces it. The fallback is created for each search, so it uses the engine that is set at
    // that time.
    std::shared_ptr<SuggestionSource> source = m_source;
    if (!source)
        source = std::make_shared<SyncSuggestionSource>(m_sync.data());
    QList<Suggestion> rows;
    try {
        rows = co_await source->suggestions(m_sessionId, word);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        rows.clear(); // a failing source shows nothing
    }
    co_await stayAlive(token);
    // Results that arrive once the word is gone would reopen a closed list.
    if (m_word && !m_mention)
        setRows(std::move(rows));
}

void SuggestionEngine::setRows(QList<Suggestion> rows) {
    const int previousCount = int(m_rows.size());
    // Worked out before the rows are replaced, since it needs the old count and the old selection.
    const int selected = selectionAfterResults(previousCount, m_selected, int(rows.size()));
    // An empty list that stays empty needs no model reset, so typing ordinary text does not
    // disturb the view.
    if (rows.isEmpty() && m_rows.isEmpty() && m_selected == selected)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    m_selected = selected;
    endResetModel();
    emit changed();
}

void SuggestionEngine::moveUp() {
    setSelectedIndex(selectionMovedUp(m_selected, count()));
}

void SuggestionEngine::moveDown() {
    setSelectedIndex(selectionMovedDown(m_selected, count()));
}

QVariantMap SuggestionEngine::apply(int row) {
    if (m_rows.isEmpty())
        return {};
    // An invalid row such as -1 means the selected one, or the first when nothing is selected. The
    // rows are known not to be empty here, so index 0 exists.
    const int chosen = row >= 0 && row < m_rows.size() ? row : (m_selected >= 0 ? m_selected : 0);
    const QString suggestion = m_rows[chosen].text;
    const AppliedText applied = m_mention && m_word ? applyMention(m_text, *m_word, suggestion)
                                                    : applySuggestion(m_text, m_selectionStart,
                                                                      m_selectionEnd, suggestion, m_prefixes);
    // Brings the engine in line with the new text and cursor right away; the list closes or
    // changes before QML has put the returned text into its field.
    update(applied.text, applied.cursorPosition, applied.cursorPosition);
    return {{QStringLiteral("text"), applied.text},
            {QStringLiteral("cursorPosition"), applied.cursorPosition}};
}

QVariantMap SuggestionEngine::row(int index) const {
    QVariantMap record;
    if (index < 0 || index >= m_rows.size())
        return record;
    // Goes through roleNames(), so a role added there and in data() shows up here under the same
    // name.
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        record.insert(QString::fromLatin1(it.value()), data(this->index(index), it.key()));
    return record;
}

void SuggestionEngine::clear() {
    // With the word gone, search() discards results that are still on their way, so they cannot
    // open the list again.
    m_word.reset();
    m_searched.clear();
    setRows({});
}

} // namespace tandry::composer
