/*
 * Checks the functions that turn font face names into family, weight and slant, and those that
 * sort a window size into layout type, breakpoint and device type. Each is called with plain
 * values and shares no state with the others, so the tests can run in any order.
 */
#include "ui/layout.h"

#include <QTest>

using namespace tandry;

class TestLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void faceNames() {
        QCOMPARE(getDefaultFont(), QStringLiteral("IBMPlexSans-Regular"));
        QCOMPARE(getDefaultFont("semiBold"), QStringLiteral("IBMPlexSans-SemiBold"));
        QCOMPARE(getDefaultFont("italic"), QStringLiteral("IBMPlexSans-Italic"));
        QCOMPARE(getMonoFont(), QStringLiteral("IBMPlexMono-Regular"));
        QCOMPARE(getMonoFont("semiBold"), QStringLiteral("IBMPlexMono-SemiBold"));
        QCOMPARE(getLogoFont(), QStringLiteral("BricolageGrotesque-Bold"));
    }

    void faceNamesMapOntoFamilyWeightAndSlant() {
        // The parentheses around FontFace keep the commas inside its braces from being read as
        // further macro arguments.
        QCOMPARE(fontFaceFor("IBMPlexSans-SemiBold"), (FontFace{"IBM Plex Sans", 600, false}));
        QCOMPARE(fontFaceFor("IBMPlexMono-Italic"), (FontFace{"IBM Plex Mono", 400, true}));
        QCOMPARE(fontFaceFor("IBMPlexMono-Regular"), (FontFace{"IBM Plex Mono", 400, false}));
        QCOMPARE(fontFaceFor("BricolageGrotesque-Bold"), (FontFace{"Bricolage Grotesque", 700, false}));
        // A name without a style suffix counts as regular and upright.
        QCOMPARE(fontFaceFor("SpaceMono"), (FontFace{"Space Mono", 400, false}));
        // An unknown name falls back to the regular sans face instead of passing through.
        QCOMPARE(fontFaceFor("Comic Sans"), (FontFace{"IBM Plex Sans", 400, false}));
    }

    // The limit is 600 on the shorter side and belongs to the tablet. 599x1200 and 1200x599 give
    // the same answer, so turning a device does not change its class.
    void layoutClassFollowsTheShorterSide_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("type");
        QTest::newRow("599x1200") << 599.0 << 1200.0 << "phone";
        QTest::newRow("600x600") << 600.0 << 600.0 << "tablet";
        QTest::newRow("1200x599") << 1200.0 << 599.0 << "phone";
        QTest::newRow("1280x800") << 1280.0 << 800.0 << "tablet";
    }
    void layoutClassFollowsTheShorterSide() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QString, type);
        QCOMPARE(determineLayoutType(w, h), type);
    }

    void breakpoints() {
        // Each range includes its lower edge: 299.9 is still "xs" and 300 is "sm", 1199 is still
        // "lg" and 1200 is "xl".
        const QList<std::pair<double, QString>> cases{{0, "xs"},   {299.9, "xs"}, {300, "sm"},  {499, "sm"},
                                                      {500, "md"}, {800, "lg"},   {1199, "lg"}, {1200, "xl"}};
        for (const auto& [w, bp] : cases)
            QCOMPARE(breakpointFor(w), bp);
    }

    void deviceSizeEstimate() {
        // These results mean 160 units to the inch: 1280 / 160 = 8 and 800 / 160 = 5, with a
        // diagonal of sqrt(64 + 25), about 9.434. At the same scale 390 x 844 has a diagonal of
        // about 5.8 inches, on the phone side of the limit.
        const DeviceDimensions d = calculateDeviceDimensions(1280, 800);
        QCOMPARE(d.widthInches, 8.0);
        QCOMPARE(d.heightInches, 5.0);
        QVERIFY(qAbs(d.diagonalInches - 9.434) < 0.001);
        QCOMPARE(determineDeviceType(d.diagonalInches), QStringLiteral("tablet"));
        QCOMPARE(determineDeviceType(calculateDeviceDimensions(390, 844).diagonalInches),
                 QStringLiteral("phone"));
    }
};

QTEST_GUILESS_MAIN(TestLayout)
#include "test_layout.moc"
