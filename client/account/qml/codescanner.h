#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace tandry::qml {

// Reads QR codes: live from a camera where Qt Multimedia finds one, and always from an image file. Every code
// found is handed out as `codeFound`; the screen passes it to its approving object, which takes only codes
// of its own kind.
class CodeScanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether a camera can be used at all (one is present).
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // Where the live picture goes (a VideoOutput's sink); frames are read for codes whether or not one is
    // set.
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    explicit CodeScanner(QObject* parent = nullptr);
    ~CodeScanner() override;

    bool cameraAvailable() const;
    bool active() const { return m_camera != nullptr; }
    QObject* videoSink() const;
    void setVideoSink(QObject* sink);

    // The camera check, then the camera: false when there is no usable camera (the screen shows the
    // permission alert).
    Q_INVOKABLE bool start();
    Q_INVOKABLE void stop();
    // The text of the first QR code in an image file (a path or a file URL); empty when there is none or the
    // file is no image. Found codes are also handed out as `codeFound`.
    Q_INVOKABLE QString readImageFile(const QUrl& file);

signals:
    void activeChanged();
    void videoSinkChanged();
    void codeFound(const QString& code);
    void cameraFailed();

private:
    void onFrame(const QVideoFrame& frame);

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_ownSink;
    QPointer<QVideoSink> m_sink;
    QElapsedTimer m_lastRead;
    QString m_lastCode;
};

// The first QR code in an image (any format QImage reads), or empty.
QString readQrImage(const class QImage& image);

} // namespace tandry::qml
