/*
 * Loads one file of a session and holds the result for the screen. The three setters all lead to
 * startWhenReady(), which starts the coroutine load() once the inputs are complete. load() first
 * asks the session's machine for the git diff, then for the content, and publishes both together
 * through changed(). Since the model or the engine can go away while it waits, the coroutine
 * shares the flag m_alive with the destructor and checks it after each wait before touching a
 * member.
 */
#include "files/file_viewer_model.h"

#include "connection/life_guard.h"
#include "diff/diff_text.h"
#include "files/file_paths.h"
#include "files/time_limit.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

#include <QVariantMap>

namespace tandry {

namespace {

constexpr int kDiffTimeoutMs = 5000;
// The companion ends the diff after its own 5 s; the answer may take a little longer to come back.
constexpr std::chrono::milliseconds kDiffTimeLimit{15000};
constexpr std::chrono::milliseconds kReadTimeLimit{30000};

} // namespace

// With two lines per piece, "a\nb\nc\n" gives "a\nb" and "c". linesPerPiece must be at least 1, or
// end would not move past start and a non-empty text would loop for ever.
QStringList textPieces(const QString& text, int linesPerPiece) {
    QStringList pieces;
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        int lines = 0;
        while (lines < linesPerPiece) {
            const qsizetype next = text.indexOf(u'\n', end);
            if (next < 0) {
                end = text.size();
                break;
            }
            end = next + 1;
            ++lines;
        }
        // Comparing with the size here keeps a text that ends exactly at a piece's border from
        // gaining an empty last piece.
        const bool last = end >= text.size();
        // The piece's own last line break would draw as an empty line between pieces.
        pieces.append(text.mid(start, end - start - (!last || text.endsWith(u'\n') ? 1 : 0)));
        if (last)
            return pieces;
        start = end;
    }
}

FileViewerModel::FileViewerModel(QObject* parent)
    : QObject(parent) {
}

FileViewerModel::~FileViewerModel() {
    *m_alive = false; // a load still running drops its results
}

void FileViewerModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    emit inputChanged();
    startWhenReady();
}

void FileViewerModel::setSessionId(const QString& id) {
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    emit inputChanged();
    startWhenReady();
}

void FileViewerModel::setPathParameter(const QString& parameter) {
    if (parameter == m_pathParameter)
        return;
    m_pathParameter = parameter;
    // Must precede startWhenReady(), since load() takes its path from m_path, and inputChanged(),
    // which also announces the path, file name and language.
    m_path = decodePathParameter(parameter);
    emit inputChanged();
    startWhenReady();
}

QString FileViewerModel::fileName() const {
    return fileNameOf(m_path);
}

QString FileViewerModel::language() const {
    return highlightLanguageFor(m_path);
}

QVariantList FileViewerModel::diffLines() const {
    QVariantList lines;
    const int numberWidth = diffNumberWidth();
    for (const DiffTextLine& line : m_diffLines) {
        const QString number = shownLineNumber(line);
        // With a width of 3 the number "7" is shown as two blanks and "7"; a line without a number
        // keeps an empty text, not blanks.
        lines.append(QVariantMap{
            {QStringLiteral("text"), line.text.isEmpty() ? QStringLiteral(" ") : line.text},
            {QStringLiteral("kind"), diffTextKindName(line.kind)},
            {QStringLiteral("number"), number.isEmpty() ? number : number.rightJustified(numberWidth)}});
    }
    return lines;
}

int FileViewerModel::diffNumberWidth() const {
    qsizetype widest = 0;
    for (const DiffTextLine& line : m_diffLines)
        widest = std::max(widest, shownLineNumber(line).size());
    return int(widest);
}

QString FileViewerModel::longestDiffLine() const {
    // The views point into m_diff, and only the winner is copied out. Length is counted in UTF-16
    // units; of equally long lines the first wins.
    QStringView longest;
    for (const QStringView line : QStringView(m_diff).split(u'\n'))
        if (line.size() > longest.size())
            longest = line;
    return longest.toString();
}

void FileViewerModel::setMode(const QString& mode) {
    if (mode == m_mode || (mode != u"diff" && mode != u"file"))
        return;
    m_mode = mode;
    emit modeChanged();
}

void FileViewerModel::startWhenReady() {
    // m_started is not reset, so a model loads once: later input changes are announced but start
    // no second load.
    if (m_started || !m_sync || m_sessionId.isEmpty() || m_pathParameter.isEmpty())
        return;
    // Set before the call, because load() runs at once up to its first wait and can emit changed()
    // from there.
    m_started = true;
    // The returned task may be dropped: a QCoro coroutine starts eagerly and runs on without it.
    load();
}

QCoro::Task<> FileViewerModel::load() {
    // The copies live in the coroutine's own frame, so they stay valid after the model is
    // destroyed.
    const auto alive = m_alive;
    const QString path = m_path;
    const QString sessionId = m_sessionId;
    // Decided by name alone, with no request sent; changed() is then emitted before the setter
    // that started the load returns.
    if (hasBinaryExtension(path)) {
        m_isBinary = true;
        m_loading = false;
        emit changed();
        co_return;
    }
    try {
        const Session* session = m_sync->storage().session(sessionId);
        const QString folder = session ? session->metadataText(QStringLiteral("path")) : QString();
        QString diff;
        if (!folder.isEmpty()) {
            BashRequest request{gitDiffCommand(path), folder, kDiffTimeoutMs};
            QCoro::Task<ShellResult> call = sessionBash(*m_sync, sessionId, std::move(request));
            const std::optional<ShellResult> result = co_await withTimeLimit(std::move(call), kDiffTimeLimit);
            // The flag has to be tested first, because m_sync is itself a member of the model that
            // may be gone.
            if (!*alive || !m_sync)
                co_return;
            // The diff is optional: a timeout, a failed command or blank output leaves it empty,
            // and the file is still read.
            if (result && result->success && !result->stdoutText.trimmed().isEmpty())
                diff = result->stdoutText;
        }
        if (!m_sync)
            co_return; // the engine went away with the screen
        QCoro::Task<QJsonObject> read = sessionReadFile(*m_sync, sessionId, path);
        const std::optional<QJsonObject> answer = co_await withTimeLimit(std::move(read), kReadTimeLimit);
        if (!*alive)
            co_return;
        // Stored before the answer is looked at, so a diff remains available even when reading the
        // file fails.
        m_diff = diff;
        m_diffLines = numberedDiffText(m_diff);
        if (!answer) {
            m_error = QStringLiteral("Failed to load file");
        } else if (answer->value(QLatin1String("success")).toBool()) {
            const auto bytes =
                QByteArray::fromBase64Encoding(answer->value(QLatin1String("content")).toString().toLatin1(),
                                               QByteArray::AbortOnBase64DecodingErrors);
            // Content that is not valid base64 is shown as binary, not as an error.
            if (!bytes) {
                m_isBinary = true;
            } else {
                const FileContent content = classifyFileContent(*bytes);
                m_isBinary = content.isBinary;
                m_content = content.text;
            }
        } else {
            const QString error = answer->value(QLatin1String("error")).toString();
            m_error = error.isEmpty() ? QStringLiteral("Failed to read file") : error;
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // The exception may have come out of a wait, so the model may be gone here too. A throw
        // from the diff call also lands here and skips the read.
        if (!*alive)
            co_return;
        m_error = QStringLiteral("Failed to load file");
    }
    m_loading = false;
    // A diff switches the view to itself, overriding a mode set during loading. The fields are
    // complete before either signal, so handlers see the finished state.
    if (!m_diff.isEmpty()) {
        m_mode = QStringLiteral("diff");
        emit modeChanged();
    }
    emit changed();
}

} // namespace tandry
