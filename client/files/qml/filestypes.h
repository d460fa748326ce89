#pragma once

#include "files/file_icons.h"
#include "files/file_viewer_model.h"
#include "files/files_model.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct FilesModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::FilesModel)
    QML_NAMED_ELEMENT(FilesModel)
};

struct FileViewerModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::FileViewerModel)
    QML_NAMED_ELEMENT(FileViewerModel)
};

// File-type icons and status colours for QML: FileIcons.icon("main.cpp") is "seti/cpp".
class FileIconsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FileIcons)
    QML_SINGLETON

public:
    using QObject::QObject;
    // The icon's name for the UI kit's Icon ("seti/<drawing>").
    Q_INVOKABLE QString icon(const QString& fileName) const {
        return QStringLiteral("seti/") + FileIconSet::builtIn().choose(fileName).icon;
    }
    Q_INVOKABLE QString colour(const QString& fileName, bool dark) const {
        return fileIconColour(FileIconSet::builtIn().choose(fileName).colour, dark);
    }
    Q_INVOKABLE QString statusColour(const QString& status, bool dark) const {
        return statusMarkColour(status, dark);
    }
    // The icon of a change's status mark.
    Q_INVOKABLE QString statusIcon(const QString& status) const {
        if (status == u"added")
            return QStringLiteral("octicons/diff-added-16");
        if (status == u"deleted")
            return QStringLiteral("octicons/diff-removed-16");
        if (status == u"renamed")
            return QStringLiteral("octicons/arrow-right-16");
        if (status == u"untracked")
            return QStringLiteral("octicons/file-16");
        return QStringLiteral("octicons/diff-modified-16");
    }
    // The file route for a session and a file's full path.
    Q_INVOKABLE QString fileRoute(const QString& sessionId, const QString& fullPath) const;
};

} // namespace tandry
