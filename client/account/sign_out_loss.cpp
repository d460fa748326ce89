/*
 * Builds the sign-out warning by collecting one translated line per kind of loss and putting the
 * intro above them as a bulleted list.
 */
#include "account/sign_out_loss.h"

#include "text/translations.h"

#include <QStringList>

namespace tandry {

QString signOutLossText(int unsentMessages, int unsavedEdits, int unsentDrafts, bool roomsUnsynced) {
    QStringList lost;
    const auto count = [&lost](const char* key, int n) {
        if (n > 0)
            lost << t(QString::fromLatin1(key), {{QStringLiteral("count"), n}});
    };
    count("signOut.unsentMessages", unsentMessages);
    count("signOut.unsavedEdits", unsavedEdits);
    count("signOut.unsentDrafts", unsentDrafts);
    if (roomsUnsynced)
        lost << t(QStringLiteral("signOut.roomsUnsynced"));
    if (lost.isEmpty())
        return {};
    // The first bullet is added by hand because join() puts separators between items: two lines
    // give intro, bullet, line, bullet, line.
    return t(QStringLiteral("signOut.lossIntro")) + QStringLiteral("\n• ") +
           lost.join(QStringLiteral("\n• "));
}

} // namespace tandry
