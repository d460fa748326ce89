#include "uisetup.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) { tandry::setUpUiEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(ui, Setup)

#include "main.moc"
