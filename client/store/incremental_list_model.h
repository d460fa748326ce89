#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace tandry {

// A list model that follows a new list of rows with the smallest steps it can find: rows gone are removed,
// new ones inserted, others moved, and a row whose contents changed is reported changed. Views keep their
// delegates, scroll position and focus; nothing is ever reset.
class IncrementalListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // `keyOf(row)` names a row; each key occurs once in `next`. Returns whether the number of rows changed.
    template <class Row, class KeyOf>
    bool followRows(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf) {
        const int before = int(rows.size());
        QHash<QString, int> wanted;
        for (int i = 0; i < int(next.size()); ++i)
            wanted.insert(keyOf(next[std::size_t(i)]), i);

        // Gone rows, in runs from the bottom.
        for (int last = int(rows.size()) - 1; last >= 0;) {
            if (wanted.contains(keyOf(rows[std::size_t(last)]))) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(keyOf(rows[std::size_t(first - 1)])))
                --first;
            beginRemoveRows({}, first, last);
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
            endRemoveRows();
            last = first - 1;
        }

        for (int i = 0; i < int(next.size()); ++i) {
            const QString key = keyOf(next[std::size_t(i)]);
            if (i < int(rows.size()) && keyOf(rows[std::size_t(i)]) != key) {
                // The row here moved down (the one after it is the one wanted here): one move takes it there.
                const int to = wanted.value(keyOf(rows[std::size_t(i)]), -1);
                if (to > i && i + 1 < int(rows.size()) && keyOf(rows[std::size_t(i + 1)]) == key) {
                    const int target = std::min(to, int(rows.size()) - 1);
                    beginMoveRows({}, i, i, {}, target + 1);
                    Row moved = std::move(rows[std::size_t(i)]);
                    rows.erase(rows.begin() + i);
                    rows.insert(rows.begin() + target, std::move(moved));
                    endMoveRows();
                }
            }
            if (i < int(rows.size()) && keyOf(rows[std::size_t(i)]) == key) {
                if (!(rows[std::size_t(i)] == next[std::size_t(i)])) {
                    rows[std::size_t(i)] = std::move(next[std::size_t(i)]);
                    emit dataChanged(index(i), index(i));
                }
                continue;
            }
            int from = -1;
            for (int j = i + 1; j < int(rows.size()); ++j) {
                if (keyOf(rows[std::size_t(j)]) == key) {
                    from = j;
                    break;
                }
            }
            if (from < 0) {
                beginInsertRows({}, i, i);
                rows.insert(rows.begin() + i, std::move(next[std::size_t(i)]));
                endInsertRows();
                continue;
            }
            beginMoveRows({}, from, from, {}, i);
            Row moved = std::move(rows[std::size_t(from)]);
            rows.erase(rows.begin() + from);
            rows.insert(rows.begin() + i, std::move(moved));
            endMoveRows();
            if (!(rows[std::size_t(i)] == next[std::size_t(i)])) {
                rows[std::size_t(i)] = std::move(next[std::size_t(i)]);
                emit dataChanged(index(i), index(i));
            }
        }
        return before != int(rows.size());
    }
};

} // namespace tandry
