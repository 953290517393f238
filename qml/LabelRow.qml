// A control row of the main window: 40 high and at least 400 wide, beginning with a label of
// preferred width 80 whose text is right-aligned; the row's controls follow it.
import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.2

RowLayout {
    property alias label: rowLabel.text
    // The gap between the row's left edge and the label.
    property real labelIndent: 0

    Layout.preferredHeight: 40
    Layout.minimumWidth: 400

    Label {
        id: rowLabel
        Layout.preferredWidth: 80
        Layout.leftMargin: labelIndent
        horizontalAlignment: Text.AlignRight
    }
}
