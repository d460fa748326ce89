#include "uirules.h"

namespace tandry {

QString UiRules::avatarIcon(const QString& flavor) const {
    static const QStringList known{"claude", "codex", "ccr", "gemini", "qwen", "pi"};
    if (flavor.isEmpty())
        return QStringLiteral("app");
    return known.contains(flavor) ? flavor : QStringLiteral("claude");
}

} // namespace tandry
