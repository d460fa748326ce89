import QtQuick; Item {}
