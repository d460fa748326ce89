/*
 * Encodes bytes into a QR symbol with libqrencode and lays it out as rounded squares to paint.
 * createQRMatrix() copies the modules into a QRMatrix, and layoutQRCode() reads them through
 * getPixel(), which hides the finder areas so that they can be added afterwards as whole nested
 * squares.
 */
#include "ui/qrmatrix.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace tandry {

bool QRMatrix::module(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_bits[std::size_t(y) * std::size_t(m_size) + std::size_t(x)];
}

bool QRMatrix::inFinder(int x, int y) const {
    // Three corners only: the bottom right one holds ordinary modules.
    const bool left = x < 7, top = y < 7, right = x >= m_size - 7, bottom = y >= m_size - 7;
    return (left && top) || (right && top) || (left && bottom);
}

bool QRMatrix::getPixel(int x, int y) const {
    return !inFinder(x, y) && module(x, y);
}

std::array<bool, 5> QRMatrix::getNeighbors(int x, int y) const {
    return {getPixel(x, y), getPixel(x, y - 1), getPixel(x + 1, y), getPixel(x, y + 1), getPixel(x - 1, y)};
}

std::optional<QRMatrix> createQRMatrix(const QByteArray& data, const QString& level) {
    // Medium also serves any level name not matched below.
    QRecLevel ec = QR_ECLEVEL_M;
    if (level == u"low")
        ec = QR_ECLEVEL_L;
    else if (level == u"quartile")
        ec = QR_ECLEVEL_Q;
    else if (level == u"high")
        ec = QR_ECLEVEL_H;
    // Version 0 lets the library choose the smallest symbol that holds the data.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, ec),
        &QRcode_free);
    if (!code)
        return std::nullopt;
    const int n = code->width;
    std::vector<bool> bits(std::size_t(n) * std::size_t(n));
    // The lowest bit is the module's colour; the library keeps other flags in the rest of the
    // byte.
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = code->data[i] & 1;
    return QRMatrix(std::move(bits), n);
}

QRDrawing layoutQRCode(const QRMatrix& matrix, double size) {
    QRDrawing drawing;
    const int n = matrix.size();
    if (n <= 0)
        return drawing;
    // The four extra modules are the quiet zone: n = 21 and size = 250 give m = 10 and an origin
    // of 20.
    const double m = size / (n + 4);
    const double origin = 2 * m;
    drawing.moduleSize = m;
    drawing.backgroundRadius = m;
    const double radius = std::min(m / 3, size * 0.01);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!matrix.getPixel(x, y))
                continue;
            // A corner is rounded only where both neighbours touching it are light.
            const auto nb = matrix.getNeighbors(x, y); // centre, top, right, bottom, left
            // One pixel larger than the cell so that neighbours meet without seams.
            drawing.shapes.push_back({origin + x * m - 0.5, origin + y * m - 0.5, m + 1, m + 1, radius,
                                      !nb[1] && !nb[4], !nb[1] && !nb[2], !nb[3] && !nb[2], !nb[3] && !nb[4],
                                      true});
        }
    }
    const int corners[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    for (const auto& c : corners) {
        const double fx = origin + c[0] * m, fy = origin + c[1] * m;
        drawing.shapes.push_back({fx, fy, 7 * m, 7 * m, 1.5 * m, true, true, true, true, true});
        // Painted light over the dark square, this leaves a dark ring one module thick.
        drawing.shapes.push_back({fx + m, fy + m, 5 * m, 5 * m, 0.5 * m, true, true, true, true, false});
        drawing.shapes.push_back({fx + 2 * m, fy + 2 * m, 3 * m, 3 * m, 1 * m, true, true, true, true, true});
    }
    return drawing;
}

} // namespace tandry
