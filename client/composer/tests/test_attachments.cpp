/*
 * Checks how picked and dropped files become upload data. Pictures are re-encoded as JPEG within a
 * width limit, other files travel as base64 with a name and a MIME type, and files over the size
 * limit are reported by name only. prepareDropped sorts a mixed list into pictures and files,
 * while prepareImages and prepareFiles each gather one kind. The tests write real files into one
 * temporary folder that the whole class shares, so each test needs file names of its own.
 */
#include "composer/attachments.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tandry::composer;

namespace {

// A payload that cannot be decoded gives a null image of size 0 x 0, so the size checks that use
// this fail instead of crashing.
QImage decode(const QString& base64) {
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
}

// A picture of noise, which PNG cannot compress: width x height x 4 bytes on disk, near enough.
QString writeNoisePng(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // The fixed seed makes the same picture, and so the same file size, on each run.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // In this format a pixel is one 32-bit value with alpha in the top byte; the mask below
        // makes each pixel opaque and leaves three random bytes.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    image.save(path, "PNG", 0);
    return path;
}

// The file holds `head` followed by zero bytes up to `size`: resize extends it without the test
// having to build the content in memory.
QString writeSized(const QString& path, qint64 size, const QByteArray& head) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(head);
    file.resize(size);
    return path;
}

} // namespace

class TestAttachments : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests; if it fails, none of them run.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void droppedLargePngIsScaledAndLargePdfRefused() {
        const QString png = writeNoisePng(m_dir.filePath("photo.png"), 3000, 2400);
        // 3000 x 2400 pixels with three random bytes each are 21.6 million bytes that compression
        // cannot remove. The source must be over the file limit, or its acceptance would not show
        // that a picture is judged differently from the PDF.
        QVERIFY(QFileInfo(png).size() > 20'000'000);
        const QString pdf = writeSized(m_dir.filePath("manual.pdf"), 20'000'000, "%PDF-1.4\n");
        const PreparedAttachments out = prepareDropped({png, pdf});
        QCOMPARE(out.images.size(), 1);
        QVERIFY(out.files.isEmpty());
        QCOMPARE(out.tooBig, QStringList{"manual.pdf"});
        const QImage sent = decode(out.images[0].data);
        QCOMPARE(sent.width(), kMaxImageWidth);
        // The proportions are kept: the height is 2400/3000, four fifths, of the width limit.
        QCOMPARE(sent.height(), qRound(2400.0 * kMaxImageWidth / 3000));
        QCOMPARE(skippedFilesMessage(out.tooBig), QStringLiteral("Skipped (over 12 MB): manual.pdf"));
    }

    void smallImagesAreNotEnlarged() {
        QImage small(300, 200, QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        const QString path = m_dir.filePath("small.png");
        small.save(path);
        const PreparedAttachments out = prepareImages({path});
        QCOMPARE(out.images.size(), 1);
        // 300 x 200 lies within the width limit, so the size must come back unchanged although the
        // PNG was re-encoded as JPEG.
        QCOMPARE(decode(out.images[0].data).size(), QSize(300, 200));
        QVERIFY(out.images[0].uri.startsWith("file://"));
    }

    void transparencyBecomesWhite() {
        QImage clear(40, 40, QImage::Format_ARGB32);
        // Qt::transparent is black with zero alpha and JPEG has no alpha, so dropping the alpha
        // without painting on white first would give a black picture.
        clear.fill(Qt::transparent);
        const auto data = encodeImageForUpload([&] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            clear.save(&buffer, "PNG");
            return bytes;
        }());
        QVERIFY(data);
        // Pure white is 255; the margin allows for rounding in the lossy JPEG.
        QVERIFY(qGray(decode(*data).pixel(20, 20)) > 245);
    }

    void notAPictureGivesNothing() {
        QCOMPARE(encodeImageForUpload("not an image"), std::nullopt);
        const QString fake = writeSized(m_dir.filePath("broken.png"), 100, "garbage");
        // A dropped "image" that does not decode is sent as a file.
        const PreparedAttachments dropped = prepareDropped({fake});
        QVERIFY(dropped.images.isEmpty());
        QCOMPARE(dropped.files.size(), 1);
        // A picked one is skipped.
        QVERIFY(prepareImages({fake}).images.isEmpty());
    }

    void fileSizeLimit() {
        // The limit is inclusive: exactly kMaxFileBytes passes and one byte more is refused. The
        // missing file ends up in neither list, so it is not reported as too big.
        const QString atLimit = writeSized(m_dir.filePath("at-limit.bin"), kMaxFileBytes, "x");
        const QString over = writeSized(m_dir.filePath("over.bin"), kMaxFileBytes + 1, "x");
        const QString missing = m_dir.filePath("missing.txt");
        const PreparedAttachments out = prepareFiles({atLimit, over, missing});
        QCOMPARE(out.files.size(), 1);
        QCOMPARE(out.files[0].name, QStringLiteral("at-limit.bin"));
        QCOMPARE(out.files[0].mimeType, QStringLiteral("application/octet-stream"));
        // Decoding gives the full size back, so the zero bytes after the "x" were carried too.
        QCOMPARE(QByteArray::fromBase64(out.files[0].data.toLatin1()).size(), kMaxFileBytes);
        QCOMPARE(out.tooBig, QStringList{"over.bin"});
    }

    void fileTypesAndNames() {
        QFile text(m_dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("hello\n");
        // Closing flushes QFile's buffer; before that the text might not be on disk for
        // prepareFiles to read.
        text.close();
        const PreparedAttachments out = prepareFiles({text.fileName()});
        QCOMPARE(out.files[0].mimeType, QStringLiteral("text/plain"));
        // Six bytes, newline included, make eight base64 characters without padding.
        QCOMPARE(out.files[0].data, QStringLiteral("aGVsbG8K"));
        QCOMPARE(skippedFilesMessage({"a.zip", "b.iso"}),
                 QStringLiteral("Skipped (over 12 MB): a.zip, b.iso"));
        QVERIFY(skippedFilesMessage({}).isEmpty());
    }

    // A pipe or a folder picked or dropped is left out at once: reading it would block the worker for good.
    void onlyPlainFilesAreRead() {
        // The pipe and the folder carry picture suffixes, so a choice made by name alone would try
        // to decode them.
        const QString pipe = m_dir.filePath("pipe.png");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QDir(m_dir.path()).mkdir("folder.jpg"));
        const QString folder = m_dir.filePath("folder.jpg");
        // A plain file in the same drop shows that the entries left out do not spoil the rest.
        QFile text(m_dir.filePath("kept.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("kept");
        text.close();
        const PreparedAttachments dropped = prepareDropped({pipe, folder, text.fileName()});
        QVERIFY(dropped.images.isEmpty());
        QCOMPARE(dropped.files.size(), 1);
        QCOMPARE(dropped.files[0].name, QStringLiteral("kept.txt"));
        QVERIFY(dropped.tooBig.isEmpty());
        QVERIFY(prepareFiles({pipe, folder}).files.isEmpty());
        QVERIFY(prepareImages({pipe, folder}).images.isEmpty());
    }

    void atMostTwentyFivePickedImages() {
        QImage tiny(4, 4, QImage::Format_RGB32);
        tiny.fill(Qt::red);
        // Thirty paths go in so that the list is longer than kMaxPickedImages; the surplus is cut
        // without an error.
        QStringList paths;
        for (int i = 0; i < 30; ++i) {
            paths.append(m_dir.filePath(QStringLiteral("tiny%1.png").arg(i)));
            tiny.save(paths.last());
        }
        QCOMPARE(prepareImages(paths).images.size(), kMaxPickedImages);
    }

private:
    // Removes the folder and all test files when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestAttachments)
#include "test_attachments.moc"
