/*
 * Pins down theme colours and the rules for choosing among themes. One group of tests compares
 * colour tables, accents and derived palettes with literal values; another drives a ThemeRegistry
 * through stored preferences, system dark mode, accent changes and a custom seed, watching its
 * signals. The last group feeds desktop portal settings and CSS colour texts to their parsers,
 * where "says nothing" must stay distinct from a real answer. Each registry test builds its own
 * FixedThemeSettings and registry, so no choice leaks from one test to the next.
 */
#include "ui/csscolor.h"
#include "ui/motionpreference.h"
#include "ui/palette.h"
#include "ui/themeregistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;

class TestThemes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyThemeFillsEveryKeyWithAReadableColour() {
        // These counts are deliberate tripwires: adding or removing a key or a theme must be
        // matched here, and in the colour tables the next test reads.
        QCOMPARE(themeColorKeys().size(), 137);
        QCOMPARE(themeIds().size(), 19);
        QCOMPARE(accentBearingKeys().size(), 10);
        for (const QString& key : accentBearingKeys())
            QVERIFY2(themeColorIndex(key) >= 0, qPrintable(key));
        FixedThemeSettings settings;
        // The second argument is the system's dark state at start; it decides the active theme
        // only while the choice is adaptive.
        ThemeRegistry registry(settings, false);
        for (const QString& id : themeIds()) {
            const Theme& theme = registry.theme(id);
            QCOMPARE(theme.values.size(), std::size_t(137));
            for (int i = 0; i < themeColorKeys().size(); ++i) {
                const QString& key = themeColorKeys()[i];
                if (key == u"shadow.opacity") {
                    bool ok = false;
                    theme.values[std::size_t(i)].toDouble(&ok);
                    QVERIFY2(ok, qPrintable(id));
                    continue;
                }
                QVERIFY2(parseCssColor(theme.values[std::size_t(i)]).has_value(),
                         qPrintable(id + " " + key + " = " + theme.values[std::size_t(i)]));
            }
        }
    }

    // Every colour of the seventeen fixed themes (accent "default"), value by value, against the colour
    // tables written out on their own in tests/data/theme-colours.json rather than copied from the code.
    void fixedThemesMatchTheColourTablesLeafByLeaf() {
        // TANDRY_SOURCE_DIR has to expand to a string literal, since it is joined to the path at
        // compile time.
        QFile file(QStringLiteral(TANDRY_SOURCE_DIR "/client/ui/tests/data/theme-colours.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject tables = QJsonDocument::fromJson(file.readAll()).object();
        QStringList keys;
        for (const QJsonValue& k : tables.value("keys").toArray())
            keys << k.toString();
        // Values are matched by position only, so the key order must agree first; a swapped pair
        // of keys would otherwise show up as two wrong colours.
        QCOMPARE(keys, themeColorKeys());
        const QJsonObject themes = tables.value("themes").toObject();
        // The two custom themes are left out of the tables because they are computed from a seed:
        // 19 ids minus 2 leaves 17.
        QCOMPARE(themes.size(), 17);
        FixedThemeSettings settings;
        ThemeRegistry registry(settings, false);
        int compared = 0;
        for (auto it = themes.begin(); it != themes.end(); ++it) {
            QVERIFY2(isThemeId(it.key()), qPrintable(it.key()));
            const Theme& theme = registry.theme(it.key());
            const QJsonArray values = it.value().toArray();
            QCOMPARE(values.size(), keys.size());
            // The comparison is on text, so "#ffffff" and "#FFFFFF" count as different although
            // they are the same colour.
            for (int i = 0; i < keys.size(); ++i, ++compared)
                QVERIFY2(theme.values[std::size_t(i)] == values[i].toString(),
                         qPrintable(it.key() + " " + keys[i] + ": " + theme.values[std::size_t(i)] +
                                    ", table says " + values[i].toString()));
        }
        // Proves that the loops really ran over everything: 17 themes of 137 values are 2329
        // comparisons.
        QCOMPARE(compared, 17 * 137);
    }

    void darkFlags() {
        FixedThemeSettings settings;
        ThemeRegistry registry(settings, false);
        // Thirteen ids are dark and the other six must be light, so a new dark theme fails here
        // until it is listed.
        const QStringList dark{"dark",      "black",          "frappe",      "macchiato",   "mocha",
                               "rose-pine", "rose-pine-moon", "tokyo-night", "tokyo-storm", "gruvbox-dark",
                               "nord",      "dracula",        "custom-dark"};
        for (const QString& id : themeIds())
            QCOMPARE(registry.theme(id).dark, dark.contains(id));
    }

    // Each row gives the hex expected for one accent in one theme. A name does not stand for one
    // fixed colour: "green" is #40a02b on light but #a6e3a1 on dark and black, and "red" on nord
    // takes nord's own red.
    void defaultAccentAndNamedAccents_data() {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("themeId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default light") << "default"
                                       << "light"
                                       << "#007AFF";
        QTest::newRow("default dark") << "default"
                                      << "dark"
                                      << "#0A84FF";
        QTest::newRow("default black") << "default"
                                       << "black"
                                       << "#0A84FF";
        QTest::newRow("green light") << "green"
                                     << "light"
                                     << "#40a02b";
        QTest::newRow("green dark") << "green"
                                    << "dark"
                                    << "#a6e3a1";
        QTest::newRow("green black") << "green"
                                     << "black"
                                     << "#a6e3a1";
        QTest::newRow("red nord") << "red"
                                  << "nord"
                                  << "#bf616a";
        QTest::newRow("default gruvbox-light is peach") << "default"
                                                        << "gruvbox-light"
                                                        << "#af3a03";
        QTest::newRow("default nord is sky") << "default"
                                             << "nord"
                                             << "#88c0d0";
        QTest::newRow("unknown accent counts as default") << "chartreuse"
                                                          << "dark"
                                                          << "#0A84FF";
    }
    void defaultAccentAndNamedAccents() {
        QFETCH(QString, accent);
        QFETCH(QString, themeId);
        QFETCH(QString, expected);
        QCOMPARE(resolveAccentHex(themeId, accent), expected);
        // The stored accent must reach every theme during construction, not just the active one:
        // here the active theme is light, while the row may ask for nord or black.
        FixedThemeSettings settings("adaptive", accent);
        ThemeRegistry registry(settings, false);
        for (const QString& key : accentBearingKeys())
            QCOMPARE(registry.theme(themeId).color(key), expected);
    }

    void accentChangeTouchesOnlyTheTenKeysAndNeverTheCustomThemes() {
        FixedThemeSettings settings;
        ThemeRegistry registry(settings, true);
        // Held by value on purpose: theme() hands out a reference into the registry, and through a
        // reference the "before" colours could change along with the theme.
        const Theme nordBefore = registry.theme("nord");
        const Theme customDarkBefore = registry.theme("custom-dark");
        const Theme customLightBefore = registry.theme("custom-light");
        // "red" is resolved per theme, which is why nord is expected to show #bf616a and no common
        // red.
        registry.applyAccentToAllThemes("red");
        const Theme& nord = registry.theme("nord");
        for (int i = 0; i < themeColorKeys().size(); ++i) {
            const QString& key = themeColorKeys()[i];
            if (accentBearingKeys().contains(key))
                QCOMPARE(nord.color(key), QStringLiteral("#bf616a"));
            else
                QCOMPARE(nord.color(key), nordBefore.color(key));
        }
        // Custom themes take their primary from the seed, so an accent choice must leave every one
        // of their values alone.
        QVERIFY(registry.theme("custom-dark") == customDarkBefore);
        QVERIFY(registry.theme("custom-light") == customLightBefore);
    }

    void customThemesResolveAccentsFromLatteAndMocha() {
        // Resolving an accent for a custom theme still gives an answer, although applying one to
        // the registry leaves the theme unchanged. "default" means mauve here, in the light or the
        // dark shade.
        QCOMPARE(resolveAccentHex("custom-light", "default"), QStringLiteral("#8839ef"));
        QCOMPARE(resolveAccentHex("custom-dark", "default"), QStringLiteral("#cba6f7"));
        QCOMPARE(resolveAccentHex("custom-dark", "teal"), QStringLiteral("#94e2d5"));
    }

    void gruvboxLightAndShadowOpacities() {
        FixedThemeSettings settings;
        ThemeRegistry registry(settings, false);
        const Theme& gruvbox = registry.theme("gruvbox-light");
        QCOMPARE(gruvbox.color(u"surface"), QStringLiteral("#fbf1c7"));
        QCOMPARE(gruvbox.color(u"groupped.background"), QStringLiteral("#f2e5bc"));
        QCOMPARE(gruvbox.color(u"text"), QStringLiteral("#3c3836"));
        QCOMPARE(gruvbox.color(u"primary"), QStringLiteral("#af3a03"));
        // The three values come from different places: nord and rose-pine-dawn get the dark and
        // light palette values, 0.3 and 0.12, while the plain light theme has 0.1 in its own
        // column.
        QCOMPARE(registry.theme("nord").shadowOpacity(), 0.3);
        QCOMPARE(registry.theme("rose-pine-dawn").shadowOpacity(), 0.12);
        QCOMPARE(registry.theme("light").shadowOpacity(), 0.1);
        QCOMPARE(registry.theme("mocha").color(u"surfaceRipple"),
                 QStringLiteral("rgba(255, 255, 255, 0.08)"));
        QCOMPARE(registry.theme("latte").color(u"modal.border"), QStringLiteral("rgba(0, 0, 0, 0.1)"));
    }

    void fabColours() {
        FixedThemeSettings settings;
        ThemeRegistry registry(settings, false);
        QCOMPARE(registry.theme("light").color(u"fab.background"), QStringLiteral("#000000"));
        QCOMPARE(registry.theme("dark").color(u"fab.background"), QStringLiteral("#FFFFFF"));
        // Palette themes fill the button with their text colour and the icon with their base
        // colour, so the pair stays in contrast on dark and light palettes alike.
        QCOMPARE(registry.theme("dracula").color(u"fab.background"), QStringLiteral("#f8f8f2"));
        QCOMPARE(registry.theme("dracula").color(u"fab.icon"), QStringLiteral("#282a36"));
    }

    void blackThemeIsDarkWithItsOverrides() {
        const Theme dark = darkTheme();
        const Theme black = blackTheme();
        QVERIFY(black.dark);
        QCOMPARE(black.color(u"background"), QStringLiteral("#000000"));
        QCOMPARE(black.color(u"userMessageBackground"), QStringLiteral("#0A84FF"));
        QCOMPARE(black.color(u"rooms.surface2"), QStringLiteral("#2a2a2a"));
        int differing = 0;
        // Adds 1 for each position whose text differs, which works because both themes list their
        // values in the same key order.
        for (std::size_t i = 0; i < dark.values.size(); ++i)
            differing += dark.values[i] != black.values[i];
        QCOMPARE(differing,
                 17); // 19 overrides; surfacePressedOverlay and userMessageText equal the dark values
    }

    void paletteThemePrimaryFollowsAnExplicitAccent() {
        QCOMPARE(buildPaletteTheme("mocha", "green").color(u"primary"), QStringLiteral("#a6e3a1"));
        // Without an accent name the palette's own default accent is used, mauve for mocha.
        QCOMPARE(buildPaletteTheme("mocha").color(u"primary"), QStringLiteral("#cba6f7"));
        // An unknown palette id gives a theme with no values at all, not a fallback theme.
        QVERIFY(buildPaletteTheme("no-such").values.empty());
    }

    void familiesAndLabelsCoverEveryPalette() {
        QStringList covered;
        for (const auto& [family, ids] : paletteFamilies())
            covered += ids;
        // Compares order as well as content: joining the families one after another must reproduce
        // paletteIds exactly, so a palette missing, listed twice or placed in another family's run
        // fails.
        QCOMPARE(covered, paletteIds());
        QCOMPARE(paletteLabel("frappe"), QString::fromUtf8("Frappé"));
        QCOMPARE(paletteLabel("rose-pine-moon"), QStringLiteral("Moon"));
        QCOMPARE(paletteFamilies()[1].first, QString::fromUtf8("Rosé Pine"));
    }

    void adaptiveFollowsTheSystemAtOnce() {
        FixedThemeSettings settings;
        ThemeRegistry registry(settings, true);
        QCOMPARE(registry.activeId(), QStringLiteral("dark"));
        QSignalSpy changed(&registry, &ThemeRegistry::activeThemeChanged);
        // No event loop runs in between, so the switch and its single signal have to happen inside
        // this call.
        registry.setSystemDark(false);
        QCOMPARE(registry.activeId(), QStringLiteral("light"));
        QCOMPARE(changed.size(), 1);
    }

    void fixedChoiceIgnoresTheSystemAndPaintsItsBackground() {
        FixedThemeSettings settings;
        ThemeRegistry registry(settings, false);
        QSignalSpy painted(&registry, &ThemeRegistry::rootBackgroundChanged);
        registry.applyThemeChoice("nord", "default");
        QCOMPARE(registry.activeId(), QStringLiteral("nord"));
        QVERIFY(!registry.adaptive());
        // The window background is the theme's groupped.background, not its plain background: the
        // dark theme gives #1f1f1f further down, while its background key holds #1a1a1a.
        QCOMPARE(registry.rootBackground(), QStringLiteral("#292e39"));
        QCOMPARE(painted.size(), 1);
        // A fixed choice ignores this for now but must remember it: the return to adaptive below
        // lands on dark, although the registry started with a light system.
        registry.setSystemDark(true);
        QCOMPARE(registry.activeId(), QStringLiteral("nord"));
        registry.applyThemeChoice("adaptive", "green");
        QCOMPARE(registry.activeId(), QStringLiteral("dark"));
        QCOMPARE(registry.rootBackground(), QStringLiteral("#1f1f1f"));
        QCOMPARE(registry.activeTheme().color(u"primary"), QStringLiteral("#a6e3a1"));
    }

    void setUpReadsTheStoredPreference() {
        // The system is dark here, so a light active theme shows that the stored choice wins.
        FixedThemeSettings settings("gruvbox-light", "red");
        ThemeRegistry registry(settings, true);
        QCOMPARE(registry.activeId(), QStringLiteral("gruvbox-light"));
        QCOMPARE(registry.activeTheme().color(u"primary"), QStringLiteral("#9d0006"));
        registry.setRootBackgroundColor();
        QCOMPARE(registry.rootBackground(), QStringLiteral("#f2e5bc"));

        // An unknown stored id must not leave the registry without a theme; it counts as adaptive
        // and then follows the dark system.
        FixedThemeSettings garbage("solarized", "default");
        ThemeRegistry fallback(garbage, true);
        QVERIFY(fallback.adaptive());
        QCOMPARE(fallback.activeId(), QStringLiteral("dark"));
    }

    void newSeedReplacesOnlyTheCustomThemes() {
        // Makes the custom theme the active one, so that the new seed has to announce a change of
        // the active theme, and exactly once.
        FixedThemeSettings settings("custom-dark");
        ThemeRegistry registry(settings, false);
        const Theme mocha = registry.theme("mocha");
        const Theme before = registry.theme("custom-dark");
        QSignalSpy changed(&registry, &ThemeRegistry::activeThemeChanged);
        registry.applyCustomSeed("#1e88e5");
        QVERIFY(!(registry.theme("custom-dark") == before));
        QVERIFY(registry.theme("mocha") == mocha);
        QCOMPARE(changed.size(), 1);
        // The registry must store just what buildCustomTheme returns, with no accent laid over it.
        QVERIFY(registry.theme("custom-dark") == buildCustomTheme("#1e88e5", true));
    }

    void portalSchemeValues() {
        QCOMPARE(darkFromPortalColorScheme(1), std::optional<bool>(true));
        QCOMPARE(darkFromPortalColorScheme(2), std::optional<bool>(false));
        // 0 means no preference in the portal's scheme, and unknown numbers are treated the same;
        // neither may be read as light.
        QCOMPARE(darkFromPortalColorScheme(0), std::optional<bool>());
        QCOMPARE(darkFromPortalColorScheme(7), std::optional<bool>());
    }

    void portalMotionSettings_data() {
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // GNOME's flag says whether animations are on, so its meaning is inverted: false gives 1.
        QTest::addColumn<int>("reduced"); // 1 reduced, 0 full motion, -1 says nothing
        const QString gnome = "org.gnome.desktop.interface", kde = "org.kde.kdeglobals.KDE";
        QTest::newRow("gnome off") << gnome << "enable-animations" << QVariant(false) << 1;
        QTest::newRow("gnome on") << gnome << "enable-animations" << QVariant(true) << 0;
        // Qt would convert the text "no" to true, so without a type check this value would count
        // as a request for full motion.
        QTest::newRow("gnome not a flag") << gnome << "enable-animations" << QVariant("no") << -1;
        QTest::newRow("kde zero") << kde << "AnimationDurationFactor" << QVariant(0.0) << 1;
        QTest::newRow("kde zero as text") << kde << "AnimationDurationFactor" << QVariant("0") << 1;
        // Only a factor of zero asks for reduced motion; faster animations are still animations.
        QTest::newRow("kde slow") << kde << "AnimationDurationFactor" << QVariant(0.5) << 0;
        // A failed number conversion returns 0, which would look like "reduced" if the
        // conversion's success were not checked.
        QTest::newRow("kde junk") << kde << "AnimationDurationFactor" << QVariant("fast") << -1;
        QTest::newRow("other key") << gnome << "color-scheme" << QVariant(false) << -1;
        QTest::newRow("other namespace") << "org.freedesktop.appearance"
                                         << "enable-animations" << QVariant(false) << -1;
    }
    void portalMotionSettings() {
        QFETCH(QString, ns);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, reduced);
        const std::optional<bool> got = reducedMotionFromPortalSetting(ns, key, value);
        QCOMPARE(got.has_value() ? int(*got) : -1, reduced);
    }

    void cssColourTexts_data() {
        QTest::addColumn<QString>("text");
        // 64 bits wide so that opaque colours such as 0xff0a84ff stay positive and -1 is free to
        // mean "not a colour"; 0 is taken by transparent.
        QTest::addColumn<qlonglong>("argb"); // -1: not a colour
        QTest::newRow("hex6") << "#0A84FF" << qlonglong(0xff0a84ff);
        QTest::newRow("hex3") << "#999" << qlonglong(0xff999999);
        // CSS puts alpha last and the result puts it first, so the trailing 80 moves to the top
        // byte.
        QTest::newRow("hex8") << "#11223380" << qlonglong(0x80112233);
        // Alpha is scaled to a byte: 0.15 * 255 = 38.25, which becomes 38 or 0x26.
        QTest::newRow("rgba") << "rgba(255, 159, 10, 0.15)" << qlonglong(0x26ff9f0a);
        QTest::newRow("rgb") << "rgb(1,2,3)" << qlonglong(0xff010203);
        QTest::newRow("transparent") << "transparent" << qlonglong(0);
        // Values out of range are refused, not clamped to 255 or to an alpha of 1.
        QTest::newRow("out of range") << "rgba(256, 0, 0, 1)" << qlonglong(-1);
        QTest::newRow("alpha too big") << "rgba(0, 0, 0, 2)" << qlonglong(-1);
        QTest::newRow("word") << "blue" << qlonglong(-1);
        QTest::newRow("bad hex") << "#12345g" << qlonglong(-1);
        QTest::newRow("empty") << "" << qlonglong(-1);
    }
    void cssColourTexts() {
        QFETCH(QString, text);
        QFETCH(qlonglong, argb);
        // When parsing fails unexpectedly, the stand-by value below matches no row, so the test
        // fails with a readable comparison and never reads an empty optional.
        const auto parsed = parseCssColor(text);
        if (argb < 0)
            QVERIFY(!parsed);
        else
            QCOMPARE(qlonglong(parsed.value_or(0xdeadbeef)), argb);
    }
};

QTEST_GUILESS_MAIN(TestThemes)
#include "test_themes.moc"
