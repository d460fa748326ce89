#pragma once

#include "dev/test_runner.h"

#include "connection/life_guard.h"

#include <QObject>
#include <QVariantList>

namespace tandry {

// The test screen (/dev/tests): the registered suites, their results and the totals. One run at a time, on
// the window's event loop; a run ends when the screen goes. The results can be copied as text.
class TestsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList suites READ suites NOTIFY changed)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int passed READ passed NOTIFY changed)
    Q_PROPERTY(int failed READ failed NOTIFY changed)
    Q_PROPERTY(QString resultsText READ resultsText NOTIFY changed)

public:
    explicit TestsModel(QObject* parent = nullptr);
    ~TestsModel() override;

    QVariantList suites() const;
    QVariantList results() const;
    bool running() const { return m_running; }
    int total() const;
    int passed() const;
    int failed() const { return total() - passed(); }
    QString resultsText() const;

    Q_INVOKABLE void runAll();
    Q_INVOKABLE void runSuite(const QString& name);

signals:
    void changed();

private:
    const devtests::SuiteResult* resultOf(const QString& name) const;
    QCoro::Task<> runAllNow();
    QCoro::Task<> runSuiteNow(QString name);

    QList<devtests::SuiteResult> m_results;
    bool m_running = false;
    LifeGuard m_guard;
};

} // namespace tandry
