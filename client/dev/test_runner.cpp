/*
 * Collects named suites of tests and runs them one after another as coroutines, turning what a
 * test throws into a recorded result. describe() pushes an entry on a stack, addTest() fills the
 * innermost entry, and the finished entry moves to the shared runner. Expectations compare
 * QVariants and throw TestFailure, which runOne() catches together with the time taken. The stack
 * and the runner are statics without a lock, so declaring and running belong on one thread.
 */
#include "dev/test_runner.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimer>

#include <cmath>

namespace tandry::devtests {

namespace {

// A suite whose body is still running. holdsSuites is set by a describe() called directly inside
// it and decides whether a suite without tests is listed.
struct Collecting {
    QString name;
    QList<QPair<QString, TestFunction>> tests;
    bool holdsSuites = false;
};

// The suites being declared, innermost last.
QList<Collecting>& declaring() {
    // Created on first use, so describe() also works from a static initialiser.
    static QList<Collecting> stack;
    return stack;
}

QJsonValue toJson(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray) {
        QJsonObject indexed;
        const QByteArray bytes = value.toByteArray();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            indexed.insert(QString::number(i), int(quint8(bytes[i])));
        return indexed;
    }
    return QJsonValue::fromVariant(value);
}

// The types deepEqual() compares key by key; other values are compared whole.
bool isObjectLike(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::QByteArray || type == QMetaType::QVariantList ||
           type == QMetaType::QVariantMap || type == QMetaType::QStringList;
}

// Brings lists and byte arrays to the shape of a map: ["a", "b"] becomes {"0": "a", "1": "b"}. The
// quint8 cast keeps byte 0xFF at 255 instead of -1.
QVariantMap keyed(const QVariant& value) {
    QVariantMap map;
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            map.insert(QString::number(i), int(quint8(bytes[i])));
    } else if (value.typeId() == QMetaType::QVariantMap) {
        map = value.toMap();
    } else {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            map.insert(QString::number(i), list[i]);
    }
    return map;
}

// Other numeric types, such as float or short, are not counted, so toBe() compares those by exact
// type.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Invalid, null, false, empty text, zero and NaN are false. An empty list or map reaches the
// default and is true.
bool truthy(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return !value.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    case QMetaType::Double: {
        const double number = value.toDouble();
        return number != 0 && !std::isnan(number);
    }
    default:
        return true;
    }
}

// The text travels as UTF-8 in the exception, and runOne() reads it back as UTF-8.
[[noreturn]] void fail(const QString& text) {
    throw TestFailure(text.toStdString());
}

// A synchronous test, finished by the time its task is handed back.
QCoro::Task<> atOnce(std::function<void()> test) {
    // A throw here does not leave the call: the coroutine keeps it in the task, and it comes out
    // at the co_await in runOne().
    test();
    co_return;
}

// One turn of the event loop: what the window has waiting is drawn and handled before the next test.
QCoro::Task<> nextTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
}

// Name and test are taken by value because the coroutine may be suspended after the caller's own
// copies have gone.
QCoro::Task<TestResult> runOne(QString name, TestFunction test) {
    TestResult result{name, false, 0, {}};
    QElapsedTimer clock;
    clock.start();
    try {
        co_await test();
        result.passed = true;
    } catch (const OwnerGone&) {
        // Handled ahead of the general handlers, which would record the end of the owner as a
        // failed test and let the run go on.
        throw;
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
    } catch (...) {
        result.error = QStringLiteral("Unknown error");
    }
    // Taken for failed tests too; 2,500,000 ns gives 2.5 ms.
    result.duration = double(clock.nsecsElapsed()) / 1e6;
    co_return result;
}

QCoro::Task<SuiteResult> runSuiteOf(TestRunner::Suite suite, LifeGuard::Token owner) {
    SuiteResult result{suite.name, {}};
    for (const auto& test : suite.tests) {
        co_await nextTurn();
        // The owner may end during the turn of the loop, so this is checked before the test
        // starts, and again after it because the test may suspend as well.
        co_await stayAlive(owner);
        TestResult one = co_await runOne(test.first, test.second);
        co_await stayAlive(owner);
        result.tests.append(std::move(one));
    }
    co_return result;
}

} // namespace

void describe(const QString& name, const std::function<void()>& body) {
    // The enclosing suite is marked before this one is pushed, while it is still the last entry.
    if (!declaring().isEmpty())
        declaring().last().holdsSuites = true;
    declaring().append(Collecting{name, {}, false});
    try {
        body();
    } catch (...) {
        // Without this, a body that throws would leave its suite as the current one and later
        // tests would land in it. Nothing is registered for it.
        declaring().removeLast();
        throw;
    }
    // With A holding only B, B is registered and A is not. If A also has a test of its own, both
    // are, B first. A suite with neither tests nor inner suites is still listed.
    Collecting done = declaring().takeLast();
    // An enclosing suite that only holds other suites is not listed: its tests would be theirs again.
    if (!done.tests.isEmpty() || !done.holdsSuites)
        testRunner().add(TestRunner::Suite{done.name, done.tests});
}

void addTest(const QString& name, TestFunction test) {
    if (declaring().isEmpty())
        throw std::logic_error("it() must be called inside describe()");
    declaring().last().tests.append({name, std::move(test)});
}

// Each call hands atOnce() a fresh copy of the function, so the same test can be run again.
TestFunction synchronously(std::function<void()> test) {
    return [test = std::move(test)] {
        return atOnce(test);
    };
}

// A number as a script prints it: the shortest text that reads back the same, plain between 1e-7 and 1e21,
// otherwise with an exponent of no leading zeros ("1e+21", "1e-7").
QString printedNumber(double number) {
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Also catches negative zero, which would otherwise print with its sign.
    if (number == 0)
        return QStringLiteral("0");
    const double size = std::fabs(number);
    if (size >= 1e-7 && size < 1e21)
        return QString::number(number, 'f', QLocale::FloatingPointShortest);
    // Qt pads the exponent to two digits: 5e-8 comes as "5e-08". The scan starts after the "e" and
    // the sign and removes zeros, giving "5e-8", but stops before the last digit so that one
    // always remains.
    QString text = QString::number(number, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(u'e');
    qsizetype digits = e + 2;
    while (digits < text.size() - 1 && text[digits] == u'0')
        text.remove(digits, 1);
    return text;
}

// Invalid and null variants read differently, "undefined" and "null", so invalid is tested first:
// isNull() holds for it as well.
QString printed(const QVariant& value) {
    if (!value.isValid())
        return QStringLiteral("undefined");
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return printedNumber(value.toDouble());
    case QMetaType::QByteArray: {
        QStringList parts;
        for (const char byte : value.toByteArray())
            parts << QString::number(quint8(byte));
        return parts.join(u',');
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        // Null items leave an empty place and inner lists run into the outer one: [1, null, [2,
        // 3]] reads "1,,2,3".
        for (const QVariant& item : value.toList())
            parts << (item.isNull() ? QString() : printed(item));
        return parts.join(u',');
    }
    case QMetaType::QVariantMap:
        return QStringLiteral("[object Object]");
    default:
        return value.toString();
    }
}

QString jsonOf(const QVariant& value) {
    // A byte array reads as an object of its indexes, in the order of the indexes (a JSON object sorts them
    // as text: "10" before "2").
    if (value.typeId() == QMetaType::QByteArray) {
        QStringList members;
        const QByteArray bytes = value.toByteArray();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            members << QStringLiteral("\"%1\":%2").arg(i).arg(quint8(bytes[i]));
        return u'{' + members.join(u',') + u'}';
    }
    const QJsonValue json = toJson(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    // A single value: wrapped, then unwrapped.
    const QString wrapped = QString::fromUtf8(QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact));
    // A JSON document holds only an object or array at its top, so 5 is written as "[5]" and the
    // two brackets are cut off.
    return wrapped.mid(1, wrapped.size() - 2);
}

// Containers are compared by key at every depth, so the list ["a"] equals the map {"0": "a"}.
bool deepEqual(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (isObjectLike(a) && isObjectLike(b)) {
        const QVariantMap left = keyed(a);
        const QVariantMap right = keyed(b);
        // With equal sizes, finding each left key on the right proves the key sets are the same,
        // so one walk is enough.
        if (left.size() != right.size())
            return false;
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (!right.contains(it.key()) || !deepEqual(it.value(), right.value(it.key())))
                return false;
        }
        return true;
    }
    // Values of different types go on only if both convert to a number and neither is text: int 1
    // can match double 1.0, while "1" never matches 1.
    if (a.typeId() != b.typeId() && !(a.canConvert<double>() && b.canConvert<double>() &&
                                      a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString))
        return false;
    return a == b;
}

Expectation::Expectation(QVariant actual, bool negated)
    : m_actual(std::move(actual))
    , m_negated(negated) {
}

// The function is only stored here and first called by toThrow(). The other matchers would see
// m_actual, which stays invalid.
Expectation::Expectation(std::function<void()> function, bool negated)
    : m_function(std::move(function))
    , m_isFunction(true)
    , m_negated(negated) {
}

// Returns a changed copy and leaves this one as it was; negating twice restores the first meaning.
Expectation Expectation::operator!() const {
    Expectation negated = *this;
    negated.m_negated = !m_negated;
    return negated;
}

void Expectation::toEqual(const QVariant& expected) const {
    // One comparison covers both directions: a mismatch fails when not negated, a match fails when
    // negated. The matchers for truth and size use the same form.
    if (deepEqual(m_actual, expected) == m_negated)
        fail(QStringLiteral("Expected ") + jsonOf(expected) +
             (m_negated ? QStringLiteral(" to not equal ") : QStringLiteral(" but got ")) + jsonOf(m_actual));
}

// Int 3 matches double 3.0, and integers beyond 2^53 can match a neighbour once converted.
// Anything else needs the same type and an equal value, so "3" does not match 3.
void Expectation::toBe(const QVariant& expected) const {
    // One number type, as the platform the suites were written for has.
    const bool same = isNumber(m_actual) && isNumber(expected)
                          ? m_actual.toDouble() == expected.toDouble()
                          : m_actual.typeId() == expected.typeId() && m_actual == expected;
    if (same == m_negated)
        fail(QStringLiteral("Expected ") + printed(expected) +
             (m_negated ? QStringLiteral(" to not be ") : QStringLiteral(" but got ")) + printed(m_actual));
}

void Expectation::toBeTruthy() const {
    if (truthy(m_actual) == m_negated)
        fail((m_negated ? QStringLiteral("Expected falsy value but got ")
                        : QStringLiteral("Expected truthy value but got ")) +
             printed(m_actual));
}

void Expectation::toBeFalsy() const {
    // The ! applies before the ==, so this compares "is falsy" with the negation.
    if (!truthy(m_actual) == m_negated)
        fail((m_negated ? QStringLiteral("Expected truthy value but got ")
                        : QStringLiteral("Expected falsy value but got ")) +
             printed(m_actual));
}

// A value that cannot be converted counts as 0.
void Expectation::toBeGreaterThan(double n) const {
    if ((m_actual.toDouble() > n) == m_negated)
        fail(QStringLiteral("Expected ") + printed(m_actual) +
             (m_negated ? QStringLiteral(" to not be greater than ")
                        : QStringLiteral(" to be greater than ")) +
             printed(n));
}

void Expectation::toThrow(const std::optional<QString>& part) const {
    // Holds for the negated form too: a plain value fails either way.
    if (!m_isFunction)
        fail(QStringLiteral("toThrow can only be used with functions"));
    // The try block only records the outcome. A fail() inside it would be caught by these same
    // handlers and taken for the function's own error.
    std::optional<QString> message;
    try {
        m_function();
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        // Something thrown that is no std::exception still counts as thrown, with an empty
        // message.
        message = QString();
    }
    // When negated, `part` plays no role: any throw at all fails.
    if (m_negated) {
        if (message)
            fail(QStringLiteral("Expected function to not throw but it did"));
        return;
    }
    if (!message)
        fail(QStringLiteral("Expected function to throw but it did not"));
    if (part && !message->contains(*part))
        fail(QStringLiteral("Expected error message to include \"") + *part +
             QStringLiteral("\" but got \"") + *message + QStringLiteral("\""));
}

Expectation expect(const QVariant& actual) {
    return Expectation(actual);
}

void TestRunner::add(Suite suite) {
    for (Suite& existing : m_suites) {
        // Names are unique over the whole list, nested suites included, since they are registered
        // without their parent's name. A repeated name keeps the old position.
        if (existing.name == suite.name) {
            existing = std::move(suite);
            return;
        }
    }
    m_suites.append(std::move(suite));
}

QCoro::Task<QList<SuiteResult>> TestRunner::runAll(LifeGuard::Token owner) const {
    // A test may call describe() or clear() while the run is suspended, which would upset a loop
    // over m_suites itself.
    const QList<Suite> suites = m_suites;
    QList<SuiteResult> results;
    for (const Suite& suite : suites) {
        SuiteResult result = co_await runSuiteOf(suite, owner);
        results.append(std::move(result));
    }
    co_return results;
}

QCoro::Task<std::optional<SuiteResult>> TestRunner::runSuite(QString name, LifeGuard::Token owner) const {
    // A copy, since a pointer into m_suites could dangle by the time the awaited tests finish.
    std::optional<Suite> found;
    for (const Suite& suite : m_suites) {
        if (suite.name == name)
            found = suite;
    }
    if (!found)
        co_return std::nullopt;
    SuiteResult result = co_await runSuiteOf(*found, owner);
    co_return result;
}

QStringList TestRunner::getSuites() const {
    QStringList names;
    for (const Suite& suite : m_suites)
        names.append(suite.name);
    return names;
}

void TestRunner::clear() {
    m_suites.clear();
}

// One runner for the whole process, created on the first call, so registration does not depend on
// the order of static initialisers.
TestRunner& testRunner() {
    static TestRunner runner;
    return runner;
}

} // namespace tandry::devtests
