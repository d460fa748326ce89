/*
 * Checks the colour conversion, the solver and the palettes and themes built from a seed colour.
 * initTestCase loads a JSON file of reference values into m_goldens, and the three tests after it
 * loop over that object without changing it. The remaining tests use fixed seeds and check bounds,
 * fallbacks and how a theme takes its colours from a palette.
 */
#include "ui/csscolor.h"
#include "ui/hct.h"
#include "ui/palette.h"
#include "ui/theme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tandry;

// Reference values come from the published colour-science package (tools/make-hct-goldens.mjs).
class TestHct : public QObject {
    Q_OBJECT

    QJsonObject m_goldens;

    // A missing key or a value that is not an array gives an empty list, so it shows up as a
    // mismatch against a filled palette.
    static QStringList strings(const QJsonValue& value) {
        QStringList list;
        for (const QJsonValue& v : value.toArray())
            list << v.toString();
        return list;
    }

    // A primary that is not set still gives one empty entry, so the list has the same length as
    // the one-item list it is compared with. Any part other than "primary" and "roles" selects the
    // accents.
    static QStringList paletteColours(const Palette& p, const QString& part) {
        if (part == u"primary")
            return {p.primary.value_or(QString())};
        QStringList list;
        if (part == u"roles")
            for (const QString& r : p.roles)
                list << r;
        else
            for (const QString& a : p.accents)
                list << a;
        return list;
    }

private Q_SLOTS:
    void initTestCase() {
        QFile file(QStringLiteral(TANDRY_SOURCE_DIR "/client/ui/tests/data/hct-goldens.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_goldens = QJsonDocument::fromJson(file.readAll()).object();
        // A parse error leaves the object empty, so this count also catches a broken file. Without
        // it the loops over the seeds could pass without running once.
        QVERIFY(m_goldens.value("seeds").toArray().size() >= 10);
    }

    void seedHueChromaTone() {
        for (const QJsonValue& v : m_goldens.value("seeds").toArray()) {
            const QJsonObject seed = v.toObject();
            // The parsed colour is dereferenced directly, so each seed in the file must be one
            // that parseHexColor accepts.
            const Hct hct = Hct::fromArgb(*parseHexColor(seed.value("seed").toString()));
            const QByteArray what = seed.value("seed").toString().toUtf8();
            if (seed.value("chroma").toDouble() > 1e-6) // hue of a grey is arbitrary
                QVERIFY2(qAbs(hct.hue - seed.value("hue").toDouble()) < 1e-9, what);
            QVERIFY2(qAbs(hct.chroma - seed.value("chroma").toDouble()) < 1e-9, what);
            QVERIFY2(qAbs(hct.tone - seed.value("tone").toDouble()) < 1e-9, what);
        }
    }

    // Each seed gives six comparisons, two modes by three parts. The lists hold colour text in
    // order, so a swapped entry fails as surely as a channel that is off by one.
    void generatedPalettesMatchExactly() {
        for (const QJsonValue& v : m_goldens.value("seeds").toArray()) {
            const QJsonObject seed = v.toObject();
            for (const bool dark : {false, true}) {
                const Palette palette = materialPalette(seed.value("seed").toString(), dark);
                const QJsonObject expected = seed.value(dark ? "dark" : "light").toObject();
                for (const QString part : {"roles", "primary", "accents"}) {
                    // The file keeps the primary as a single string and the other parts as arrays;
                    // wrapping it lets one comparison serve both.
                    const QStringList want = part == u"primary" ? QStringList{expected.value(part).toString()}
                                                                : strings(expected.value(part));
                    QCOMPARE(paletteColours(palette, part), want);
                }
            }
        }
    }

    void solverMatchesAcrossHuesChromasAndTones() {
        int checked = 0;
        for (const QJsonValue& v : m_goldens.value("solver").toArray()) {
            const QJsonObject c = v.toObject();
            const QString got = argbToHex(Hct::toArgb(c.value("hue").toDouble(), c.value("chroma").toDouble(),
                                                      c.value("tone").toDouble()));
            QVERIFY2(got == c.value("argb").toString(),
                     qPrintable(QStringLiteral("h %1 c %2 t %3: %4 != %5")
                                    .arg(c.value("hue").toDouble())
                                    .arg(c.value("chroma").toDouble())
                                    .arg(c.value("tone").toDouble())
                                    .arg(got, c.value("argb").toString())));
            ++checked;
        }
        // A missing "solver" array would skip the loop and pass, so the number of cases is checked
        // as well.
        QVERIFY(checked > 100);
    }

    void greySeedGivesNearGreyRolesAndAColourfulPrimary() {
        const Palette grey = materialPalette("#808080", true);
        for (const QString& role : grey.roles)
            QVERIFY2(Hct::fromArgb(*parseHexColor(role)).chroma < 3, qPrintable(role));
        // The primary does not follow the seed into grey: its chroma is lifted to a floor, while
        // the roles above stay below 3.
        QVERIFY(Hct::fromArgb(*parseHexColor(*grey.primary)).chroma >= 23.5);
    }

    void vividSeedIsHeldWithinItsChromaBands() {
        // Pure blue has a chroma near 87: roles are capped at 72, the primary at 84 (where the tone allows).
        const Hct seed = Hct::fromArgb(0xff0000ff);
        // The seed has to exceed both caps, or the limits below would hold even with no capping.
        // Chroma is measured back from whole channel values and can land slightly over a cap,
        // hence 72.5 for 72 and 84.5 for 84.
        QVERIFY(seed.chroma > 84);
        const Palette p = materialPalette("#0000ff", false);
        for (const QString& role : p.roles)
            QVERIFY2(Hct::fromArgb(*parseHexColor(role)).chroma <= 72.5, qPrintable(role));
        QVERIFY(Hct::fromArgb(*parseHexColor(*p.primary)).chroma <= 84.5);
    }

    void unreadableSeedFallsBackToTheDefault() {
        // A colour name, an empty text, too few digits and digits that are not hexadecimal are all
        // unreadable here, so "blue" gives the default and not blue.
        for (const QString bad : {"blue", "", "#12", "#zzzzzz"}) {
            QVERIFY(buildCustomTheme(bad, true) == buildCustomTheme("#8839ef", true));
            QVERIFY(buildCustomTheme(bad, false) == buildCustomTheme("#8839ef", false));
        }
        // Shows that a readable seed does change the theme; a builder that ignored its seed would
        // pass the loop above.
        QVERIFY(!(buildCustomTheme("#1e88e5", true) == buildCustomTheme("#8839ef", true)));
    }

    void customThemeUsesTheGeneratedPrimaryNotAnAccent() {
        const Palette p = materialPalette("#8839ef", true);
        // Seed and dark flag must equal those given to materialPalette, since the theme is
        // compared with that palette entry by entry.
        const Theme t = buildCustomTheme("#8839ef", true);
        QCOMPARE(t.color(u"primary"), *p.primary);
        QCOMPARE(t.color(u"background"), p.role(PaletteRole::Base));
        QCOMPARE(t.color(u"textDestructive"), p.accent("red"));
        QVERIFY(t.dark);
    }
};

QTEST_GUILESS_MAIN(TestHct)
#include "test_hct.moc"
