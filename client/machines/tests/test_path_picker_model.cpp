// The folder picker's listings over a lister whose answers the test hands out: a listing dropped as stale, or
// one that failed, is asked for again when its folder is typed once more.
#include "machines/directory_lister.h"
#include "machines/path_picker_model.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <qcorosignal.h>

using namespace tandry;

namespace {

class HeldLister : public DirectoryLister {
    Q_OBJECT
public:
    using DirectoryLister::DirectoryLister;
    QStringList requests;

    QCoro::Task<QJsonObject> listDirectory(QString, QString path) override {
        requests << path;
        for (;;) {
            const auto [done, answer] = co_await qCoro(this, &HeldLister::resolved);
            if (done == path)
                co_return answer;
        }
    }
    void resolve(const QString& path, const QStringList& folders, bool ok = true) {
        QJsonArray entries;
        for (const QString& name : folders)
            entries.append(QJsonObject{{"name", name}, {"type", "directory"}});
        emit resolved(path, ok ? QJsonObject{{"success", true}, {"entries", entries}}
                               : QJsonObject{{"success", false}, {"error", "Permission denied"}});
        // The awaiting picker goes on from the event loop; no debounce runs out meanwhile.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

signals:
    void resolved(const QString& path, const QJsonObject& answer);
};

} // namespace

class TestPathPickerModel : public QObject {
    Q_OBJECT

    struct Picker {
        HeldLister lister;
        PathPickerModel model;
        Picker() {
            model.setDebounceMs(30);
            model.setListerObject(&lister);
            model.setMachineId("m1");
        }
        ~Picker() {
            // Every listing still waiting ends, so that no call is left hanging.
            QStringList pending = lister.requests;
            pending.removeDuplicates();
            for (const QString& path : pending)
                lister.resolve(path, {});
        }
        // Types `input` and lets the debounce run out.
        void type(const QString& input) {
            model.setInput(input);
            QTest::qWait(80);
        }
    };

private slots:
    void aListingDroppedAsStaleIsAskedForAgain() {
        Picker picker;
        picker.type("/srv/a");
        QCOMPARE(picker.lister.requests.last(), QStringLiteral("/srv"));
        picker.model.setInput("/opt/b"); // the parent moves on before /srv answers
        picker.lister.resolve("/srv", {"app"});
        QVERIFY(!picker.model.foldersShown());
        picker.type("/srv/a"); // and comes back at once: the dropped listing is asked for again
        QCOMPARE(picker.lister.requests, (QStringList{"/srv", "/srv"}));
        picker.lister.resolve("/srv", {"app", "bin"});
        QVERIFY(picker.model.foldersShown());
        QCOMPARE(picker.model.folders(), QStringList{"app"});
    }

    void aFailedListingIsAskedForAgainButAShownOneIsNot() {
        Picker picker;
        picker.type("/srv/");
        picker.lister.resolve("/srv", {}, false);
        QVERIFY(!picker.model.foldersShown());
        picker.type("/srv");
        picker.type("/srv/");
        QCOMPARE(picker.lister.requests, (QStringList{"/srv", "/", "/srv"}));
        picker.lister.resolve("/srv", {"app"});
        QCOMPARE(picker.model.folders(), QStringList{"app"});

        picker.type("/srv/a"); // same parent, shown already: no new listing
        QCOMPARE(picker.lister.requests.size(), 3);
    }

    void aListingOnItsWayIsNotAskedForTwice() {
        Picker picker;
        picker.type("/srv/a");
        picker.model.setInput("/opt/");
        picker.type("/srv/ap"); // back before the debounce ran out: /srv is still on its way
        QCOMPARE(picker.lister.requests, QStringList{"/srv"});
        picker.lister.resolve("/srv", {"app", "api"});
        QCOMPARE(picker.model.folders(), (QStringList{"app", "api"}));
    }
};

QTEST_GUILESS_MAIN(TestPathPickerModel)
#include "test_path_picker_model.moc"
