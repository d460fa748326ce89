import QtQuick
import Tandry.Text
import Tandry.Agents

// /settings/connect/openclaw: the OpenClaw gateway of each machine and its token. This program is no page
// served over https, so the https hints do not apply.
GatewayScreen {
    variant: "openclaw"
    footer: Translations.t("agents.howToConnectOpenClaw")
}
