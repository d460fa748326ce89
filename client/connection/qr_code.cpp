/*
 * Converts text to a matrix of QR modules with libqrencode and finds QR text in a grey image with
 * zbar. The two directions share no state; each holds its library objects in unique_ptrs with the
 * library's own release function, so every return path frees them.
 */
#include "connection/qr_code.h"

#include <memory>
#include <qrencode.h>
#include <zbar.h>

namespace tandry {

std::optional<QrMatrix> encodeQr(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the text.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.modules.resize(qsizetype(code->width) * code->width);
    // Only the lowest bit of each byte tells dark from light; the other bits carry details of the
    // symbol's construction.
    for (qsizetype i = 0; i < matrix.modules.size(); ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    return matrix;
}

std::optional<QString> decodeQr(const QByteArray& grey, int width, int height) {
    // The size must match exactly, since zbar reads by width and height: 4 by 3 needs 12 bytes.
    if (width <= 0 || height <= 0 || grey.size() != qsizetype(width) * height)
        return std::nullopt;
    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // The order matters: ZBAR_NONE switches off every symbology, then QR alone is switched back
    // on.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(zbar::zbar_image_create(),
                                                                                   &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), unsigned(width), unsigned(height));
    // zbar only reads the pixels; the buffer outlives the scan.
    zbar::zbar_image_set_data(image.get(), grey.constData(), unsigned(grey.size()), nullptr);
    // Zero means no symbol and a negative result an error; both give nullopt.
    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0)
        return std::nullopt;
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) == zbar::ZBAR_QRCODE)
            return QString::fromUtf8(zbar::zbar_symbol_get_data(symbol),
                                     int(zbar::zbar_symbol_get_data_length(symbol)));
    }
    return std::nullopt;
}

} // namespace tandry
