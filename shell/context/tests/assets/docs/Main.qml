import QtQuick; Item { objectName: "docs" }
