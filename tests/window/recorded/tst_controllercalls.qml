// The window's calls that the controller leaves no trace of, seen through a controller that
// records them: which save each button asks for, and the row index a chosen model row passes.
import QtQuick 2.7
import QtTest 1.2
import "../shared"

WindowTestCase {
    name: "ControllerCalls"

    SignalSpy {
        id: buttonClicks
        signalName: "clicked"
    }

    SignalSpy {
        id: mouseAreaClicks
        signalName: "clicked"
    }

    function saveButtons_data() {
        return [
            { tag: "CATT", button: "saveBtnCatt", format: "catt" },
            { tag: "EASE", button: "saveBtnEase", format: "ease" },
        ];
    }

    function watch(data) {
        buttonClicks.clear();
        buttonClicks.target = control(data.button);
        mouseAreaClicks.clear();
        mouseAreaClicks.target = control(data.button + "MouseArea");
    }

    function test_mouseClickSaves_data() { return saveButtons_data(); }

    function test_mouseClickSaves(data) {
        watch(data);
        mouseClick(control(data.button));
        compare(control("velarix").savedFormats(), [data.format]);
        // The covering mouse area took the click, not the button.
        compare(mouseAreaClicks.count, 1);
        compare(buttonClicks.count, 0);
    }

    function test_keyboardDoesNotSave_data() { return saveButtons_data(); }

    function test_keyboardDoesNotSave(data) {
        watch(data);
        var button = control(data.button);
        button.forceActiveFocus();
        verify(button.activeFocus);
        keyClick(Qt.Key_Space);
        compare(buttonClicks.count, 1, "the key did activate the button");
        compare(control("velarix").savedFormats(), []);
    }

    // Rows appended by the user pass their index unchecked; the controller decides.
    function test_appendedRowPassesItsIndex() {
        appendModelRow("KR999X");
        compare(control("velarix").updatedModelCodes(), []);
        chooseModelRow(6);
        compare(control("velarix").updatedModelCodes(), [6]);
        chooseModelRow(0);
        compare(control("velarix").updatedModelCodes(), [6, 0]);
    }
}
