#pragma once

#include <QString>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tandry {

// The thinking orb: a glyph of grey dots whose look depends on what an agent is doing. Everything here is
// geometry; the item that draws it lives with the QML types.

using OrbOptions = std::map<std::string, double>;

struct OrbPreset {
    QString mode; // "orbits", "globe", "rubik", "wave", "ribbon", "morph"
    double speed = 1;
    OrbOptions opts;
};

// working, searching, solving, listening, composing, shaping; an unknown state counts as working.
QString orbModeForState(const QString& state);
QString orbStateLabel(const QString& state);
OrbOptions orbBaseProfile(const QString& mode);
OrbOptions scaleCounts(OrbOptions profile, double factor);
OrbOptions scaleRadii(OrbOptions profile, double factor);
// Presets exist for sizes 64 and 20; any other size takes the nearer one. Cached per state and size.
const OrbPreset& resolvePreset(const QString& state, int size);

using Vec3 = std::array<double, 3>;

double hashD(double a, double b);
Vec3 fibDir(int i, int n);
double angleDelta(double a, double b);
double radiusScale(double size, double power);

struct ProjectedPoint {
    double x, y, depth;
};
struct OrbProjection {
    double yaw, pitch, cx, cy, scale;
    // The angles' sines and cosines, worked out once by makeProj rather than for every dot.
    double cosYaw = 1, sinYaw = 0, cosPitch = 1, sinPitch = 0;
    ProjectedPoint operator()(const Vec3& p) const;
};
OrbProjection makeProj(double yaw, double pitch, double cx, double cy, double scale);

struct OrbDot {
    double x, y, z, r, white, a = 1;
};

// One frame of a mode at time t (seconds x effective speed), in canvas points of a square canvas `size` wide.
std::vector<OrbDot> drawOrbits(double size, double t, const OrbOptions& opts);
std::vector<OrbDot> drawGlobe(double size, double t, const OrbOptions& opts);
std::vector<OrbDot> drawRubik(double size, double t, const OrbOptions& opts);
std::vector<OrbDot> drawWave(double size, double t, const OrbOptions& opts);
std::vector<OrbDot> drawRibbon(double size, double t, const OrbOptions& opts);
std::vector<OrbDot> drawMorph(double size, double t, const OrbOptions& opts);
std::vector<OrbDot> drawOrbMode(const QString& mode, double size, double t, const OrbOptions& opts);

// Pixels per side of the canvas of a glyph `size` points wide: the device pixel ratio (1 when unknown) but
// never more than 2.
int orbCanvasPixels(double size, double devicePixelRatio);
// The texture side to ask of a painted item, which the scene graph multiplies by the device pixel ratio, so
// that the canvas stays within orbCanvasPixels(); 0 leaves the item's own size.
int orbTextureSide(double size, double devicePixelRatio);

// What to fill, far to near: circles with a grey level (0..255) and an opacity.
struct PaintedDot {
    double x, y, r;
    int grey;
    double alpha;
};
std::vector<PaintedDot> paintDots(std::vector<OrbDot> dots, bool dark, double rMin = 0.3);

} // namespace tandry
