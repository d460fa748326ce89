/*
 * Connects the settings screens to the desktop and the UI kit. The account model gets a secret
 * copier that is shared by the whole program and works on Qt's clipboard, while the appearance
 * lists are built afresh from the kit's tables on each call and handed to QML as plain maps.
 */
#include "settingstypes.h"

#include "ui/palette.h"
#include "ui/themeregistry.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tandry {

namespace {

class SystemClipboard : public ClipboardAccess {
public:
    QString text() const override {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    }
    bool setText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->setText(text);
        // QClipboard::setText reports no result, so the text is read back to learn whether the
        // copy took.
        return clipboard->text() == text;
    }
    void clear() override {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }
};

// The order of these statics matters: the copier keeps references to the other two, and statics
// are destroyed in reverse order, so its destructor can still cancel a timer on a live scheduler.
SecretClipboard& programSecretClipboard() {
    static SystemClipboard clipboard;
    static QtScheduler timers;
    static SecretClipboard copier(clipboard, timers);
    return copier;
}

} // namespace

AccountScreenModel::AccountScreenModel(QObject* parent)
    : AccountModel(parent) {
    setClipboard(&programSecretClipboard());
}

QVariantList AppearanceChoices::paletteFamilies() const {
    QVariantList families;
    for (const auto& [family, ids] : tandry::paletteFamilies()) {
        QVariantList palettes;
        for (const QString& id : ids) {
            const Palette* palette = findPalette(id);
            // An id without a palette still gets an entry, with an empty base colour.
            palettes.append(QVariantMap{
                {QStringLiteral("id"), id},
                {QStringLiteral("label"), paletteLabel(id)},
                {QStringLiteral("base"), palette ? palette->role(PaletteRole::Base) : QString()}});
        }
        families.append(
            QVariantMap{{QStringLiteral("family"), family}, {QStringLiteral("palettes"), palettes}});
    }
    return families;
}

QVariantList AppearanceChoices::accents(const QString& themeId) const {
    QVariantList list;
    QStringList names{QStringLiteral("default")};
    names += accentNames();
    for (const QString& name : names)
        list.append(QVariantMap{{QStringLiteral("name"), name},
                                {QStringLiteral("hex"), resolveAccentHex(themeId, name)}});
    return list;
}

} // namespace tandry
