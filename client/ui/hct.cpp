/*
 * Converts between sRGB colours and hue, chroma and tone. Hct::fromArgb runs forward: linear RGB,
 * XYZ, adapted cone responses, then hue and chroma, with tone taken separately from luminance.
 * Hct::toArgb runs backward: greys come straight from tone, other colours from findResultByJ, and
 * when that reports 0 bisectToLimit searches the surface of the RGB cube. Linear channels and
 * luminance run from 0 to 100, and the solver's angles are radians while the public hue is in
 * degrees. Both directions share one set of viewing conditions, which is also baked into the
 * constant matrices.
 */
#include "ui/hct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tandry {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = 3.14159265358979323846;

// JavaScript's Math.round, so that our results agree bit for bit with the reference values.
double roundHalfUp(double x) {
    // Ties go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
    // give -3.
    return std::floor(x + 0.5);
}

double signum(double x) {
    return x < 0 ? -1.0 : (x == 0 ? 0.0 : 1.0);
}

double sanitizeDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Wraps an angle into 0 to 2 pi. The shift by 8 pi keeps fmod's operand positive for the hue
// differences passed here, since fmod keeps the sign of its operand.
double sanitizeRadians(double angle) {
    return std::fmod(angle + kPi * 8, kPi * 2);
}

// Each result is the dot product of the vector with one row of m, so a matrix holds one output
// channel per row.
Vec3 multiply(const Vec3& row, const Mat3& m) {
    return {row[0] * m[0][0] + row[1] * m[0][1] + row[2] * m[0][2],
            row[0] * m[1][0] + row[1] * m[1][1] + row[2] * m[1][2],
            row[0] * m[2][0] + row[1] * m[2][1] + row[2] * m[2][2]};
}

double linearized(int component) {
    const double normalized = component / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Gives the unrounded 0 to 255 value, which bisectToLimit needs to place a point between two 8-bit
// steps. A negative input takes the linear branch, so pow never gets a negative base.
double trueDelinearized(double component) {
    const double normalized = component / 100.0;
    const double d =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return d * 255.0;
}

int delinearized(double component) {
    return std::clamp(int(roundHalfUp(trueDelinearized(component))), 0, 255);
}

std::uint32_t argbFromRgb(int r, int g, int b) {
    return 0xff000000u | std::uint32_t(r & 255) << 16 | std::uint32_t(g & 255) << 8 | std::uint32_t(b & 255);
}

std::uint32_t argbFromLinrgb(const Vec3& linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

double labF(double t) {
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return t > e ? std::pow(t, 1.0 / 3.0) : (kappa * t + 16) / 116;
}

// Inverse of labF. The branch is chosen on the cube because the threshold e applies to labF's
// input, not to its output.
double labInvf(double ft) {
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

// Tone 50 gives (66 / 116)^3 * 100, about 18.42, far below half of white's luminance.
double yFromLstar(double lstar) {
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

// The luminance weights add up to 1, so a grey's linear channels all equal its luminance. Tone 50
// gives 18.42 in each channel, which encodes to 119.
std::uint32_t argbFromLstar(double lstar) {
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

double lerp(double a, double b, double t) {
    return (1.0 - t) * a + t * b;
}

// CAM16 viewing conditions: D65 white, 200/pi x Y(L*50)/100 adapting luminance, L*50 background, average
// surround.
struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    // Built once on first use and then shared by both conversion directions.
    static const ViewingConditions& standard() {
        static const ViewingConditions vc = make();
        return vc;
    }

    static ViewingConditions make() {
        const Vec3 white{95.047, 100.0, 108.883};
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0, surround = 2.0;
        const double rW = white[0] * 0.401288 + white[1] * 0.650173 + white[2] * -0.051461;
        const double gW = white[0] * -0.250268 + white[1] * 1.204414 + white[2] * 0.045854;
        const double bW = white[0] * -0.002079 + white[1] * 0.048952 + white[2] * 0.953127;
        const double f = 0.8 + surround / 10.0;
        // With surround 2, f is 1.0 and c comes out at 0.69, the upper end of this range.
        const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // Blends per channel between no adaptation (d = 0, factor 1) and full adaptation to the
        // white point (d = 1, factor 100 / white's response).
        const Vec3 rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / white[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        const Vec3 factors{std::pow(fl * rgbD[0] * rW / 100.0, 0.42),
                           std::pow(fl * rgbD[1] * gW / 100.0, 0.42),
                           std::pow(fl * rgbD[2] * bW / 100.0, 0.42)};
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i)
            rgbA[i] = 400.0 * factors[i] / (factors[i] + 27.13);
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // The order must match the field declarations, as the values are filled by position: nbb
        // also serves as ncb, and f as nc.
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

// Takes linear RGB straight to cone responses already multiplied by rgbD and fl / 100, which is
// why chromaticAdaptation applies neither. A change to the viewing conditions means recomputing
// this matrix and its inverse below.
const Mat3 kScaledDiscountFromLinrgb{{
    {0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
    {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
    {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076},
}};
const Mat3 kLinrgbFromScaledDiscount{{
    {1373.2198709594231, -1100.4251190754821, -7.278681089101213},
    {-271.815969077903, 559.6580465940733, -32.46047482791194},
    {1.9622899599665666, -57.173814538844006, 308.7233197812385},
}};
const Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

// Linear-RGB values (0..100) at which a gamma-encoded 8-bit channel steps from one value to the next.
const std::array<double, 255>& criticalPlanes() {
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> p{};
        for (int i = 0; i < 255; ++i) {
            // Plane i lies halfway between channel values i and i + 1, so 255 planes separate the
            // 256 values.
            const double normalized = (i + 0.5) / 255.0;
            p[i] = normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                             : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
        }
        return p;
    }();
    return planes;
}

double chromaticAdaptation(double component) {
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
    const double adaptedAbs = std::abs(adapted);
    // Solves the forward curve for its power term. The curve approaches 400 without passing it;
    // for a larger magnitude the quotient is negative, and max keeps pow from returning NaN.
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Yields radians from -pi to pi, using the same a and b formulas as Hct::fromArgb so that hues
// from both agree.
double hueOf(const Vec3& linrgb) {
    const Vec3 sd = multiply(linrgb, kScaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(sd[0]), gA = chromaticAdaptation(sd[1]),
                 bA = chromaticAdaptation(sd[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when, turning from a towards larger angles, b comes before c. It works across the wrap: for
// 6, 0.1 and 1 the distances from a are about 0.38 and 1.28, so the answer is true. When a equals
// c it is false for any b.
bool areInCyclicOrder(double a, double b, double c) {
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 lerpPoint(const Vec3& s, double t, const Vec3& e) {
    return {s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, s[2] + (e[2] - s[2]) * t};
}

// Finds where the line through source and target reaches the given value on one axis. The two must
// differ on that axis, or this divides by zero; bisectToLimit skips axes where they are equal.
Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis) {
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return lerpPoint(source, t, target);
}

bool isBounded(double x) {
    return 0.0 <= x && x <= 100.0;
}

// The n-th of the 12 points where the plane of luminance y meets the edges of the RGB cube, or (-1,-1,-1).
Vec3 nthVertex(double y, int n) {
    const double kR = kYFromLinrgb[0], kG = kYFromLinrgb[1], kB = kYFromLinrgb[2];
    // Each group of four n solves for one channel, and n % 4 puts the other two at 0 or 100. For n
    // = 6 and y = 50, red is 0 and blue is 100, so green is (50 - 7.22) / 0.7152, about 59.8.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double r = (y - coordA * kG - coordB * kB) / kR;
        return isBounded(r) ? Vec3{r, coordA, coordB} : Vec3{-1, -1, -1};
    }
    if (n < 8) {
        const double g = (y - coordB * kR - coordA * kB) / kG;
        return isBounded(g) ? Vec3{coordB, g, coordA} : Vec3{-1, -1, -1};
    }
    const double b = (y - coordA * kR - coordB * kG) / kB;
    return isBounded(b) ? Vec3{coordA, coordB, b} : Vec3{-1, -1, -1};
}

// Narrows the cube's cross-section at luminance y to the two neighbouring vertices whose hues
// enclose targetHue. With vertex hues 0, 2 and 4 and target 3, the pair goes from (0, 0) to (2, 0)
// and then to (2, 4).
std::array<Vec3, 2> bisectToSegment(double y, double targetHue) {
    Vec3 left{-1, -1, -1}, right = left;
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        // A negative first coordinate is nthVertex's mark for an edge the plane misses.
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // After the first vertex both ends have the same hue, so the order test would reject every
        // later one. uncut lets the second vertex through to make the first split.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Finds the point on the cube's surface with the wanted luminance and hue, cutting the segment at
// 8-bit channel boundaries one axis at a time.
Vec3 bisectToLimit(double y, double targetHue) {
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        // Rounding outwards makes the planes enclose the segment. A rise from 0 to 100 gives -1
        // and 255; a falling axis swaps floor and ceil.
        if (left[axis] < right[axis]) {
            lPlane = int(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = int(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // The widest span, 256, halves to 1 in eight rounds. The check for a gap of at most 1
        // keeps mPlane strictly between the ends, so it stays a valid index from 0 to 254.
        for (int i = 0; i < 8; ++i) {
            if (std::abs(rPlane - lPlane) <= 1)
                break;
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, criticalPlanes()[std::size_t(mPlane)], right, axis);
            const double midHue = hueOf(mid);
            // The left hue alone is tracked, because the test asks whether the target lies between
            // left and mid; if not, it lies beyond mid.
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

// Newton steps on J towards the wanted luminance; 0 when the colour falls outside sRGB.
std::uint32_t findResultByJ(double hueRadians, double chroma, double y) {
    // First guess for J, refined in the loop below.
    double j = std::sqrt(y) * 11.0;
    const ViewingConditions& vc = ViewingConditions::standard();
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians), hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Avoids dividing by zero when J is 0; a zero chroma needs no scaling either.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        // Undoes the 0.9 power and the n-dependent factor that Hct::fromArgb applies to get alpha.
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos, b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 linrgb = multiply(
            {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA), inverseChromaticAdaptation(bA)},
            kLinrgbFromScaledDiscount);
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return 0;
        // The fifth round accepts whatever luminance it has reached; earlier rounds need a gap
        // below 0.002. Channels may exceed 100 by 0.01 to absorb rounding error, and delinearized
        // clamps the excess.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // The step treats luminance as proportional to J squared, which makes the slope 2 * fnj /
        // j. The check that fnj is positive must come first, as it is the divisor.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

} // namespace

// Ignores alpha. The result is the tone that Hct::fromArgb stores, and argbFromLstar goes the
// other way for greys.
double lstarFromArgb(std::uint32_t argb) {
    const double y = 0.2126 * linearized(int(argb >> 16 & 255)) + 0.7152 * linearized(int(argb >> 8 & 255)) +
                     0.0722 * linearized(int(argb & 255));
    return 116.0 * labF(y / 100.0) - 16.0;
}

Hct Hct::fromArgb(std::uint32_t argb) {
    const ViewingConditions& vc = ViewingConditions::standard();
    const double redL = linearized(int(argb >> 16 & 255));
    const double greenL = linearized(int(argb >> 8 & 255));
    const double blueL = linearized(int(argb & 255));
    const double x = 0.41233895 * redL + 0.35762064 * greenL + 0.18051042 * blueL;
    const double y = 0.2126 * redL + 0.7152 * greenL + 0.0722 * blueL;
    const double z = 0.01932141 * redL + 0.11916382 * greenL + 0.95034478 * blueL;
    const Vec3 cone{0.401288 * x + 0.650173 * y - 0.051461 * z, -0.250268 * x + 1.204414 * y + 0.045854 * z,
                    -0.002079 * x + 0.048952 * y + 0.953127 * z};
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        // Applies rgbD and fl explicitly, as the cone values come from XYZ and not from the
        // prescaled matrix.
        const double d = vc.rgbD[std::size_t(i)] * cone[std::size_t(i)];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[std::size_t(i)] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double rA = adapted[0], gA = adapted[1], bA = adapted[2];
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // Black has zero responses throughout; adding 0.305 keeps the divisor above zero there, so its
    // chroma comes out as 0.
    const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double chroma = alpha * std::sqrt(j / 100.0);
    return {hue, chroma, lstarFromArgb(argb)};
}

std::uint32_t Hct::toArgb(double hue, double chroma, double tone) {
    // Without chroma, or at either end of the scale, hue has no visible effect. Tones outside 0 to
    // 100 also end here and are clamped to black or white.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    hue = sanitizeDegrees(hue);
    const double hueRadians = hue / 180 * kPi;
    const double y = yFromLstar(tone);
    // Zero can stand for failure because argbFromRgb sets the alpha byte to 255, so even black is
    // nonzero.
    if (const std::uint32_t exact = findResultByJ(hueRadians, chroma, y); exact != 0)
        return exact;
    // Hue and tone are kept and chroma gives way, down to what the cube's surface allows.
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace tandry
