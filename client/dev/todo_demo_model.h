#pragma once

#include <QAbstractListModel>
#include <functional>

namespace tandry {

// The to-do demo's items: added at the top, shuffled, shown by the task list (ticking and dragging change
// nothing here). Held only while the screen is shown.
class TodoDemoModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { TaskIdRole = Qt::UserRole + 1, TitleRole, DoneRole };
    // A whole number in [0, bound): injectable so the shuffle can be tested.
    using Random = std::function<int(int bound)>;

    explicit TodoDemoModel(QObject* parent = nullptr);

    void setRandom(Random random) { m_random = std::move(random); }
    int count() const { return int(m_items.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new open item with a random id at the top; blank titles are ignored. Returns whether one was added.
    Q_INVOKABLE bool add(const QString& title);
    // A uniform random permutation (Fisher-Yates).
    Q_INVOKABLE void shuffle();
    // The slot a row dragged to `y` would drop into: round(y / 68), kept within the list.
    Q_INVOKABLE int slotForY(double y, int count) const;
    Q_INVOKABLE QStringList titles() const;

signals:
    void countChanged();

private:
    struct Item {
        QString id, title;
        bool done = false;
    };
    QList<Item> m_items;
    Random m_random;
};

} // namespace tandry
