/*
 * Turns a compact hash into RGBA pixels. The header gives each channel's average, its scale and
 * the picture's shape; AcReader then unpacks the finer detail as cosine coefficients. Each pixel
 * sums those cosines per channel and converts the luminance and two colour differences to red,
 * green and blue. Input that runs out early yields nothing, before any pixels are allocated.
 */
#include "ui/thumbhash.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tandry {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads the 4-bit AC coefficients of one channel, in the order the encoder wrote them.
class AcReader {
public:
    // The read position carries over from one channel() call to the next, so channels must be
    // requested in stored order: luminance, the two colour channels, then alpha.
    AcReader(const QByteArray& hash, int start)
        : m_hash(hash)
        , m_start(start) {}

    std::optional<std::vector<double>> channel(int nx, int ny, double scale) {
        std::vector<double> ac;
        for (int cy = 0; cy < ny; ++cy) {
            // Walks a triangle of low frequencies. The first row starts at 1 because the (0,0)
            // term is the average held in the header. A 3 by 3 channel yields 2 + 2 + 1 = 5
            // coefficients.
            for (int cx = cy ? 0 : 1; cx * ny < nx * (ny - cy); ++cx) {
                const int byte = m_start + (m_index >> 1);
                if (byte >= m_hash.size())
                    return std::nullopt;
                // The low half of each byte comes first: index 0 shifts by 0, index 1 by 4.
                const int nibble = (quint8(m_hash[byte]) >> ((m_index & 1) << 2)) & 15;
                ++m_index;
                // Maps 0 to -scale and 15 to +scale.
                ac.push_back((nibble / 7.5 - 1) * scale);
            }
        }
        return ac;
    }

private:
    const QByteArray& m_hash;
    int m_start;
    int m_index = 0;
};

quint8 toByte(double v) {
    return quint8(std::max(0.0, 255 * std::min(1.0, v)));
}

} // namespace

std::optional<ThumbHashImage> decodeThumbHash(const QByteArray& hash) {
    if (hash.size() < 5)
        return std::nullopt;
    auto byte = [&](int i) {
        return quint32(quint8(hash[i]));
    };
    const quint32 header24 = byte(0) | byte(1) << 8 | byte(2) << 16;
    const quint32 header16 = byte(3) | byte(4) << 8;
    const double lDc = (header24 & 63) / 63.0;
    // The colour averages are signed: 0 maps to -1 and 63 to 1.
    const double pDc = ((header24 >> 6) & 63) / 31.5 - 1;
    const double qDc = ((header24 >> 12) & 63) / 31.5 - 1;
    const double lScale = ((header24 >> 18) & 31) / 31.0;
    const bool hasAlpha = header24 >> 23;
    const double pScale = ((header16 >> 3) & 63) / 63.0;
    const double qScale = ((header16 >> 9) & 63) / 63.0;
    const bool isLandscape = header16 >> 15;
    // Only one side's count is stored. The other is implied: 7, or 5 when alpha also needs room.
    const int lxRaw = isLandscape ? (hasAlpha ? 5 : 7) : int(header16 & 7);
    const int lyRaw = isLandscape ? int(header16 & 7) : (hasAlpha ? 5 : 7);
    // A zero count would leave the ratio below with no usable shape.
    if (lxRaw == 0 || lyRaw == 0)
        return std::nullopt;
    // The raw counts are kept for the aspect ratio; only the coefficient grid is raised to 3.
    const int lx = std::max(3, lxRaw), ly = std::max(3, lyRaw);
    if (hasAlpha && hash.size() < 6)
        return std::nullopt;
    const double aDc = hasAlpha ? (byte(5) & 15) / 15.0 : 1;
    const double aScale = hasAlpha ? (byte(5) >> 4) / 15.0 : 0;

    AcReader reader(hash, hasAlpha ? 6 : 5);
    const auto lAc = reader.channel(lx, ly, lScale);
    const auto pAc = reader.channel(3, 3, pScale * 1.25);
    const auto qAc = reader.channel(3, 3, qScale * 1.25);
    const auto aAc =
        hasAlpha ? reader.channel(5, 5, aScale) : std::optional<std::vector<double>>(std::vector<double>{});
    if (!lAc || !pAc || !qAc || !aAc)
        return std::nullopt;

    // The longer side becomes 32. Raw counts 7 and 4 give a ratio of 1.75, hence 32 by 18.
    const double ratio = double(lxRaw) / lyRaw;
    const int w = int(std::floor((ratio > 1 ? 32 : 32 * ratio) + 0.5));
    const int h = int(std::floor((ratio > 1 ? 32 / ratio : 32) + 0.5));
    if (w <= 0 || h <= 0)
        return std::nullopt;

    ThumbHashImage image{w, h, QByteArray(w * h * 4, '\0')};
    // The cosine tables are shared by all channels, so they must cover the widest: at least 3 for
    // colour, 5 for alpha.
    const int nx = std::max(lx, hasAlpha ? 5 : 3), ny = std::max(ly, hasAlpha ? 5 : 3);
    std::vector<double> fx(static_cast<std::size_t>(nx)), fy(static_cast<std::size_t>(ny));
    for (int y = 0, i = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, i += 4) {
            double l = lDc, p = pDc, q = qDc, a = aDc;
            for (int cx = 0; cx < nx; ++cx)
                fx[std::size_t(cx)] = std::cos(kPi / w * (x + 0.5) * cx);
            for (int cy = 0; cy < ny; ++cy)
                fy[std::size_t(cy)] = std::cos(kPi / h * (y + 0.5) * cy);
            // These loops must visit terms in the same order as AcReader::channel, or j would pair
            // a coefficient with the wrong frequency.
            for (int cy = 0, j = 0; cy < ly; ++cy)
                for (int cx = cy ? 0 : 1; cx * ly < lx * (ly - cy); ++cx, ++j)
                    l += (*lAc)[std::size_t(j)] * fx[std::size_t(cx)] * fy[std::size_t(cy)] * 2;
            for (int cy = 0, j = 0; cy < 3; ++cy) {
                for (int cx = cy ? 0 : 1; cx < 3 - cy; ++cx, ++j) {
                    const double f = fx[std::size_t(cx)] * fy[std::size_t(cy)] * 2;
                    p += (*pAc)[std::size_t(j)] * f;
                    q += (*qAc)[std::size_t(j)] * f;
                }
            }
            if (hasAlpha)
                for (int cy = 0, j = 0; cy < 5; ++cy)
                    for (int cx = cy ? 0 : 1; cx < 5 - cy; ++cx, ++j)
                        a += (*aAc)[std::size_t(j)] * fx[std::size_t(cx)] * fy[std::size_t(cy)] * 2;
            // Blue has to be solved first, as red depends on it and green on red. With p and q at
            // 0, all three equal l, a plain grey.
            const double b = l - 2.0 / 3.0 * p;
            const double r = (3 * l - b + q) / 2;
            const double g = r - q;
            image.rgba[i] = char(toByte(r));
            image.rgba[i + 1] = char(toByte(g));
            image.rgba[i + 2] = char(toByte(b));
            image.rgba[i + 3] = char(toByte(a));
        }
    }
    return image;
}

} // namespace tandry
