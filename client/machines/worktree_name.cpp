/*
 * Makes the names of worktrees: typed text is reduced to a few ASCII characters, or a random
 * adjective and noun are joined when there is nothing to use.
 */
#include "machines/worktree_name.h"

#include <QRandomGenerator>
#include <array>

namespace tandry {

namespace {

constexpr std::array adjectives{"clever", "sunvel", "swift",  "bright", "calm",  "bold",   "quiet", "brave",
                                "wise",   "eager",  "gentle", "quick",  "sharp", "smooth", "fresh"};
constexpr std::array nouns{"ocean",  "forest", "cloud",  "star",   "river",  "mountain", "valley", "bridge",
                           "beacon", "harbor", "garden", "meadow", "canyon", "island",   "desert"};

constexpr int maxBranchLength = 50;

} // namespace

QString cleanBranchName(const QString& typed) {
    QString name;
    for (const QChar c : typed.toLower()) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        const QChar out = kept ? c : QChar(u'-');
        // "a & b" adds one "-" for the first blank and skips the next two, which gives "a-b".
        if (out == u'-' && name.endsWith(u'-'))
            continue;
        name += out;
    }
    // Runs are one "-" long by now, so one character off each end is enough.
    if (name.startsWith(u'-'))
        name.remove(0, 1);
    if (name.endsWith(u'-'))
        name.chop(1);
    return name.left(maxBranchLength);
}

QString generateWorktreeName(const std::function<int(int)>& random) {
    const auto draw = [&random](int bound) {
        return random ? random(bound) : int(QRandomGenerator::global()->bounded(bound));
    };
    // Both lists hold 15 words, so draws run from 0 to 14; at() throws if `random` breaks its
    // bound.
    const char* adjective = adjectives.at(draw(int(adjectives.size())));
    const char* noun = nouns.at(draw(int(nouns.size())));
    return QString::fromLatin1(adjective) + u'-' + QString::fromLatin1(noun);
}

QString worktreeFolder(const QString& name) {
    return QStringLiteral(".dev/worktree/") + name;
}

} // namespace tandry
