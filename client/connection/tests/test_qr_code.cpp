/*
 * Encodes texts as QR codes, draws them with render and decodes the picture, so the encoder and
 * the decoder are checked against each other without a camera. Pixel buffers that hold no code,
 * and a text too long for one, must give an empty optional.
 */
#include "connection/qr_code.h"

#include <QTest>

using namespace tandry;

namespace {

// Draws the code as a grey image: `scale` pixels a module and a quiet zone of four modules.
QByteArray render(const QrMatrix& code, int scale, int& side) {
    const int quiet = 4;
    // A code of 21 modules at scale 4 gives (21 + 8) * 4 = 116 pixels a side.
    side = (code.size + 2 * quiet) * scale;
    QByteArray pixels(qsizetype(side) * side, char(0xff));
    // At scale 4 the module (0, 0) covers pixels 16 to 19 in both directions, just inside the
    // quiet zone.
    for (int y = 0; y < code.size; ++y)
        for (int x = 0; x < code.size; ++x)
            if (code.dark(x, y))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        pixels[qsizetype((y + quiet) * scale + dy) * side + (x + quiet) * scale + dx] = 0;
    return pixels;
}

} // namespace

class QrCodeTest : public QObject {
    Q_OBJECT

private slots:
    void linksRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("account link") << "tandry:///account?q3RZxgV6G0W1u9y9yZl1v1S0XqJ4mD2b7u8s9e0f1gA";
        QTest::newRow("terminal link") << "tandry://terminal?AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";
        QTest::newRow("non-ascii") << QString::fromUtf8("café ☕");
    }

    void linksRoundTrip() {
        QFETCH(QString, text);
        const auto code = encodeQr(text);
        QVERIFY(code);
        // The smallest QR code has 21 modules a side.
        QVERIFY(code->size >= 21);
        int side = 0;
        const QByteArray pixels = render(*code, 4, side);
        QCOMPARE(decodeQr(pixels, side, side), std::optional<QString>(text));
    }

    void imagesWithoutACode_data() {
        QTest::addColumn<QByteArray>("pixels");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("blank") << QByteArray(100 * 100, char(0xff)) << 100 << 100;
        // Ten bytes cannot hold the 100 by 100 pixels claimed, so the sizes have to be compared
        // before pixels are read.
        QTest::newRow("size mismatch") << QByteArray(10, 0) << 100 << 100;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
    }

    void imagesWithoutACode() {
        QFETCH(QByteArray, pixels);
        QFETCH(int, width);
        QFETCH(int, height);
        QCOMPARE(decodeQr(pixels, width, height), std::nullopt);
    }

    // Lower-case letters need byte mode, where the largest QR code holds 2953 bytes.
    void tooLongForACode() { QCOMPARE(encodeQr(QString(8000, 'x')).has_value(), false); }
};

QTEST_GUILESS_MAIN(QrCodeTest)
#include "test_qr_code.moc"
