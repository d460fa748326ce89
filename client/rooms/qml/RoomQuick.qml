pragma Singleton
import QtQuick

// The quick reactions, in the order the action bar and sheet show them.
QtObject {
    readonly property var reactions: ["👍", "❤️", "😂", "🎉", "✅", "🔥", "👀"]
}
