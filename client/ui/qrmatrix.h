#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tandry {

// A QR symbol's modules, with the three 7x7 finder areas treated as light (they are drawn on their own).
class QRMatrix {
public:
    QRMatrix() = default;
    QRMatrix(std::vector<bool> bits, int size)
        : m_bits(std::move(bits))
        , m_size(size) {}

    int size() const { return m_size; }
    // The raw module, finder areas included.
    bool module(int x, int y) const;
    // False outside the matrix and inside the finder areas, else the module.
    bool getPixel(int x, int y) const;
    // The module and its neighbours by getPixel: centre, top, right, bottom, left.
    std::array<bool, 5> getNeighbors(int x, int y) const;
    bool inFinder(int x, int y) const;

private:
    std::vector<bool> m_bits;
    int m_size = 0;
};

// Encodes data (UTF-8) at "low", "medium", "quartile" or "high" error correction; nothing when the data does
// not fit a symbol.
std::optional<QRMatrix> createQRMatrix(const QByteArray& data,
                                       const QString& level = QStringLiteral("medium"));

// What to draw for a matrix in a square picture `size` wide, a quiet zone of two modules all round.
struct QRShape {
    double x, y, width, height;
    double radius; // for the rounded corners only
    bool roundTopLeft, roundTopRight, roundBottomRight, roundBottomLeft;
    bool dark;
};
struct QRDrawing {
    double moduleSize = 0;
    double backgroundRadius = 0;
    std::vector<QRShape> shapes; // in painting order: modules, then finder squares outer to inner
};
QRDrawing layoutQRCode(const QRMatrix& matrix, double size);

} // namespace tandry
