/*
 * Checks an optional whose copies share one value and part when one of them writes. A table of
 * write operations runs against the same chain of copies, so each way of changing or clearing the
 * value must meet the same promise. Equality is then checked between values that never shared
 * storage.
 */
#include "store/shared_optional.h"

#include <QString>
#include <QTest>

using namespace tandry;

namespace {

struct Tool {
    QString name;
    int state = 0;
    // Comparison by content lets the tests tell a changed tool from the original, and
    // SharedOptional's own equality is checked against such values.
    bool operator==(const Tool&) const = default;
};

} // namespace

class TestSharedOptional : public QObject {
    Q_OBJECT
private slots:
    // Copies share one value until one of them writes; the write is never seen through another copy,
    // whichever way it is made, and a copy made afterwards sees it.
    void aWriteStaysInTheCopyThatMadeIt() {
        using Write = void (*)(SharedOptional<Tool>&);
        // The lambdas capture nothing, so they convert to plain function pointers and fit in one
        // table; the text names the failing operation.
        const std::pair<const char*, Write> writes[] = {
            {"arrow",
             [](SharedOptional<Tool>& t) {
                 t->state = 2;
             }},
            {"star",
             [](SharedOptional<Tool>& t) {
                 (*t).name = "Edit";
             }},
            {"assign",
             [](SharedOptional<Tool>& t) {
                 t = Tool{"Edit", 2};
             }},
            {"reset",
             [](SharedOptional<Tool>& t) {
                 t.reset();
             }},
            {"null",
             [](SharedOptional<Tool>& t) {
                 t = std::nullopt;
             }},
        };
        for (const auto& [name, write] : writes) {
            const Tool original{"Bash", 1};
            SharedOptional<Tool> a(original);
            SharedOptional<Tool> b = a;
            const SharedOptional<Tool> c = b;
            write(b);
            // Read through const, because the non-const star is itself one of the write paths in
            // the table.
            QVERIFY2(a.has_value() && *std::as_const(a) == original, name);
            QVERIFY2(c.has_value() && *c == original, name);
            QVERIFY2(a == c, name);
            // Each write really changes the value, for example state 1 to 2 with the arrow, so
            // equality here would mean it had reached a.
            QVERIFY2(!(a == b), name);
            const SharedOptional<Tool> d = b;
            QVERIFY2(d == b, name);
            write(a); // the last holder writes in place, and still alone
            QVERIFY2(c.has_value() && *c == original, name);
        }
    }

    void equalValuesCompareEqualApart() {
        QVERIFY(SharedOptional<Tool>(Tool{"Bash", 1}) == SharedOptional<Tool>(Tool{"Bash", 1}));
        QVERIFY(!(SharedOptional<Tool>(Tool{"Bash", 1}) == SharedOptional<Tool>()));
        // An empty std::optional becomes an empty SharedOptional, not one that holds a default
        // Tool.
        QVERIFY(SharedOptional<Tool>() == SharedOptional<Tool>(std::optional<Tool>()));
        QCOMPARE(SharedOptional<Tool>(Tool{"Bash", 1}).toOptional(), std::optional(Tool{"Bash", 1}));
    }
};

QTEST_GUILESS_MAIN(TestSharedOptional)
#include "test_shared_optional.moc"
