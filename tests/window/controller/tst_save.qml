// Saving through the real window, the real save flow and the real (widget) save dialog, in a home
// of the run's own: the file that a mouse click saves equals byte for byte what velarix-export
// writes for the state the window shows, and a save button activated from the keyboard saves
// nothing.
import QtQuick 2.7
import QtTest 1.2
import VelarixTesting 1.0
import "../shared"

WindowTestCase {
    name: "Saving"

    function today() {
        return Qt.formatDate(new Date(), "yyyy-MM-dd");
    }

    // Puts a range handle where `how` says: { typed: text } into its field, or { dragTo: position }
    // with the mouse.
    function setRangeHandle(node, fieldName, how) {
        if (how.typed !== undefined)
            typeAndConfirm(control(fieldName), how.typed);
        else
            dragHandle(control("columnRangeSlider"), node.handle, how.dragTo);
    }

    // The first byte where two texts differ, for a readable failure.
    function firstDifference(actual, expected) {
        var length = Math.min(actual.length, expected.length);
        for (var i = 0; i < length; ++i) {
            if (actual.charCodeAt(i) !== expected.charCodeAt(i))
                return i;
        }
        return actual.length === expected.length ? -1 : length;
    }

    // Each row reaches a state away from the default in another way: the model from the list,
    // typed and dragged handles (dragged beyond what the controller accepts, typed with a
    // decimal part), a typed balance with either separator. `shown` is what the window must then
    // show, and what the exporter is given.
    function test_mouseClickSavesWhatTheExporterWrites_data() {
        return [
            { tag: "EASE", button: "saveBtnEase", format: "ease", extension: "xglc",
              filter: "GLL Configuration Files (*.xglc)", modelRow: 3,
              first: { typed: "20" }, second: { dragTo: 0.2 }, balance: "0,5",
              shown: { model: "KR470M", focalMin: "20", focalMax: "50", balance: "0.5" } },
            { tag: "CATT", button: "saveBtnCatt", format: "catt", extension: "CTA",
              filter: "CTA Files (*.cta)", modelRow: 5,
              first: { dragTo: 0.6 }, second: { typed: "75,5" }, balance: "-0.37",
              shown: { model: "KR560M", focalMin: "25", focalMax: "75", balance: "-0.37" } },
        ];
    }

    function test_mouseClickSavesWhatTheExporterWrites(data) {
        var slider = control("columnRangeSlider");
        chooseModelRow(data.modelRow);
        setRangeHandle(slider.first, "focalMin", data.first);
        setRangeHandle(slider.second, "focalMax", data.second);
        typeAndConfirm(control("balanceVal"), data.balance);

        compare(control("columnModelSelection").displayText, data.shown.model);
        compare(String(slider.first.value), data.shown.focalMin);
        compare(String(slider.second.value), data.shown.focalMax);
        compare(control("focalMin").text, data.shown.focalMin);
        compare(control("focalMax").text, data.shown.focalMax);
        compare(control("balanceVal").text, data.shown.balance);

        var folder = ExportFiles.newFolder();
        verify(folder.length > 0, "no folder for the files");
        var target = folder + "/saved." + data.extension;
        SaveDialogs.answerWith(target);
        mouseClick(control(data.button));

        // One dialog, as the save flow opens it for this model and format; no message.
        var dialogs = SaveDialogs.dialogs();
        compare(dialogs.length, 1, "save dialogs opened");
        compare(dialogs[0].caption, "Save Model as...");
        compare(dialogs[0].directory, ExportFiles.documentsFolder());
        compare(dialogs[0].fileName,
                today() + "-Velarix_" + data.shown.model + "_custom." + data.extension);
        compare(dialogs[0].filters, [data.filter]);
        compare(SaveDialogs.messages(), []);
        compare(ExportFiles.entries(folder), ["saved." + data.extension]);
        compare(control("designMessage").text, "Saved " + target + ".");

        var reference = folder + "/reference." + data.extension;
        var run = ExportFiles.runExporter([
            "--model", data.shown.model, "--focal-min", data.shown.focalMin,
            "--focal-max", data.shown.focalMax, "--balance", data.shown.balance,
            "--format", data.format, "--output", reference]);
        compare(run.exitCode, 0, run.standardError);
        // The exporter adjusted nothing: the window shows values that the controller accepts.
        compare(run.standardError, "");

        var saved = ExportFiles.bytes(target);
        var expected = ExportFiles.bytes(reference);
        verify(expected.length > 0, "the exporter wrote nothing");
        compare(saved.length, expected.length, "bytes in the saved file");
        compare(firstDifference(saved, expected), -1, "the first byte that differs");
    }

    // The designs menu's two exports and their shortcuts save exactly as the buttons' click: one
    // dialog of the save flow, the exporter's bytes, "Saved ..." in the corner. The menu closes
    // before the dialog opens. A plain name gets the format's extension.
    function test_exportFromMenuAndKeys_data() {
        return [
            { tag: "Ctrl+E", keys: "Ctrl+E", format: "ease", extension: "xglc",
              filter: "GLL Configuration Files (*.xglc)" },
            { tag: "Ctrl+Shift+E", keys: "Ctrl+Shift+E", format: "catt", extension: "CTA",
              filter: "CTA Files (*.cta)" },
            { tag: "menu, EASE", item: "exportEaseMenuItem", format: "ease", extension: "xglc",
              filter: "GLL Configuration Files (*.xglc)" },
            { tag: "menu, CATT", item: "exportCattMenuItem", format: "catt", extension: "CTA",
              filter: "CTA Files (*.cta)" },
        ];
    }

    function test_exportFromMenuAndKeys(data) {
        chooseModelRow(4);
        typeAndConfirm(control("balanceVal"), "-0,3");
        var folder = ExportFiles.newFolder();
        SaveDialogs.answerWith(folder + "/keyed");
        if (data.keys !== undefined) {
            keySequence(data.keys);
        } else {
            mouseClick(control("designMenuButton"));
            var menu = control("designMenu");
            tryVerify(function () { return menu.opened; }, 5000, "the menu did not open");
            mouseClick(control(data.item));
            tryVerify(function () { return SaveDialogs.dialogs().length > 0; }, 5000,
                      "no save dialog opened");
        }
        var dialogs = SaveDialogs.dialogs();
        compare(dialogs.length, 1, "save dialogs opened");
        compare(dialogs[0].caption, "Save Model as...");
        compare(dialogs[0].filters, [data.filter]);
        compare(SaveDialogs.messages(), []);
        var target = folder + "/keyed." + data.extension;
        compare(ExportFiles.entries(folder), ["keyed." + data.extension]);
        compare(control("designMessage").text, "Saved " + target + ".");

        var run = ExportFiles.runExporter(["--model", "KR470T", "--balance", "-0.3", "--format",
                                           data.format, "--output", folder + "/reference"]);
        compare(run.exitCode, 0, run.standardError);
        verify(ExportFiles.bytes(target) === ExportFiles.bytes(folder + "/reference."
                                                               + data.extension),
               "the export is not the exporter's");
    }

    // A typed balance that rounds to zero is 0 everywhere: the field, the CATT description
    // ("Bal: 0.00", as velarix-export writes it for the same text), the design saved at the same
    // moment, and Open… of that export, which traces it back to balance 0.
    function test_balanceRoundingToZero_data() {
        return [
            { tag: "-0", typed: "-0" },
            { tag: "-0.004", typed: "-0.004" },
            { tag: "-0,001", typed: "-0,001" },
        ];
    }

    function test_balanceRoundingToZero(data) {
        typeAndConfirm(control("balanceVal"), data.typed);
        compare(control("balanceVal").text, "0");

        var folder = ExportFiles.newFolder();
        SaveDialogs.answerWith(folder + "/zero.CTA");
        mouseClick(control("saveBtnCatt"));
        var saved = ExportFiles.bytes(folder + "/zero.CTA");
        verify(saved.indexOf("DESCRIPTION = \"Velarix model: KR330M, Focal 0-100, Bal: 0.00\"\r\n")
               !== -1, saved.substring(0, 120));
        var run = ExportFiles.runExporter(["--balance", data.typed.replace(",", "."), "--format",
                                           "catt", "--output", folder + "/reference.CTA"]);
        compare(run.exitCode, 0, run.standardError);
        verify(saved === ExportFiles.bytes(folder + "/reference.CTA"),
               "the saved file is not the exporter's");

        reactivate();
        SaveDialogs.answerWith(folder + "/zero.velarix");
        keySequence("Ctrl+S");
        var design = ExportFiles.bytes(folder + "/zero.velarix");
        verify(design.indexOf("\"balance\": 0,") !== -1, design);

        reactivate();
        SaveDialogs.answerWith(folder + "/zero.CTA");
        keySequence("Ctrl+O");
        var document = control("designDocument");
        compare(document.messageIsError, false, document.message);
        compare(document.message,
                "zero.CTA matches one state; restored it: KR330M, focal 0-100 %, balance 0.");
    }

    // Space activates a focused button (its own clicked signal fires), Return and Enter do not;
    // none of them may reach the save flow. A dialog that opened anyway is cancelled and seen.
    function test_keyboardActivatedButtonSavesNothing_data() {
        return [
            { tag: "CATT, Space", button: "saveBtnCatt", key: Qt.Key_Space, clicks: 1 },
            { tag: "EASE, Space", button: "saveBtnEase", key: Qt.Key_Space, clicks: 1 },
            { tag: "CATT, Return", button: "saveBtnCatt", key: Qt.Key_Return },
            { tag: "EASE, Enter", button: "saveBtnEase", key: Qt.Key_Enter },
        ];
    }

    function test_keyboardActivatedButtonSavesNothing(data) {
        var documents = ExportFiles.documentsFolder();
        var documentsBefore = ExportFiles.entries(documents);
        var button = control(data.button);
        buttonClicks.target = button;
        buttonClicks.clear();
        SaveDialogs.answerWith("");

        button.forceActiveFocus();
        verify(button.activeFocus, "the button did not take the focus");
        keyClick(data.key);
        wait(50); // anything the key queued has run

        if (data.clicks !== undefined)
            compare(buttonClicks.count, data.clicks, "the key did not reach the button");
        compare(SaveDialogs.dialogs(), [], "a save dialog opened");
        compare(SaveDialogs.messages(), []);
        compare(ExportFiles.entries(documents), documentsBefore);
    }

    SignalSpy {
        id: buttonClicks
        signalName: "clicked"
    }
}
