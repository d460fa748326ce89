// Any "tandry:" link, as another program or the Siri extension may open it: never a crash; a link opens only
// a route of the table (new session, one session, the terminal request), its session id cannot add route
// segments, and the terminal screens read the link's key as the link carries it. The terminal screens'
// readers and the route table also take any text of their own.
#include "account/link_approval.h"
#include "frame/route_table.h"
#include "fuzz_support.h"
#include "native/tandry_link.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace tandry;
using tandry::fuzz::check;

namespace {

void checkRoute(const QString& route) {
    check(!route.contains(u'#'));
    const std::optional<frame::RouteMatch> match = frame::matchRoute(route);
    check(match.has_value() && match->path == route);
    const QString pattern = match->route->pattern;
    if (route == u"/new") {
        check(pattern == u"/new");
    } else if (route.startsWith(QStringLiteral("/session/"))) {
        const QString id = route.mid(9);
        check(!id.isEmpty() && !id.contains(u'/') && !id.contains(u'?'));
        check(pattern.startsWith(QStringLiteral("/session/")) && pattern.count(u'/') == 2);
        if (pattern == u"/session/<id>")
            check(match->params.value("id").toString() == QUrl::fromPercentEncoding(id.toUtf8()));
    } else {
        check(route == u"/terminal" || route.startsWith(QStringLiteral("/terminal?")));
        check(pattern == u"/terminal");
        const QString key = route.mid(10);
        static const QRegularExpression keyCharacters(QStringLiteral("^[A-Za-z0-9_\\-=]*$"));
        check(keyCharacters.match(key).hasMatch());
        // A key without padding reads the same on both terminal screens.
        if (!key.contains(u'=')) {
            check(terminalKeyFromParams(match->params) == key);
            check(terminalKeyFromQuery(key) == key && terminalKeyFromQuery(u'?' + key) == key);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QString> route = shell::routeForTandryLink(text))
        checkRoute(*route);

    const QString queryKey = terminalKeyFromQuery(text);
    check(!queryKey.contains(u'&') && !queryKey.contains(u'='));
    const QString fragmentKey = terminalKeyFromFragment(text);
    check(text.endsWith(fragmentKey));
    if (const std::optional<frame::RouteMatch> match =
            frame::matchRoute(QStringLiteral("/terminal?") + text)) {
        const QString key = terminalKeyFromParams(match->params);
        check(key.isEmpty() || match->params.value(key).toString().isEmpty());
    }
    if (const std::optional<frame::RouteMatch> match = frame::matchRoute(text))
        check(match->route && text.startsWith(u'/'));
    return 0;
}
