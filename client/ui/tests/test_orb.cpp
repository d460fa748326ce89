/*
 * Checks the animated orb from its settings to its painted dots. resolvePreset turns a state and a
 * size into a mode and options, drawOrbMode and the single draw functions turn those into dots for
 * a given time, and paintDots sorts and shades the dots for a light or dark theme. The maths
 * helpers and the texture sizes are checked on their own. Time is passed in as an argument, so the
 * results do not depend on a clock.
 */
#include "ui/orb.h"

#include <QTest>

#include <cmath>

using namespace tandry;

class TestOrb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listeningAtTwentyPoints() {
        const OrbPreset& p = resolvePreset("listening", 20);
        QCOMPARE(p.mode, QStringLiteral("wave"));
        QCOMPARE(p.speed, 3.998);
        QCOMPARE(p.opts.at("rings"), 5.0);
        QCOMPARE(p.opts.at("lonDensity"), 13.0);
        QCOMPARE(p.opts.at("rBase"), 0.6 * 1.6);
        QCOMPARE(p.opts.at("rSizeMul"), 1.6);
        // Comparing addresses shows that the second call returns the stored preset and does not
        // build an equal one.
        QCOMPARE(&resolvePreset("listening", 20), &p); // cached
    }

    void presetsScaleCountsRadiiAndMergeExtras() {
        const OrbPreset& working = resolvePreset("working", 64);
        QCOMPARE(working.mode, QStringLiteral("orbits"));
        QCOMPARE(working.opts.at("orbitN"), 12.0); // factor 1: untouched
        // Factor 1 adds no radius multiplier at all, while "listening" at 20 carries one of 1.6.
        QVERIFY(!working.opts.count("rSizeMul"));
        const OrbPreset& small = resolvePreset("working", 20);
        QCOMPARE(small.opts.at("orbitN"), 3.0);  // round(12 x 0.238) = 3
        QCOMPARE(small.opts.at("ghostN"), 10.0); // round(40 x 0.238) = 10
        QCOMPARE(small.opts.at("partR"), 1.2 * 2.4);
        const OrbPreset& globe = resolvePreset("searching", 64);
        QCOMPARE(globe.opts.at("latRings"), 11.0);   // round(17 x 0.648) = 11
        QCOMPARE(globe.opts.at("lonDensity"), 29.0); // round(44 x 0.648) = 29
        QCOMPARE(globe.opts.at("scanMul"), 4.08);
        QCOMPARE(globe.opts.at("dimBase"), 0.45);
        const OrbPreset& ribbon = resolvePreset("composing", 20);
        // 5 x 0.226 is 1.13 and rounds to 1, so it is the minimum of two lanes that decides.
        QCOMPARE(ribbon.opts.at("lanes"), 2.0);  // max(2, round(5 x 0.226))
        QCOMPARE(ribbon.opts.at("segs"), 20.0);  // round(88 x 0.226) = 20
        QCOMPARE(ribbon.opts.at("ghostN"), 8.0); // round(150 x 0.051) = 8
        QCOMPARE(ribbon.opts.at("spin"), 0.0);
        const OrbPreset& morph = resolvePreset("shaping", 64);
        QCOMPARE(morph.opts.at("iconD"), 0.54);
        // An unknown state still gives a drawable preset, in the same mode as "working".
        QCOMPARE(resolvePreset("no such state", 64).mode, QStringLiteral("orbits"));
        QCOMPARE(orbStateLabel("solving"), QString::fromUtf8("Solving…"));
    }

    void scaleCountsTouchesEachKeyOnce() {
        OrbOptions p{{"latRings", 10}, {"rings", 10}, {"lonDensity", 40}, {"iconD", 0.01}};
        // A ring count and its density share the factor, each taking its square root: sqrt(0.25) =
        // 0.5 turns 10 x 40 into 5 x 20, a quarter of the dots. iconD takes the whole factor, and
        // 0.01 x 0.25 = 0.0025 is lifted to the minimum of 0.02.
        p = scaleCounts(p, 0.25);
        QCOMPARE(p.at("latRings"), 5.0);
        QCOMPARE(p.at("lonDensity"), 20.0); // scaled once, through the first pair
        QCOMPARE(p.at("rings"), 10.0);      // its partner was already scaled
        QCOMPARE(p.at("iconD"), 0.02);
        QCOMPARE(scaleCounts({{"lanes", 1}, {"segs", 3}}, 0.01).at("lanes"), 2.0);
    }

    void dotFunctions() {
        const double h = hashD(3, 1.7);
        QVERIFY(h >= 0 && h < 1);
        // The same input must give the same value, or dots placed by it would jump from frame to
        // frame.
        QCOMPARE(hashD(3, 1.7), h);
        QVERIFY(qAbs(hashD(0, 0)) < 1e-12);
        // A single direction lies on the equator along x, not at a pole.
        const Vec3 d = fibDir(0, 1);
        QVERIFY(qAbs(d[1]) < 1e-12 && qAbs(d[0] - 1) < 1e-12);
        for (int i = 0; i < 50; ++i) {
            const Vec3 v = fibDir(i, 50);
            QVERIFY(qAbs(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) - 1) < 1e-9);
        }
        // The plain difference is 0.2 - 2 pi; it has to wrap to the short way round, which is 0.2.
        QVERIFY(qAbs(angleDelta(0.1, 2 * M_PI - 0.1) - 0.2) < 1e-12);
        QCOMPARE(radiusScale(300, 0.6), 1.0);
        const auto p = makeProj(M_PI / 2, 0, 10, 10, 2)({1, 0, 0});
        QVERIFY(qAbs(p.x - 10) < 1e-12); // turned a quarter: x goes into depth
        QVERIFY(qAbs(p.depth + 1) < 1e-12);
        // Screen y grows downwards, so a point one unit up lands at 10 - 2 x 1 = 8.
        const auto up = makeProj(0, 0, 10, 10, 2)({0, 1, 0});
        QCOMPARE(up.y, 8.0);
    }

    void everyModeDrawsInsideTheCanvas() {
        for (const QString state : {"working", "searching", "solving", "listening", "composing", "shaping"}) {
            for (const int size : {64, 20}) {
                const OrbPreset& p = resolvePreset(state, size);
                for (const double t : {0.0, 0.6, 3.7, 41.3}) {
                    const auto dots = drawOrbMode(p.mode, size, t, p.opts);
                    QVERIFY2(dots.size() >= 6, qPrintable(state));
                    QVERIFY2(dots.size() < 2000, qPrintable(state));
                    for (const OrbDot& d : dots) {
                        // Only the centre of a dot is held to the canvas here; its radius is not
                        // added.
                        QVERIFY2(d.x > 0 && d.x < size && d.y > 0 && d.y < size, qPrintable(state));
                        QVERIFY(std::isfinite(d.r) && d.r > 0);
                    }
                }
            }
        }
    }

    void globeCountsItsRings() {
        // Rings 0..latRings inclusive; the poles have one dot each.
        const auto dots = drawGlobe(64, 0, {{"latRings", 2}, {"lonDensity", 10}});
        // With latRings at 2 the middle ring is the equator, which gets the full density of 10.
        QCOMPARE(dots.size(), std::size_t(1 + 10 + 1));
    }

    void morphPlacesEvenlySpacedDots() {
        const auto dots = drawMorph(64, 0, {{"rDot", 0.021}, {"iconD", 0.54}, {"spread", 1.45}});
        QCOMPARE(dots.size(), std::size_t(18)); // round(34 x 0.54)
        // Time 0 is the circle: every dot at radius 0.24 x 1.45 x 64 from the centre.
        for (const OrbDot& d : dots)
            QVERIFY(qAbs(std::hypot(d.x - 32, d.y - 32) - 0.24 * 1.45 * 64) < 0.05);
        // The product is about 2.63, well above the minimum radius of 0.35, so the scaled value is
        // the one in force.
        QCOMPARE(dots[0].r, std::max(0.35, 1.35 * 0.021 * 1.45 * 64));
        // 34 x 0.01 rounds to 0, and the minimum of six dots applies.
        QCOMPARE(drawMorph(64, 0, {{"iconD", 0.01}}).size(), std::size_t(6));
    }

    void rubikPausesWithNoMoveApplied() {
        // Two moves made and undone at 0.42 each end at 1.68, so time 2.0 falls in the pause that
        // lasts until 2.88.
        const OrbOptions o{{"latRings", 4}, {"lonDensity", 8}, {"moveCount", 2}, {"rActive", 0.3}};
        // The cycle is 2 x 2 x 0.42 + 1.2 = 2.88; at 2.0 the pause runs and no dot is active.
        const auto paused = drawRubik(64, 2.0, o);
        const auto first = drawRubik(64, 0.0, o);
        QCOMPARE(paused.size(), first.size());
        const double rs = radiusScale(64, 0.6);
        // 0.29 is just below the 0.3 set as rActive, so a dot of size 0.6 + 1.7 with the full
        // active share would break this limit.
        for (const OrbDot& d : paused)
            QVERIFY(d.r < (0.6 + 1.7 + 0.29) * rs);
    }

    void canvasStaysWithinTwicePixelRatio() {
        QCOMPARE(orbCanvasPixels(64, 1), 64);
        QCOMPARE(orbCanvasPixels(64, 1.5), 96);
        QCOMPARE(orbCanvasPixels(20, 2), 40);
        // The ratio is held at 2, so 64 gives 128 and not 192.
        QCOMPARE(orbCanvasPixels(64, 3), 128);
        QCOMPARE(orbCanvasPixels(64, 0), 64); // unknown ratio
        // Up to 2 the item's own size times the ratio is right; above, a smaller texture that the ratio
        // scales back to no more than twice the size.
        QCOMPARE(orbTextureSide(64, 2), 0);
        for (const double ratio : {2.5, 3.0, 4.0}) {
            for (const double size : {20.0, 64.0}) {
                const int side = orbTextureSide(size, ratio);
                QVERIFY(side > 0);
                // Together the two limits ask for the largest whole side that fits. For size 20 at
                // ratio 3 that is 13: 39 is within 40, and above 37.
                QVERIFY(side * ratio <= 2 * size);
                QVERIFY(side * ratio > 2 * size - ratio);
            }
        }
    }

    void paintingSortsSkipsAndInverts() {
        // The values are x, y, depth, radius, whiteness and opacity. The second dot has the
        // smaller depth, so it is the farther one and is painted first.
        std::vector<OrbDot> dots{{1, 1, 0.5, 0.1, 0.2, 1}, {2, 2, -0.5, 2, 1.4, 1}, {3, 3, 0, 1, 0.5, 0.01}};
        const auto light = paintDots(dots, false, 0.3);
        QCOMPARE(light.size(), std::size_t(2)); // the nearly transparent one is skipped
        QCOMPARE(light[0].x, 2.0);              // far first
        QCOMPARE(light[0].grey, 255);           // white kept within 0..1
        QCOMPARE(light[1].r, 0.3);              // at least rMin
        // 0.2 x 255 = 51.
        QCOMPARE(light[1].grey, 51);
        const auto dark = paintDots(dots, true, 0.3);
        // The dark theme inverts the whiteness after limiting it: 1.4 becomes 1 and then 0, while
        // 0.2 becomes 0.8, which is 204.
        QCOMPARE(dark[0].grey, 0);
        QCOMPARE(dark[1].grey, 204);
    }
};

QTEST_GUILESS_MAIN(TestOrb)
#include "test_orb.moc"
