/*
 * Checks which typed texts are accepted as a secret key. A fixed 32-byte secret is turned into its
 * stored form and its backup text; the first table alters these in ways that must still give the
 * same bytes, and the second holds input that must give no secret.
 */
#include "account/secret_key_restore.h"
#include "encryption/backup_key.h"
#include "encryption/encoding.h"

#include <QTest>

using namespace tandry;

// What the user may type into "Restore with Secret Key": the backup text in any of the ways people copy it,
// or the stored form; everything else gives no secret.
class TestTypedSecret : public QObject {
    Q_OBJECT

    static QByteArray secretBytes() {
        QByteArray bytes(32, '\0');
        // Gives 32 different bytes, wrapping at 256: i = 0 gives 11, i = 1 gives 48, and i = 7
        // gives 270, which is kept as 14.
        for (int i = 0; i < 32; ++i)
            bytes[i] = char(i * 37 + 11);
        return bytes;
    }
    static QString stored() { return encodeBase64(secretBytes(), Base64Variant::Url); }
    static QString backup() { return *formatSecretKeyForBackup(stored()).text; }

private slots:
    void readsTheSameSecret_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("backup form") << backup();
        QTest::newRow("lower case") << backup().toLower();
        QTest::newRow("blanks for dashes") << QString(backup()).replace('-', ' ');
        QTest::newRow("line breaks and spaces around") << "  " + QString(backup()).replace('-', '\n') + " \n";
        QTest::newRow("without dashes") << QString(backup()).remove('-');
        // The reader has to turn these digits back into the letters they resemble, or the bytes
        // would differ.
        QTest::newRow("look-alike digits")
            << QString(backup()).replace('O', '0').replace('I', '1').replace('B', '8').replace('G', '9');
        QTest::newRow("stored form") << stored();
        QTest::newRow("stored form with blanks around") << " " + stored() + "\t";
    }
    void readsTheSameSecret() {
        QFETCH(QString, typed);
        const auto secret = readTypedSecret(typed);
        // QVERIFY leaves the slot on failure, so an empty result is not dereferenced below.
        QVERIFY(secret);
        QCOMPARE(secret->storedForm, stored());
        QCOMPARE(secret->bytes.toByteArray(), secretBytes());
    }

    void refusesWhatIsNotOneSecret_data() {
        QTest::addColumn<QString>("typed");
        const QString groups = backup();
        // Keeps the last three characters and looks for a dash only to the left of them; what lies
        // between that dash and the tail is dropped.
        QTest::newRow("a group missing")
            << groups.left(groups.lastIndexOf('-', groups.size() - 4)) + groups.right(3);
        QTest::newRow("only dashes") << QString("-----");
        QTest::newRow("blank") << QString("   ");
        QTest::newRow("stored form of 31 bytes") << encodeBase64(secretBytes().left(31), Base64Variant::Url);
        QTest::newRow("backup form with an extra group") << backup() + "-ABCDE";
        QTest::newRow("punctuation only") << QString("!!!???");
    }
    void refusesWhatIsNotOneSecret() {
        QFETCH(QString, typed);
        QVERIFY(!readTypedSecret(typed));
    }
};

QTEST_GUILESS_MAIN(TestTypedSecret)
#include "test_typed_secret.moc"
