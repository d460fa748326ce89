/*
 * Checks the text codecs of the encryption layer against fixed expected values: base64 in a
 * standard and a URL variant, UTF-8 with replacement of malformed input, and hex. The table-driven
 * checks come in pairs: a function ending in `_data` declares typed columns and adds rows, and Qt
 * Test then runs the function of the same name without that ending once per row, where QFETCH
 * reads the columns by name. Well-formed base64 is compared in both directions, while tolerated
 * and rejected texts go through the decoder alone.
 */
#include "encryption/encoding.h"
#include "support/crypto_vectors.h"

#include <QTest>

using tandry::Base64Variant;

// QTest columns are stored by meta type, so the enum has to be registered before addColumn and
// QFETCH can carry it. The macro must stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Base64Variant)

namespace {

// Takes ints because a braced list of char would refuse values above 127 as narrowing where char
// is signed. The cast keeps the low eight bits, so 0xFF becomes the byte FF.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestEncoding : public QObject {
    Q_OBJECT
private slots:
    void base64EncodesAndDecodesBack_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<Base64Variant>("variant");
        QTest::addColumn<QString>("text");
        const auto std = Base64Variant::Standard;
        const auto url = Base64Variant::Url;
        QTest::newRow("empty") << QByteArray() << std << "";
        // 72 is 01001000: the first six bits give 18, "S", the remaining 00 is filled up with
        // zeros to 0, "A", and two padding signs complete the group of four.
        QTest::newRow("one byte") << bytes({72}) << std << "SA==";
        QTest::newRow("Hello") << QByteArray("Hello") << std << "SGVsbG8=";
        QTest::newRow("three bytes") << bytes({1, 2, 3}) << std << "AQID";
        QTest::newRow("four bytes") << bytes({1, 2, 3, 4}) << std << "AQIDBA==";
        QTest::newRow("five bytes") << bytes({1, 2, 3, 4, 5}) << std << "AQIDBAU=";
        // Bytes 62, 63, 62 split into the six-bit values 15, 35, 60, 62, which are "Pj8+". The
        // value 62 is one of the two whose letter differs between the variants.
        QTest::newRow("plus and slash") << bytes({62, 63, 62, 63}) << std << "Pj8+Pw==";
        // Same bytes as the row above: the URL variant writes "-" for 62 and leaves the padding
        // out.
        QTest::newRow("url 62 63") << bytes({62, 63, 62, 63}) << url << "Pj8-Pw";
        // 252 starts with six set bits, the value 63, which the URL variant writes as "_".
        QTest::newRow("url high bytes") << bytes({252, 253, 254, 255}) << url << "_P3-_w";
        QTest::newRow("url Hello") << QByteArray("Hello") << url << "SGVsbG8";
        QTest::newRow("url empty") << QByteArray() << url << "";
    }
    void base64EncodesAndDecodesBack() {
        QFETCH(QByteArray, raw);
        QFETCH(Base64Variant, variant);
        QFETCH(QString, text);
        QCOMPARE(tandry::encodeBase64(raw, variant), text);
        // The expected value is a filled optional, so empty text must decode to an empty array and
        // not to nullopt, which stands for malformed text.
        QCOMPARE(tandry::decodeBase64(text, variant), std::optional<QByteArray>(raw));
    }

    void base64DecodeIsForgiving_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Base64Variant>("variant");
        QTest::addColumn<QByteArray>("raw");
        const auto std = Base64Variant::Standard;
        const auto url = Base64Variant::Url;
        QTest::newRow("padding left out") << "SGVsbG8" << std << QByteArray("Hello");
        QTest::newRow("two bytes unpadded") << "SA" << std << bytes({72});
        // White space is skipped inside a group of four as well as at either end of the text.
        QTest::newRow("white space anywhere") << " SG\tVs\nbG8=\r\f" << std << QByteArray("Hello");
        // "B" is 000001, so after the eight bits of 72 the four bits 0001 are left over. They are
        // ignored, which means that different texts can decode to the same bytes.
        QTest::newRow("leftover bits dropped") << "SB==" << std << bytes({72});
        QTest::newRow("url accepts padding") << "SGVsbG8=" << url << QByteArray("Hello");
        // The tolerance goes one way: the URL variant reads "+", but the standard one refuses "-"
        // and "_", as the rejection rows show.
        QTest::newRow("url accepts standard letters") << "Pj8+Pw" << url << bytes({62, 63, 62, 63});
        QTest::newRow("stored secret") << tandry::testing::vectorText("accountSecret", "base64url") << url
                                       << tandry::testing::vectorAccountSecret();
    }
    void base64DecodeIsForgiving() {
        QFETCH(QString, text);
        QFETCH(Base64Variant, variant);
        QFETCH(QByteArray, raw);
        QCOMPARE(tandry::decodeBase64(text, variant), std::optional<QByteArray>(raw));
    }

    void base64DecodeRejectsMalformedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Base64Variant>("variant");
        const auto std = Base64Variant::Standard;
        const auto url = Base64Variant::Url;
        // Five letters leave one over after a whole group, and its six bits cannot make a byte.
        QTest::newRow("length 4n+1") << "SGVsb" << std;
        QTest::newRow("single letter") << "A" << std;
        // Padding may be left out, as in "SA", but if present it must fill the group up to four.
        QTest::newRow("padding on a short text") << "SA=" << std;
        QTest::newRow("three padding signs") << "SA===" << std;
        QTest::newRow("padding inside") << "S=A=" << std;
        QTest::newRow("only padding") << "====" << std;
        QTest::newRow("url text in standard") << "Pj8-Pw" << std;
        QTest::newRow("underscore in standard") << "_P3-_w" << std;
        // The two UTF-8 bytes become one QChar, so the text is four letters long and its length is
        // no reason to refuse it.
        QTest::newRow("letter outside ASCII") << QString::fromUtf8("SGV\xc3\xa9") << std;
        QTest::newRow("dot") << "SGVs.G8=" << std;
        // Past U+00FF but ending in the byte of a letter of the alphabet ("A" is 0x41, "=" is 0x3D).
        QTest::newRow("wide letter in a whole group") << QString::fromUtf8("S\xc5\x81VsbG8=") << std;
        // The literal is split because the 8 would otherwise be read as a further digit of the hex
        // escape before it.
        QTest::newRow("wide letter in the last group") << QString::fromUtf8("SGVsb\xc5\x81"
                                                                            "8=")
                                                       << std;
        QTest::newRow("wide padding sign") << QString::fromUtf8("SGVsbG8\xc4\xbd") << std;
        QTest::newRow("url single letter") << "A" << url;
        QTest::newRow("url stray padding") << "SA=A" << url;
    }
    void base64DecodeRejectsMalformedText() {
        QFETCH(QString, text);
        QFETCH(Base64Variant, variant);
        QCOMPARE(tandry::decodeBase64(text, variant), std::nullopt);
    }

    void utf8DecodeReplacesMalformedSequences_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("well formed") << QByteArray("h\xc3\xa9llo \xe2\x9c\x93")
                                     << QString::fromUtf8("héllo ✓");
        QTest::newRow("four-byte sequence") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("😀");
        QTest::newRow("invalid lead byte") << bytes({0xFF, 0x41}) << r + "A";
        QTest::newRow("lone continuation") << bytes({0x80}) << r;
        // E2 82 is a correct beginning of a three-byte sequence, so the cut-off piece as a whole
        // becomes one replacement character.
        QTest::newRow("truncated at the end") << bytes({0x41, 0xE2, 0x82}) << "A" + r;
        QTest::newRow("broken in the middle") << bytes({0xE2, 0x82, 0x41}) << r + "A";
        // C0 can never start a sequence, so the two bytes are replaced one by one.
        QTest::newRow("overlong") << bytes({0xC0, 0x80}) << r + r;
        // After ED a continuation byte may be at most 9F. A0 breaks the sequence at once, and the
        // three bytes are replaced separately.
        QTest::newRow("encoded surrogate") << bytes({0xED, 0xA0, 0x80}) << r + r + r;
        QTest::newRow("beyond U+10FFFF") << bytes({0xF4, 0x90, 0x80, 0x80}) << r + r + r + r;
        QTest::newRow("byte-order mark dropped") << bytes({0xEF, 0xBB, 0xBF, 0x41}) << "A";
        // A mark after the first is ordinary content and stays in the text as U+FEFF.
        QTest::newRow("only the first mark dropped")
            << bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}) << QString(QChar(0xFEFF));
    }
    void utf8DecodeReplacesMalformedSequences() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QCOMPARE(tandry::decodeUTF8(raw), text);
    }

    void utf8EncodeReplacesLoneSurrogates() {
        QCOMPARE(tandry::encodeUTF8(QString::fromUtf8("héllo ✓ 😀")),
                 QByteArray("h\xc3\xa9llo \xe2\x9c\x93 \xf0\x9f\x98\x80"));
        // The letter between the halves keeps them from forming a valid pair, so both are lone.
        // The result is 3 + 1 + 3 bytes.
        const QChar lone[] = {QChar(0xD800), QChar('a'), QChar(0xDC00)};
        QCOMPARE(tandry::encodeUTF8(QStringView(lone, 3)), QByteArray("\xef\xbf\xbd"
                                                                      "a\xef\xbf\xbd"));
    }

    void hexIsUpperCaseWithoutSeparators() {
        // 0x00 and 0x0F show that leading zeros are written: two digits per byte.
        QCOMPARE(tandry::encodeHex(bytes({0x00, 0xAB, 0x0F, 0xFF})), QStringLiteral("00AB0FFF"));
        QCOMPARE(tandry::encodeHex(QByteArray()), QString());
    }
};

// Supplies main with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEncoding)
#include "test_encoding.moc"
