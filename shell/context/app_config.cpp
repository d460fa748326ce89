/*
 * Fills in what the structs leave without a default, taking the bundle identifier and the page URL
 * from build-time macros, while the single window keeps its default label, title and sizes.
 */
#include "context/app_config.h"

namespace tandry::shell {

AppConfig buildAppConfig() {
    AppConfig config;
    config.identity.bundleIdentifier = QStringLiteral(TANDRY_BUNDLE_IDENTIFIER);
    WindowConfig main;
    main.pageUrl = QStringLiteral(TANDRY_HOSTED_CLIENT_URL);
    config.windows = {main};
    config.iconFiles = {QStringLiteral("icons/32x32.png"), QStringLiteral("icons/128x128.png"),
                        QStringLiteral("icons/128x128@2x.png"), QStringLiteral("icons/icon.icns"),
                        QStringLiteral("icons/icon.ico")};
    config.devUrl = QStringLiteral("http://localhost:8081/");
    config.frontendDist = QStringLiteral("../dist");
    return config;
}

} // namespace tandry::shell
