#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace tandry {

// A QR code as a square of modules (true = dark), without the quiet zone.
struct QrMatrix {
    int size = 0;
    QVector<bool> modules; // row by row

    bool dark(int x, int y) const { return modules.at(y * size + x); }
};

// The QR code of a link (byte mode, error correction M); nullopt when the text does not fit in a QR code.
std::optional<QrMatrix> encodeQr(const QString& text);

// The text of the first QR code found in an 8-bit grey image (one byte per pixel, row by row, no padding), as
// a screen converts a picked image file; nullopt when there is none.
std::optional<QString> decodeQr(const QByteArray& grey, int width, int height);

} // namespace tandry
