/*
 * Checks QR encoding and layout and the expansion of a ThumbHash into RGBA pixels. The QR tests
 * take a matrix, either encoded from text or set bit by bit, and look at single modules or at the
 * shapes layoutQRCode makes from it. The ThumbHash tests assemble their bytes by hand, first for
 * one image whose pixels can be predicted, then for input that must be refused. The tests share no
 * state and can run in any order.
 */
#include "ui/qrmatrix.h"
#include "ui/thumbhash.h"

#include <QTest>

using namespace tandry;

class TestQrCodeThumbHash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionOneSymbolHasEightPointModulesAtSize200() {
        const auto matrix = createQRMatrix("hello", "medium");
        QVERIFY(matrix);
        QCOMPARE(matrix->size(), 21);
        // Two modules of margin on each side make the symbol 21 + 4 modules wide, and 200 / 25 is
        // exactly 8.
        const QRDrawing drawing = layoutQRCode(*matrix, 200);
        QCOMPARE(drawing.moduleSize, 8.0);
        QCOMPARE(drawing.backgroundRadius, 8.0);
    }

    void finderAreasAndOutsideReadAsLight() {
        const auto matrix = createQRMatrix("tandry://terminal?key=abcdef0123456789", "high");
        QVERIFY(matrix);
        const int n = matrix->size();
        QVERIFY(matrix->module(0, 0)); // a finder's outer ring is dark in the raw matrix
        // getPixel reports finder squares as light because layoutQRCode adds them as shapes of
        // their own; otherwise they would be drawn twice.
        QVERIFY(!matrix->getPixel(0, 0));
        QVERIFY(!matrix->getPixel(n - 1, 0));
        QVERIFY(!matrix->getPixel(0, n - 1));
        QVERIFY(!matrix->getPixel(-1, 5));
        QVERIFY(!matrix->getPixel(n, 5));
        // The timing pattern between the top finders alternates, starting dark at column 8.
        QVERIFY(matrix->getPixel(8, 6));
        QVERIFY(!matrix->getPixel(9, 6));
        const auto nb = matrix->getNeighbors(8, 6);
        QCOMPARE(nb[0], true);
        QCOMPARE(nb[2], false); // right
        QCOMPARE(nb[4], false); // left: in the finder area
    }

    void higherCorrectionNeedsALargerSymbol() {
        const QByteArray data(60, 'x');
        QVERIFY(createQRMatrix(data, "high")->size() > createQRMatrix(data, "low")->size());
        // No QR symbol holds 8000 bytes, so the result must be empty.
        QVERIFY(!createQRMatrix(QByteArray(8000, 'x'), "high"));
    }

    void modulesOverlapAndRoundOnlyFreeCorners() {
        // A lone dark module rounds all four corners; one with a dark neighbour on the right keeps the right
        // ones square.
        std::vector<bool> bits(21 * 21, false);
        auto set = [&](int x, int y) {
            bits[std::size_t(y * 21 + x)] = true;
        };
        set(10, 10);
        set(12, 12);
        set(13, 12);
        const QRMatrix matrix(bits, 21);
        // 250 / 25 gives modules of 10, so the lone one starts at 20 + 100 - 0.5 = 119.5 and is 11
        // wide, overlapping its neighbours by half a unit on each side.
        const QRDrawing d = layoutQRCode(matrix, 250);
        // Data modules come first, row by row, as shapes 0 to 2; then each finder adds an outer
        // square, a light gap and a centre, starting at shape 3.
        QCOMPARE(d.shapes.size(), std::size_t(3 + 9));
        const QRShape& lone = d.shapes[0];
        QCOMPARE(lone.x, 2 * d.moduleSize + 10 * d.moduleSize - 0.5);
        QCOMPARE(lone.width, d.moduleSize + 1);
        QVERIFY(lone.roundTopLeft && lone.roundTopRight && lone.roundBottomRight && lone.roundBottomLeft);
        QCOMPARE(lone.radius, std::min(d.moduleSize / 3, 2.5));
        const QRShape& left = d.shapes[1];
        QVERIFY(left.roundTopLeft && !left.roundTopRight && !left.roundBottomRight && left.roundBottomLeft);
        const QRShape& finderOuter = d.shapes[3];
        QCOMPARE(finderOuter.width, 7 * d.moduleSize);
        QCOMPARE(finderOuter.radius, 1.5 * d.moduleSize);
        QVERIFY(!d.shapes[4].dark);
        QCOMPARE(d.shapes[5].radius, d.moduleSize);
    }

    void thumbHashWithOnlyAverageColourIsFlat() {
        // Header: L 63/63, P and Q 32 (about 0), no AC scale, portrait 7x7 with no alpha (lx field 7).
        const quint32 header24 = 63 | (32u << 6) | (32u << 12);
        const quint32 header16 = 7;
        QByteArray hash;
        hash.append(char(header24 & 255))
            .append(char(header24 >> 8 & 255))
            .append(char(header24 >> 16 & 255));
        hash.append(char(header16 & 255)).append(char(header16 >> 8));
        // Zero AC scales cancel these nibbles, so their value does not matter, only that there are
        // enough of them.
        hash.append(QByteArray(30, char(0x77)));
        const auto image = decodeThumbHash(hash);
        QVERIFY(image);
        QCOMPARE(image->width, 32);
        QCOMPARE(image->height, 32);
        for (int i = 0; i < image->rgba.size(); i += 4) {
            // 32 lies just off the neutral 31.5, so a channel may fall slightly below 255.
            QVERIFY(quint8(image->rgba[i]) >= 250);
            QCOMPARE(quint8(image->rgba[i + 3]), quint8(255));
            QCOMPARE(image->rgba.mid(i, 4), image->rgba.left(4));
        }
    }

    void brokenThumbHashesGiveNothing() {
        QVERIFY(!decodeThumbHash({}));
        QVERIFY(!decodeThumbHash("abcd"));
        QVERIFY(!decodeThumbHash(QByteArray::fromHex("3f08000000"))); // zero columns
        QVERIFY(!decodeThumbHash(QByteArray::fromHex("3f08000700"))); // AC bytes missing
        // Repeatable noise of 5 to 34 bytes: refusal is fine, but an accepted hash must fill four
        // bytes per pixel.
        for (int seed = 0; seed < 200; ++seed) {
            QByteArray noise;
            for (int i = 0; i < 5 + seed % 30; ++i)
                noise.append(char((seed * 131 + i * 71) & 255));
            const auto image = decodeThumbHash(noise);
            if (image)
                QCOMPARE(image->rgba.size(), image->width * image->height * 4);
        }
    }
};

QTEST_GUILESS_MAIN(TestQrCodeThumbHash)
#include "test_qrcode_thumbhash.moc"
