#pragma once

#include "voice/languages.h"
#include "voice/status_bar_text.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The voice rules the QML layer shows: the bar's words and the language list.
class VoiceRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString barText(const QString& status) const { return tandry::voice::statusBarText(status); }
    Q_INVOKABLE bool barStops(const QString& status) const { return tandry::voice::statusBarStops(status); }
    Q_INVOKABLE bool barFailed(const QString& status) const { return tandry::voice::statusBarFailed(status); }
    // [{code, name}] with the display names, auto-detect first (code "").
    Q_INVOKABLE QVariantList languages() const {
        QVariantList rows;
        for (const auto& language : tandry::voice::languages())
            rows.append(QVariantMap{{"code", language.code.value_or(QString())},
                                    {"name", tandry::voice::languageDisplayName(language)}});
        return rows;
    }
};
