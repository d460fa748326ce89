/*
 * Checks that QML code can reach the translations. The test loads the English texts, creates an
 * object whose properties are bound to translation calls, and compares those properties in C++.
 */
#include "text/translations.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built module into the test, so that the import in the QML text can be
// resolved.
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)

class TestTranslationsQml : public QObject {
    Q_OBJECT
private slots:
    void translatesFromQml() {
        // Must come before the object is created, because its bindings are evaluated then.
        tandry::initTranslations(QStringLiteral("en"), {});
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Tandry.Text
            QtObject {
                property string language: Translations.currentLanguage
                property string text: Translations.t("common.cancel")
                property string counted: Translations.t("time.minutesAgo", {count: 5})
                property string withoutParams: Translations.t("time.minutesAgo")
                property string notARecord: Translations.t("time.minutesAgo", 5)
                property string group: Translations.t("settings")
                property string textWithNumber: Translations.t("common.cancel", 5)
                property string textWithList: Translations.t("common.cancel", [1])
                property string textWithNull: Translations.t("common.cancel", null)
            })",
                          QUrl());
        // Creation gives null when the QML has an error, and the check below prints the reason.
        // The object is declared after the engine, so it is destroyed first.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("language").toString(), QString("en"));
        QCOMPARE(object->property("text").toString(), QString("Cancel"));
        QCOMPARE(object->property("counted").toString(), QString("5 minutes ago"));
        // A text that needs a count shows its key when the count is missing or the argument is not
        // a record.
        QCOMPARE(object->property("withoutParams").toString(), QString("time.minutesAgo"));
        QCOMPARE(object->property("notARecord").toString(), QString("time.minutesAgo"));
        // A key that names a group of texts is also returned as it is.
        QCOMPARE(object->property("group").toString(), QString("settings"));
        // A fixed text is shown whatever is passed with it.
        QCOMPARE(object->property("textWithNumber").toString(), QString("Cancel"));
        QCOMPARE(object->property("textWithList").toString(), QString("Cancel"));
        QCOMPARE(object->property("textWithNull").toString(), QString("Cancel"));
    }
};

QTEST_GUILESS_MAIN(TestTranslationsQml)
#include "test_translations_qml.moc"
