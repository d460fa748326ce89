#pragma once
// Checks shared by the programs that render screens to PNG files for people to look at: a picture that came out
// blank, or any warning printed while rendering, fails the run.
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace tandry::screenshots {

inline int& warningCount() {
    static int count = 0;
    return count;
}

// Counts every warning from here on (Qt's notes about standard paths aside) and passes it on as before.
inline void countWarnings() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith(u"QStandardPaths"))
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

} // namespace tandry::screenshots
