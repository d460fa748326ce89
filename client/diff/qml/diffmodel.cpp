/*
 * Feeds a QML view with the rows of a text diff. The setters for texts and context only store a
 * value and ask for a recompute, which runs once control is back in the event loop. recompute()
 * then compares small inputs at once or hands larger ones to m_job, and both ways end in apply(),
 * which swaps the rows inside a model reset. Wrapping and colours leave the rows alone: they only
 * alter the HTML that data() builds on request.
 */
#include "diffmodel.h"

#include <QTimer>

namespace tandry {

DiffModel::DiffModel(QObject* parent)
    : QAbstractListModel(parent) {
    connect(&m_job, &DiffJob::finished, this, &DiffModel::apply);
}

int DiffModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, being a row itself, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DiffModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DiffRow& row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.kind == DiffRow::Kind::Header ? QStringLiteral("header") : QStringLiteral("line");
    case HeaderRole:
        return row.header;
    case LineTypeRole:
        return row.type == DiffLine::Type::Add      ? QStringLiteral("add")
               : row.type == DiffLine::Type::Remove ? QStringLiteral("remove")
                                                    : QStringLiteral("normal");
    case NumberRole:
        return row.number;
    case MarkRole:
        return row.mark;
    case ContentRole:
        return richText(row.spans);
    case PlainContentRole: {
        QString text;
        for (const DiffSpan& span : row.spans)
            text += span.text;
        return text;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> DiffModel::roleNames() const {
    return {{KindRole, "kind"},
            {HeaderRole, "header"},
            {LineTypeRole, "lineType"},
            {NumberRole, "number"},
            {MarkRole, "mark"},
            {ContentRole, "content"},
            {PlainContentRole, "plainContent"}};
}

void DiffModel::setOldText(const QString& text) {
    if (text == m_oldText)
        return;
    m_oldText = text;
    scheduleRecompute();
}

void DiffModel::setNewText(const QString& text) {
    if (text == m_newText)
        return;
    m_newText = text;
    scheduleRecompute();
}

void DiffModel::setContextLines(int lines) {
    if (lines == m_contextLines)
        return;
    m_contextLines = lines;
    scheduleRecompute();
}

void DiffModel::setWrapLines(bool wrap) {
    if (wrap == m_wrapLines)
        return;
    m_wrapLines = wrap;
    emit wrapLinesChanged();
    // With no rows the last index would be index(-1), which is invalid, so nothing is announced.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {ContentRole});
}

void DiffModel::setColour(QColor& slot, const QColor& colour) {
    if (slot == colour)
        return;
    slot = colour;
    emit coloursChanged();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {ContentRole});
}

// Setting both texts one after the other costs one diff, not two.
void DiffModel::scheduleRecompute() {
    emit inputChanged();
    if (m_pending)
        return;
    m_pending = true;
    // Passing this as the context drops the call if the model is destroyed first.
    QTimer::singleShot(0, this, [this] { recompute(); });
}

void DiffModel::recompute() {
    if (!m_pending)
        return;
    // Cleared before the work, because apply() emits diffChanged synchronously and a handler that
    // sets an input there must be able to schedule another run.
    m_pending = false;
    // Sizes count UTF-16 units: 5000 + 3191 = 8191 is compared here, 5000 + 3192 = 8192 goes to
    // the job.
    if (m_oldText.size() + m_newText.size() < kBackgroundThreshold) {
        // A job still running on earlier, larger texts could otherwise deliver late and replace
        // this newer result.
        m_job.cancel();
        apply(calculateUnifiedDiff(m_oldText, m_newText, m_contextLines));
        return;
    }
    // Large texts are compared on the thread pool, on copies; only the newest result is shown.
    m_job.start(m_oldText, m_newText, m_contextLines);
}

void DiffModel::apply(const UnifiedDiff& diff) {
    beginResetModel();
    // Rows may change only between the begin and end calls; the counts are stored before
    // diffChanged so that bindings read the new ones.
    m_rows = diffRows(diff);
    m_additions = diff.additions;
    m_deletions = diff.deletions;
    m_hunks = int(diff.hunks.size());
    endResetModel();
    emit diffChanged();
}

QString DiffModel::richText(const QList<DiffSpan>& spans) const {
    QString html = m_wrapLines ? QStringLiteral("<span style=\"white-space:pre-wrap\">")
                               : QStringLiteral("<span style=\"white-space:pre\">");
    for (const DiffSpan& span : spans) {
        // Escaped first, so angle brackets and ampersands in the compared text show as themselves
        // instead of acting as markup.
        const QString text = span.text.toHtmlEscaped();
        switch (span.style) {
        case DiffSpan::Style::Text:
            html += text;
            break;
        case DiffSpan::Style::LeadingDot:
            html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(m_dotColor.name(), text);
            break;
        case DiffSpan::Style::InlineAdded:
        case DiffSpan::Style::InlineRemoved: {
            const bool added = span.style == DiffSpan::Style::InlineAdded;
            // One arg() call takes all three values, so a "%1" within the line's text stays as it
            // is; chained calls would substitute into it.
            html += QStringLiteral("<span style=\"background-color:%1;color:%2\">%3</span>")
                        .arg((added ? m_inlineAddedBg : m_inlineRemovedBg).name(),
                             (added ? m_inlineAddedText : m_inlineRemovedText).name(), text);
            break;
        }
        }
    }
    return html + QStringLiteral("</span>");
}

} // namespace tandry
