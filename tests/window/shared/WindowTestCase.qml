// A test case on a fresh main window: each test function gets its own window (and with it its own
// controller), loaded from the resource bundle exactly as the program loads it, with the
// diagnostic log captured from before the window's creation.
import QtQuick 2.7
import QtTest 1.2
import VelarixTesting 1.0

TestCase {
    id: testCase

    // The window under test, between init() and cleanup().
    property var window: null
    // The diagnostic lines, and the warnings, logged while the window was created.
    property var startLines: []
    property var startWarnings: []

    function init() {
        DiagnosticLog.start();
        var component = Qt.createComponent("qrc:/main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window, "the window was not created");
        startLines = DiagnosticLog.take();
        // The X server's complaint about focus on a display without a window manager is not
        // the window's.
        startWarnings = DiagnosticLog.warnings().filter(function (line) {
            return line.indexOf("QXcbConnection: XCB error") !== 0;
        });

        // Keys go to the active window: wait until it is on screen and active.
        window.requestActivate();
        tryVerify(function () { return window.active; }, 5000, "the window never became active");
        if (frameSpy.count === 0)
            frameSpy.wait(5000);
    }

    function cleanup() {
        if (window) {
            window.close();
            window.destroy();
            window = null;
        }
        DiagnosticLog.stop();
        // No test may make the window warn (binding loops, errors in handlers, ...), nor the
        // coverage window it opens.
        compare(DiagnosticLog.warnings().filter(function (line) {
            return line.indexOf("main.qml") !== -1 || line.indexOf("CoverageWindow.qml") !== -1
                    || line.indexOf("Qt Quick Layouts:") === 0;
        }), [], "the window logged warnings");
    }

    SignalSpy {
        id: frameSpy
        target: testCase.window
        signalName: "frameSwapped"
    }

    // The window's control with this objectName; fails the test when there is none.
    function control(name) {
        var found = findChild(window, name);
        verify(found, "no control named " + name);
        return found;
    }

    // Keys go to the active window: after a dialog, the main window takes them again.
    function reactivate() {
        window.requestActivate();
        tryVerify(function () { return window.active; }, 5000, "the window is not active again");
    }

    // The diagnostic lines since the last call that start with prefix.
    function linesStartingWith(prefix) {
        return DiagnosticLog.take().filter(function (line) {
            return line.indexOf(prefix) === 0;
        });
    }

    // Replaces what a field shows by typing text into it one key at a time, as a user does.
    function typeInto(field, text) {
        field.forceActiveFocus();
        verify(field.activeFocus, "the field did not take the focus");
        field.selectAll();
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i));
    }

    // Types text into a field and confirms it with Return.
    function typeAndConfirm(field, text) {
        typeInto(field, text);
        keyClick(Qt.Key_Return);
    }

    // Drags a slider's handle with the mouse from where it is drawn to `position` (0 at the
    // slider's left end, 1 at its right end).
    function dragHandle(slider, handle, position) {
        var y = handle.y + handle.height / 2;
        var fromX = handle.x + handle.width / 2;
        // The handle's centre travels from leftPadding + width / 2 over availableWidth - width.
        var toX = slider.leftPadding + handle.width / 2
                + position * (slider.availableWidth - handle.width);
        mousePress(slider, fromX, y);
        mouseMove(slider, (fromX + toX) / 2, y);
        mouseMove(slider, toX, y);
        mouseRelease(slider, toX, y);
    }

    // Chooses a row of the model combo box from its list with the mouse.
    function chooseModelRow(index) {
        var combo = control("columnModelSelection");
        mouseClick(combo.indicator);
        tryVerify(function () { return combo.popup.opened; }, 5000, "the list did not open");
        var row = combo.popup.contentItem.itemAtIndex(index);
        verify(row, "the list has no row " + index);
        mouseClick(row);
        tryVerify(function () { return !combo.popup.visible; }, 5000, "the list did not close");
    }

    // Types a name that matches no row into the model combo box and confirms it twice: the first
    // Return leaves no row current (the typed text matches none), the second appends it.
    function appendModelRow(name) {
        var combo = control("columnModelSelection");
        typeInto(combo.contentItem, name);
        keyClick(Qt.Key_Return);
        compare(combo.currentIndex, -1, "after the first Return");
        keyClick(Qt.Key_Return);
        compare(combo.count, 7, "after the second Return");
        compare(combo.textAt(6), name);
        compare(combo.currentIndex, 6);
    }
}
