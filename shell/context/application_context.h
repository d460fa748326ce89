#pragma once

#include "context/app_config.h"
#include "context/asset_table.h"
#include "context/permissions.h"

#include <QByteArray>
#include <functional>
#include <memory>

namespace tandry::shell {

// Everything the program is configured with, built once at start-up on its own thread.
struct ApplicationContext {
    AppConfig config;
    const Permissions* permissions = nullptr;
    AssetTable assets;
    // The window icon decoded to raw RGBA (32 x 32).
    QByteArray windowIconRgba;
    int windowIconSize = 0;
};

// Builds the context; throws std::runtime_error when a compiled-in part is missing or broken.
std::unique_ptr<ApplicationContext> buildApplicationContext();

using ContextFactory = std::function<std::unique_ptr<ApplicationContext>()>;

} // namespace tandry::shell
