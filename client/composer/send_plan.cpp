/*
 * Turns the composer's content into a SendPlan without changing any state; the caller does the
 * clearing and sending.
 */
#include "composer/send_plan.h"

namespace tandry::composer {

SendPlan planSend(const QString& text, const QList<OutgoingAttachment>& images,
                  const QList<OutgoingAttachment>& files) {
    SendPlan plan;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && images.isEmpty() && files.isEmpty())
        return plan;
    plan.clears = true;
    if (trimmed.startsWith(u'#')) {
        const QString rest = trimmed.mid(1).trimmed();
        // " # use tabs " becomes "/memory use tabs"; a bare "#" keeps clears true with sends
        // false, so the composer still empties.
        plan.sends = !rest.isEmpty();
        if (plan.sends)
            plan.text = QStringLiteral("/memory ") + rest;
        return plan;
    }
    plan.sends = true;
    plan.text = trimmed;
    plan.images = images;
    plan.files = files;
    return plan;
}

} // namespace tandry::composer
