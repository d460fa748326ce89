#pragma once

#include "ui/components.h"
#include "ui/edit_actions.h"
#include "ui/orb.h"

#include "remoteimageprovider.h"

#include <QObject>
#include <QQmlEngine>

namespace tandry {

// The shared components' decisions, for their QML files.
class UiRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE bool headerShowsBackArrow(bool canGoBack, bool hideBackButton, bool tablet, int depth) const {
        return tandry::headerShowsBackArrow(canGoBack, hideBackButton, tablet, depth);
    }
    Q_INVOKABLE int itemTitleLines(bool hasSubtitle) const { return tandry::itemTitleLines(hasSubtitle); }
    Q_INVOKABLE int itemSubtitleLines(const QString& subtitle, int subtitleLines) const {
        // QML passes -2147483648 (the default) for "not given".
        return tandry::itemSubtitleLines(subtitle, subtitleLines != INT_MIN, subtitleLines);
    }
    Q_INVOKABLE bool itemShowsChevron(bool pressable, bool showChevron, bool hasRightElement) const {
        return tandry::itemShowsChevron(pressable, showChevron, hasRightElement);
    }
    Q_INVOKABLE bool groupRowShowsDivider(int index, int count, bool wants) const {
        return tandry::groupRowShowsDivider(index, count, wants);
    }
    Q_INVOKABLE bool pullStartsRefresh(qreal pulledBy, bool refreshing) const {
        return tandry::pullStartsRefresh(pulledBy, refreshing);
    }
    Q_INVOKABLE int multiTextInputMaxRows(qreal maxHeight) const {
        return tandry::multiTextInputMaxRows(maxHeight);
    }
    Q_INVOKABLE QVariantMap roundButtonMetrics(const QString& size) const {
        const RoundButtonMetrics m = tandry::roundButtonMetrics(size);
        return {{"height", m.height}, {"fontSize", m.fontSize}, {"hitSlop", m.hitSlop}};
    }
    // The Edit menu's action on the item that has the keyboard; false when it offers none.
    Q_INVOKABLE bool runEditAction(QObject* target, const QString& action) const {
        return tandry::runEditAction(target, action);
    }
    // A key sequence as this platform writes it in menus ("Ctrl+N" here, "⌘N" on a Mac): `keys` is a portable
    // text ("Ctrl+,") or a StandardKey (its first binding). Empty for no keys.
    Q_INVOKABLE QString shortcutText(const QVariant& keys) const;
    Q_INVOKABLE QString orbStateLabel(const QString& state) const { return tandry::orbStateLabel(state); }
    // The icon an avatar flavour shows.
    Q_INVOKABLE QString avatarIcon(const QString& flavor) const;
    Q_INVOKABLE QString sessionAvatarFlavor(const QString& flavor) const {
        return tandry::sessionAvatarFlavor(flavor);
    }
    // What an avatar draws: {kind: "agent" | "image" | "app", icon, iconInTextColor, iconColor}.
    Q_INVOKABLE QVariantMap avatarLook(const QString& flavor, const QString& imageUrl) const {
        const AvatarLook look = tandry::avatarLook(flavor, imageUrl);
        return {{"kind", look.kind},
                {"icon", look.icon},
                {"iconInTextColor", look.iconInTextColor},
                {"iconColor", look.iconColor}};
    }
    // The source an image item is given for an address: a web address through the capped remote provider
    // (size limit, image types only), any other unchanged.
    Q_INVOKABLE QString imageSource(const QString& address) const { return remoteImageSource(address); }
    // The header a route's options ask for: {shown, title, customTitle, tint, subtitle, backArrow,
    // shadowVisible, transparent}. `headerTitle` may be a text or a Component making the title element.
    Q_INVOKABLE QVariantMap createHeader(const QVariantMap& options, bool canGoBack, bool tablet,
                                         int depth) const;
};

} // namespace tandry
