#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>

namespace tandry {

// Counts quick clicks: each click raises the count; a click more than `resetTimeout` ms after the previous
// one starts again from one. Reaching `requiredClicks` fires `triggered` and starts over.
class MultiClick : public QObject {
    Q_OBJECT
    Q_PROPERTY(int requiredClicks MEMBER m_required NOTIFY settingsChanged)
    Q_PROPERTY(int resetTimeout MEMBER m_resetTimeout NOTIFY settingsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit MultiClick(QObject* parent = nullptr);

    // ms on a steady clock; tests give their own.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    int count() const { return m_count; }
    // True when this click completed the series.
    Q_INVOKABLE bool click();

signals:
    void triggered();
    void countChanged();
    void settingsChanged();

private:
    std::function<qint64()> m_now;
    int m_required = 10;
    int m_resetTimeout = 2000;
    int m_count = 0;
    qint64 m_last = 0;
};

} // namespace tandry
