import QtQuick
import Tandry.Agents

TerminalCommandPanel { name: "Gemini"; command: "tandry connect gemini" }
