// A gold save button of the main window. Only a mouse click saves: the covering mouse area carries
// the click (`mouseClicked`), and activating the focused button from the keyboard does nothing.
import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.2
import QtQuick.Controls.Material 2.2
import "style.js" as Style

Button {
    id: button

    signal mouseClicked()

    highlighted: true
    Material.background: Style.accent
    Layout.leftMargin: 5
    Layout.rightMargin: 5

    FocusFrame {
        objectName: button.objectName + "FocusFrame"
        control: button
        around: button.background
    }

    MouseArea {
        objectName: button.objectName + "MouseArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.mouseClicked()
    }
}
