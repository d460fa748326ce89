pragma Singleton
import QtQuick
import Tandry.Ui
import Tandry.Text

// The one question before signing out, from every place that offers it: signing out deletes this device's
// copy of the secret key, the only way back into the account, and whatever has not reached the server yet.
// The middle button copies the key where the caller can (`copySecretKey`), else shows it on the account
// screen.
QtObject {
    function question(loss) {
        return Translations.t("settingsAccount.logoutConfirm") + "\n\n" + Translations.t("signOut.secretKeyWarning")
            + (loss !== "" ? "\n\n" + loss : "")
    }

    function ask(client, copySecretKey) {
        if (!client)
            return
        const target = client
        const loss = typeof target.signOutWarning === "function" ? target.signOutWarning() : ""
        const keyButton = copySecretKey
            ? { text: Translations.t("signOut.copySecretKey"), onPress: copySecretKey }
            : { text: Translations.t("signOut.showSecretKey"),
                onPress: () => { if (target.navigator) target.navigator.push("/settings/account?reveal=secretKey") } }
        Modal.alert(Translations.t("common.logout"), question(loss), [
            { text: Translations.t("common.cancel"), style: "cancel" },
            keyButton,
            { text: Translations.t("common.logout"), style: "destructive",
              onPress: () => { if (typeof target.signOut === "function") target.signOut() } }
        ])
    }
}
