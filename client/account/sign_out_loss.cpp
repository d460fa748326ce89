#include "account/sign_out_loss.h"

#include <QStringList>

namespace tandry {

QString signOutLossText(int unsentMessages, int unsavedEdits, int unsentDrafts) {
    QStringList lost;
    if (unsentMessages == 1)
        lost << QStringLiteral("1 message that has not been sent yet");
    else if (unsentMessages > 1)
        lost << QStringLiteral("%1 messages that have not been sent yet").arg(unsentMessages);
    if (unsavedEdits == 1)
        lost << QStringLiteral("1 unsaved edit of a task or artifact");
    else if (unsavedEdits > 1)
        lost << QStringLiteral("%1 unsaved edits of tasks or artifacts").arg(unsavedEdits);
    if (unsentDrafts == 1)
        lost << QStringLiteral("1 draft typed into a session and not sent");
    else if (unsentDrafts > 1)
        lost << QStringLiteral("%1 drafts typed into sessions and not sent").arg(unsentDrafts);
    if (lost.isEmpty())
        return {};
    const QString last = lost.takeLast();
    const QString all =
        lost.isEmpty() ? last : lost.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Signing out deletes what this device keeps for the account. %1 will be lost.")
        .arg(all);
}

} // namespace tandry
