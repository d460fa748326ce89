/*
 * Turns a file name into an icon and a colour name, and those into SVG text and a colour value.
 * The constructor reads two JSON texts into hash tables and one ordered list, which the const
 * lookups then use without changing them. A caller passes the result of choose() on: its icon to
 * drawing(), its colour to fileIconColour(). The status mark colours stand apart and use no table
 * of the set.
 */
#include "files/file_icons.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandry {

namespace {

// Expects [icon, colour]. A value that is no array, or a short one, gives empty texts, because
// QJsonArray::at() past the end is an undefined value.
FileIconChoice choiceOf(const QJsonValue& value) {
    const QJsonArray pair = value.toArray();
    return {pair.at(0).toString(), pair.at(1).toString()};
}

// A missing resource gives empty bytes, which the constructor parses as an empty object: the set
// then holds just its default choice and no drawings.
QByteArray readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("The file icon set is missing: %s", qPrintable(path));
        return {};
    }
    return file.readAll();
}

} // namespace

const FileIconSet& FileIconSet::builtIn() {
    static const FileIconSet set(readResource(QStringLiteral(":/tandry/file-icons/definitions.json")),
                                 readResource(QStringLiteral(":/tandry/file-icons/icons.json")));
    return set;
}

FileIconSet::FileIconSet(const QByteArray& definitions, const QByteArray& drawings) {
    const QJsonObject root = QJsonDocument::fromJson(definitions).object();
    const QJsonObject files = root.value(QLatin1String("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        m_files.insert(it.key(), choiceOf(it.value()));
    const QJsonObject extensions = root.value(QLatin1String("extensions")).toObject();
    for (auto it = extensions.begin(); it != extensions.end(); ++it)
        m_extensions.insert(it.key(), choiceOf(it.value()));
    // An array, unlike the objects above, because choose() takes the first part that matches and
    // the order of entries therefore counts.
    for (const QJsonValue partial : root.value(QLatin1String("partials")).toArray()) {
        const QJsonArray pair = partial.toArray();
        m_partials.append({pair.at(0).toString(), choiceOf(pair.at(1))});
    }
    // Without this check a definition lacking "default" would replace the member's initial value
    // with two empty texts.
    if (root.value(QLatin1String("default")).isArray())
        m_default = choiceOf(root.value(QLatin1String("default")));
    const QJsonObject icons = QJsonDocument::fromJson(drawings).object();
    for (auto it = icons.begin(); it != icons.end(); ++it)
        m_drawings.insert(it.key(), it.value().toString().toUtf8());
}

FileIconChoice FileIconSet::choose(const QString& fileName) const {
    if (const auto exact = m_files.constFind(fileName); exact != m_files.constEnd())
        return *exact;
    // ".test.ts", then ".ts": from the first dot on, dropping one part at a time.
    qsizetype dot = fileName.indexOf(u'.');
    // Extension keys carry their leading dot, and a name such as ".gitignore" is looked up whole
    // here, its first dot being at 0. The next search starts at dot + 1, or it would find the same
    // dot for ever.
    while (dot >= 0) {
        if (const auto found = m_extensions.constFind(fileName.mid(dot)); found != m_extensions.constEnd())
            return *found;
        dot = fileName.indexOf(u'.', dot + 1);
    }
    for (const auto& [part, choice] : m_partials) {
        if (fileName.contains(part))
            return choice;
    }
    return m_default;
}

QByteArray FileIconSet::drawing(const QString& icon) const {
    return m_drawings.value(icon);
}

QString fileIconColour(const QString& colourName, bool dark) {
    struct Pair {
        const char* light;
        const char* dark;
    };
    static const QHash<QString, Pair> colours{
        {"blue", {"#268bd2", "#268bd2"}},       {"grey", {"#6b7280", "#eee"}},
        {"grey-light", {"#9ca3af", "#839496"}}, {"green", {"#059669", "#4bae4f"}},
        {"orange", {"#d97706", "#cb4b16"}},     {"pink", {"#db2777", "#d33682"}},
        {"purple", {"#7c3aed", "#6c71c4"}},     {"red", {"#dc2626", "#dc322f"}},
        {"white", {"#374151", "#fdf6e3"}},      {"yellow", {"#eab308", "#ffcb29"}},
        {"ignore", {"#9ca3af", "#586e75"}}};
    // An unknown name takes the "white" pair, so "teal" in a light theme gives "#374151". The
    // table must keep that entry: without it the pair would hold null pointers.
    const Pair pair = colours.value(colourName, colours.value(QStringLiteral("white")));
    return QString::fromLatin1(dark ? pair.dark : pair.light);
}

QString statusMarkColour(const QString& status, bool dark) {
    if (status == u"modified")
        return QStringLiteral("#FF9500");
    if (status == u"added")
        return QStringLiteral("#34C759");
    if (status == u"deleted")
        return QStringLiteral("#FF3B30");
    if (status == u"renamed")
        return QStringLiteral("#007AFF");
    // Reached by "untracked" and any unknown status; the one mark colour that depends on the
    // theme.
    return dark ? QStringLiteral("#b0b0b0") : QStringLiteral("#8E8E93");
}

} // namespace tandry
