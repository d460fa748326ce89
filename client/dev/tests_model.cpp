/*
 * Runs the registered suites as coroutines and derives the rows, counts and text from the results
 * they leave in m_results. A run takes a token from m_guard, raises m_running, waits for the
 * runner and passes stayAlive before it touches the model again. The readers keep no cache: they
 * work everything out from m_results on each call, and changed() tells the bindings to read again
 * at the start and end of a run.
 */
#include "dev/tests_model.h"

namespace tandry {

using devtests::SuiteResult;
using devtests::testRunner;

TestsModel::TestsModel(QObject* parent)
    : QObject(parent) {
    devtests::registerCryptoSuites();
}

TestsModel::~TestsModel() {
    // Done in the destructor's body, while the members still exist, so a suspended run finds its
    // token ended instead of writing to a dead model.
    m_guard.end();
}

// Null when the suite has no result yet. The pointer leads into m_results and holds only until
// that list changes.
const SuiteResult* TestsModel::resultOf(const QString& name) const {
    for (const SuiteResult& result : m_results) {
        if (result.name == name)
            return &result;
    }
    return nullptr;
}

QVariantList TestsModel::suites() const {
    QVariantList rows;
    for (const QString& name : testRunner().getSuites()) {
        const SuiteResult* result = resultOf(name);
        int ok = 0;
        if (result) {
            for (const auto& test : result->tests)
                ok += test.passed ? 1 : 0;
        }
        // One pass out of two gives "failed" and "1/2 tests passed". A result without tests counts
        // as passed, since 0 equals 0.
        rows.append(QVariantMap{
            {"name", name},
            {"state", !result                      ? "none"
                      : ok == result->tests.size() ? "passed"
                                                   : "failed"},
            {"subtitle", !result ? QStringLiteral("Not run")
                                 : QStringLiteral("%1/%2 tests passed").arg(ok).arg(result->tests.size())}});
    }
    return rows;
}

QVariantList TestsModel::results() const {
    QVariantList suites;
    for (const SuiteResult& suite : m_results) {
        QVariantList tests;
        for (const auto& test : suite.tests)
            tests.append(
                QVariantMap{{"name", test.name},
                            {"passed", test.passed},
                            {"duration", QString::number(test.duration, 'f', 0) + QStringLiteral("ms")},
                            {"error", test.error}});
        suites.append(QVariantMap{{"name", suite.name}, {"tests", tests}});
    }
    return suites;
}

int TestsModel::total() const {
    int count = 0;
    for (const SuiteResult& suite : m_results)
        count += int(suite.tests.size());
    return count;
}

int TestsModel::passed() const {
    int count = 0;
    for (const SuiteResult& suite : m_results) {
        for (const auto& test : suite.tests)
            count += test.passed ? 1 : 0;
    }
    return count;
}

// A failed test takes a second line with its error. Durations are rounded to whole milliseconds,
// and no results give an empty string.
QString TestsModel::resultsText() const {
    QStringList lines;
    for (const SuiteResult& suite : m_results) {
        lines << suite.name + QStringLiteral(" Results");
        for (const auto& test : suite.tests) {
            lines << (test.passed ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ")) + test.name +
                         QStringLiteral(" (") + QString::number(test.duration, 'f', 0) +
                         QStringLiteral("ms)");
            if (!test.passed)
                lines << QStringLiteral("    ") + test.error;
        }
    }
    return lines.join(u'\n');
}

// A call during a run is dropped, not queued. The coroutine starts at once, so m_running is
// already set when this returns, and discarding the task does not stop it.
void TestsModel::runAll() {
    if (!m_running)
        runAllNow();
}

void TestsModel::runSuite(const QString& name) {
    if (!m_running)
        runSuiteNow(name);
}

QCoro::Task<> TestsModel::runAllNow() {
    // Taken before the first suspension, because afterwards the model may be gone.
    const LifeGuard::Token token = m_guard.token();
    m_running = true;
    m_results.clear();
    emit changed();
    try {
        // Held in a local until stayAlive has passed; assigning straight to m_results could write
        // to a deleted model.
        QList<SuiteResult> results = co_await testRunner().runAll(token);
        co_await stayAlive(token);
        m_results = std::move(results);
    } catch (const OwnerGone&) {
        // Leaves without reaching the lines below, which would use members of a model that no
        // longer exists.
        throw;
    } catch (...) {
        // A run that fails as a whole leaves no results.
        m_results.clear();
    }
    m_running = false;
    emit changed();
}

// The name is taken by value so the coroutine owns it: the caller's reference may be dead once the
// run suspends.
QCoro::Task<> TestsModel::runSuiteNow(QString name) {
    const LifeGuard::Token token = m_guard.token();
    m_running = true;
    emit changed();
    std::optional<SuiteResult> result = co_await testRunner().runSuite(name, token);
    co_await stayAlive(token);
    if (result) {
        // A suite run again replaces its earlier result, at the end of the list.
        m_results.removeIf([&](const SuiteResult& old) { return old.name == result->name; });
        m_results.append(std::move(*result));
    }
    // Lowered before the signal so that whoever reads running() in response sees the run as over.
    m_running = false;
    emit changed();
}

} // namespace tandry
