#pragma once

#include "text/plural_rule.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tandry {

// One language's texts: a nested JSON record whose leaves are texts, or function leaves written as
// {"$params": ["name", ...], "$text": "... {name} ..."} (see text_template.h for the text syntax).
class TranslationTable {
public:
    // A leaf as found in the table, for checks over whole tables.
    struct Leaf {
        QString text;
        std::optional<QStringList> params; // set for function leaves
        bool wellFormed = true;            // false for numbers, arrays and broken function leaves
    };

    // The table compiled into the program for a supported language code.
    static std::optional<TranslationTable> load(QStringView languageCode);
    // A table from JSON text; nothing when the text is not a JSON object.
    static std::optional<TranslationTable> fromJson(const QByteArray& json, PluralRule rule);

    PluralRule pluralRule() const { return m_rule; }

    // The text at a dotted key; the key itself for a missing key, a group, a function leaf called without its
    // parameters, or any other failure. No other table is consulted.
    QString translate(const QString& key) const;
    QString translate(const QString& key, const QVariantMap& params) const;

    // Every leaf by its dotted key.
    QMap<QString, Leaf> leaves() const;

private:
    TranslationTable(QJsonObject root, PluralRule rule);
    QString lookup(const QString& key, const QVariantMap* params) const;

    QJsonObject m_root;
    PluralRule m_rule;
};

} // namespace tandry
