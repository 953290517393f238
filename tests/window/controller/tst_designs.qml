// Designs in the main window, through the real file dialogs: opening a design or an export moves
// the controls, so the controller logs a user's changes; a saved design opens to the same state and
// the same exports; a file that cannot be applied changes nothing and says why.
import QtQuick 2.7
import QtTest 1.2
import VelarixTesting 1.0
import "../shared"

WindowTestCase {
    name: "Designs"

    function today() {
        return Qt.formatDate(new Date(), "yyyy-MM-dd");
    }

    // A design's text: the documented example, with `changes` applied (a value of undefined
    // leaves the key out).
    function designText(changes) {
        var design = {
            format: "velarix-design", version: 1, writtenBy: "a test", model: "KR470T",
            focalMin: 10, focalMax: 80, balance: -0.25, columnHeight: 3.1, mountingHeight: 4,
            listeningHeight: 1.5, audience: { near: 3, far: 25, farListeningHeight: 1.2 },
            notes: "Stage left"
        };
        for (var key in changes) {
            if (changes[key] === undefined)
                delete design[key];
            else
                design[key] = changes[key];
        }
        return JSON.stringify(design, null, 4);
    }

    function writeFile(path, text) {
        verify(ExportFiles.write(path, text), "could not write " + path);
        return path;
    }

    // Answers the next file dialog with `path` and asks for it: with Ctrl+O, or from the menu.
    function openThroughDialog(path, fromMenu) {
        SaveDialogs.answerWith(path);
        if (fromMenu) {
            mouseClick(control("designMenuButton"));
            var menu = control("designMenu");
            tryVerify(function () { return menu.opened; }, 5000, "the menu did not open");
            mouseClick(control("openMenuItem"));
            // The menu closes first, then the dialog opens.
            tryVerify(function () { return SaveDialogs.dialogs().length > 0; }, 5000,
                      "no file dialog opened");
            verify(!menu.visible, "the menu is still open");
        } else {
            keySequence("Ctrl+O");
        }
        compare(SaveDialogs.dialogs().length, 1, "file dialogs opened");
        reactivate();
    }

    // The controller's lines of changed values since the last call.
    function changeLines() {
        return DiagnosticLog.take().filter(function (line) { return /changed to/.test(line); });
    }

    // What the window holds: the controller's state, the controls and the coverage heights.
    function heldState() {
        var state = ControllerReference.stateOf(control("velarix"));
        var coverage = control("coveragePreview");
        return { model: state.model, focalMin: state.focalMin, focalMax: state.focalMax,
                 balance: state.balance, height: state.height,
                 mounting: coverage.mountingHeight, listening: coverage.listeningHeight,
                 shown: [control("columnModelSelection").displayText, control("focalMin").text,
                         control("focalMax").text, control("balanceVal").text] };
    }

    // Each row opens a design and sees where the window ends. `lines` are the controller's
    // changes in order (a design equal to the start state in no value is a change of each).
    function test_openDesign_data() {
        return [
            { tag: "as written", changes: {}, fromMenu: true,
              held: { model: "KR470T", focalMin: 10, focalMax: 80, balance: -0.25, height: 3.1,
                      mounting: 4, listening: 1.5, shown: ["KR470T", "10", "80", "-0.25"] },
              lines: ["Model changed to  KR470T  (code 4 )", "focalMin changed to : 10",
                      "focalMax changed to : 80", "spatialBalance changed to : -0.25",
                      "columnHeight changed to : 3.1"],
              message: "Opened design stage-left.", notes: "Stage left", hasAudience: true },
        ];
    }

    function test_openDesign(data) {
        var path = writeFile(ExportFiles.newFolder() + "/stage-left.velarix",
                             designText(data.changes));
        DiagnosticLog.take();
        openThroughDialog(path, data.fromMenu === true);

        var dialog = SaveDialogs.dialogs()[0];
        compare(dialog.caption, "Open a design or an export");
        compare(dialog.filters[0], "Designs and exports (*.velarix *.xglc *.cta *.CTA)");
        var lines = changeLines();
        if (data.lines !== undefined)
            compare(lines, data.lines);
        compare(heldState(), data.held);

        var document = control("designDocument");
        compare(document.message, data.message);
        compare(document.messageIsError, false);
        verify(control("designMessage").visible, "the message is not shown");
        compare(control("designMessage").text, data.message);
        compare(document.name, "stage-left");
        compare(document.notes, data.notes);
        compare(document.hasAudience, data.hasAudience);
        if (data.hasAudience)
            compare(document.audience, { near: 3, far: 25, farListeningHeight: 1.2 });

        // The coverage window, opened from the menu, names the design at its top.
        mouseClick(control("designMenuButton"));
        tryVerify(function () { return control("designMenu").opened; }, 5000);
        mouseClick(control("coverageMenuItem"));
        var loader = control("coverageWindowLoader");
        tryVerify(function () { return loader.item !== null && loader.item.visible; }, 5000,
                  "the coverage window did not open");
        var coverageWindow = loader.item;
        var designLine = findChild(coverageWindow.contentItem, "designLine");
        verify(designLine.visible);
        compare(designLine.text,
                "Design stage-left" + (data.notes !== "" ? ": " + data.notes : ""));
        compare(findChild(coverageWindow.contentItem, "designMessageLine").text, data.message);
        coverageWindow.close();
    }

    // One verdict per design file: the window's Open… and velarix-export --design read it alike.
    // A value the window's controls cannot take refuses the file in both, with the same reason;
    // one the controller rounds or moves is taken in both, said in the same words, and the two
    // then write the same export. `problem` is the reason of a refusal, `adjusted` the values
    // said to be adjusted.
    function test_designVerdict_data() {
        return [
            { tag: "as written", changes: {}, adjusted: [] },
            { tag: "values the controller adjusts",
              changes: { focalMin: 30, focalMax: 40, balance: 0.125, columnHeight: 2.345 },
              adjusted: ["focalMin 30 adjusted to 25", "focalMax 40 adjusted to 50",
                         "balance 0.125 adjusted to 0.13", "columnHeight 2.345 adjusted to 2.35"] },
            { tag: "balance 2", changes: { balance: 2 },
              problem: "\"balance\" must lie between -1 and 1, not 2" },
            { tag: "focal range end 120", changes: { focalMax: 120 },
              problem: "\"focalMax\" must lie between 0 and 100, not 120" },
            { tag: "focal range start -5", changes: { focalMin: -5 },
              problem: "\"focalMin\" must lie between 0 and 100, not -5" },
            { tag: "column height 12", changes: { columnHeight: 12 },
              problem: "\"columnHeight\" must lie between 1.2 and 10, not 12" },
            { tag: "mounting height 12", changes: { mountingHeight: 12 },
              problem: "\"mountingHeight\" must lie between 0.5 and 10, not 12" },
            { tag: "listening height 12", changes: { listeningHeight: 12 },
              problem: "\"listeningHeight\" must lie between 0 and 10, not 12" },
            { tag: "zone near beyond far",
              changes: { audience: { near: 25, far: 25, farListeningHeight: 1.2 } },
              problem: "\"audience\": the near distance must be less than the far distance" },
            { tag: "zone nearer than 1 m",
              changes: { audience: { near: 0.5, far: 25, farListeningHeight: 1.2 } },
              problem: "\"audience\": the audience zone must lie from 1 m to 40 m in front of "
                       + "the column" },
            { tag: "far-end ears at 12 m",
              changes: { audience: { near: 3, far: 25, farListeningHeight: 12 } },
              problem: "\"audience\": listening heights must be from 0 m to 10 m" },
        ];
    }

    function test_designVerdict(data) {
        var folder = ExportFiles.newFolder();
        var path = writeFile(folder + "/verdict.velarix", designText(data.changes));
        var held = heldState();
        openThroughDialog(path, false);
        var document = control("designDocument");
        var run = ExportFiles.runExporter(["--design", path, "--format", "catt", "--output",
                                           folder + "/cli.CTA"]);

        if (data.problem !== undefined) {
            compare(document.message,
                    "verdict.velarix was not opened: " + data.problem + ". Nothing was changed.");
            compare(document.messageIsError, true);
            compare(heldState(), held);
            compare(run.exitCode, 2, run.standardError);
            compare(run.standardError,
                    "velarix-export: --design " + path + ": " + data.problem + "\n");
            compare(ExportFiles.entries(folder), ["verdict.velarix"]);
            return;
        }
        compare(document.message, "Opened design verdict"
                + (data.adjusted.length > 0 ? ": " + data.adjusted.join(", ") : "") + ".");
        compare(document.messageIsError, false);
        compare(run.exitCode, 0, run.standardError);
        compare(run.standardError, data.adjusted.map(function (line) {
            return "velarix-export: " + line + "\n";
        }).join(""));
        reactivate();
        SaveDialogs.answerWith(folder + "/window.CTA");
        mouseClick(control("saveBtnCatt"));
        var saved = ExportFiles.bytes(folder + "/window.CTA");
        verify(saved.length > 0, "the window saved nothing");
        verify(saved === ExportFiles.bytes(folder + "/cli.CTA"),
               "the window's export differs from the command line's");
    }

    // A state set with the controls and the coverage heights, saved as a design: its file holds
    // that state, and opened again (after other changes) the window is back in it, writing the
    // same export as velarix-export.
    function test_saveAndReopen() {
        chooseModelRow(5);
        typeAndConfirm(control("focalMin"), "20");
        typeAndConfirm(control("focalMax"), "60");
        typeAndConfirm(control("balanceVal"), "0,37");
        var coverage = control("coveragePreview");
        coverage.mountingHeight = 3.5;
        coverage.listeningHeight = 1.7;
        var saved = heldState();

        var folder = ExportFiles.newFolder();
        SaveDialogs.answerWith(folder + "/gallery"); // the extension is added
        keySequence("Ctrl+S");
        var dialogs = SaveDialogs.dialogs();
        compare(dialogs.length, 1, "save dialogs opened");
        compare(dialogs[0].caption, "Save design");
        compare(dialogs[0].directory, ExportFiles.documentsFolder());
        compare(dialogs[0].fileName, today() + "-Velarix_KR560M_design.velarix");
        compare(SaveDialogs.messages(), []);
        reactivate();
        compare(ExportFiles.entries(folder), ["gallery.velarix"]);
        var document = control("designDocument");
        compare(document.message, "Saved design gallery as " + folder + "/gallery.velarix.");
        compare(document.name, "gallery");

        var written = JSON.parse(ExportFiles.bytes(folder + "/gallery.velarix"));
        compare([written.format, written.writtenBy, written.model, written.focalMin,
                 written.focalMax, written.balance, written.columnHeight, written.mountingHeight,
                 written.listeningHeight],
                ["velarix-design", "Velarix Rividaze Zuzu " + Qt.application.version, "KR560M", 20,
                 60, 0.37, 2.3, 3.5, 1.7]);

        window.applySteering(0, 5, 90, -0.5, 4);
        coverage.mountingHeight = 2;
        coverage.listeningHeight = 1;
        openThroughDialog(folder + "/gallery.velarix", false);
        compare(heldState(), saved);
        compare(document.message, "Opened design gallery.");

        // The next design save proposes the design's name in the folder it came from.
        SaveDialogs.answerWith("");
        keySequence("Ctrl+S");
        compare(SaveDialogs.dialogs()[0].directory, folder);
        compare(SaveDialogs.dialogs()[0].fileName, "gallery.velarix");
        reactivate();

        SaveDialogs.answerWith(folder + "/gallery.xglc");
        mouseClick(control("saveBtnEase"));
        var run = ExportFiles.runExporter(["--model", "KR560M", "--focal-min", "20", "--focal-max",
                                           "60", "--balance", "0.37", "--output",
                                           folder + "/reference.xglc"]);
        compare(run.exitCode, 0, run.standardError);
        var expected = ExportFiles.bytes(folder + "/reference.xglc");
        verify(expected.length > 0, "the exporter wrote nothing");
        verify(ExportFiles.bytes(folder + "/gallery.xglc") === expected,
               "the export after reopening is not the exporter's");
    }

    // An export that velarix-export wrote for a state away from the default opens to a state that
    // writes the same file again; the CATT-CTA file names its state, so that is the one restored.
    // The column height is not in an export and stays.
    function test_openExport_data() {
        return [
            { tag: "EASE KR470T", format: "ease", extension: "xglc", button: "saveBtnEase",
              model: "KR470T", code: 4, focalMin: 10, focalMax: 80, balance: -0.25 },
            { tag: "CATT KR210M", format: "catt", extension: "CTA", button: "saveBtnCatt",
              model: "KR210M", code: 0, focalMin: 5, focalMax: 60, balance: 0.5, named: true },
        ];
    }

    function test_openExport(data) {
        var folder = ExportFiles.newFolder();
        var path = folder + "/column." + data.extension;
        var run = ExportFiles.runExporter([
            "--model", data.model, "--focal-min", String(data.focalMin), "--focal-max",
            String(data.focalMax), "--balance", String(data.balance), "--format", data.format,
            "--output", path]);
        compare(run.exitCode, 0, run.standardError);
        DiagnosticLog.take();

        openThroughDialog(path, false);

        var state = ControllerReference.stateOf(control("velarix"));
        compare(state.model, data.model);
        compare(state.height, 2.3, "the column height stayed");
        var lines = changeLines();
        compare(lines.map(function (line) { return line.split(" ")[0]; }),
                ["Model", "focalMin", "focalMax", "spatialBalance"]);
        var restored = data.model + ", focal " + state.focalMin + "-" + state.focalMax
                + " %, balance " + state.balance + ".";
        var message = control("designDocument").message;
        var matches = new RegExp("^column\\.(xglc|CTA) matches "
                                 + "(one state; restored it|[0-9]+ states; restored the first): ");
        verify(matches.test(message) && message.indexOf(restored) !== -1, message);
        compare(control("designDocument").name, "column");
        if (data.named) {
            compare([state.focalMin, state.focalMax, state.balance],
                    [data.focalMin, data.focalMax, data.balance]);
        }

        SaveDialogs.answerWith(folder + "/again." + data.extension);
        mouseClick(control(data.button));
        var opened = ExportFiles.bytes(path);
        verify(opened.length > 0);
        verify(ExportFiles.bytes(folder + "/again." + data.extension) === opened,
               "the restored state does not write the opened file");
    }

    // Files that cannot be applied: the window stays exactly as it was, with the design it had,
    // and says why. `reason` is the part of the message that names the fault.
    function test_fileNotOpened_data() {
        return [
            { tag: "export with one changed digit", name: "changed.xglc", changedExport: true,
              reason: "the file was changed after export or written by another program" },
            { tag: "export with LF line ends", name: "unix.CTA", lfExport: true,
              reason: "its line ends were changed from CR LF to LF after export; with CR LF it "
                      + "would be the export of KR330T, focal 0-100 %, balance 0.40" },
            { tag: "design that is not JSON", name: "broken.velarix", text: "{\"format\": ",
              reason: "not JSON: " },
            { tag: "design without focalMin", name: "short.velarix",
              text: designText({ focalMin: undefined }), reason: "\"focalMin\" is missing" },
            { tag: "design of an unknown model", name: "odd.velarix",
              text: designText({ model: "KR999X" }), reason: "unknown model \"KR999X\"" },
            { tag: "design with a key twice", name: "twice.velarix",
              text: designText({}).replace("\"model\":", "\"model\": \"KR210M\", \"model\":"),
              reason: "key \"model\" appears twice" },
            { tag: "design of a newer version", name: "future.velarix",
              text: designText({ version: 3 }), reason: "version 3 is newer than this program" },
            { tag: "text file", name: "notes.txt", text: "Stage left: KR470T\n",
              reason: "not a design, and neither a GLL configuration nor a CATT-CTA file" },
        ];
    }

    function test_fileNotOpened(data) {
        var folder = ExportFiles.newFolder();
        var path = folder + "/" + data.name;
        if (data.changedExport) {
            var run = ExportFiles.runExporter(["--model", "KR330T", "--balance", "0.4",
                                               "--output", path]);
            compare(run.exitCode, 0, run.standardError);
            // The last digit of the file, one higher (9 becomes 0).
            var text = ExportFiles.bytes(path);
            var at = text.search(/[0-9][^0-9]*$/);
            var digit = (Number(text.charAt(at)) + 1) % 10;
            writeFile(path, text.slice(0, at) + digit + text.slice(at + 1));
        } else if (data.lfExport) {
            var written = ExportFiles.runExporter(["--model", "KR330T", "--balance", "0.4",
                                                   "--output", path]);
            compare(written.exitCode, 0, written.standardError);
            writeFile(path, ExportFiles.bytes(path).replace(/\r\n/g, "\n"));
        } else {
            writeFile(path, data.text);
        }
        // A design opened before, and a state away from the start.
        var before = writeFile(folder + "/before.velarix", designText({}));
        openThroughDialog(before, false);
        var held = heldState();
        DiagnosticLog.take();

        openThroughDialog(path, false);

        compare(changeLines(), [], "the controller heard changes");
        compare(heldState(), held);
        var document = control("designDocument");
        compare(document.name, "before");
        compare(document.notes, "Stage left");
        compare(document.messageIsError, true);
        var message = document.message;
        verify(message.indexOf(data.name + " was not opened: ") === 0, message);
        verify(message.indexOf(data.reason) !== -1, message);
        verify(/\. Nothing was changed\.$/.test(message), message);
        verify(control("designMessage").visible, "the message is not shown");
    }

    // A file dropped on the window opens as if chosen; only one local file is taken.
    function test_droppedFile() {
        var path = writeFile(ExportFiles.newFolder() + "/dropped.velarix", designText({}));
        compare(window.openDroppedUrls(["https://example.invalid/dropped.velarix"]), false);
        compare(heldState().model, "KR330M");
        compare(window.openDroppedUrls(["file://" + path, "file://" + path]), false);
        compare(heldState().model, "KR330M");

        compare(window.openDroppedUrls(["file://" + path]), true);
        compare(heldState().model, "KR470T");
        compare(control("designDocument").message, "Opened design dropped.");
    }
}
