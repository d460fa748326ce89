import QtQuick
import Tandry.Agents

TerminalCommandPanel { name: "Qwen"; command: "tandry connect qwen" }
