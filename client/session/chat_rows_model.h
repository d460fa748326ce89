#pragma once

#include <QDate>
#include <QIdentityProxyModel>
#include <QTimeZone>
#include <functional>

namespace tandry::session {

// The message list as the chat shows it: the source's rows (newest first) plus, for each, the day separator
// that stands above it (empty when none) and its clock time. A separator depends on the message and the next
// older one, so a row inserted or removed also refreshes its newer neighbour. A prompt's or reply's text that
// is one plain paragraph is given as that text (plainBody; null otherwise), so that its card draws it without
// the markdown view's blocks.
class ChatRowsModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    enum Role {
        SeparatorRole = Qt::UserRole + 100,
        ClockTimeRole,
        PlainBodyRole,
    };

    explicit ChatRowsModel(QObject* parent = nullptr);

    // The source must have a "createdAt" role.
    void setSourceModel(QAbstractItemModel* source) override;
    void setClock(std::function<qint64()> now, QTimeZone zone);
    // The labels name "Today" and "Yesterday": refreshes them all.
    void refreshLabels();
    // Refreshes them when the local calendar day has turned since they were last made; true if it had.
    bool refreshLabelsIfDayTurned();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    double createdAt(int row) const;
    void refreshRow(int row);
    QVariant plainBody(const QModelIndex& index) const;

    int m_createdAtRole = -1;
    int m_kindRole = -1;
    int m_textRole = -1;
    int m_displayTextRole = -1;
    std::function<qint64()> m_now;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QDate m_labelDay;
};

} // namespace tandry::session
