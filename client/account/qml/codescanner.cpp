/*
 * Finds QR codes in camera frames and image files, both decoded by readQrImage(). start() joins
 * camera, session and sink; each new frame of the sink then reaches onFrame(), which limits how
 * often it decodes and emits a code once while it stays in view. stop() takes the chain apart, and
 * m_camera being set is what counts as active.
 */
#include "codescanner.h"

#include "connection/qr_code.h"

#include <QCamera>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace tandry::qml {

namespace {
// A camera gives 30 frames a second; reading a few of them is plenty and keeps the loop free.
constexpr int kReadIntervalMs = 250;
} // namespace

QString readQrImage(const QImage& image) {
    if (image.isNull())
        return {};
    // zbar reads 8-bit grey, rows without padding.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    bytes.reserve(grey.width() * grey.height());
    // Copied row by row because QImage aligns its rows to 4 bytes: a grey image 10 pixels wide
    // uses 12 bytes a row, and the 2 extra would shift every following row.
    for (int y = 0; y < grey.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    return decodeQr(bytes, grey.width(), grey.height()).value_or(QString());
}

CodeScanner::CodeScanner(QObject* parent)
    : QObject(parent) {
}

CodeScanner::~CodeScanner() {
    stop();
}

bool CodeScanner::cameraAvailable() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

QObject* CodeScanner::videoSink() const {
    return m_sink.data();
}

void CodeScanner::setVideoSink(QObject* sink) {
    auto* videoSink = qobject_cast<QVideoSink*>(sink);
    if (videoSink == m_sink)
        return;
    // Without this, frames of the former sink would still reach onFrame().
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = videoSink;
    if (m_session)
        m_session->setVideoSink(m_sink ? m_sink.data() : m_ownSink.get());
    if (m_sink)
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &CodeScanner::onFrame);
    emit videoSinkChanged();
}

bool CodeScanner::start() {
    if (m_camera)
        return true;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return false;
    m_camera = std::make_unique<QCamera>(device);
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    // Frames arrive only through a sink, so one is made here when the screen has set none.
    if (!m_sink) {
        m_ownSink = std::make_unique<QVideoSink>();
        connect(m_ownSink.get(), &QVideoSink::videoFrameChanged, this, &CodeScanner::onFrame);
    }
    m_session->setVideoSink(m_sink ? m_sink.data() : m_ownSink.get());
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this] {
        stop();
        emit cameraFailed();
    });
    // An invalid timer lets the first frame after a start be read at once.
    m_lastRead.invalidate();
    m_camera->start();
    emit activeChanged();
    return true;
}

void CodeScanner::stop() {
    if (!m_camera)
        return;
    m_camera->stop();
    // The session goes first, since it refers to the camera and the sink.
    m_session.reset();
    m_camera.reset();
    m_ownSink.reset();
    m_lastCode.clear();
    emit activeChanged();
}

void CodeScanner::onFrame(const QVideoFrame& frame) {
    // A sink set from outside stays connected after stop(), so its late frames are turned away
    // here.
    if (!m_camera || !frame.isValid())
        return;
    // At 30 frames a second, about every eighth frame passes.
    if (m_lastRead.isValid() && m_lastRead.elapsed() < kReadIntervalMs)
        return;
    m_lastRead.start();
    const QString code = readQrImage(frame.toImage());
    // The same code stays in view for many frames: hand it out once.
    if (code.isEmpty() || code == m_lastCode)
        return;
    // Frames without a code leave this alone: A, nothing, A reports A once, while A, B, A reports
    // three times.
    m_lastCode = code;
    emit codeFound(code);
}

QString CodeScanner::readImageFile(const QUrl& file) {
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    const QString code = readQrImage(QImage(path));
    if (!code.isEmpty())
        emit codeFound(code);
    return code;
}

} // namespace tandry::qml
