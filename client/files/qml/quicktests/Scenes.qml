import QtQuick
import Tandry.Ui
import Tandry.Diff
import Tandry.Files

// The pictures the screenshot program takes: one scene at a time, in one theme.
Rectangle {
    id: root

    property string scene: "diff"
    property string themeId: "light"
    property var client: null
    // True once the scene's content has loaded.
    readonly property bool ready: loader.item !== null && loader.item.sceneReady === true

    width: 1000
    height: 720
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.scene === "diff" ? diffScene
                       : root.scene === "files" || root.scene === "files-search" ? filesScene
                       : fileScene
    }

    Component {
        id: diffScene
        Item {
            readonly property bool sceneReady: diff.model.hunkCount > 0
            Rectangle {
                anchors { fill: parent; margins: 24 }
                radius: 12
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.divider
                clip: true
                Column {
                    anchors { fill: parent; margins: 1 }
                    Rectangle {
                        width: parent.width
                        height: 44
                        color: Theme.colors.surfaceHigh
                        radius: 12
                        UiText {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: "src/parser.ts"
                            face: Typography.mono
                            size: 14
                        }
                        UiText {
                            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                            text: "+" + diff.model.additions + "  −" + diff.model.deletions
                            face: Typography.mono
                            size: 13
                            color: Theme.colors.textSecondary
                        }
                    }
                    DiffView {
                        id: diff
                        width: parent.width
                        height: parent.height - 44
                        oldText: "import { readToken } from './lexer';\n\nexport function parse(input: string): Token[] {\n  const tokens: Token[] = [];\n  let position = 0;\n  while (position < input.length) {\n    const char = input[position];\n    if (isWhitespace(char)) {\n      position++;\n      continue;\n    }\n    tokens.push(readToken(input, position));\n    position = tokens[tokens.length - 1].end;\n  }\n  return tokens;\n}\n\nfunction isWhitespace(c: string) {\n  return c === ' ' || c === '\\n';\n}\n\nexport const VERSION = '1.2.0';\nexport default parse;\n"
                        newText: "import { readToken } from './lexer';\nimport type { ParseOptions } from './options';\n\nexport function parse(input: string, options: ParseOptions = {}): Token[] {\n  const tokens: Token[] = [];\n  let position = 0;\n  while (position < input.length) {\n    const char = input[position];\n    if (isWhitespace(char) && !options.keepWhitespace) {\n      position++;\n      continue;\n    }\n    tokens.push(readToken(input, position, options));\n    position = tokens[tokens.length - 1].end;\n  }\n  return tokens;\n}\n\nfunction isWhitespace(c: string) {\n  return c === ' ' || c === '\\n';\n}\n\nexport const VERSION = '1.3.0';\nexport default parse;\n"
                    }
                }
            }
        }
    }

    Component {
        id: filesScene
        FilesScreen {
            readonly property bool sceneReady: model.state === (root.scene === "files-search" ? "results" : "changes")
            searchText: root.scene === "files-search" ? "src" : ""
            client: root.client
            routeParams: ({ id: root.client ? root.client.sessionId : "" })
        }
    }

    Component {
        id: fileScene
        FileScreen {
            id: fileView
            readonly property bool sceneReady: !model.loading && (root.scene !== "file-text" || model.mode === "file")
                                               && (root.scene !== "file-diff-scrolled" || scrolled)
            property bool scrolled: false
            client: root.client
            routeParams: ({ id: root.client ? root.client.sessionId : "",
                            path: root.client ? root.client.pathParameter("src/parser.ts") : "" })
            // The long line's end, with the short lines' colours reaching it.
            Timer {
                id: scrollSideways
                interval: 100
                onTriggered: {
                    const list = root.find(fileView, "diffList")
                    list.contentX = list.contentWidth - list.width
                    fileView.scrolled = true
                }
            }
            Connections {
                target: model
                function onChanged() {
                    if (root.scene === "file-text" && !model.loading)
                        model.mode = "file"
                    if (root.scene === "file-diff-scrolled" && !model.loading)
                        scrollSideways.start()
                }
            }
        }
    }
}
