#pragma once

#include "diff/diff_job.h"
#include "diff/diff_rows.h"

#include <QAbstractListModel>
#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace tandry {

// The rows of a diff view: hunk headers and numbered lines whose content is rich text in the given colours.
// The diff is computed again only when a text or the context changes.
class DiffModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString oldText READ oldText WRITE setOldText NOTIFY inputChanged)
    Q_PROPERTY(QString newText READ newText WRITE setNewText NOTIFY inputChanged)
    Q_PROPERTY(int contextLines READ contextLines WRITE setContextLines NOTIFY inputChanged)
    Q_PROPERTY(int additions READ additions NOTIFY diffChanged)
    Q_PROPERTY(int deletions READ deletions NOTIFY diffChanged)
    Q_PROPERTY(int hunkCount READ hunkCount NOTIFY diffChanged)
    // Long lines wrap instead of being cut at the right.
    Q_PROPERTY(bool wrapLines READ wrapLines WRITE setWrapLines NOTIFY wrapLinesChanged)
    // The colours of the content's pieces (the theme's diff colours).
    Q_PROPERTY(QColor dotColor MEMBER m_dotColor WRITE setDotColor NOTIFY coloursChanged)
    Q_PROPERTY(QColor inlineAddedBg MEMBER m_inlineAddedBg WRITE setInlineAddedBg NOTIFY coloursChanged)
    Q_PROPERTY(QColor inlineAddedText MEMBER m_inlineAddedText WRITE setInlineAddedText NOTIFY coloursChanged)
    Q_PROPERTY(QColor inlineRemovedBg MEMBER m_inlineRemovedBg WRITE setInlineRemovedBg NOTIFY coloursChanged)
    Q_PROPERTY(
        QColor inlineRemovedText MEMBER m_inlineRemovedText WRITE setInlineRemovedText NOTIFY coloursChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "header" or "line"
        HeaderRole,
        LineTypeRole, // "normal", "remove" or "add"
        NumberRole,
        MarkRole,
        ContentRole, // rich text
        PlainContentRole,
    };

    explicit DiffModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString oldText() const { return m_oldText; }
    QString newText() const { return m_newText; }
    int contextLines() const { return m_contextLines; }
    void setOldText(const QString& text);
    void setNewText(const QString& text);
    void setContextLines(int lines);
    int additions() const { return m_additions; }
    int deletions() const { return m_deletions; }
    int hunkCount() const { return m_hunks; }
    bool wrapLines() const { return m_wrapLines; }
    void setWrapLines(bool wrap);

    void setDotColor(const QColor& c) { setColour(m_dotColor, c); }
    void setInlineAddedBg(const QColor& c) { setColour(m_inlineAddedBg, c); }
    void setInlineAddedText(const QColor& c) { setColour(m_inlineAddedText, c); }
    void setInlineRemovedBg(const QColor& c) { setColour(m_inlineRemovedBg, c); }
    void setInlineRemovedText(const QColor& c) { setColour(m_inlineRemovedText, c); }

    // The rich text of a line's pieces: blanks kept, dots, inline highlights; the line colour is the text's.
    QString richText(const QList<DiffSpan>& spans) const;

signals:
    void inputChanged();
    void diffChanged();
    void coloursChanged();
    void wrapLinesChanged();

private:
    void setColour(QColor& slot, const QColor& colour);
    void scheduleRecompute();
    void recompute();
    void apply(const UnifiedDiff& diff);

    // Texts longer than this together are compared off the event loop: pairing changed lines costs the
    // product of the removed and added line counts, which a rewritten file makes large.
    static constexpr qsizetype kBackgroundThreshold = 8 * 1024;

    QString m_oldText, m_newText;
    int m_contextLines = 3;
    bool m_wrapLines = false;
    bool m_pending = false;
    DiffJob m_job; // large texts; a newer input or the end of the model stops it
    QList<DiffRow> m_rows;
    int m_additions = 0, m_deletions = 0, m_hunks = 0;
    QColor m_dotColor{0xE8, 0xE8, 0xE8};
    QColor m_inlineAddedBg{0xAC, 0xFF, 0xA6}, m_inlineAddedText{0x0A, 0x3F, 0x0A};
    QColor m_inlineRemovedBg{0xFF, 0xCE, 0xCB}, m_inlineRemovedText{0x5A, 0x0A, 0x05};
};

} // namespace tandry
