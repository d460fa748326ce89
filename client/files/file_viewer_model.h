#pragma once

#include "diff/diff_text.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <memory>

namespace tandry {

// A text cut into pieces of `linesPerPiece` lines (each without its last line break), so that a long file is
// laid out only where it is shown. An empty text is one empty piece.
QStringList textPieces(const QString& text, int linesPerPiece);

// One file of a session for the file screen: its git diff (when the session has a folder) and its content,
// or why it cannot be shown. Loads once the sync engine, session and path parameter are all set.
class FileViewerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY inputChanged)
    Q_PROPERTY(QString pathParameter READ pathParameter WRITE setPathParameter NOTIFY inputChanged)
    Q_PROPERTY(QString path READ path NOTIFY inputChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY inputChanged)
    Q_PROPERTY(QString language READ language NOTIFY inputChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool isBinary READ isBinary NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
    // The content in pieces of `linesPerPiece` lines, one text item each.
    Q_PROPERTY(QStringList contentPieces READ contentPieces NOTIFY changed)
    Q_PROPERTY(int linesPerPiece READ linesPerPiece CONSTANT)
    Q_PROPERTY(QString diff READ diff NOTIFY changed)
    // The diff's lines: {text, kind, number} with the kinds of diffTextKindName and the number the line
    // shows, padded to diffNumberWidth (empty for none); an empty line is one blank.
    Q_PROPERTY(QVariantList diffLines READ diffLines NOTIFY changed)
    // The characters every shown number is padded to (0 when no line has one), for one gutter width.
    Q_PROPERTY(int diffNumberWidth READ diffNumberWidth NOTIFY changed)
    // The diff's longest line, which sets how far its rows reach when scrolled sideways.
    Q_PROPERTY(QString longestDiffLine READ longestDiffLine NOTIFY changed)
    // "diff" or "file": the view shown; starts on the diff when there is one.
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)

public:
    explicit FileViewerModel(QObject* parent = nullptr);
    ~FileViewerModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& id);
    QString pathParameter() const { return m_pathParameter; }
    void setPathParameter(const QString& parameter);
    QString path() const { return m_path; }
    QString fileName() const;
    QString language() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool isBinary() const { return m_isBinary; }
    QString content() const { return m_content; }
    QStringList contentPieces() const { return textPieces(m_content, linesPerPiece()); }
    static constexpr int linesPerPiece() { return 200; }
    QString diff() const { return m_diff; }
    QVariantList diffLines() const;
    int diffNumberWidth() const;
    QString longestDiffLine() const;
    QString mode() const { return m_mode; }
    void setMode(const QString& mode);

signals:
    void inputChanged();
    void changed();
    void modeChanged();

private:
    void startWhenReady();
    QCoro::Task<> load();

    QPointer<Sync> m_sync;
    QString m_sessionId, m_pathParameter, m_path;
    bool m_started = false;
    bool m_loading = true;
    QString m_error;
    bool m_isBinary = false;
    QString m_content, m_diff;
    QList<DiffTextLine> m_diffLines;
    QString m_mode = QStringLiteral("file");
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tandry
