// A value field of the main window: a small framed text input that shows the value its control
// holds and lets the user type a new one.
//
// The field shows `shownText` (bound by the user to the control's value). Finishing an edit (Enter,
// Return or leaving the field) with acceptable text hands it on as `committed(text)`. Then, and
// after an edit finished with text that is not acceptable, the field shows the control's value
// again: it never keeps text that the program is not using (a refused, clamped or unchanged value).
import QtQuick 2.7
import QtQuick.Layouts 1.1
import "style.js" as Style

TextInput {
    id: field

    property string shownText

    signal committed(string typed)

    width: 50
    Layout.minimumWidth: 50
    Layout.maximumWidth: 50
    horizontalAlignment: TextInput.AlignHCenter
    cursorVisible: false
    activeFocusOnTab: true
    validator: RegExpValidator { regExp: /[+-]?\d*[\.,]?\d+/ }
    text: shownText

    // Typing replaced the text but left the binding in place: it shows the value again only once
    // the value changes. Binding it anew shows the value now.
    function showValue() {
        text = Qt.binding(function () { return field.shownText; });
    }

    onEditingFinished: {
        committed(text);
        showValue();
    }
    // The input finishes no edit with text that is not acceptable: Enter, Return (after the input
    // has seen the key) and leaving the field still show the value again.
    Keys.priority: Keys.AfterItem
    Keys.onReturnPressed: {
        event.accepted = false;
        if (!acceptableInput)
            showValue();
    }
    Keys.onEnterPressed: {
        event.accepted = false;
        if (!acceptableInput)
            showValue();
    }
    onActiveFocusChanged: {
        if (!activeFocus && !acceptableInput)
            showValue();
    }

    // The frame reaches 5 above the text.
    Rectangle {
        z: -1
        width: 50
        height: 25
        border.width: 1
        border.color: Style.frame
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: -5
    }
}
