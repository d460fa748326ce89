/*
 * Keeps the open screens as a vector of entries with home at index 0, and turns each navigation
 * request into a change of that vector followed by signals. Paths go through makeEntry(), which
 * normalises them, hands out a key and looks them up in the route table; toMap() then builds the
 * description that signals and getters give to QML. The vector is changed before the signal that
 * reports it, so a slot reading the navigator finds the change already made.
 */
#include "frame/navigator.h"

#include <QRegularExpression>
#include <QUrl>

namespace tandry::frame {

namespace {

// Lets callers leave out the leading slash: "settings" becomes "/settings", and an empty path
// means home.
QString normalised(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("/");
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

QString titleOf(const Route& route) {
    return route.titleFromScreen ? QString() : route.title;
}

} // namespace

QVariantMap Navigator::Entry::toMap() const {
    QVariantMap map{{"key", key}, {"path", path}, {"pattern", pattern}, {"params", params}, {"found", found}};
    // The entry keeps only the path, so the route is looked up again here, while `params` come
    // from the entry. An entry marked as not found skips the lookup.
    const auto match = found ? matchRoute(path) : std::nullopt;
    if (match) {
        const Route& route = *match->route;
        map.insert("screen", screenFor(route));
        map.insert("headerShown", route.headerShown);
        map.insert("titleKey", route.titleKey);
        map.insert("title", titleOf(route));
        map.insert("titleFromScreen", route.titleFromScreen);
        map.insert("backKey", route.backKey);
        map.insert("back", route.back);
        map.insert("presentation", presentationName(route.presentation));
    } else {
        // Sets the same keys as the branch above, so QML reads an unknown path's entry like any
        // other.
        map.insert("screen", notFoundScreen);
        map.insert("headerShown", true);
        map.insert("titleKey", QString());
        map.insert("title", QString());
        map.insert("titleFromScreen", false);
        map.insert("backKey", QStringLiteral("common.back"));
        map.insert("back", QStringLiteral("Back"));
        map.insert("presentation", QStringLiteral("push"));
    }
    return map;
}

Navigator::Navigator(QObject* parent)
    : QObject(parent) {
    // Home takes key 1. The stack must never be empty from here on, since currentPath() and
    // current() read its back unchecked.
    m_stack.push_back(makeEntry(QStringLiteral("/")));
}

Navigator::Entry Navigator::makeEntry(const QString& path) {
    Entry entry;
    // A key is used up even when the caller then drops the entry, as push("/") does, so keys are
    // unique but may have gaps.
    entry.key = m_nextKey++;
    entry.path = normalised(path);
    if (const auto match = matchRoute(entry.path)) {
        entry.found = true;
        entry.pattern = match->route->pattern;
        entry.params = match->params;
    }
    return entry;
}

void Navigator::push(const QString& path) {
    const Entry entry = makeEntry(path);
    if (entry.pattern == QLatin1String("/")) {
        popToHome();
        return;
    }
    // One new-session screen at most: its pickers hand their choice to whichever is open, so a second would
    // take the first one's choices. Asked again, the open one comes back to the top with what was typed in
    // it.
    if (entry.pattern == QLatin1String("/new")) {
        for (std::size_t i = 1; i < m_stack.size(); ++i) {
            if (m_stack[i].pattern != entry.pattern)
                continue;
            // With home, "/new" and two screens over it, i is 1 and above is 4 - 1 - 1 = 2: both
            // go, and the open entry keeps its key.
            const int above = int(m_stack.size() - i - 1);
            if (above == 0)
                return;
            m_stack.resize(i + 1);
            emit popped(above);
            emit changed();
            return;
        }
    }
    m_stack.push_back(entry);
    emit pushed(entry.toMap());
    emit changed();
}

void Navigator::replace(const QString& path) {
    const Entry entry = makeEntry(path);
    if (m_stack.size() == 1 || entry.pattern == QLatin1String("/")) {
        // Home stays at the bottom: replacing it (or replacing with it) leaves the stack at the target.
        if (entry.pattern == QLatin1String("/")) {
            popToHome();
            return;
        }
        // At home the path is stacked rather than swapped in, so the depth grows from 1 to 2 and
        // the signal is `pushed`, not `replaced`.
        push(path);
        return;
    }
    m_stack.back() = entry;
    emit replaced(entry.toMap());
    emit changed();
}

bool Navigator::back() {
    if (m_stack.size() <= 1)
        return false;
    m_stack.pop_back();
    emit popped(1);
    emit changed();
    return true;
}

void Navigator::popToHome() {
    const int count = int(m_stack.size()) - 1;
    if (count == 0)
        return;
    m_stack.resize(1);
    emit popped(count);
    emit changed();
}

void Navigator::openDeepLink(const QString& path) {
    // Home is copied with its key, so it remains the same entry to QML across the reset.
    std::vector<Entry> next{m_stack.front()};
    const Entry entry = makeEntry(path);
    if (entry.pattern != QLatin1String("/"))
        next.push_back(entry);
    m_stack = std::move(next);
    QVariantList entries;
    for (const Entry& e : m_stack)
        entries << e.toMap();
    emit reset(entries);
    emit changed();
}

void Navigator::navigateToSession(const QString& sessionId) {
    if (sessionId.isEmpty())
        return;
    // Encoding keeps an id with a slash or question mark within one path segment: "a/b" becomes
    // "a%2Fb".
    const QString path = QStringLiteral("/session/") + QString::fromUtf8(QUrl::toPercentEncoding(sessionId));
    for (std::size_t i = 1; i < m_stack.size(); ++i) {
        if (m_stack[i].pattern != QLatin1String("/session/<id>"))
            continue;
        if (i == m_stack.size() - 1 && m_stack[i].params.value("id").toString() == sessionId)
            return; // already showing it
        // Counts the session screen itself: with home, a session and one screen over it, i is 1
        // and 3 - 1 = 2 entries go. `changed` waits until the new session is pushed, so it is
        // emitted once for both steps.
        const int count = int(m_stack.size() - i);
        m_stack.resize(i);
        emit popped(count);
        break;
    }
    const Entry entry = makeEntry(path);
    m_stack.push_back(entry);
    emit pushed(entry.toMap());
    emit changed();
}

QVariantMap Navigator::entryAt(int index) const {
    if (index < 0 || index >= int(m_stack.size()))
        return {};
    return m_stack[std::size_t(index)].toMap();
}

// Repeats the lookup of makeEntry() without taking a key, which a const method could not do; the
// described entry has key 0.
QVariantMap Navigator::describe(const QString& path) const {
    Entry entry;
    entry.path = normalised(path);
    if (const auto match = matchRoute(entry.path)) {
        entry.found = true;
        entry.pattern = match->route->pattern;
        entry.params = match->params;
    }
    return entry.toMap();
}

QString Navigator::selectedSessionId() const {
    const QString& path = m_stack.back().path;
    static const QString prefix = QStringLiteral("/session/");
    if (!path.startsWith(prefix))
        return {};
    // The id is cut out before it is decoded, so an encoded slash does not end it:
    // "/session/a%2Fb/info" gives "a/b".
    QString rest = path.mid(prefix.size());
    const auto end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        rest.truncate(end);
    return QUrl::fromPercentEncoding(rest.toUtf8());
}

} // namespace tandry::frame
