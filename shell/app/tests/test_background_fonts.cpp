// The program registers the bundled fonts on a worker thread while it starts: the first face asked for waits
// for them, and they are registered once however often they are asked for.
#include "typographybridge.h"
#include "uisetup.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTest>

class TestBackgroundFonts : public QObject {
    Q_OBJECT

    // Ids the font database hands out are counted from 0 upwards; a removed or unused id has no families.
    static int registeredFonts() {
        int count = 0;
        while (!QFontDatabase::applicationFontFamilies(count).isEmpty())
            ++count;
        return count;
    }

private slots:
    void theFirstFaceAskedForWaitsForTheBackgroundRegistration() {
        QCOMPARE(registeredFonts(), 0);
        tandry::startLoadingUiFonts();
        QVERIFY(tandry::loadingUiFontsInBackground());
        // An engine set up now leaves the fonts to the worker instead of registering them a second time.
        QQmlEngine engine;
        tandry::setUpUiEngine(engine);

        // Asked for at once: drawn in the bundled face, never in the system's fallback.
        const tandry::TypographyBridge typography;
        QCOMPARE(QFontInfo(typography.font(typography.body(), 14)).family(), QString("IBM Plex Sans"));
        QCOMPARE(QFontInfo(typography.font(typography.mono(), 14)).family(), QString("IBM Plex Mono"));
        QCOMPARE(QFontInfo(typography.font(typography.logo(), 14)).family().section(' ', 0, 1),
                 QString("Bricolage Grotesque"));
    }

    void theFontsAreRegisteredOnce() {
        const int files = int(QDir(QStringLiteral(":/Tandry/Ui/fonts")).entryList(QDir::Files).size());
        QVERIFY(files > 0);
        QCOMPARE(registeredFonts(), files);
        const QStringList families = tandry::loadUiFonts();
        tandry::startLoadingUiFonts();
        QQmlEngine engine;
        tandry::setUpUiEngine(engine);
        QCOMPARE(tandry::loadUiFonts(), families);
        QCOMPARE(registeredFonts(), files);
        for (const char* family : {"IBM Plex Sans", "IBM Plex Mono", "Space Mono"})
            QVERIFY2(families.contains(family), family);
    }
};

QTEST_MAIN(TestBackgroundFonts)
#include "test_background_fonts.moc"
