#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace tandry::frame {

// How a route's screen comes onto the stack.
enum class Presentation { Push, Modal, NoAnimation };

// One row of the route table: the path pattern ("<name>" is a dynamic segment), the QML file that draws it
// and its header options.
struct Route {
    QString pattern;
    QString screen;          // qrc URL of the screen's QML file
    bool headerShown = true; // false: no header at all
    QString titleKey;        // a translation key, or empty
    QString title;           // the English title (or literal) when not set by the screen
    bool titleFromScreen = false;
    QString backKey = QStringLiteral("common.back");
    QString back = QStringLiteral("Back");
    Presentation presentation = Presentation::Push;
};

// A path resolved against the table: the route and its parameters (named segments, then the query, then the
// fragment as "fragment").
struct RouteMatch {
    const Route* route = nullptr;
    QString path; // the path as given, with its query
    QVariantMap params;
};

// Every route of the client, the home route first.
const std::vector<Route>& routeTable();

// The route a path ("/session/abc?x=1") names; a static segment wins over a dynamic one at the same place
// ("/session/recent" is not the session "recent"). Nothing for a path no route matches.
std::optional<RouteMatch> matchRoute(const QString& path);

QString presentationName(Presentation presentation); // "push", "modal", "none"

// The screens this frame draws itself when a route's own module is not part of the program yet.
inline const QString notFoundScreen = QStringLiteral("qrc:/qt/qml/Tandry/Frame/NotFoundScreen.qml");
inline const QString errorScreen = QStringLiteral("qrc:/qt/qml/Tandry/Frame/ErrorScreen.qml");
inline const QString comingLaterScreen = QStringLiteral("qrc:/qt/qml/Tandry/Frame/ComingLaterScreen.qml");

// The screen file actually shown for a route: its own, or the "coming later" screen while its module is not
// compiled in.
QString screenFor(const Route& route);

} // namespace tandry::frame
