#include "uisetup.h"

#include "connection/http.h"
#include "iconprovider.h"
#include "remoteimageprovider.h"
#include "thumbhashprovider.h"
#include "timednetworkfactory.h"
#include "ui/layout.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStringList>

#include <chrono>
#include <future>
#include <mutex>

namespace tandry {

namespace {

QStringList registerUiFonts() {
    QStringList all;
    QDirIterator it(QStringLiteral(":/Tandry/Ui/fonts"));
    while (it.hasNext()) {
        const int id = QFontDatabase::addApplicationFont(it.next());
        if (id < 0)
            qWarning("Could not load the font %s", qPrintable(it.filePath()));
        else
            all += QFontDatabase::applicationFontFamilies(id);
    }
    all.removeDuplicates();
    return all;
}

// The one registration of the process, started in the background or on first use.
std::mutex fontsMutex;
std::shared_future<QStringList> fonts;

std::shared_future<QStringList> uiFonts(std::launch policy) {
    const std::lock_guard lock(fontsMutex);
    if (!fonts.valid())
        fonts = std::async(policy, registerUiFonts).share();
    return fonts;
}

} // namespace

QStringList loadUiFonts() {
    return uiFonts(std::launch::deferred).get();
}

void startLoadingUiFonts() {
    uiFonts(std::launch::async);
}

bool loadingUiFontsInBackground() {
    const std::lock_guard lock(fontsMutex);
    return fonts.valid() && fonts.wait_for(std::chrono::seconds(0)) != std::future_status::deferred;
}

void useKitFaceInQtControls() {
    // At the size the platform gives its controls: only the face changes. Named, not looked up, so that a
    // registration still running in the background is not waited for here.
    QFont font;
    font.setFamilies({fontFaceFor(getDefaultFont()).family, QString::fromLatin1(kEmojiFamily)});
    const QFont platform = QGuiApplication::font();
    if (platform.pixelSize() > 0)
        font.setPixelSize(platform.pixelSize());
    else
        font.setPointSizeF(platform.pointSizeF());
    if (QGuiApplication::font() != font)
        QGuiApplication::setFont(font);
}

void setUpUiEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    // A registration already running in the background is left to run: the first face asked for waits for it.
    if (!loadingUiFontsInBackground())
        loadUiFonts();
    useKitFaceInQtControls();
    // Remote images load through the engine's own network managers: they get the client's time limit. One
    // factory serves every engine of the process and outlives them all.
    static TimedNetworkAccessManagerFactory network(kHttpTimeoutMs);
    engine.setNetworkAccessManagerFactory(&network);
    engine.addImageProvider(QStringLiteral("tandry-icon"), new IconProvider);
    engine.addImageProvider(QStringLiteral("thumbhash"), new ThumbHashProvider);
    engine.addImageProvider(QStringLiteral("remote"), new RemoteImageProvider(&engine));
}

} // namespace tandry
