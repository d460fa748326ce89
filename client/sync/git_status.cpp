/*
 * Turns the text that git prints for status and numstat into the structures of the header, then
 * into two results: a summary with counts and totals, and lists of changed files with their line
 * counts. Both builders start with parsePorcelainV2, which reads the output line by line, undoes
 * git's path quoting and sorts each changed file by its two status letters. Numstat text is parsed
 * separately and joined to the files by path, so both sides must unquote paths in the same way.
 * Nothing is kept between calls but constant tables and patterns, and a line that fits no known
 * form is skipped rather than reported.
 */
#include "sync/git_status.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace tandry {

namespace {

// Captures the index letter, the working-tree letter and the path. The path is the last field and
// takes the rest of the line, so spaces in it survive.
const QRegularExpression& ordinaryEntry() {
    static const QRegularExpression re(
        QStringLiteral("^1 (.)(.) .{4} \\d{6} \\d{6} \\d{6} [0-9a-f]+ [0-9a-f]+ (.+)$"));
    return re;
}

// Captures the two letters, the score, the current path and the original path, in that order:
// "R100 new.txt", a tab and "old.txt" give 100, new.txt and old.txt. The first tab can serve as
// the separator because git quotes a path that itself holds one.
const QRegularExpression& renameEntry() {
    static const QRegularExpression re(QStringLiteral(
        "^2 (.)(.) .{4} \\d{6} \\d{6} \\d{6} [0-9a-f]+ [0-9a-f]+ [RC](\\d{1,3}) ([^\\t]+)\\t(.+)$"));
    return re;
}

// An unmerged entry has four modes and three hashes where an ordinary one has three and two, so
// the patterns are not interchangeable. The captures are the same: two letters and the path.
const QRegularExpression& unmergedEntry() {
    static const QRegularExpression re(
        QStringLiteral("^u (.)(.) .{4} \\d{6} \\d{6} \\d{6} \\d{6} [0-9a-f]+ [0-9a-f]+ [0-9a-f]+ (.+)$"));
    return re;
}

// One of the parsed lists with a set beside it, so that "only when not already there" is one look-up: a
// status of 10 000 files would otherwise compare every path with every other.
class TrackedList {
public:
    // The list must be empty here, since paths already in it would be unknown to the set, and it
    // must outlive this object, which holds only a reference.
    explicit TrackedList(QStringList& list)
        : m_list(list) {}
    // Does not look for duplicates; callers that may see a path a second time use addOnce.
    void append(const QString& path) {
        m_list.append(path);
        m_seen.insert(path);
    }
    void addOnce(const QString& path) {
        if (!m_seen.contains(path))
            append(path);
    }
    bool contains(const QString& path) const { return m_seen.contains(path); }

private:
    QStringList& m_list;
    QSet<QString> m_seen;
};

// Binds the trackers to the lists inside one PorcelainStatus, so it must be made while those are
// still empty and must not outlive the status. From then on these six lists have to be filled
// through the trackers, or the sets fall behind.
struct PorcelainLists {
    explicit PorcelainLists(PorcelainStatus& status)
        : modified(status.modified)
        , created(status.created)
        , deleted(status.deleted)
        , renamed(status.renamed)
        , conflicted(status.conflicted)
        , notAdded(status.notAdded) {}
    TrackedList modified, created, deleted, renamed, conflicted, notAdded;
};

// Porcelain v2 writes a dot for "unchanged" where the older format writes a space; both are
// accepted. A question mark counts as a change in the working-tree column only, because an
// untracked file has nothing in the index.
bool isChange(QChar letter, bool index) {
    if (letter == u' ' || letter == u'.')
        return false;
    return !(index && letter == u'?');
}

// Files one entry under each list that its letters call for, the index letter first. "MM" goes to
// staged and once to modified; "AM" goes to staged, created and modified; ".D" goes to deleted
// alone.
void sortIntoLists(PorcelainStatus& status, PorcelainLists& lists, const PorcelainFile& file) {
    const QChar x = file.index;
    const QChar y = file.workingDir;
    if (isChange(x, true)) {
        status.staged.append(file.path);
        if (x == u'A')
            lists.created.append(file.path);
        else if (x == u'D')
            lists.deleted.append(file.path);
        else if (x == u'R' || x == u'C')
            lists.renamed.append(file.path);
        else if (x == u'M' && !lists.created.contains(file.path))
            lists.modified.append(file.path);
        else if (x == u'U')
            lists.conflicted.append(file.path);
    }
    // The index letter may already have put this path in the same list, hence addOnce throughout
    // this half.
    if (isChange(y, false)) {
        if (y == u'M')
            lists.modified.addOnce(file.path);
        else if (y == u'D')
            lists.deleted.addOnce(file.path);
        else if (y == u'R' || y == u'C')
            lists.renamed.addOnce(file.path);
        else if (y == u'?')
            lists.notAdded.addOnce(file.path);
        else if (y == u'U')
            lists.conflicted.addOnce(file.path);
    }
}

// git writes a path holding quotes, backslashes, control or non-ASCII characters between double quotes with
// C escapes (octal bytes for UTF-8); anything else is the path itself.
QString unquotePath(const QString& text) {
    // A lone quote passes both the start and the end test, so without the length check it would
    // come back as an empty path.
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return text;
    // Bytes are gathered first and decoded once at the end, because one character can be spread
    // over several escapes: \303\251 is two bytes that only together make é.
    QByteArray bytes;
    const QString body = text.mid(1, text.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as a plain character.
        if (body[i] != u'\\' || i + 1 == body.size()) {
            // A run of plain characters at once, so that surrogate pairs stay whole.
            qsizetype end = i + 1;
            while (end < body.size() && body[end] != u'\\')
                ++end;
            bytes += QStringView(body).mid(i, end - i).toUtf8();
            // The loop's own increment then lands on the backslash at end, or past the last
            // character.
            i = end - 1;
            continue;
        }
        const QChar next = body[++i];
        if (next >= u'0' && next <= u'7') {
            // Reads at most three octal digits, starting with the one in next: \303 gives 3, then
            // 24, then 195, the byte 0xC3. A digit after the third is ordinary text.
            int value = 0;
            int digits = 0;
            while (digits < 3 && i < body.size() && body[i] >= u'0' && body[i] <= u'7') {
                value = value * 8 + (body[i].unicode() - u'0');
                ++i;
                ++digits;
            }
            // The digit loop stops one past the last digit, and the for loop will advance again.
            --i;
            bytes += char(value);
            continue;
        }
        static const QHash<QChar, char> escapes{{u'a', '\a'}, {u'b', '\b'}, {u't', '\t'}, {u'n', '\n'},
                                                {u'v', '\v'}, {u'f', '\f'}, {u'r', '\r'}};
        // \" and \\ (and anything unknown) stand for the character itself.
        const auto escape = escapes.constFind(next);
        bytes += escape != escapes.constEnd() ? QByteArray(1, *escape) : QString(next).toUtf8();
    }
    return QString::fromUtf8(bytes);
}

// An empty rest is still a match, which is why the result is an optional: callers test whether the
// prefix was there, not whether text follows it.
std::optional<QString> afterPrefix(const QString& line, QLatin1StringView prefix) {
    if (!line.startsWith(prefix))
        return std::nullopt;
    return line.mid(prefix.size());
}

// Copies are reported as renames, and every letter without a case of its own falls back to
// "modified".
QString statusName(QChar letter) {
    switch (letter.unicode()) {
    case u'A':
        return QStringLiteral("added");
    case u'D':
        return QStringLiteral("deleted");
    case u'R':
    case u'C':
        return QStringLiteral("renamed");
    case u'?':
        return QStringLiteral("untracked");
    default:
        return QStringLiteral("modified");
    }
}

// Splits at the last slash: "src/ui/a.cpp" gives the name "a.cpp" and the folder "src/ui", while
// "a.cpp" gives an empty folder. With null counts the line numbers stay at 0.
GitFileEntry fileEntry(const QString& fullPath, const QString& status, bool staged,
                       const NumstatFile* counts) {
    GitFileEntry entry;
    const int slash = int(fullPath.lastIndexOf(u'/'));
    entry.fileName = slash < 0 ? fullPath : fullPath.mid(slash + 1);
    entry.filePath = slash < 0 ? QString() : fullPath.left(slash);
    entry.fullPath = fullPath;
    entry.status = status;
    entry.isStaged = staged;
    if (counts) {
        entry.linesAdded = counts->insertions;
        entry.linesRemoved = counts->deletions;
    }
    return entry;
}

// Lets each status entry find its counts with one look-up. Should a path occur twice, the later
// record replaces the earlier one.
QHash<QString, NumstatFile> byPath(const Numstat& numstat) {
    QHash<QString, NumstatFile> map;
    for (const auto& file : numstat.files)
        map.insert(file.file, file);
    return map;
}

} // namespace

// Expects newline-separated output, not the NUL-separated form of -z. Untracked and ignored paths
// go only into their own lists and never into files, so a caller that wants every change has to
// read notAdded as well.
PorcelainStatus parsePorcelainV2(const QString& output) {
    // The minus sign stays outside the capture, so "+2 -1" gives ahead 2 and behind 1, both
    // positive. Text of another form leaves both unset.
    static const QRegularExpression aheadBehind(QStringLiteral("^\\+(\\d+) -(\\d+)$"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    PorcelainStatus status;
    PorcelainLists lists(status);
    // The three kinds of tracked entry pass through here, which keeps files and the sorted lists
    // in step.
    const auto keep = [&](const PorcelainFile& file) {
        status.files.append(file);
        sortIntoLists(status, lists, file);
    };
    for (const QString& line : output.split(u'\n')) {
        // The newline that ends the output leaves an empty last piece after the split.
        if (line.trimmed().isEmpty())
            continue;
        if (auto rest = afterPrefix(line, QLatin1StringView("# branch.oid "))) {
            status.branch.oid = *rest;
        } else if (auto rest = afterPrefix(line, QLatin1StringView("# branch.head "))) {
            status.branch.head = *rest;
        } else if (auto rest = afterPrefix(line, QLatin1StringView("# branch.upstream "))) {
            status.branch.upstream = *rest;
        } else if (auto rest = afterPrefix(line, QLatin1StringView("# branch.ab "))) {
            const auto match = aheadBehind.match(*rest);
            if (match.hasMatch()) {
                status.branch.ahead = match.captured(1).toInt();
                status.branch.behind = match.captured(2).toInt();
            }
        } else if (auto rest = afterPrefix(line, QLatin1StringView("# stash "))) {
            // The count stays unset unless the header is there and purely numeric, so "not
            // reported" can be told from 0. The command for the file lists does not ask for it.
            if (digits.match(*rest).hasMatch())
                status.stashCount = rest->toInt();
        } else if (line.startsWith(QLatin1StringView("1 "))) {
            const auto match = ordinaryEntry().match(line);
            if (!match.hasMatch())
                continue;
            keep(PorcelainFile{
                match.captured(1).at(0), match.captured(2).at(0), unquotePath(match.captured(3)), {}, {}});
        } else if (line.startsWith(QLatin1StringView("2 "))) {
            const auto match = renameEntry().match(line);
            if (!match.hasMatch())
                continue;
            // Group 4 is the path as it is now and group 5 the one it came from; swapping them
            // would break the look-up of line counts, which goes by the current path.
            keep(PorcelainFile{match.captured(1).at(0), match.captured(2).at(0),
                               unquotePath(match.captured(4)), unquotePath(match.captured(5)),
                               match.captured(3).toInt()});
        } else if (line.startsWith(QLatin1StringView("u "))) {
            const auto match = unmergedEntry().match(line);
            if (!match.hasMatch())
                continue;
            keep(PorcelainFile{
                match.captured(1).at(0), match.captured(2).at(0), unquotePath(match.captured(3)), {}, {}});
        } else if (auto rest = afterPrefix(line, QLatin1StringView("? "))) {
            lists.notAdded.append(unquotePath(*rest));
        } else if (auto rest = afterPrefix(line, QLatin1StringView("! "))) {
            status.ignored.append(unquotePath(*rest));
        }
    }
    return status;
}

// Reads added, removed and path, separated by tabs. Blank lines and leftovers of the marker do not
// match and are dropped.
Numstat parseNumstat(const QString& output) {
    static const QRegularExpression line(QStringLiteral("^(\\d+|-)\\t(\\d+|-)\\t(.+)$"));
    Numstat numstat;
    for (const QString& text : output.split(u'\n')) {
        const auto match = line.match(text);
        if (!match.hasMatch())
            continue;
        NumstatFile file;
        file.file = unquotePath(match.captured(3));
        // Git writes a dash for both counts of a binary file. Such a file adds 0 to the totals but
        // stays in files, so changed() still counts it.
        file.binary = match.captured(1) == u"-" || match.captured(2) == u"-";
        if (!file.binary) {
            file.insertions = match.captured(1).toInt();
            file.deletions = match.captured(2).toInt();
        }
        numstat.insertions += file.insertions;
        numstat.deletions += file.deletions;
        numstat.files.append(file);
    }
    return numstat;
}

// Staged and unstaged totals are simply added, so a line staged and then edited again counts in
// both. Staged +3 -1 with unstaged +2 -0 gives 5 added, 1 removed and 6 changed.
GitStatus buildGitStatus(const QString& porcelain, const QString& unstagedNumstat,
                         const QString& stagedNumstat, qint64 now) {
    const PorcelainStatus parsed = parsePorcelainV2(porcelain);
    const Numstat unstaged = parseNumstat(unstagedNumstat);
    const Numstat staged = parseNumstat(stagedNumstat);
    GitStatus status;
    const auto& head = parsed.branch.head;
    // These are placeholders and not branch names; the branch then stays unset and toJson writes
    // null.
    if (head && *head != u"(detached)" && *head != u"(initial)")
        status.branch = *head;
    // Untracked files alone make the folder dirty; ignored ones do not.
    status.isDirty = !parsed.files.isEmpty() || !parsed.notAdded.isEmpty();
    status.modifiedCount = int(parsed.modified.size());
    status.untrackedCount = int(parsed.notAdded.size());
    status.stagedCount = int(parsed.staged.size());
    status.stagedLinesAdded = staged.insertions;
    status.stagedLinesRemoved = staged.deletions;
    status.unstagedLinesAdded = unstaged.insertions;
    status.unstagedLinesRemoved = unstaged.deletions;
    status.linesAdded = staged.insertions + unstaged.insertions;
    status.linesRemoved = staged.deletions + unstaged.deletions;
    status.linesChanged = status.linesAdded + status.linesRemoved;
    status.lastUpdatedAt = now;
    status.upstreamBranch = parsed.branch.upstream;
    // Without an upstream the two counts stay unset and are left out of the JSON. With an upstream
    // for which git printed no counts they become 0.
    if (parsed.branch.upstream) {
        status.aheadCount = parsed.branch.ahead.value_or(0);
        status.behindCount = parsed.branch.behind.value_or(0);
    }
    status.stashCount = parsed.stashCount;
    return status;
}

// The branch and its upstream are always present, as null when unknown, while the three optional
// counts are left out when unset. The time is written as a double, which holds whole numbers
// exactly up to 2^53.
QJsonObject GitStatus::toJson() const {
    QJsonObject json{
        {"branch", branch ? QJsonValue(*branch) : QJsonValue(QJsonValue::Null)},
        {"isDirty", isDirty},
        {"modifiedCount", modifiedCount},
        {"untrackedCount", untrackedCount},
        {"stagedCount", stagedCount},
        {"stagedLinesAdded", stagedLinesAdded},
        {"stagedLinesRemoved", stagedLinesRemoved},
        {"unstagedLinesAdded", unstagedLinesAdded},
        {"unstagedLinesRemoved", unstagedLinesRemoved},
        {"linesAdded", linesAdded},
        {"linesRemoved", linesRemoved},
        {"linesChanged", linesChanged},
        {"lastUpdatedAt", double(lastUpdatedAt)},
        {"upstreamBranch", upstreamBranch ? QJsonValue(*upstreamBranch) : QJsonValue(QJsonValue::Null)},
    };
    // Tests whether a value is present, so a count of 0 is still written.
    if (aheadCount)
        json.insert("aheadCount", *aheadCount);
    if (behindCount)
        json.insert("behindCount", *behindCount);
    if (stashCount)
        json.insert("stashCount", *stashCount);
    return json;
}

// A file can appear in both results: "MM" yields a staged and an unstaged row, each with the
// counts of its own half of the numstat text.
GitStatusFiles buildGitStatusFiles(const QString& porcelain, const QString& combinedNumstat) {
    const PorcelainStatus parsed = parsePorcelainV2(porcelain);
    // Without a marker the whole text is taken as unstaged and the staged counts are empty, so
    // staged files still appear, with 0 lines.
    const int marker = int(combinedNumstat.indexOf(QLatin1StringView(kStagedMarker)));
    const QString unstagedText = marker < 0 ? combinedNumstat : combinedNumstat.left(marker);
    const QString stagedText =
        marker < 0 ? QString() : combinedNumstat.mid(marker + int(strlen(kStagedMarker)));
    const auto unstagedCounts = byPath(parseNumstat(unstagedText));
    const auto stagedCounts = byPath(parseNumstat(stagedText));

    GitStatusFiles result;
    const auto& head = parsed.branch.head;
    if (head && *head != u"(detached)" && *head != u"(initial)")
        result.branch = *head;
    for (const auto& file : parsed.files) {
        if (isChange(file.index, true)) {
            const auto counts = stagedCounts.constFind(file.path);
            auto entry = fileEntry(file.path, statusName(file.index), true,
                                   counts == stagedCounts.constEnd() ? nullptr : &*counts);
            // Set only for entries parsed as a rename or copy; for others it stays empty.
            entry.oldPath = file.from;
            result.stagedFiles.append(entry);
        }
        if (isChange(file.workingDir, false)) {
            const auto counts = unstagedCounts.constFind(file.path);
            auto entry = fileEntry(file.path, statusName(file.workingDir), false,
                                   counts == unstagedCounts.constEnd() ? nullptr : &*counts);
            entry.oldPath = file.from;
            result.unstagedFiles.append(entry);
        }
    }
    // Untracked files are not among parsed.files and git's diff does not list them, so they get
    // rows without counts here.
    for (const auto& path : parsed.notAdded) {
        // A trailing slash marks a folder that git reports as a whole, such as a nested
        // repository, and there is no single file to show. It still counts in the summary's
        // untrackedCount.
        if (!path.endsWith(u'/'))
            result.unstagedFiles.append(fileEntry(path, QStringLiteral("untracked"), false, nullptr));
    }
    return result;
}

} // namespace tandry
