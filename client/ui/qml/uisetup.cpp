#include "uisetup.h"

#include "iconprovider.h"
#include "thumbhashprovider.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QStringList>

namespace tandry {

QStringList loadUiFonts() {
    static const QStringList families = [] {
        QStringList all;
        QDirIterator it(QStringLiteral(":/Tandry/Ui/fonts"));
        while (it.hasNext()) {
            const int id = QFontDatabase::addApplicationFont(it.next());
            if (id < 0)
                qWarning("Could not load the font %s", qPrintable(it.filePath()));
            else
                all += QFontDatabase::applicationFontFamilies(id);
        }
        all.removeDuplicates();
        return all;
    }();
    return families;
}

void setUpUiEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    loadUiFonts();
    engine.addImageProvider(QStringLiteral("tandry-icon"), new IconProvider);
    engine.addImageProvider(QStringLiteral("thumbhash"), new ThumbHashProvider);
}

} // namespace tandry
