/*
 * Gives the session info model a copy function that writes to the system clipboard and reports
 * success only if the text reads back unchanged.
 */
#include "session_info_types.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tandry {

SessionInfoModelQml::SessionInfoModelQml(QObject* parent)
    : SessionInfoModel(parent) {
    setCopyText([](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->setText(text);
        return clipboard->text() == text;
    });
}

} // namespace tandry
