/*
 * Turns a command name and argument map from QML into a map holding a value or an error text. A
 * call enters through invoke, which asks the permissions first; dispatch then splits the name and
 * hands it to the handler for its module. The handlers do not repeat that check, so a new entry
 * point has to go through invoke. Opening a URL passes a second test, the opener scope. A granted
 * command without a handler still gets an error answer.
 */
#include "native/command_bridge.h"

#include "context/app_config.h"
#include "context/permissions.h"
#include "native/siri_state.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace tandry::shell {

namespace {

QVariantMap success(const QVariant& value = {}) {
    return {{QStringLiteral("ok"), true}, {QStringLiteral("value"), value}};
}

// A failure has no "value" key, so callers have to look at "ok" first.
QVariantMap failure(const QString& error) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

QVariantMap argumentError(const QString& command, const QString& key) {
    return failure(QStringLiteral("invalid args `%1` for command `%2`: expected a string").arg(key, command));
}

QVariantMap size(const QSize& s) {
    return {{QStringLiteral("width"), s.width()}, {QStringLiteral("height"), s.height()}};
}

} // namespace

// The permissions are kept by reference and must outlive the bridge. Links go to the system opener
// until setUrlOpener replaces it.
CommandBridge::CommandBridge(const Permissions& permissions, QString windowLabel, QString origin,
                             QObject* parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_windowLabel(std::move(windowLabel))
    , m_origin(std::move(origin))
    , m_opener(systemUrlOpener()) {
}

QVariantMap CommandBridge::invoke(const QString& command, const QVariantMap& args) {
    if (!m_permissions.isAllowed(m_windowLabel, m_origin, command))
        return failure(QStringLiteral("%1 not allowed").arg(command));
    return dispatch(command, args);
}

// Goes through invoke like a call from the page, so the permission and scope checks apply here
// too; the answer is dropped.
void CommandBridge::openExternal(const QString& url) {
    invoke(QStringLiteral("plugin:opener|open_url"), {{QStringLiteral("url"), normalizeExternalUrl(url)}});
}

QVariantMap CommandBridge::dispatch(const QString& command, const QVariantMap& args) {
    // This name has no "|" and must be handled before the split below.
    if (command == QLatin1String(Permissions::siriWriteStateCommand))
        return siriWriteState(args);
    const qsizetype bar = command.indexOf(QLatin1Char('|'));
    // In "plugin:opener|open_url" the bar is at index 13, so 6 characters from index 7 give
    // "opener" and the rest gives "open_url". The split counts on this form, which the allow-list
    // gives each of its entries.
    const QString module = command.mid(7, bar - 7); // after "plugin:"
    const QString name = command.mid(bar + 1);
    if (module == QLatin1String("opener") && name == QLatin1String("open_url"))
        return openUrl(args);
    if (module == QLatin1String("app"))
        return appCommand(name);
    if (module == QLatin1String("path"))
        return pathCommand(name, args);
    if (module == QLatin1String("window"))
        return windowCommand(name);
    // Reached by commands that are granted but have no handler here, such as those of "menu" and
    // "tray", so the page can tell them from refused ones by the text.
    return failure(QStringLiteral("%1 is not available in this program").arg(command));
}

QVariantMap CommandBridge::siriWriteState(const QVariantMap& args) {
    const QVariant json = args.value(QStringLiteral("json"));
    // The type is tested instead of converting, because toString would turn a missing argument
    // into empty text and a number into digits.
    if (json.typeId() != QMetaType::QString)
        return argumentError(QLatin1String(Permissions::siriWriteStateCommand), QStringLiteral("json"));
    // A returned value is the error text; none means the write succeeded.
    const auto error = siri_write_state(json.toString());
    return error ? failure(*error) : success();
}

QVariantMap CommandBridge::openUrl(const QVariantMap& args) {
    const QVariant url = args.value(QStringLiteral("url"));
    if (url.typeId() != QMetaType::QString)
        return argumentError(QStringLiteral("plugin:opener|open_url"), QStringLiteral("url"));
    // Permission to call the command does not cover every address: the URL must also fit the
    // opener scope, and it is tested before the opener runs.
    if (!m_permissions.openerScopeAllows(url.toString()))
        return failure(QStringLiteral("Not allowed to open url %1").arg(url.toString()));
    if (!m_opener(QUrl(url.toString())))
        return failure(QStringLiteral("Failed to open url %1").arg(url.toString()));
    return success();
}

QVariantMap CommandBridge::appCommand(const QString& name) {
    // Built on the first call and then shared by all bridges, which works because the
    // configuration is fixed at build time.
    static const AppConfig config = buildAppConfig();
    if (name == QLatin1String("name"))
        return success(config.identity.productName);
    if (name == QLatin1String("version"))
        return success(config.identity.version);
    if (name == QLatin1String("identifier"))
        return success(config.identity.bundleIdentifier);
    // Succeeds with a null value, so the page sees an answer without a bundle type and not an
    // error.
    if (name == QLatin1String("bundle_type"))
        return success(QVariant());
    if (name == QLatin1String("framework_version"))
        return success(QString::fromLatin1(qVersion()));
    return failure(QStringLiteral("plugin:app|%1 is not available in this program").arg(name));
}

// Works on the text of the paths and does not ask whether the files exist. A missing "path"
// argument is read as an empty string.
QVariantMap CommandBridge::pathCommand(const QString& name, const QVariantMap& args) {
    const QString path = args.value(QStringLiteral("path")).toString();
    if (name == QLatin1String("basename"))
        return success(QFileInfo(path).fileName());
    if (name == QLatin1String("dirname"))
        return success(QFileInfo(path).path());
    // The suffix is what follows the last dot, without the dot: "a.tar.gz" gives "gz".
    if (name == QLatin1String("extname"))
        return success(QFileInfo(path).suffix());
    if (name == QLatin1String("is_absolute"))
        return success(QDir::isAbsolutePath(path));
    if (name == QLatin1String("normalize"))
        return success(QDir::cleanPath(path));
    if (name == QLatin1String("join") || name == QLatin1String("resolve")) {
        QString joined;
        for (const QVariant& part : args.value(QStringLiteral("paths")).toList()) {
            const QString text = part.toString();
            // The two commands differ when a later part is absolute: resolve starts again from it,
            // while join appends it. On a Unix system "/a" and "/b" resolve to "/b" but join to
            // "/a//b", which cleanPath shortens to "/a/b".
            joined = (joined.isEmpty() || QDir::isAbsolutePath(text)) && name == QLatin1String("resolve")
                         ? text
                         : (joined.isEmpty() ? text : joined + QLatin1Char('/') + text);
        }
        return success(QDir::cleanPath(joined));
    }
    return failure(QStringLiteral("plugin:path|%1 is not available in this program").arg(name));
}

QVariantMap CommandBridge::windowCommand(const QString& name) {
    // The pointer is null before setWindow and becomes null again when the window is destroyed, so
    // a late call gets an error instead of reaching a dead window.
    if (!m_window)
        return failure(QStringLiteral("window not found"));
    const QWindow& w = *m_window;
    const Qt::WindowStates states = w.windowStates();
    if (name == QLatin1String("title"))
        return success(w.title());
    // The outer size includes the window frame. Both are in device-independent pixels, to be
    // multiplied by the scale factor for physical ones: 1280 wide at a factor of 2 is 2560.
    if (name == QLatin1String("inner_size") || name == QLatin1String("outer_size"))
        return success(size(name == QLatin1String("inner_size") ? w.size() : w.frameGeometry().size()));
    if (name == QLatin1String("scale_factor"))
        return success(w.devicePixelRatio());
    if (name == QLatin1String("is_visible"))
        return success(w.isVisible());
    if (name == QLatin1String("is_focused"))
        return success(w.isActive());
    if (name == QLatin1String("is_maximized"))
        return success(states.testFlag(Qt::WindowMaximized));
    if (name == QLatin1String("is_minimized"))
        return success(states.testFlag(Qt::WindowMinimized));
    if (name == QLatin1String("is_fullscreen"))
        return success(states.testFlag(Qt::WindowFullScreen));
    // Inferred from the limits: a window whose minimum and maximum sizes are equal cannot change
    // size.
    if (name == QLatin1String("is_resizable"))
        return success(w.minimumSize() != w.maximumSize());
    if (name == QLatin1String("is_decorated"))
        return success(!w.flags().testFlag(Qt::FramelessWindowHint));
    if (name == QLatin1String("is_always_on_top"))
        return success(w.flags().testFlag(Qt::WindowStaysOnTopHint));
    // These four are answered with a constant and do not read the window's state.
    if (name == QLatin1String("is_enabled") || name == QLatin1String("is_closable") ||
        name == QLatin1String("is_maximizable") || name == QLatin1String("is_minimizable"))
        return success(true);
    // Granted window commands without a branch above, such as "theme" and "inner_position", end
    // here.
    return failure(QStringLiteral("plugin:window|%1 is not available in this program").arg(name));
}

} // namespace tandry::shell
