#pragma once

#include "connection/life_guard.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tandry::devtests {

// A small test framework that runs inside the client: suites of named tests with expectations, run on the
// platform the client actually runs on.

struct TestFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TestResult {
    QString name;
    bool passed = false;
    double duration = 0; // ms, wall clock
    QString error;       // when failed
};

struct SuiteResult {
    QString name;
    QList<TestResult> tests;
};

// Every test runs as a coroutine; a synchronous one finishes before its task is handed back.
using TestFunction = std::function<QCoro::Task<>()>;

// Makes `name` the current suite while `body` declares its tests, then registers it (again: replaced in
// place). Suites declared inside another are registered on their own; the enclosing one only when it
// declares tests of its own.
void describe(const QString& name, const std::function<void()>& body);
// Fails with "it() must be called inside describe()" outside a suite.
void addTest(const QString& name, TestFunction test);
// A synchronous test as a coroutine.
TestFunction synchronously(std::function<void()> test);

// Adds a test to the current suite: a function that returns nothing, or a coroutine (`QCoro::Task<>`) that
// the runner awaits before the next test starts.
template <std::invocable Function> void it(const QString& name, Function test) {
    if constexpr (std::is_void_v<std::invoke_result_t<Function&>>)
        addTest(name, synchronously(std::function<void()>(std::move(test))));
    else
        addTest(name, TestFunction(std::move(test)));
}

class Expectation {
public:
    explicit Expectation(QVariant actual, bool negated = false);
    explicit Expectation(std::function<void()> function, bool negated = false);

    Expectation operator!() const; // the negated expectation (`not`)
    void toEqual(const QVariant& expected) const;
    void toBe(const QVariant& expected) const;
    void toBeTruthy() const;
    void toBeFalsy() const;
    void toBeGreaterThan(double n) const;
    void toThrow(const std::optional<QString>& part = std::nullopt) const;

private:
    QVariant m_actual;
    std::function<void()> m_function;
    bool m_isFunction = false;
    bool m_negated = false;
};

Expectation expect(const QVariant& actual);
template <std::invocable Function> Expectation expect(Function function) {
    return Expectation(std::function<void()>(std::move(function)));
}

// How a value reads in a failure text, and its JSON.
QString printed(const QVariant& value);
QString jsonOf(const QVariant& value);
// Identical values; byte arrays with the same bytes; objects and arrays with the same keys and deeply equal
// values (a byte array equals an object with its index keys).
bool deepEqual(const QVariant& a, const QVariant& b);

// Runs the registered suites on the calling thread's event loop: one test at a time, each awaited before the
// next starts, with a turn of the loop between two tests so that a window stays live. A run works on the
// suites as they were when it started, and unwinds with OwnerGone between two tests once `owner` has ended.
class TestRunner {
public:
    QCoro::Task<QList<SuiteResult>> runAll(LifeGuard::Token owner = {}) const;
    // Null for an unknown name.
    QCoro::Task<std::optional<SuiteResult>> runSuite(QString name, LifeGuard::Token owner = {}) const;
    QStringList getSuites() const;
    void clear();

    struct Suite {
        QString name;
        QList<QPair<QString, TestFunction>> tests;
    };
    void add(Suite suite);

private:
    QList<Suite> m_suites;
};

TestRunner& testRunner();

// Registers the built-in cryptography and encoding suites once.
void registerCryptoSuites();

} // namespace tandry::devtests
