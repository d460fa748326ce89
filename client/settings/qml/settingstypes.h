#pragma once

#include "settings/account_model.h"
#include "settings/color_picker.h"
#include "settings/language_rows.h"
#include "settings/multi_click.h"
#include "settings/usage_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct UsageModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::UsageModel)
    QML_NAMED_ELEMENT(UsageModel)
};

struct ColorPickerModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::ColorPickerModel)
    QML_NAMED_ELEMENT(ColorPickerModel)
};

struct MultiClickForeign {
    Q_GADGET
    QML_FOREIGN(tandry::MultiClick)
    QML_NAMED_ELEMENT(MultiClick)
};

struct SettingsChoicesForeign {
    Q_GADGET
    QML_FOREIGN(tandry::SettingsChoices)
    QML_NAMED_ELEMENT(SettingsChoices)
};

// The account model on the system clipboard, through the program's one secret copier.
class AccountScreenModel : public AccountModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountModel)
public:
    explicit AccountScreenModel(QObject* parent = nullptr);
};

// The themes, palettes and accents the appearance screen offers, from the UI kit's tables.
class AppearanceChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    // [{family, palettes: [{id, label, base}]}] in the kit's order.
    Q_INVOKABLE QVariantList paletteFamilies() const;
    // [{name, hex}]: "default" first, then every accent name, each in the colour it takes in `themeId`.
    Q_INVOKABLE QVariantList accents(const QString& themeId) const;
};

} // namespace tandry
