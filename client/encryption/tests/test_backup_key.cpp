#include "encryption/backup_key.h"
#include "encryption/encoding.h"
#include "encryption/random_source.h"
#include "support/crypto_vectors.h"

#include <QRegularExpression>
#include <QTest>

using namespace tandry;
using tandry::testing::vectorText;

namespace {

QString storedForm(const QByteArray& secret) {
    return encodeBase64(secret, Base64Variant::Url);
}

// A stored form that holds "-": bytes 0xFB 0xEF 0xBE encode as "----".
QByteArray secretWithDashes() {
    QByteArray secret = tandry::testing::vectorAccountSecret();
    secret.replace(0, 3, QByteArray("\xfb\xef\xbe"));
    return secret;
}

} // namespace

class TestBackupKey : public QObject {
    Q_OBJECT
private slots:
    void formatsTheVectorSecret() {
        const QString stored = vectorText("accountSecret", "base64url");
        const QString backup = vectorText("accountSecret", "backupForm");
        QCOMPARE(formatSecretKeyForBackup(stored).text, std::optional(backup));
        QCOMPARE(parseBackupSecretKey(backup).text, std::optional(stored));
    }

    void backupFormIsTenGroupsOfFiveAndOneOfTwo() {
        const QRegularExpression shape("^([A-Z2-7]{5}-){10}[A-Z2-7]{2}$");
        for (const QByteArray& secret : {QByteArray(32, '\0'), QByteArray(32, '\xff'), randomBytes(32),
                                         randomBytes(32), secretWithDashes()}) {
            const auto backup = formatSecretKeyForBackup(storedForm(secret));
            QVERIFY(backup.ok());
            QCOMPARE(backup.text->size(), 62);
            QVERIFY2(shape.match(*backup.text).hasMatch(), qPrintable(*backup.text));
            QCOMPARE(parseBackupSecretKey(*backup.text).text, std::optional(storedForm(secret)));
        }
        QCOMPARE(formatSecretKeyForBackup(storedForm(QByteArray(32, '\0'))).text,
                 std::optional<QString>("AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AA"));
    }

    void readingForgivesHowPeopleCopyCodes_data() {
        const QString backup = vectorText("accountSecret", "backupForm");
        QTest::addColumn<QString>("typed");
        QTest::newRow("lower case") << backup.toLower();
        QTest::newRow("blanks for dashes") << QString(backup).replace('-', ' ');
        QTest::newRow("line breaks and tabs") << QString(backup).replace('-', "\n\t");
        QTest::newRow("no separators") << QString(backup).remove('-');
        QTest::newRow("zero for O, one for I, eight for B")
            << QString(backup).replace('O', '0').replace('I', '1').replace('B', '8');
        QTest::newRow("surrounding noise") << " [" + backup + "]. ";
    }
    void readingForgivesHowPeopleCopyCodes() {
        QFETCH(QString, typed);
        QCOMPARE(parseBackupSecretKey(typed).text, std::optional(vectorText("accountSecret", "base64url")));
    }

    void readingFailsWithTheExactMessages_data() {
        const QString backup = vectorText("accountSecret", "backupForm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("one group missing")
            << QString(backup).remove(0, 6) << "Invalid key length: expected 32 bytes, got 29";
        QTest::newRow("one group too many") << backup + "-AAAAA"
                                            << "Invalid key length: expected 32 bytes, got 35";
        QTest::newRow("only dashes") << "-----"
                                     << "No valid characters found";
        QTest::newRow("empty") << ""
                               << "No valid characters found";
        QTest::newRow("only foreign letters") << QString::fromUtf8("éü!?") << "No valid characters found";
    }
    void readingFailsWithTheExactMessages() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        const auto result = parseBackupSecretKey(typed);
        QVERIFY(!result.ok());
        QCOMPARE(result.error, error);
    }

    void formattingRejectsTextThatDoesNotDecode() {
        for (const QString text : {"A", "AB=C", "not base64!", "SGVsbG8/A"}) {
            const auto result = formatSecretKeyForBackup(text);
            QVERIFY(!result.ok());
            QCOMPARE(result.error, QStringLiteral("Invalid secret key format"));
        }
    }

    void validity_data() {
        const QString stored = vectorText("accountSecret", "base64url");
        const QString backup = vectorText("accountSecret", "backupForm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("stored form") << stored << true;
        QTest::newRow("backup form") << backup << true;
        QTest::newRow("backup form in lower case") << backup.toLower() << true;
        QTest::newRow("backup form without dashes") << QString(backup).remove('-') << false;
        QTest::newRow("backup form missing a group") << QString(backup).remove(0, 6) << false;
        QTest::newRow("stored form of 31 bytes") << storedForm(QByteArray(31, '\x01')) << false;
        QTest::newRow("stored form holding dashes") << storedForm(secretWithDashes()) << true;
        QTest::newRow("garbage") << "hello world" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validity() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidSecretKey(text), valid);
    }

    void normalizingAcceptsEitherForm_data() {
        const QString stored = vectorText("accountSecret", "base64url");
        const QString backup = vectorText("accountSecret", "backupForm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored form unchanged") << stored << stored;
        QTest::newRow("stored form trimmed") << "  " + stored + "\n" << stored;
        QTest::newRow("backup form") << backup << stored;
        QTest::newRow("backup form without dashes, read as backup") << QString(backup).remove('-') << stored;
        QTest::newRow("backup form with blanks") << QString(backup).replace('-', ' ') << stored;
        QTest::newRow("stored form holding dashes")
            << storedForm(secretWithDashes()) << storedForm(secretWithDashes());
    }
    void normalizingAcceptsEitherForm() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(normalizeSecretKey(typed).text, std::optional(expected));
    }

    // A backup text cut after seven groups and one letter also decodes as a stored form of 32 bytes; taken as
    // one, it would sign into a new empty account.
    void backupShapedTextIsReadAsABackup_data() {
        const QString backup = vectorText("accountSecret", "backupForm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("cut to 43 characters") << backup.left(43) << false;
        QTest::newRow("cut to 43, lower case") << backup.left(43).toLower() << false;
        QTest::newRow("cut after seven groups") << backup.left(41) << false;
        QTest::newRow("whole, lower case") << backup.toLower() << true;
        QTest::newRow("whole, look-alike digits")
            << QString(backup).replace('O', '0').replace('I', '1') << true;
    }
    void backupShapedTextIsReadAsABackup() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        if (typed.size() == 43)
            QVERIFY(decodeBase64(typed, Base64Variant::Url).value_or(QByteArray()).size() == 32);
        const SecretKeyText normalized = normalizeSecretKey(typed);
        QCOMPARE(normalized.ok(), ok);
        QCOMPARE(isValidSecretKey(typed), ok);
        if (ok)
            QCOMPARE(normalized.text, std::optional(vectorText("accountSecret", "base64url")));
        else
            QVERIFY2(normalized.error.startsWith("Invalid key length"), qPrintable(normalized.error));
    }

    void normalizingPassesTheReaderErrorsOn() {
        QCOMPARE(normalizeSecretKey("hello").error,
                 QStringLiteral("Invalid key length: expected 32 bytes, got 3"));
        QCOMPARE(normalizeSecretKey(" - - ").error, QStringLiteral("No valid characters found"));
        QCOMPARE(normalizeSecretKey(storedForm(QByteArray(31, '\x01'))).ok(), false);
    }
};

QTEST_GUILESS_MAIN(TestBackupKey)
#include "test_backup_key.moc"
