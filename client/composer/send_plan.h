#pragma once

#include "sync/outgoing_message.h"

#include <QList>
#include <QString>

namespace tandry::composer {

// What pressing send does with the composer's text and attachments.
struct SendPlan {
    bool clears = false; // the composer is emptied (there was something to send)
    bool sends = false;  // a message goes out
    QString text;
    QList<OutgoingAttachment> images;
    QList<OutgoingAttachment> files;
};

// Nothing happens without text or attachments. A text beginning with "#" becomes "/memory <rest>" without
// attachments (nothing is sent for a bare "#"); otherwise the trimmed text goes with the attachments.
SendPlan planSend(const QString& text, const QList<OutgoingAttachment>& images,
                  const QList<OutgoingAttachment>& files);

} // namespace tandry::composer
