import QtQuick
import Tandry.Text
import Tandry.Agents

// /settings/connect/tui: the Tandry TUI gateway of each machine.
GatewayScreen {
    variant: "tui"
    footer: Translations.t("agents.howToConnectTui")
}
