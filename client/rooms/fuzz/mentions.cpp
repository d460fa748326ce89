// Mention parsing over any text and any agent names: each target once, mentioned outside code.
#include "rooms/mentions.h"

#include <QSet>
#include <QStringList>

#include <cstdlib>

using namespace tandry::rooms;

static void check(bool condition) {
    if (!condition)
        std::abort();
}

// The input's first three lines name the agents; the rest is the message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = input.split(u'\n');
    QList<QJsonObject> agents;
    for (int i = 0; i < std::min<qsizetype>(3, lines.size() - 1); ++i)
        agents.append(QJsonObject{{"id", QString::number(i)}, {"name", lines[i]}});
    const QString text = lines.mid(agents.size()).join(u'\n');

    const QString plain = blankCode(text);
    check(plain.size() == text.size());
    const Mentions mentions = parseMentions(text, agents);
    check(mentions.hasMention == !mentions.targets.isEmpty());
    QSet<QString> seen;
    for (const QJsonObject& agent : mentions.targets) {
        const QString id = agent.value("id").toString();
        check(!seen.contains(id));
        seen.insert(id);
        check(plain.contains(u'@' + agent.value("name").toString(), Qt::CaseInsensitive));
    }
    return 0;
}
