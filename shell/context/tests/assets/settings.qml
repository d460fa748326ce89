import QtQuick; Item { objectName: "settings" }
