/*
 * Turns the steps of an agent's activity into the plain maps and strings that a view shows.
 * workingRow runs each step through the icon, orb and tone helpers and gathers the results in one
 * row per agent. workingSummary then reads the name and lastStep that workingRow stored, so those
 * two keys must stay in step between them. The functions keep no state beyond constant tables and
 * patterns.
 */
#include "rooms/models/working_agents.h"

#include "rooms/agent_relay.h"

#include <QRegularExpression>

namespace tandry::rooms {

// "thought" is listed with an empty icon on purpose: without the entry it would fall through to
// "ellipse", which is what unknown kinds get.
QString stepIcon(const QString& kind) {
    static const QHash<QString, QString> icons{{"run", "terminal-outline"},
                                               {"read", "book-outline"},
                                               {"edit", "pencil"},
                                               {"search", "search-outline"},
                                               {"web", "globe-outline"},
                                               {"plan", "list-outline"},
                                               {"message", "chatbubble-outline"},
                                               {"tool", "build-outline"},
                                               {"done", "checkmark"},
                                               {"thought", ""}};
    return icons.value(kind, QStringLiteral("ellipse"));
}

// Kinds not named here, "done" among them, end up as "working".
QString stepOrb(const QString& kind) {
    if (kind == u"search" || kind == u"read")
        return QStringLiteral("searching");
    if (kind == u"web")
        return QStringLiteral("shaping");
    if (kind == u"run" || kind == u"plan" || kind == u"tool")
        return QStringLiteral("solving");
    if (kind == u"edit" || kind == u"message")
        return QStringLiteral("composing");
    if (kind == u"thought")
        return QStringLiteral("listening");
    return QStringLiteral("working");
}

QString withoutTrailingDots(const QString& text) {
    // Anchored at the end, so inner dots survive: "Building v1.2... " becomes "Building v1.2".
    // Text made of dots alone becomes empty.
    static const QRegularExpression dots(QStringLiteral("[.…]+\\s*$"));
    return QString(text).remove(dots).trimmed();
}

QString outcomeTone(const QString& outcome) {
    static const QRegularExpression good(QStringLiteral("\\bexit ?0\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The first digit is enough, so "exit 127" matches too. The good pattern needs a word boundary
    // after its 0 and is tried first, so it wins when both match.
    static const QRegularExpression bad(QStringLiteral("exit ?[1-9]"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (good.match(outcome).hasMatch() || outcome.compare(u"done", Qt::CaseInsensitive) == 0)
        return QStringLiteral("good");
    if (bad.match(outcome).hasMatch())
        return QStringLiteral("bad");
    return QStringLiteral("neutral");
}

QVariantMap workingRow(const QJsonObject& agent, const AgentActivity& activity) {
    QVariantList log;
    const qsizetype n = activity.steps.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QJsonObject step = activity.steps.at(i);
        const QString kind = step.value("kind").toString();
        // Only the newest step can be running, and only until the activity is done.
        const bool running = i == n - 1 && !activity.done;
        const QString text = step.value("text").toString();
        const QString outcome = step.value("outcome").toString();
        log.append(QVariantMap{{"kind", kind},
                               {"icon", stepIcon(kind)},
                               {"orb", stepOrb(kind)},
                               {"text", running ? withoutTrailingDots(text) : text},
                               {"outcome", outcome},
                               {"tone", outcomeTone(outcome)},
                               {"detail", step.value("detail").toString()},
                               {"running", running}});
    }
    // lastStep may be empty; status fills that gap with "Working…", while workingSummary chooses
    // its own wording.
    const QString last =
        n > 0 ? withoutTrailingDots(activity.steps.last().value("text").toString()) : QString();
    return QVariantMap{{"agentId", agent.value("id").toString()},
                       {"name", agent.value("name").toString()},
                       {"color", agent.value("color").toString()},
                       {"avatarUrl", agent.value("avatarUrl").toString()},
                       {"lastStep", last},
                       {"status", last.isEmpty() ? QStringLiteral("Working…") : last},
                       {"steps", log.mid(std::max<qsizetype>(0, n - 3))},
                       {"log", log}};
}

// Three rows led by Coder, whose last step is "Running tests", give "Coder +2 · Running tests". No
// rows give an empty string.
QString workingSummary(const QVariantList& rows) {
    if (rows.isEmpty())
        return {};
    const QVariantMap first = rows.first().toMap();
    QString line = first.value("name").toString();
    if (rows.size() > 1)
        line += QStringLiteral(" +") + QString::number(rows.size() - 1);
    const QString step = first.value("lastStep").toString();
    return line + QStringLiteral(" · ") + (step.isEmpty() ? QStringLiteral("Working") : step);
}

} // namespace tandry::rooms
