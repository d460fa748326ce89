/*
 * Turns loosely typed QML values into the typed calls of the shared component rules, and their
 * results back into strings and maps that QML can read.
 */
#include "uirules.h"

#include <QKeySequence>

namespace tandry {

QString UiRules::avatarIcon(const QString& flavor) const {
    return avatarIconFor(flavor);
}

QString UiRules::shortcutText(const QVariant& keys) const {
    // Texts go first, because toInt() would also accept a text such as "5" and take it for a
    // standard key's number.
    if (keys.typeId() == QMetaType::QString)
        return QKeySequence(keys.toString(), QKeySequence::PortableText).toString(QKeySequence::NativeText);
    bool isNumber = false;
    const int standard = keys.toInt(&isNumber);
    // Zero is QKeySequence::UnknownKey, so it gives an empty text just as a value that is no
    // number does.
    if (!isNumber || standard <= 0)
        return {};
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::StandardKey(standard));
    return bindings.isEmpty() ? QString() : bindings.first().toString(QKeySequence::NativeText);
}

QVariantMap UiRules::createHeader(const QVariantMap& options, bool canGoBack, bool tablet, int depth) const {
    HeaderOptions o;
    o.headerShown = options.value("headerShown", true).toBool();
    // A text, or a Component that makes the title element (the route's name and the tint go to it).
    const QVariant headerTitle = options.value("headerTitle");
    // An object sets this flag and leaves headerTitle empty; a text does the reverse.
    o.headerTitleIsElement = headerTitle.value<QObject*>() != nullptr;
    o.headerTitle = headerTitle.typeId() == QMetaType::QString ? headerTitle.toString() : QString();
    o.title = options.value("title").toString();
    o.headerTintColor = options.value("headerTintColor").toString();
    o.headerSubtitle = options.value("headerSubtitle").toString();
    o.headerBackVisible = options.value("headerBackVisible", true).toBool();
    o.headerShadowVisible = options.value("headerShadowVisible", true).toBool();
    o.headerTransparent = options.value("headerTransparent", false).toBool();
    const auto spec = tandry::createHeader(o, canGoBack, tablet, depth);
    // The map then has no key but "shown", so QML must look at that one before reading the others.
    if (!spec)
        return {{"shown", false}};
    return {{"shown", true},
            {"title", spec->title},
            {"customTitle", spec->customTitle},
            {"tint", spec->tint},
            {"subtitle", spec->subtitle},
            {"backArrow", spec->backArrow},
            {"shadowVisible", spec->shadowVisible},
            {"transparent", spec->transparent}};
}

} // namespace tandry
