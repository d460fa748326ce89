#include "ui/motionpreference.h"

namespace tandry {

std::optional<bool> reducedMotionFromPortalSetting(const QString& settingNamespace, const QString& key,
                                                   const QVariant& value) {
    if (settingNamespace == u"org.gnome.desktop.interface" && key == u"enable-animations") {
        if (value.typeId() != QMetaType::Bool)
            return std::nullopt;
        return !value.toBool();
    }
    if (settingNamespace == u"org.kde.kdeglobals.KDE" && key == u"AnimationDurationFactor") {
        // KDE hands the factor over as a number or, read from its config file, as text.
        bool ok = false;
        const double factor = value.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return factor <= 0;
    }
    return std::nullopt;
}

} // namespace tandry
