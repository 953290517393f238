// Shows which button has the keyboard focus. The Material style marks it only with a faint ripple,
// which hardly shows on a gold button: this outline is drawn around `around` while `control` has
// the focus from the keyboard (Tab, Shift+Tab), never after a mouse click.
import QtQuick 2.7
import "style.js" as Style

Rectangle {
    // A control of Qt Quick Controls 2 (it has `visualFocus`).
    property Item control
    property Item around

    anchors.fill: around
    anchors.margins: -2
    visible: control !== null && control.visualFocus
    color: "transparent"
    border.width: 2
    border.color: Style.frame
    radius: 4
}
