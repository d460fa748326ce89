#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace tandry {

// A file type's drawing and the name of its colour ("blue", "grey-light", ...).
struct FileIconChoice {
    QString icon;
    QString colour;
    bool operator==(const FileIconChoice&) const = default;
};

// The file-type icon set compiled into the program: for a file name, the icon by exact name first, then by
// ever shorter extensions, then by a part of the name, else the default one.
class FileIconSet {
public:
    // The compiled-in set.
    static const FileIconSet& builtIn();
    // A set read from its definitions and drawings (JSON), for tests and for builtIn().
    FileIconSet(const QByteArray& definitions, const QByteArray& drawings);

    FileIconChoice choose(const QString& fileName) const;
    // The SVG text of an icon; empty when the set has none of that name.
    QByteArray drawing(const QString& icon) const;

private:
    QHash<QString, FileIconChoice> m_files, m_extensions;
    QList<QPair<QString, FileIconChoice>> m_partials;
    FileIconChoice m_default{QStringLiteral("default"), QStringLiteral("white")};
    QHash<QString, QByteArray> m_drawings;
};

// The colour of a colour name in a light or dark theme ("#268bd2"); the default one's for an unknown name.
QString fileIconColour(const QString& colourName, bool dark);

// The colour of a change's status mark ("modified", "added", "deleted", "renamed", "untracked").
QString statusMarkColour(const QString& status, bool dark);

} // namespace tandry
