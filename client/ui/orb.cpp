/*
 * Computes the frames of an animated orb made of dots, as plain numbers ready for painting. A
 * state name selects a mode and a tuned preset, drawOrbMode runs that mode's generator for a size
 * and a time, and paintDots sorts and shades the result. Generators keep nothing between calls:
 * the same size, time and options give the same dots, and irregular values come from hashD. Most
 * modes place points on or inside a sphere and read tone and radius from projected depth, while
 * drawMorph works on a flat outline. Options are looked up by name with a fallback for missing
 * keys.
 */
#include "ui/orb.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tandry {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds halves upwards as JavaScript's Math.round does: -2.5 gives -2, where std::round gives -3.
double jsRound(double x) {
    return std::floor(x + 0.5);
}

double opt(const OrbOptions& o, const char* key, double fallback) {
    const auto it = o.find(key);
    return it == o.end() ? fallback : it->second;
}

// countFactor goes to scaleCounts and sizeFactor to scaleRadii; extra is laid over the result and
// is not scaled.
struct PresetRow {
    const char* mode;
    double speed, countFactor, sizeFactor;
    OrbOptions extra;
};

// Per mode: the 64-point preset, then the 20-point one.
const std::map<std::string, std::array<PresetRow, 2>>& presetTable() {
    static const std::map<std::string, std::array<PresetRow, 2>> table{
        {"orbits", {{{"orbits", 1.885, 1, 1, {}}, {"orbits", 3.9, 0.238, 2.4, {}}}}},
        {"globe",
         {{{"globe", 2.015, 0.42, 1.15, {{"scanMul", 4.08}, {"dimBase", 0.45}}},
           {"globe", 2.665, 0.105, 1.75, {{"scanMul", 4.335}, {"dimBase", 0.45}}}}}},
        {"rubik", {{{"rubik", 1.82, 0.35, 1.05, {}}, {"rubik", 1.95, 0.088, 1.9, {}}}}},
        {"wave", {{{"wave", 4.388, 0.341, 1, {}}, {"wave", 3.998, 0.105, 1.6, {}}}}},
        {"ribbon",
         {{{"ribbon", 2.34, 0.25, 0.85, {{"spin", 0}, {"bandMul", 3.9}, {"wobMul", 1}}},
           {"ribbon", 3.12, 0.051, 1.073, {{"spin", 0}, {"bandMul", 4.94}, {"wobMul", 1}}}}}},
        {"morph",
         {{{"morph", 2.405, 0.54, 0.395, {{"spread", 1.45}}},
           {"morph", 2.08, 0.53, 1.011, {{"spread", 1.45}}}}}},
    };
    return table;
}

Vec3 add(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 mul(const Vec3& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Vec3& a) {
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Turns a depth between -range and range into 0 for the far side and 1 for the near side; the
// centre gives 0.5. The range must be in the units of the projected points.
double nearOf(double depth, double range) {
    return std::clamp((depth / range + 1) / 2, 0.0, 1.0);
}

// A point on the unit sphere with y as the polar axis; latitude 0 and longitude 0 give (1, 0, 0).
Vec3 spherePoint(double lat, double lon) {
    return {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
}

// Latitude rings of a dotted sphere: ring a of `rings` + 1, with about lonDensity dots at the equator.
template <typename F> void forEachSphereDot(int rings, double lonDensity, F&& f) {
    for (int a = 0; a <= rings; ++a) {
        // Both poles are included, so 17 rings give 18 latitudes. The lower bound of 1 avoids a
        // division by zero.
        const double lat = -kPi / 2 + kPi * a / std::max(1, rings);
        // A ring shrinks with the cosine of its latitude, and its dot count shrinks with it to
        // keep the spacing even: a density of 44 gives 22 dots at 60 degrees. A pole still gets
        // one dot.
        const int m = std::max(1, int(jsRound(std::abs(std::cos(lat)) * lonDensity)));
        for (int j = 0; j < m; ++j)
            f(a, lat, 2 * kPi * j / m);
    }
}

// Axis 0 is x, 1 is y and anything else is z. The coordinate along the axis stays unchanged, so a
// turned slice keeps its place.
Vec3 rotateAbout(const Vec3& p, int axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 0:
        return {p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c};
    case 1:
        return {p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c};
    default:
        return {p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]};
    }
}

// A closed outline walked at constant speed along its length.
struct Polygon {
    std::vector<std::array<double, 2>> points;
    std::vector<double> lengths; // of the edge leaving each point
    double total = 0;

    explicit Polygon(std::vector<std::array<double, 2>> pts)
        : points(std::move(pts)) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            // The modulo joins the last point to the first, so the closing edge counts towards the
            // total length.
            const auto& b = points[(i + 1) % points.size()];
            lengths.push_back(std::hypot(b[0] - a[0], b[1] - a[1]));
            total += lengths.back();
        }
    }

    // The point at parameter u in [0, 1).
    Vec3 at(double u) const {
        double d = u * total;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The last edge takes whatever distance is left, so rounding in the subtractions
            // cannot run past the end of the outline.
            if (d <= lengths[i] || i + 1 == points.size()) {
                const auto& a = points[i];
                const auto& b = points[(i + 1) % points.size()];
                // An edge without length gives 0 instead of dividing by zero.
                const double k = lengths[i] > 0 ? std::min(1.0, d / lengths[i]) : 0;
                return {a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k, 0};
            }
            d -= lengths[i];
        }
        return {0, 0, 0};
    }
};

Vec3 morphOutline(int shape, double u) {
    // The circle, triangle and square all start at the top centre and run clockwise, so equal
    // values of u pair up matching points when drawMorph blends two shapes. That is why the square
    // has a fifth point in the middle of its top edge. Here negative y is up, since drawMorph adds
    // y to the canvas position unflipped.
    static const Polygon triangle({{0, -0.26}, {0.24, 0.16}, {-0.24, 0.16}});
    static const Polygon square({{0, -0.2}, {0.2, -0.2}, {0.2, 0.2}, {-0.2, 0.2}, {-0.2, -0.2}});
    // The modulo lets the caller ask for the shape after the last one: 3 is the circle again.
    switch (shape % 3) {
    case 0:
        return {0.24 * std::sin(2 * kPi * u), -0.24 * std::cos(2 * kPi * u), 0};
    case 1:
        return triangle.at(u);
    default:
        return square.at(u);
    }
}

} // namespace

// An unknown state gives "orbits", the mode of "working", and orbStateLabel falls back to the same
// state's label.
QString orbModeForState(const QString& state) {
    static const QHash<QString, QString> modes{{"working", "orbits"},   {"searching", "globe"},
                                               {"solving", "rubik"},    {"listening", "wave"},
                                               {"composing", "ribbon"}, {"shaping", "morph"}};
    return modes.value(state, QStringLiteral("orbits"));
}

QString orbStateLabel(const QString& state) {
    static const QHash<QString, QString> labels{
        {"working", QString::fromUtf8("Working…")},     {"searching", QString::fromUtf8("Searching…")},
        {"solving", QString::fromUtf8("Solving…")},     {"listening", QString::fromUtf8("Listening…")},
        {"composing", QString::fromUtf8("Composing…")}, {"shaping", QString::fromUtf8("Shaping…")}};
    return labels.value(state, labels.value(QStringLiteral("working")));
}

// The values before preset scaling. The keys must be spelled as the generators look them up,
// because a missing key silently takes the generator's fallback. An unknown mode gets the orbits
// profile, matching drawOrbMode.
OrbOptions orbBaseProfile(const QString& mode) {
    if (mode == u"globe")
        return {{"latRings", 17}, {"lonDensity", 44}, {"rBase", 0.6}, {"rDepth", 1.7}, {"rBoost", 1},
                {"inkFar", 0.62}, {"inkSpan", 0.54},  {"rsPow", 0.6}, {"rMin", 0.3}};
    if (mode == u"rubik")
        return {{"latRings", 15}, {"lonDensity", 40}, {"moveCount", 14}, {"rBase", 0.6}, {"rDepth", 1.7},
                {"rActive", 0.3}, {"inkFar", 0.62},   {"inkSpan", 0.54}, {"rsPow", 0.6}, {"rMin", 0.3}};
    if (mode == u"wave")
        return {{"rings", 15},   {"lonDensity", 40}, {"rBase", 0.6},
                {"rDepth", 1.7}, {"rsPow", 0.6},     {"rMin", 0.3}};
    if (mode == u"ribbon")
        return {{"lanes", 5},    {"segs", 88},   {"ghostN", 150}, {"rBase", 1.1},
                {"rDepth", 1.7}, {"rsPow", 0.6}, {"rMin", 0.3}};
    if (mode == u"morph")
        return {{"rDot", 0.021}, {"iconD", 1}, {"rMin", 0.25}};
    return {{"orbitN", 12}, {"ghostN", 40},      {"ghostR", 0.9}, {"ghostA", 0.5}, {"particles", 3},
            {"partR", 1.2}, {"partRDepth", 1.6}, {"rsPow", 0.6},  {"rMin", 0.3}};
}

OrbOptions scaleCounts(OrbOptions p, double f) {
    std::vector<std::string> scaled;
    auto isScaled = [&](const std::string& k) {
        return std::find(scaled.begin(), scaled.end(), k) != scaled.end();
    };
    // A grid's dot count is a product of two options, so each side takes the square root of the
    // factor. The small globe has 0.105, root about 0.324: 17 rings become 6 and a density of 44
    // becomes 14, so the product falls from 748 to 84.
    const double root = std::sqrt(f);
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"latRings", "lonDensity"},
                               {"rings", "lonDensity"},
                               {"lanes", "segs"}}) {
        // The first two pairs share lonDensity; this check keeps it from being scaled twice if a
        // profile had both.
        if (!p.count(a) || !p.count(b) || isScaled(a) || isScaled(b))
            continue;
        p[a] = std::max(2.0, jsRound(p[a] * root));
        p[b] = std::max(2.0, jsRound(p[b] * root));
        scaled.push_back(a);
        scaled.push_back(b);
    }
    // These take the whole factor one by one. At 0.238, 12 orbits become 3 and 40 ghost dots per
    // orbit become 10, so the ghost dots fall from 480 to 30.
    for (const char* k : {"orbitN", "ghostN"})
        if (p.count(k) && !isScaled(k))
            p[k] = std::max(1.0, jsRound(p[k] * f));
    // A density that drawMorph multiplies by 34 later, so it stays a fraction and is not rounded
    // here.
    if (p.count("iconD"))
        p["iconD"] = std::max(0.02, p["iconD"] * f);
    return p;
}

OrbOptions scaleRadii(OrbOptions p, double f) {
    // rMin, rsPow and rBoost are left out and keep their values whatever the size factor.
    for (const char* k : {"rBase", "rDepth", "rActive", "rDot", "ghostR", "partR", "partRDepth"})
        if (p.count(k))
            p[k] *= f;
    // Collects the factors of repeated calls in one product, starting from 1.
    p["rSizeMul"] = opt(p, "rSizeMul", 1) * f;
    return p;
}

const OrbPreset& resolvePreset(const QString& state, int size) {
    static QHash<QString, OrbPreset> cache;
    // 42 is the midpoint between the two tuned sizes, 20 and 64, and goes to the smaller one.
    // Sizes that share a preset share a cache entry.
    const int tuned = size <= 42 ? 20 : 64;
    const QString key = state + u'/' + QString::number(tuned);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const QString mode = orbModeForState(state);
    // The lookup throws for a mode without a row, so a mode added to orbModeForState needs one in
    // the table too.
    const PresetRow& row = presetTable().at(mode.toStdString())[tuned == 64 ? 0 : 1];
    OrbOptions opts = orbBaseProfile(mode);
    if (row.countFactor != 1)
        opts = scaleCounts(opts, row.countFactor);
    if (row.sizeFactor != 1)
        opts = scaleRadii(opts, row.sizeFactor);
    // Applied last, so these override the profile and stay exactly as the table gives them.
    for (const auto& [k, v] : row.extra)
        opts[k] = v;
    return *cache.insert(key, OrbPreset{mode, row.speed, opts});
}

double hashD(double a, double b) {
    const double v = 43758.5453 * std::sin(12.9898 * a + 78.233 * b);
    return v - std::floor(v);
}

// Spreads n points evenly over the unit sphere. Height falls in equal steps while the angle
// advances by the golden angle, about 137.5 degrees. The half step keeps points off the poles: n =
// 2 gives heights 0.5 and -0.5.
Vec3 fibDir(int i, int n) {
    const double y = 1 - 2 * (i + 0.5) / n;
    const double r = std::sqrt(std::max(0.0, 1 - y * y));
    const double angle = i * kPi * (3 - std::sqrt(5.0));
    return {r * std::cos(angle), y, r * std::sin(angle)};
}

// The signed difference brought into the range from -pi to pi, so 350 degrees against 10 gives -20
// and not 340.
double angleDelta(double a, double b) {
    return std::atan2(std::sin(a - b), std::cos(a - b));
}

// With a power below 1, dots shrink more slowly than the orb: at size 64 and power 0.6 the scale
// is about 0.4, while the size ratio is 0.21.
double radiusScale(double size, double power) {
    return std::pow(size / 300, power);
}

// Turns by yaw about the vertical axis, then by pitch, and drops the depth without perspective.
// Canvas y grows downwards, hence the subtraction. A larger depth is nearer to the viewer.
ProjectedPoint OrbProjection::operator()(const Vec3& p) const {
    const double x1 = p[0] * cosYaw + p[2] * sinYaw;
    const double z1 = -p[0] * sinYaw + p[2] * cosYaw;
    return {cx + x1 * scale, cy - (p[1] * cosPitch - z1 * sinPitch) * scale, p[1] * sinPitch + z1 * cosPitch};
}

// Sines and cosines are computed once per frame instead of once per dot. The scale applies to x
// and y but not to depth: generators that pass scale 1 use points in pixels and judge depth
// against R, those that pass R use unit points and judge it against 1.
OrbProjection makeProj(double yaw, double pitch, double cx, double cy, double scale) {
    return {yaw, pitch, cx, cy, scale, std::cos(yaw), std::sin(yaw), std::cos(pitch), std::sin(pitch)};
}

std::vector<OrbDot> drawOrbits(double size, double t, const OrbOptions& o) {
    std::vector<OrbDot> dots;
    const double R = 0.41 * size, c = size / 2, rs = radiusScale(size, opt(o, "rsPow", 0.6));
    const OrbProjection proj = makeProj(0.12 * t, 0.3, c, c, 1);
    const int orbitN = int(opt(o, "orbitN", 12)), ghostN = int(opt(o, "ghostN", 40));
    const int particles = int(opt(o, "particles", 3));
    const double ghostR = opt(o, "ghostR", 0.9), ghostA = opt(o, "ghostA", 0.5);
    const double partR = opt(o, "partR", 1.2), partRDepth = opt(o, "partRDepth", 1.6);
    for (int i = 0; i < orbitN; ++i) {
        // Fixed per orbit, so its radius, tilt and speed do not change over time. The radius below
        // lies between 0.45 and 0.97 of R.
        const double a = hashD(i, 1.7), b = hashD(i, 5.2), k = hashD(i, 8.9);
        const double r = R * (0.45 + 0.52 * a);
        // The arc cosine spreads the orbit normals evenly over the sphere; an evenly drawn angle
        // would crowd them at the poles.
        const double v = 2 * kPi * a, u = std::acos(2 * b - 1);
        const Vec3 n{std::sin(u) * std::cos(v), std::cos(u), std::sin(u) * std::sin(v)};
        // A vector at right angles to the normal, which together with e2 spans the orbit's plane.
        // The small floor prevents a division by zero when the normal lies along z.
        Vec3 e1{-n[1], n[0], 0};
        e1 = mul(e1, 1 / std::max(length(e1), 0.000001));
        const Vec3 e2 = cross(n, e1);
        // Angular speed between 0.25 and 0.8. The slower half, k up to 0.5, runs backwards.
        const double d = (0.25 + 0.55 * k) * (k <= 0.5 ? -1 : 1);
        // Ghost dots trace the orbit's path. Their angle has no time in it, so they move with the
        // yaw alone, while the particles below also travel along the path.
        for (int j = 0; j < ghostN; ++j) {
            const double s = 2 * kPi * j / ghostN;
            const ProjectedPoint p = proj(mul(add(mul(e1, std::cos(s)), mul(e2, std::sin(s))), r));
            const double near = nearOf(p.depth, R);
            dots.push_back({p.x, p.y, p.depth, ghostR * rs, 0.72, ghostA * (0.4 + 0.6 * near)});
        }
        for (int j = 0; j < particles; ++j) {
            // Particles are spaced evenly on the orbit, and 6 * b shifts the start so that the
            // orbits do not run in step.
            const double s = d * t + 2 * kPi * j / particles + 6 * b;
            const ProjectedPoint p = proj(mul(add(mul(e1, std::cos(s)), mul(e2, std::sin(s))), r));
            const double near = nearOf(p.depth, R);
            dots.push_back({p.x, p.y, p.depth, (partR + partRDepth * near) * rs, 0.3 - 0.22 * near, 1});
        }
    }
    return dots;
}

std::vector<OrbDot> drawGlobe(double size, double t, const OrbOptions& o) {
    std::vector<OrbDot> dots;
    const double R = 0.41 * size, c = size / 2, rs = radiusScale(size, opt(o, "rsPow", 0.6));
    const OrbProjection proj = makeProj(0.5 * t, 0.4 + 0.06 * std::sin(0.35 * t), c, c, R);
    const double f = t * (0.5 + 1.2 * opt(o, "scanMul", 1));
    const double dimBase = opt(o, "dimBase", 1);
    const double rBase = opt(o, "rBase", 0.6), rDepth = opt(o, "rDepth", 1.7), rBoost = opt(o, "rBoost", 1);
    const double inkFar = opt(o, "inkFar", 0.62), inkSpan = opt(o, "inkSpan", 0.54);
    forEachSphereDot(int(opt(o, "latRings", 17)), opt(o, "lonDensity", 44), [&](int, double lat, double g) {
        const ProjectedPoint p = proj(spherePoint(lat, g));
        // The 0.5 * t here cancels the one in f, so the bright band crosses the globe's own
        // longitudes at 1.2 * scanMul per unit of time.
        const double e = angleDelta(g + 0.5 * t, f);
        // The highlight fades with angular distance from the band, to about 0.61 at 0.3 radians,
        // and is zero on the far half, where depth is negative.
        const double w = std::exp(-e * e / 0.18) * std::max(0.0, p.depth);
        const double near = nearOf(p.depth, 1);
        // Opacity rises from dimBase outside the band to 1 inside it: with dimBase 0.45, a
        // highlight of 0.5 gives 0.725. A dimBase of 1 leaves the band visible through dot size
        // alone.
        dots.push_back({p.x, p.y, p.depth, (rBase + rDepth * near + rBoost * w) * rs, inkFar - inkSpan * near,
                        dimBase + (1 - dimBase) * std::min(1.0, w)});
    });
    return dots;
}

std::vector<OrbDot> drawRubik(double size, double t, const OrbOptions& o) {
    struct Move {
        int axis;
        double lo, angle, amount = 0;
    };
    std::vector<OrbDot> dots;
    const double R = 0.41 * size, c = size / 2, rs = radiusScale(size, opt(o, "rsPow", 0.6));
    const OrbProjection proj = makeProj(0.55 * t, 0.35 + 0.1 * std::sin(0.9 * t), c, c, R);
    const int moveCount = std::max(1, int(opt(o, "moveCount", 14)));
    std::vector<Move> moves;
    // A move is a quarter turn, in either direction, of a slice 0.5 thick. The slice starts at -1,
    // -0.5, 0 or 0.5 along its axis, and the caps keep axis and slice in range.
    for (int k = 0; k < moveCount; ++k)
        moves.push_back({std::min(2, int(std::floor(3 * hashD(k, 2.3)))),
                         0.5 * std::min(3.0, std::floor(4 * hashD(k, 5.9))) - 1,
                         hashD(k, 7.7) >= 0.5 ? -kPi / 2 : kPi / 2});
    constexpr double step = 0.42, pause = 1.2;
    // The moves play forwards and are then undone. With 14 moves that takes 11.76, and with the
    // pause the loop lasts 12.96.
    const double playing = 2 * moveCount * step;
    double s = std::fmod(t, playing + pause);
    // std::fmod keeps the sign of t, so a negative time is shifted into the loop.
    if (s < 0)
        s += playing + pause;
    int active = -1;
    if (s < playing) {
        const int i = int(std::floor(s / step));
        const double q = (s - step * i) / step;
        // The turn is done after 70 percent of its step and then rests. It starts fast and slows
        // down: halfway through the turning part it is already at 0.875.
        const double eased = 1 - std::pow(1 - std::min(1.0, q / 0.7), 3);
        if (i < moveCount) {
            for (int k = 0; k < i; ++k)
                moves[std::size_t(k)].amount = 1;
            moves[std::size_t(i)].amount = eased;
            active = i;
        } else {
            // The second half undoes the moves last to first: with 14 moves, step 14 undoes move
            // 13 and step 27 undoes move 0. Moves below b stay complete and those above are
            // already undone. The loop thus ends in the untouched state that the pause shows and
            // the next round starts from.
            const int b = 2 * moveCount - 1 - i;
            for (int k = 0; k < b; ++k)
                moves[std::size_t(k)].amount = 1;
            moves[std::size_t(b)].amount = 1 - eased;
            active = b;
        }
    }
    const double rBase = opt(o, "rBase", 0.6), rDepth = opt(o, "rDepth", 1.7),
                 rActive = opt(o, "rActive", 0.3);
    const double inkFar = opt(o, "inkFar", 0.62), inkSpan = opt(o, "inkSpan", 0.54);
    forEachSphereDot(int(opt(o, "latRings", 15)), opt(o, "lonDensity", 40), [&](int, double lat, double g) {
        Vec3 p = spherePoint(lat, g);
        bool isActive = false;
        // Moves must be applied in order, because the slice test uses the position where earlier
        // moves left the dot, and turns about different axes do not commute.
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const Move& m = moves[k];
            if (m.amount <= 0 || p[std::size_t(m.axis)] < m.lo || p[std::size_t(m.axis)] >= m.lo + 0.5)
                continue;
            p = rotateAbout(p, m.axis, m.angle * m.amount);
            isActive = isActive || int(k) == active;
        }
        const ProjectedPoint pp = proj(p);
        const double near = nearOf(pp.depth, 1);
        dots.push_back({pp.x, pp.y, pp.depth, (rBase + rDepth * near + (isActive ? rActive : 0)) * rs,
                        inkFar - inkSpan * near - (isActive ? 0.14 : 0), 1});
    });
    return dots;
}

std::vector<OrbDot> drawWave(double size, double t, const OrbOptions& o) {
    std::vector<OrbDot> dots;
    const double R = 0.437 * size, c = size / 2, rs = radiusScale(size, opt(o, "rsPow", 0.6));
    const OrbProjection proj = makeProj(0.18 * t, 0.38, c, c, 1);
    const double rBase = opt(o, "rBase", 0.6), rDepth = opt(o, "rDepth", 1.7);
    forEachSphereDot(int(opt(o, "rings", 15)), opt(o, "lonDensity", 40), [&](int a, double lat, double g) {
        // Two waves over the ring index, travelling in opposite directions between the poles.
        // Their weights add up to 1, so h stays between -1 and 1 and the ring radius between 0.775
        // and 0.985 of R.
        const double h = 0.62 * std::sin(2.1 * t - 0.52 * a) + 0.38 * std::sin(1.27 * t + 0.83 * a);
        const double ring = R * (0.88 + 0.105 * h);
        const ProjectedPoint p = proj(mul(spherePoint(lat, g), ring));
        const double near = nearOf(p.depth, R);
        // Rings pushed outwards get larger dots with stronger ink; rings drawn inwards keep the
        // plain depth shading.
        const double lift = std::max(0.0, h);
        dots.push_back({p.x, p.y, p.depth, (rBase + rDepth * near) * (1 + 0.4 * lift) * rs,
                        0.66 - 0.56 * near - 0.1 * lift, 1});
    });
    return dots;
}

std::vector<OrbDot> drawRibbon(double size, double t, const OrbOptions& o) {
    std::vector<OrbDot> dots;
    const double R = 0.39 * size, c = size / 2, rs = radiusScale(size, opt(o, "rsPow", 0.6));
    // A spin of 0, as both ribbon presets have, stops the yaw and the tumbling of the band's
    // plane. The waves along the band still run on t.
    const double m = opt(o, "spin", 1);
    const OrbProjection proj = makeProj(0.1 * t * m, 0.3, c, c, 1);
    const int ghostN = int(opt(o, "ghostN", 150));
    for (int j = 0; j < ghostN; ++j) {
        const ProjectedPoint p = proj(mul(fibDir(j, ghostN), R));
        const double near = nearOf(p.depth, R);
        dots.push_back({p.x, p.y, p.depth, 0.8 * rs, 0.78, 0.1 + 0.22 * near});
    }
    const double pa = 0.24 * t * m, w = 0.55 + 0.3 * std::sin(0.18 * t) * m;
    // Three unit vectors at right angles: the band follows the circle spanned by e1 and e2, and e3
    // points across it.
    const Vec3 e1{std::cos(pa), 0, std::sin(pa)};
    const Vec3 e2{-std::sin(pa) * std::sin(w), std::cos(w), std::cos(pa) * std::sin(w)};
    const Vec3 e3{-std::sin(pa) * std::cos(w), -std::sin(w), std::cos(pa) * std::cos(w)};
    // bandMul applies after scaleCounts. In the 64-point preset 5 lanes scale to 3, and 3 times
    // 3.9 rounds to 12.
    const int n = std::max(1, int(jsRound(opt(o, "lanes", 5) * opt(o, "bandMul", 1))));
    const int segs = int(opt(o, "segs", 88));
    const double wobMul = opt(o, "wobMul", 1), rBase = opt(o, "rBase", 1.1), rDepth = opt(o, "rDepth", 1.7);
    const double middle = (n - 1) / 2.0;
    for (int j = 0; j < n; ++j) {
        const double offset = 0.075 * (j - middle);
        // Runs from 0 at the middle of the band to 1 at its outermost lanes when there are three
        // or more. The lower bound prevents a division by zero for a single lane.
        const double edge = std::abs(j - middle) / std::max(1.0, middle);
        for (int step = 0; step < segs; ++step) {
            const double M = 2 * kPi * step / segs;
            // The whole multiples 3 and 5 of M make the waves meet where the band closes on
            // itself.
            const double i =
                offset +
                (0.16 * std::sin(3 * M - 1.7 * t + 0.22 * j) + 0.07 * std::sin(5 * M + 1.1 * t)) * wobMul;
            Vec3 point = add(add(mul(e1, std::cos(M)), mul(e2, std::sin(M))), mul(e3, i));
            // Brings the shifted point back to radius R, so the band bends along the sphere
            // instead of leaving its surface.
            point = mul(point, R / std::max(length(point), 0.000001));
            const ProjectedPoint p = proj(point);
            const double near = nearOf(p.depth, R);
            dots.push_back({p.x, p.y, p.depth, (rBase + rDepth * near) * (1 - 0.25 * edge) * rs,
                            0.52 - 0.44 * near + 0.18 * edge, 0.4 + 0.6 * near});
        }
    }
    return dots;
}

std::vector<OrbDot> drawMorph(double size, double t, const OrbOptions& o) {
    constexpr double slot = 2.3;
    const double c = size / 2, spread = opt(o, "spread", 1);
    double l = std::fmod(t, slot);
    if (l < 0)
        l += slot;
    // The shape changes once per slot, so the cycle of three lasts 6.9. The remainder can be
    // negative for a negative time, which the next line corrects.
    const int shape = int(std::floor(t / slot)) % 3;
    const int from = shape < 0 ? shape + 3 : shape;
    double morph = 0;
    // The shape holds for 1.4 and blends into the next one during the remaining 0.9, with an ease
    // that starts and ends at zero speed.
    if (l > 1.4) {
        const double q = std::min(1.0, (l - 1.4) / 0.9);
        morph = q * q * (3 - 2 * q);
    }
    constexpr int samples = 160;
    std::vector<Vec3> outline;
    for (int i = 0; i < samples; ++i) {
        const double u = double(i) / samples;
        const Vec3 a = morphOutline(from, u), b = morphOutline(from + 1, u);
        outline.push_back(mul(add(mul(a, 1 - morph), mul(b, morph)), spread));
    }
    // Running length of the blended outline. Blending changes the distances between samples, so
    // dots are placed by length rather than by sample number to keep them evenly spaced.
    std::vector<double> cumulative{0};
    for (int i = 0; i < samples; ++i) {
        const Vec3& a = outline[std::size_t(i)];
        const Vec3& b = outline[std::size_t((i + 1) % samples)];
        cumulative.push_back(cumulative.back() + std::hypot(b[0] - a[0], b[1] - a[1]));
    }
    const double total = cumulative.back();
    // The 64-point preset has iconD 0.54, which gives 18 dots; the count does not go below 6.
    const int count = std::max(6, int(jsRound(34 * opt(o, "iconD", 1))));
    const double wobble = 1 + 0.02 * std::sin(3.1 * l);
    const double radius = std::max(0.35, 1.35 * opt(o, "rDot", 0.021) * spread * size);
    std::vector<OrbDot> dots;
    std::size_t seg = 0;
    for (int k = 0; k < count; ++k) {
        const double d = total * k / count;
        // The target distance grows with k, so seg moves forwards through the outline once for all
        // dots. The bound keeps seg + 1 a valid index.
        while (seg + 1 < cumulative.size() - 1 && cumulative[seg + 1] < d)
            ++seg;
        const double segLength = cumulative[seg + 1] - cumulative[seg];
        const double f = segLength > 0 ? (d - cumulative[seg]) / segLength : 0;
        const Vec3& a = outline[seg % samples];
        const Vec3& b = outline[(seg + 1) % samples];
        const double x = a[0] + (b[0] - a[0]) * f, y = a[1] + (b[1] - a[1]) * f;
        // The dots share depth 0, so the stable sort in paintDots keeps them in outline order.
        dots.push_back({c + x * wobble * size, c + y * wobble * size, 0, radius, 0.1, 1});
    }
    return dots;
}

std::vector<OrbDot> drawOrbMode(const QString& mode, double size, double t, const OrbOptions& opts) {
    if (mode == u"globe")
        return drawGlobe(size, t, opts);
    if (mode == u"rubik")
        return drawRubik(size, t, opts);
    if (mode == u"wave")
        return drawWave(size, t, opts);
    if (mode == u"ribbon")
        return drawRibbon(size, t, opts);
    if (mode == u"morph")
        return drawMorph(size, t, opts);
    return drawOrbits(size, t, opts);
}

// The ratio is capped at 2 to limit the canvas, and a ratio of zero or less counts as 1. Size 64
// at ratio 3 gives 128 pixels.
int orbCanvasPixels(double size, double devicePixelRatio) {
    const double ratio = devicePixelRatio > 0 ? std::min(devicePixelRatio, 2.0) : 1.0;
    return int(jsRound(size * ratio));
}

// Zero up to ratio 2, where the cap in orbCanvasPixels does not apply. Above it, the side the
// capped canvas covers in points at the real ratio: size 64 at ratio 3 gives 128 / 3, rounded down
// to 42.
int orbTextureSide(double size, double devicePixelRatio) {
    if (devicePixelRatio <= 2)
        return 0;
    return int(std::floor(orbCanvasPixels(size, devicePixelRatio) / devicePixelRatio));
}

std::vector<PaintedDot> paintDots(std::vector<OrbDot> dots, bool dark, double rMin) {
    // Far dots come first so that nearer ones are painted over them. The stable sort keeps dots of
    // equal depth in generator order, so their overlap does not depend on the sorting.
    std::stable_sort(dots.begin(), dots.end(), [](const OrbDot& a, const OrbDot& b) { return a.z < b.z; });
    std::vector<PaintedDot> painted;
    painted.reserve(dots.size());
    for (const OrbDot& d : dots) {
        // Dots this faint are dropped, so the result can be shorter than the input.
        if (d.a < 0.02)
            continue;
        // Generators can leave the range: the nearest dots of a turning slice in drawRubik reach
        // 0.62 - 0.54 - 0.14 = -0.06.
        const double w = std::clamp(d.white, 0.0, 1.0);
        // The dark theme inverts the tone: a white of 0.2 gives grey 51 on light and 204 on dark,
        // so strong ink contrasts with either background.
        const int grey = int(jsRound(255 * (dark ? 1 - w : w)));
        painted.push_back({d.x, d.y, std::max(d.r, rMin), grey, std::min(1.0, d.a)});
    }
    return painted;
}

} // namespace tandry
