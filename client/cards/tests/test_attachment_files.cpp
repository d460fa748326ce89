/*
 * Checks how attachment bytes become files on disk and how image sources become bytes and file
 * names. Tests that touch the disk work in a temporary folder of their own, which is removed when
 * they end, so no test depends on another's files. The free functions take base64 or a data URL
 * and give back a path or decoded data, or nothing when the input can't be decoded. One test goes
 * through the object that QML uses instead, where a failure shows as an empty string or false.
 */
#include "cards/attachment_files.h"
#include "cards/card_models.h"

#include <QUrl>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

class AttachmentFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Whatever the sender called the file or said its type is, it lands inside the folder under a generated
    // name, readable by the user alone and never executable.
    void sentFilesStayPrivate_data() {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("extension");
        // The same shell script is written for each row, so the extension can come only from the
        // declared type: the script, desktop entry and executable types and the empty one give
        // "bin".
        QTest::newRow("script") << "application/x-sh"
                                << "bin";
        QTest::newRow("desktop entry") << "application/x-desktop"
                                       << "bin";
        QTest::newRow("executable") << "application/x-executable"
                                    << "bin";
        // The parameter after the semicolon must not keep the type from being recognised, or this
        // row would end in "bin".
        QTest::newRow("text with charset") << "text/plain; charset=utf-8"
                                           << "txt";
        QTest::newRow("pdf") << "application/pdf"
                             << "pdf";
        QTest::newRow("no type") << ""
                                 << "bin";
    }
    void sentFilesStayPrivate() {
        QFETCH(QString, mimeType);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        // This folder doesn't exist yet, so writeAttachment has to create it; its own permissions
        // are checked at the end of the test.
        const QString folder = dir.filePath("attachments");
        const auto path = writeAttachment(folder, mimeType, QByteArray("#!/bin/sh\necho hi\n").toBase64());
        QVERIFY(path);
        const QFileInfo info(*path);
        QCOMPARE(info.absolutePath(), QDir(folder).absolutePath());
        QCOMPARE(info.suffix(), extension);
        // Masking keeps just the unwanted bits, so comparing with an empty set leaves the owner's
        // read and write bits out of the check.
        QCOMPARE(info.permissions() & (QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther |
                                       QFile::ReadGroup | QFile::WriteOther | QFile::WriteGroup),
                 QFile::Permissions());
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("#!/bin/sh\necho hi\n"));
        // Two copies of the same file never share a name.
        QVERIFY(*writeAttachment(folder, mimeType, "aGk=") != *path);
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    // Copies handed to a viewer long ago are removed when the next one is written; recent ones stay.
    void oldCopiesGo() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("attachments");
        const auto old = writeAttachment(folder, "text/plain", "b2xk");
        const auto recent = writeAttachment(folder, "text/plain", "bmV3");
        QVERIFY(old && recent);
        QFile aged(*old);
        QVERIFY(aged.open(QIODevice::ReadWrite));
        // The modification time is set one minute past the lifetime, so the old copy is clearly
        // expired while the one written a moment ago is not. Changing the time needs an open file,
        // and the handle is closed before the next write has to delete it.
        QVERIFY(aged.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-kAttachmentLifetimeSecs - 60),
                                 QFileDevice::FileModificationTime));
        aged.close();
        const auto next = writeAttachment(folder, "text/plain", "bmV4dA==");
        QVERIFY(next);
        QVERIFY(!QFile::exists(*old));
        QVERIFY(QFile::exists(*recent));
        QVERIFY(QFile::exists(*next));
    }

    void badDataWritesNothing() {
        QTemporaryDir dir;
        // The data has characters outside the base64 alphabet. A decoder that skips them would
        // produce a file, so the folder is also checked to be empty.
        QVERIFY(!writeAttachment(dir.path(), "text/plain", "not base64 !!"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }

    // What the cards call from QML: a copy to open, and a viewer image saved where the user chose.
    void cardFiles() {
        QTemporaryDir dir;
        CardFiles files;
        // The folder has to be set before the first write, since the copy is expected directly
        // inside it.
        files.setProperty("folder", dir.filePath("private"));
        const QUrl copy(files.writeAttachment("text/plain", QByteArray("notes").toBase64()));
        QVERIFY(copy.isLocalFile());
        QCOMPARE(QFileInfo(copy.toLocalFile()).absolutePath(), QDir(dir.filePath("private")).absolutePath());
        QCOMPARE(files.writeAttachment("text/plain", "%%%"), QString());

        const QString target = dir.filePath("saved.png");
        QVERIFY(files.saveImage("data:image/png;base64,iVBORw==", QUrl::fromLocalFile(target)));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray::fromBase64("iVBORw=="));
        // The target already exists from the save above, so these two refusals rest on the
        // arguments: first a source that isn't a data URL, then a destination that isn't a local
        // file.
        QVERIFY(!files.saveImage("https://example.com/a.png", QUrl::fromLocalFile(target)));
        QVERIFY(!files.saveImage("data:image/png;base64,iVBORw==", QUrl("https://example.com/upload")));
        QVERIFY(files.suggestedImageName("data:image/gif;base64,R0lG").endsWith(".gif"));
    }

    void dataUrls() {
        const auto png = decodeDataUrl("data:image/png;base64,iVBORw==");
        QVERIFY(png);
        QCOMPARE(png->mimeType, QString("image/png"));
        QCOMPARE(png->bytes, QByteArray::fromBase64("iVBORw=="));
        QVERIFY(!decodeDataUrl("https://example.com/a.png"));
        // A data URL without the base64 marker is refused, even though its type is an image.
        QVERIFY(!decodeDataUrl("data:image/png,raw"));
        QVERIFY(!decodeDataUrl("data:image/png;base64,@@"));
        QCOMPARE(savedImageName("image/webp", 42), QString("tandry-42.webp"));
        QCOMPARE(savedImageName("image/jpeg", 42), QString("tandry-42.jpg"));
        QCOMPARE(savedImageName("image/gif", 7), QString("tandry-7.gif"));
        QCOMPARE(savedImageNameFor("data:image/png;base64,iVBORw==", 1), QString("tandry-1.png"));
        // The extension is read without regard to case and without the query, so
        // "shot.WEBP?size=2" gives "webp".
        QCOMPARE(savedImageNameFor("https://example.com/a/shot.WEBP?size=2", 1), QString("tandry-1.webp"));
        QCOMPARE(savedImageNameFor("https://example.com/photo.jpeg", 1), QString("tandry-1.jpg"));
        // Just the last suffix counts: "exe" is no known image type, so the name falls back to
        // "jpg".
        QCOMPARE(savedImageNameFor("https://example.com/x.png.exe", 1), QString("tandry-1.jpg"));
        // The scheme matters as well as the suffix: this path ends in ".png" but still gets the
        // fallback.
        QCOMPARE(savedImageNameFor("file:///etc/passwd.png", 1), QString("tandry-1.jpg"));
    }
};

// Runs the private slots without a GUI application. The .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AttachmentFilesTest)
#include "test_attachment_files.moc"
