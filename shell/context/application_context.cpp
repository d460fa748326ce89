/*
 * Assembles the start-up context in one pass: configuration, shared permissions and asset index
 * first, then the window icon decoded from the first configured icon file.
 */
#include "context/application_context.h"

#include <QImage>
#include <stdexcept>

namespace tandry::shell {

namespace {
const QString assetRoot = QStringLiteral(":/qt/qml/Tandry/Shell");
} // namespace

std::unique_ptr<ApplicationContext> buildApplicationContext() {
    auto context = std::unique_ptr<ApplicationContext>(new ApplicationContext{
        buildAppConfig(), &Permissions::instance(), AssetTable(assetRoot, "Main.qml"), {}, 0});

    const QString iconPath = QStringLiteral(":/tandry/") + context->config.iconFiles.first();
    QImage icon(iconPath);
    if (icon.isNull())
        throw std::runtime_error("window icon missing: " + iconPath.toStdString());
    // RGBA takes four bytes a pixel, so rows need no padding and a 32 x 32 icon gives 4096 bytes.
    icon = icon.convertToFormat(QImage::Format_RGBA8888);
    context->windowIconSize = icon.width();
    context->windowIconRgba = QByteArray(reinterpret_cast<const char*>(icon.constBits()), icon.sizeInBytes());
    return context;
}

} // namespace tandry::shell
