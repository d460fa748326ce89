#pragma once
// Checks shared by the programs that render screens to PNG files for people to look at: a picture that came
// out blank, or any warning printed while rendering, fails the run.
#include <QImage>
#include <QQuickWindow>
#include <QString>
#include <QtGlobal>

namespace tandry::screenshots {

inline int& warningCount() {
    static int count = 0;
    return count;
}

// Qt's own notes that say nothing about the screen: where standard paths live, a list view on a loaded
// machine dropping a delegate it was still creating for a row that has gone meanwhile, a video's sound
// finding no sound server on a machine without one, and Qt WebEngine's QML module registering its request
// types as it loads and finding no OpenGL on the offscreen platform (it then draws in software).
inline bool isQtNoise(const QString& message) {
    return message.startsWith(u"QStandardPaths") ||
           message.startsWith(u"DelegateModel::cancel: index out range") ||
           message.contains(u"OpenType support missing for ") ||
           message.startsWith(u"PulseAudioService: pa_context_connect() failed") ||
           message == u"Warning: \"Failed to connect: Connection refused\"" ||
           (message.startsWith(u"QWebEngine") &&
            message.contains(u" is neither a QObject, nor default- and copy-constructible")) ||
           message.startsWith(u"No suitable graphics backend found");
}

// Counts every warning from here on (Qt's noise aside) and passes it on as before.
inline void countWarnings() {
    static QtMessageHandler previous = nullptr;
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg && !isQtNoise(message))
                ++warningCount();
            previous(type, context, message);
        });
}

inline bool isBlank(const QImage& image) {
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Grabs the window and writes "<dir>/<name>.png"; false, with the reason printed, for a blank picture or one
// that could not be written.
inline bool savePicture(QQuickWindow& window, const QString& dir, const QString& name) {
    const QImage image = window.grabWindow();
    if (isBlank(image)) {
        qCritical("Blank picture for %s", qPrintable(name));
        return false;
    }
    const QString path = QStringLiteral("%1/%2.png").arg(dir, name);
    if (!image.save(path)) {
        qCritical("Could not write %s", qPrintable(path));
        return false;
    }
    return true;
}

// What a picture program ends with: a failure when anything warned while rendering.
inline int finish(bool picturesOk, const QString& dir) {
    if (warningCount() > 0) {
        qCritical("%d warnings while rendering", warningCount());
        return 1;
    }
    qInfo("Pictures in %s", qPrintable(dir));
    return picturesOk ? 0 : 1;
}

} // namespace tandry::screenshots
