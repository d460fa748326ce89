/*
 * Decides whether a page may run a native command and which URLs the opener and fetch facilities
 * accept. One constant instance is built on first use: its constructor turns the table of granted
 * commands into a set of full names and reduces the hosted URL to its origin. A command check then
 * requires window, origin and command to match. The URL scopes are a separate test, made with glob
 * patterns on text whose scheme has been lower-cased.
 */
#include "context/permissions.h"

#include <QRegularExpression>
#include <QUrl>

namespace tandry::shell {

namespace {

struct ModuleCommands {
    const char* module;
    QStringList commands;
};

// A command missing from this table is refused before it reaches a handler, so a new one has to be
// granted here as well as implemented.
QList<ModuleCommands> grantedCommands() {
    return {
        {"app", {"bundle_type", "identifier", "name", "version", "framework_version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"http", {"fetch", "fetch_cancel", "fetch_read_body", "fetch_send"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "theme",
          "title"}},
    };
}

QString originOf(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return {};
    QString origin = parsed.scheme().toLower() + QStringLiteral("://") + parsed.host().toLower();
    if (parsed.port() != -1)
        origin += QLatin1Char(':') + QString::number(parsed.port());
    return origin;
}

} // namespace

const Permissions& Permissions::instance() {
    static const Permissions permissions;
    return permissions;
}

Permissions::Permissions()
    : m_windowLabel(QStringLiteral("main"))
    , m_localOrigin(QStringLiteral("tandry://localhost"))
    , m_hostedOrigin(originOf(QStringLiteral(TANDRY_HOSTED_CLIENT_URL)))
    , m_openerScope{QStringLiteral("mailto:*"), QStringLiteral("tel:*"), QStringLiteral("http://*"),
                    QStringLiteral("https://*")}
    , m_fetchScope{QStringLiteral("https://**"), QStringLiteral("http://**")} {
    // Joins module and command into the full name that the page sends, so "app" and "version"
    // become "plugin:app|version".
    for (const auto& group : grantedCommands())
        for (const auto& command : group.commands)
            m_allowList.insert(QStringLiteral("plugin:%1|%2").arg(QLatin1String(group.module), command));
}

bool Permissions::originAllowed(const QString& origin) const {
    // The local origin is compared as whole text, without being parsed first.
    if (origin == m_localOrigin)
        return true;
    // The hosted origin matches every page of that scheme and host, whatever the path.
    return !m_hostedOrigin.isEmpty() && originOf(origin) == m_hostedOrigin;
}

// The window label and origin are tested before the command, so a listed command is still refused
// from another window. The shell's own command is compared separately because it has no "plugin:"
// form and is not in the set.
bool Permissions::isAllowed(const QString& window, const QString& origin, const QString& command) const {
    if (window != m_windowLabel || !originAllowed(origin))
        return false;
    return command == QLatin1String(siriWriteStateCommand) || m_allowList.contains(command);
}

bool scopePatternMatches(const QString& pattern, const QString& url) {
    // Escaping first makes the dots and slashes of a pattern literal; it also turns "*" into "\*",
    // which is the form the two replacements look for. "mailto:*" thus ends in ".*" and accepts
    // "mailto:a@b".
    QString regex = QRegularExpression::escape(pattern);
    regex.replace(QStringLiteral("\\*\\*"), QStringLiteral(".*"));
    regex.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    const QRegularExpression re(QRegularExpression::anchoredPattern(regex),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(url).hasMatch();
}

namespace {
// Schemes compare without regard to case, as URL parsers lower-case them.
QString withLowerCaseScheme(const QString& url) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const auto match = scheme.match(url);
    return match.hasMatch() ? match.captured().toLower() + url.mid(match.capturedLength()) : url;
}
} // namespace

// One matching pattern is enough and no match means refusal, so a bare "example.com" is refused.
bool Permissions::openerScopeAllows(const QString& url) const {
    const QString normalized = withLowerCaseScheme(url);
    for (const auto& pattern : m_openerScope)
        if (scopePatternMatches(pattern, normalized))
            return true;
    return false;
}

// Both fetch patterns require "://" after the scheme, so "mailto:a@b", which the opener accepts,
// is refused here.
bool Permissions::fetchScopeAllows(const QString& url) const {
    const QString normalized = withLowerCaseScheme(url);
    for (const auto& pattern : m_fetchScope)
        if (scopePatternMatches(pattern, normalized))
            return true;
    return false;
}

} // namespace tandry::shell
