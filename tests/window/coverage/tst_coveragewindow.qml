// The coverage window, opened from the main window: it follows what the controller accepted (the
// gains it shows are the controller's, as the controller logs them), keeps the last valid model,
// pins and clears a reference, and saves the same CSV files as velarix-export and a PNG picture.
import QtQuick 2.7
import QtTest 1.2
import VelarixTesting 1.0
import "../shared"

WindowTestCase {
    name: "CoverageWindow"

    readonly property color pinnedColour: "#37474f"
    readonly property color errorColour: "#b00020"

    SignalSpy {
        id: levelsSpy
        signalName: "levelsChanged"
    }

    function coverage() {
        return control("coveragePreview");
    }

    // Opens the coverage window with the main window's tool button and waits for its first frame.
    function openCoverage() {
        mouseClick(control("coverageButton"));
        var loader = control("coverageWindowLoader");
        tryVerify(function () { return loader.item !== null && loader.item.visible; }, 5000,
                  "the coverage window did not open");
        var coverageWindow = loader.item;
        activate(coverageWindow);
        waitForRendering(coverageWindow.contentItem, 100);
        return coverageWindow;
    }

    // Searched from the content item: the rows that repeaters make are visual children only.
    function coverageControl(coverageWindow, name) {
        var found = findChild(coverageWindow.contentItem, name);
        verify(found, "no control named " + name + " in the coverage window");
        return found;
    }

    // Keys go to the focus window, and the coverage window takes the focus when it opens. A window
    // is ready for keys once it has handled the focus: an item in it (at least its content item)
    // then has the active focus. (Its `active` flag is no help: the coverage window counts as
    // active whenever the main window, its transient parent, is.)
    // Asked again while waiting: a request can be overtaken by the other window's own.
    function activate(someWindow) {
        tryVerify(function () {
            if (someWindow.activeFocusItem !== null)
                return true;
            someWindow.requestActivate();
            return false;
        }, 5000, "the window did not take the focus");
    }

    // The controller's last line of step gains: the only kind of line made of numbers alone.
    function lastGainsLine(lines) {
        var gainsLines = lines.filter(function (line) {
            return /^-?[0-9.e+-]+( -?[0-9.e+-]+)*$/.test(line);
        });
        verify(gainsLines.length > 0, "the controller logged no gains");
        return gainsLines[gainsLines.length - 1];
    }

    // The texts of the steps table's row `index`.
    function stepRowTexts(coverageWindow, index) {
        var row = coverageControl(coverageWindow, "stepRow" + index);
        var texts = [];
        for (var i = 0; i < row.children.length; ++i) {
            if (row.children[i].text !== undefined)
                texts.push(row.children[i].text);
        }
        return texts;
    }

    // The table shows the controller's gains (as logged, six digits) with two decimals.
    function compareTableWithGains(coverageWindow, gainsLine) {
        var gains = gainsLine.split(" ");
        compare(coverage().steps.length, gains.length);
        for (var i = 0; i < gains.length; ++i) {
            var texts = stepRowTexts(coverageWindow, i);
            compare(texts.length, 4);
            compare(texts[0], String(i + 1));
            verify(/^-?\d+\.\d\d$/.test(texts[2]), "two decimals: " + texts[2]);
            verify(Math.abs(parseFloat(texts[2]) - parseFloat(gains[i])) <= 0.005 + 1e-9,
                   "step " + (i + 1) + " shows " + texts[2] + " for " + gains[i]);
            verify(/^\d+\.\d\d\d$/.test(texts[3]), "three decimals: " + texts[3]);
        }
    }

    // Whether a visible item under `item` shows `text`.
    function visibleText(item, text) {
        if (item.visible && item.text === text)
            return true;
        for (var i = 0; i < item.children.length; ++i) {
            if (visibleText(item.children[i], text))
                return true;
        }
        return false;
    }

    function boxOf(item) {
        var topLeft = item.mapToItem(window.contentItem, 0, 0);
        return { left: topLeft.x, top: topLeft.y, right: topLeft.x + item.width,
                 bottom: topLeft.y + item.height };
    }

    function overlaps(a, b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    // Switches the audience zone on and types its distances and far-end ear height.
    function setZone(coverageWindow, nearText, farText, farEarsText) {
        var zoneSwitch = coverageControl(coverageWindow, "zoneSwitch");
        if (!zoneSwitch.checked)
            mouseClick(zoneSwitch);
        verify(coverage().zoneEnabled);
        typeAndConfirm(coverageControl(coverageWindow, "zoneNearField"), nearText);
        typeAndConfirm(coverageControl(coverageWindow, "zoneFarField"), farText);
        typeAndConfirm(coverageControl(coverageWindow, "zoneFarListeningHeightField"), farEarsText);
    }

    // The state the window shows, as CoverageTesting's engine helpers take it.
    function shownState() {
        var c = coverage();
        return { model: c.modelCode, focalMin: c.focalMin, focalMax: c.focalMax,
                 balance: c.balance, mountingHeight: c.mountingHeight,
                 listeningHeight: c.listeningHeight, near: c.zoneNear, far: c.zoneFar,
                 farListeningHeight: c.zoneFarListeningHeight };
    }

    // The button sits in a top corner at the opening and the minimum size, clear of the logo and
    // the title.
    function test_buttonOpensWindow_data() {
        return [
            { tag: "opening size 640 x 400", width: 640, height: 400 },
            { tag: "minimum size 450 x 320", width: 450, height: 320 },
        ];
    }

    function test_buttonOpensWindow(data) {
        window.width = data.width;
        window.height = data.height;
        tryCompare(window.contentItem, "width", data.width);
        tryCompare(window.contentItem, "height", data.height);

        var button = control("coverageButton");
        var buttonBox = boxOf(button);
        verify(buttonBox.left >= 0 && buttonBox.top >= 0 && buttonBox.right <= data.width
               && buttonBox.bottom <= data.height, JSON.stringify(buttonBox));
        verify(buttonBox.bottom <= 48 && buttonBox.right >= data.width - 48, "in the top corner");
        ["logo", "pageTitle", "columnModelSelection"].forEach(function (name) {
            verify(!overlaps(buttonBox, boxOf(control(name))), "the button covers " + name);
        });

        // Hovering shows the tool tip.
        mouseMove(button, button.width / 2, button.height / 2);
        tryVerify(function () { return visibleText(window.overlay, "Coverage preview"); }, 3000,
                  "no tool tip");

        compare(control("coverageWindowLoader").item, null, "made only when asked for");
        var coverageWindow = openCoverage();
        verify(coverageWindow !== window);
        compare(coverageWindow.title, "Coverage");
        compare(coverageWindow.modality, Qt.NonModal);
        compare(window.width, data.width, "the main window keeps its size");
        compare(window.height, data.height);
        verify(coverageControl(coverageWindow, "predictionNote").text
               .indexOf("simplified free-field prediction") !== -1);

        // Closed and opened again: the same window comes back.
        coverageWindow.close();
        tryVerify(function () { return !coverageWindow.visible; });
        compare(openCoverage(), coverageWindow);
    }

    // While the balance handle is dragged, every position reaches the preview, which shows the
    // controller's gains and repaints.
    function test_followsBalanceDrag() {
        var coverageWindow = openCoverage();
        var map = coverageControl(coverageWindow, "directivityMap");
        var slider = control("columnBalanceSlider");
        var handle = slider.handle;
        var y = handle.y + handle.height / 2;
        function xAt(position) {
            return slider.leftPadding + handle.width / 2
                    + position * (slider.availableWidth - handle.width);
        }
        DiagnosticLog.take();

        mousePress(slider, xAt(0.5), y);
        [0.6, 0.72, 0.9, 0.35, 0.1].forEach(function (position) {
            var paints = map.paintCount();
            mouseMove(slider, xAt(position), y);
            var lines = DiagnosticLog.take();
            var accepted = lines.filter(function (line) {
                return line.indexOf("spatialBalance changed to :") === 0;
            });
            verify(accepted.length > 0, "the controller did not hear of " + position);
            compare("spatialBalance changed to : " + coverage().balance,
                    accepted[accepted.length - 1]);
            compare(coverage().balance, Math.round(slider.value * 100) / 100);
            var gainsLine = lastGainsLine(lines);
            compare(CoverageTesting.diagnosticLine(coverage().gains), gainsLine);
            compareTableWithGains(coverageWindow, gainsLine);
            tryVerify(function () { return map.paintCount() > paints; }, 2000,
                      "the map did not repaint while dragging");
        });
        mouseRelease(slider, xAt(0.1), y);
        verify(coverage().balance < -0.5);
        compare(coverageControl(coverageWindow, "steeringText").text,
                "Focal range 0–100 %, balance " + coverage().balance.toFixed(2));
    }

    function test_followsModelChange_data() {
        return [
            { tag: "KR210M", row: 0, steps: 3 },
            { tag: "KR470T", row: 4, steps: 6 },
            { tag: "KR560M", row: 5, steps: 6 },
        ];
    }

    function test_followsModelChange(data) {
        var coverageWindow = openCoverage();
        activate(window);
        typeAndConfirm(control("balanceVal"), "-0,4");
        DiagnosticLog.take();

        chooseModelRow(data.row);

        var lines = DiagnosticLog.take();
        compare(lines[0], "Model changed to  " + data.tag + "  (code " + data.row + " )");
        compare(coverage().modelCode, data.row);
        compare(coverage().modelName, data.tag);
        compare(coverageControl(coverageWindow, "modelTitle").text, data.tag);
        compare(coverage().steps.length, data.steps);
        var gainsLine = lastGainsLine(lines);
        compare(CoverageTesting.diagnosticLine(coverage().gains), gainsLine);
        compareTableWithGains(coverageWindow, gainsLine);
    }

    function test_followsFocalRange_data() {
        return [
            { tag: "start beyond 25", field: "focalMin", typed: "30", min: 25, max: 100 },
            { tag: "start 12,5", field: "focalMin", typed: "12,5", min: 12, max: 100 },
            { tag: "end below 50", field: "focalMax", typed: "40", min: 0, max: 50 },
        ];
    }

    function test_followsFocalRange(data) {
        var coverageWindow = openCoverage();
        activate(window);
        DiagnosticLog.take();

        typeAndConfirm(control(data.field), data.typed);

        compare(coverage().focalMin, data.min);
        compare(coverage().focalMax, data.max);
        var gainsLine = lastGainsLine(DiagnosticLog.take());
        compare(CoverageTesting.diagnosticLine(coverage().gains), gainsLine);
        compareTableWithGains(coverageWindow, gainsLine);
        compare(coverageControl(coverageWindow, "steeringText").text,
                "Focal range " + data.min + "–" + data.max + " %, balance 0.00");
    }

    // A row the controller ignores leaves the preview on the model the controller holds.
    function test_appendedRowKeepsLastValidModel() {
        var coverageWindow = openCoverage();
        chooseModelRow(3);
        compare(coverage().modelName, "KR470M");
        var gains = coverage().gains;
        activate(window);

        appendModelRow("KR999X");
        chooseModelRow(6);
        compare(control("columnModelSelection").displayText, "KR999X");

        compare(coverage().modelCode, 3);
        compare(coverage().modelName, "KR470M");
        compare(coverage().gains, gains);
        compare(coverageControl(coverageWindow, "modelTitle").text, "KR470M");

        // The controller agrees: a balance change still reports KR470M.
        DiagnosticLog.take();
        typeAndConfirm(control("balanceVal"), "0,2");
        compare(linesStartingWith("Model name:"), ["Model name:  KR470M"]);
    }

    // Pin draws the current curves dashed while the user steers on; Clear removes them.
    function test_pinAndClear() {
        var coverageWindow = openCoverage();
        var polar = coverageControl(coverageWindow, "polarPlot");
        var distance = coverageControl(coverageWindow, "distancePlot");
        var clear = coverageControl(coverageWindow, "clearButton");
        var pinnedText = coverageControl(coverageWindow, "pinnedText");
        // Nothing else in the plots has that colour (the text is grey, the curve gold).
        compare(CoverageTesting.pixelsNear(polar, pinnedColour, 10), 0);
        compare(CoverageTesting.pixelsNear(distance, pinnedColour, 10), 0);
        verify(!coverage().pinned);
        verify(!clear.enabled);
        verify(!pinnedText.visible);

        mouseClick(coverageControl(coverageWindow, "pinButton"));
        verify(coverage().pinned);
        verify(clear.enabled);
        var description = "KR330M, focal range 0–100 %, balance 0.00, 1000 Hz, mounted at 2.50 m, "
                + "ears at 1.20 m";
        compare(coverage().pinnedDescription, description);
        compare(pinnedText.text, "Dashed: " + description);
        verify(pinnedText.visible);

        // Steering on: the reference stays what it was, drawn dashed beside the new curves.
        activate(window);
        typeAndConfirm(control("balanceVal"), "0,8");
        typeAndConfirm(control("focalMin"), "20");
        compare(coverage().balance, 0.8);
        compare(coverage().pinnedDescription, description);
        tryVerify(function () {
            return CoverageTesting.pixelsNear(polar, pinnedColour, 10) > 50;
        }, 3000, "no dashed polar");
        tryVerify(function () {
            return CoverageTesting.pixelsNear(distance, pinnedColour, 10) > 50;
        }, 3000, "no dashed distance curve");

        mouseClick(clear);
        verify(!coverage().pinned);
        verify(!clear.enabled);
        verify(!pinnedText.visible);
        tryVerify(function () {
            return CoverageTesting.pixelsNear(polar, pinnedColour, 10) === 0;
        }, 3000, "the dashed polar stayed");
        tryVerify(function () {
            return CoverageTesting.pixelsNear(distance, pinnedColour, 10) === 0;
        }, 3000, "the dashed distance curve stayed");
    }

    // Typed heights (either decimal separator) round to the field's hundredths, are clamped to
    // their ranges with a note beside the field, and change the level over distance. The
    // listening height (the ears at a zone's near end) reaches 10 m, as the far end's.
    function test_typedHeights_data() {
        return [
            { tag: "mounting 4,5", row: "mountingHeight", typed: "4,5", accepted: 4.5 },
            { tag: "mounting 3.456 rounds", row: "mountingHeight", typed: "3.456",
              accepted: 3.46 },
            { tag: "mounting 3,455 rounds up", row: "mountingHeight", typed: "3,455",
              accepted: 3.46 },
            { tag: "mounting 12 is clamped", row: "mountingHeight", typed: "12", accepted: 10,
              note: "clamped to 10.00" },
            { tag: "mounting 0.2 is raised", row: "mountingHeight", typed: "0.2", accepted: 0.5,
              note: "clamped to 0.50" },
            { tag: "listening 0", row: "listeningHeight", typed: "0", accepted: 0 },
            { tag: "listening 5.5 on a balcony", row: "listeningHeight", typed: "5.5",
              accepted: 5.5 },
            { tag: "listening -1 is clamped", row: "listeningHeight", typed: "-1", accepted: 0,
              note: "clamped to 0.00" },
        ];
    }

    function test_typedHeights(data) {
        var coverageWindow = openCoverage();
        var field = coverageControl(coverageWindow, data.row + "Field");
        compare(field.text, data.row === "mountingHeight" ? "2.50" : "1.20");
        levelsSpy.clear();
        levelsSpy.target = coverage();

        typeAndConfirm(field, data.typed);

        compare(coverage()[data.row], data.accepted);
        compare(field.text, data.accepted.toFixed(2));
        compare(coverageControl(coverageWindow, data.row + "Slider").value, data.accepted);
        compare(levelsSpy.count, 1, "one recomputation");
        compare(coverageControl(coverageWindow, data.row + "Note").text,
                data.note === undefined ? "" : data.note);
    }

    // The zone's distances and far-end ear height follow the same rule at their resolutions: what
    // the field shows is what the zone (and so the next design) holds.
    function test_typedZoneValues_data() {
        return [
            { tag: "far 17.777 rounds to 17.8", row: "zoneFar", key: "far", typed: "17.777",
              accepted: 17.8, decimals: 1 },
            { tag: "far 17,74 rounds to 17.7", row: "zoneFar", key: "far", typed: "17,74",
              accepted: 17.7, decimals: 1 },
            { tag: "near 0.5 is raised", row: "zoneNear", key: "near", typed: "0.5",
              accepted: 1, decimals: 1, note: "clamped to 1.0" },
            { tag: "far 45 is lowered", row: "zoneFar", key: "far", typed: "45", accepted: 40,
              decimals: 1, note: "clamped to 40.0" },
            { tag: "far-end ears -1 is raised", row: "zoneFarListeningHeight",
              key: "farListeningHeight", typed: "-1", accepted: 0, decimals: 2,
              note: "clamped to 0.00" },
            { tag: "far-end ears 3.456", row: "zoneFarListeningHeight",
              key: "farListeningHeight", typed: "3.456", accepted: 3.46, decimals: 2 },
        ];
    }

    function test_typedZoneValues(data) {
        var coverageWindow = openCoverage();
        setZone(coverageWindow, "3", "25", "1,2");
        typeAndConfirm(coverageControl(coverageWindow, data.row + "Field"), data.typed);
        compare(coverage().zoneMap[data.key], data.accepted);
        compare(coverageControl(coverageWindow, data.row + "Field").text,
                data.accepted.toFixed(data.decimals));
        compare(coverageControl(coverageWindow, data.row + "Note").text,
                data.note === undefined ? "" : data.note);
        compare(control("designDocument").audience[data.key], data.accepted);
    }

    function test_draggedMountingHeight() {
        var coverageWindow = openCoverage();
        var slider = coverageControl(coverageWindow, "mountingHeightSlider");
        var handle = slider.handle;
        var y = handle.y + handle.height / 2;
        var median = coverage().distanceMedianDb;
        mouseDrag(slider, handle.x + handle.width / 2, y,
                  slider.availableWidth - handle.x - handle.width / 2, 0);
        compare(coverage().mountingHeight, 10, "dragged to the top of the range");
        compare(slider.value, 10);
        compare(coverageControl(coverageWindow, "mountingHeightField").text, "10.00");
        verify(coverage().distanceMedianDb !== median, "the level over distance did not change");
    }

    function test_polarBand() {
        var coverageWindow = openCoverage();
        compare(coverage().polarFrequency, 1000);
        var combo = coverageControl(coverageWindow, "polarBand");
        compare(combo.displayText, "1000 Hz");

        mouseClick(combo);
        tryVerify(function () { return combo.popup.opened; }, 5000, "the list did not open");
        var index = coverage().bandFrequencies.indexOf(250);
        combo.popup.contentItem.positionViewAtIndex(index, 0);
        var row = combo.popup.contentItem.itemAtIndex(index);
        verify(row, "the list has no row for 250 Hz");
        mouseClick(row);
        tryVerify(function () { return !combo.popup.visible; }, 5000, "the list did not close");
        compare(coverage().polarFrequency, 250);
        compare(combo.displayText, "250 Hz");

        // A click on the map picks the band under it.
        var map = coverageControl(coverageWindow, "directivityMap");
        var x = 0;
        while (x < map.width && map.frequencyAt(x) !== 2500)
            ++x;
        verify(x < map.width, "the map shows no 2500 Hz band");
        mouseClick(map, x + 2, map.height / 2);
        compare(coverage().polarFrequency, 2500);
        compare(combo.displayText, "2500 Hz");
    }

    // "Save data…" writes the same files as velarix-export --coverage for the same state.
    function test_saveData() {
        var coverageWindow = openCoverage();
        chooseModelRow(4);
        activate(window);
        typeAndConfirm(control("focalMin"), "10");
        typeAndConfirm(control("balanceVal"), "-0,35");
        activate(coverageWindow);
        typeAndConfirm(coverageControl(coverageWindow, "mountingHeightField"), "3,2");
        typeAndConfirm(coverageControl(coverageWindow, "listeningHeightField"), "1.7");
        setZone(coverageWindow, "4", "22,5", "2.4");

        var folder = CoverageTesting.newFolder();
        CoverageTesting.answerSaveDialog(folder + "/hall.csv");
        mouseClick(coverageControl(coverageWindow, "saveDataButton"));
        verify(CoverageTesting.dialogAnswered(), "no save dialog");
        verify(/\d{4}-\d\d-\d\d-Velarix_KR470T_coverage$/.test(CoverageTesting.dialogProposal()),
               CoverageTesting.dialogProposal());

        compare(CoverageTesting.entries(folder),
                ["hall_directivity.csv", "hall_distance.csv", "hall_sideview.csv",
                 "hall_steps.csv", "hall_zone.csv"]);
        var message = coverageControl(coverageWindow, "saveMessage");
        compare(message.text, "Saved hall_steps.csv, hall_directivity.csv, hall_distance.csv, "
                + "hall_sideview.csv and hall_zone.csv in " + folder + ".");
        verify(!coverage().messageIsError);

        var reference = CoverageTesting.newFolder();
        var run = CoverageTesting.runExporter(["--model", "KR470T", "--focal-min", "10",
                                               "--balance", "-0.35", "--mount-height", "3.2",
                                               "--listener-height", "1.7", "--near", "4",
                                               "--far", "22.5", "--far-listener-height", "2.4",
                                               "--coverage", reference + "/hall"]);
        compare(run.exitCode, 0, run.standardError);
        ["_steps.csv", "_directivity.csv", "_distance.csv", "_sideview.csv", "_zone.csv"].forEach(
                    function (suffix) {
            var saved = CoverageTesting.readText(folder + "/hall" + suffix);
            verify(saved.length > 100, suffix);
            compare(saved, CoverageTesting.readText(reference + "/hall" + suffix), suffix);
        });

        // The table shows what the steps file holds.
        var stepLines = CoverageTesting.readText(folder + "/hall_steps.csv").split("\n");
        compare(stepLines[0], "step,drivers,gain_db,delay_ms");
        for (var i = 0; i < 6; ++i)
            compare(stepRowTexts(coverageWindow, i).join(","), stepLines[i + 1]);
    }

    function test_saveDataUnwritable_data() {
        return [
            { tag: "missing folder", folder: "", chosen: "missing/col.csv",
              failing: "missing/col_steps.csv", reason: "No such file or directory", left: [] },
            { tag: "a folder in the way", folder: "col_directivity.csv", chosen: "col.csv",
              failing: "col_directivity.csv", reason: "Filename refers to a directory",
              left: ["col_directivity.csv"] },
        ];
    }

    function test_saveDataUnwritable(data) {
        var coverageWindow = openCoverage();
        var folder = CoverageTesting.newFolder();
        if (data.folder !== "")
            verify(CoverageTesting.makeFolder(folder + "/" + data.folder));

        CoverageTesting.answerSaveDialog(folder + "/" + data.chosen);
        mouseClick(coverageControl(coverageWindow, "saveDataButton"));
        verify(CoverageTesting.dialogAnswered(), "no save dialog");

        verify(coverage().messageIsError);
        var message = coverageControl(coverageWindow, "saveMessage");
        compare(message.text, "The data was not saved: cannot write " + folder + "/" + data.failing
                + " (" + data.reason + "). No file was changed.");
        verify(message.visible);
        compare(CoverageTesting.entries(folder), data.left);
    }

    // "Save report…" writes the steering report of the window's state: the page names the state
    // and, for each format, the hash of exactly the file that velarix-export writes for it. A
    // report that cannot be written says why and leaves nothing.
    function test_saveReport() {
        var coverageWindow = openCoverage();
        chooseModelRow(3);
        activate(window);
        typeAndConfirm(control("balanceVal"), "0,4");
        activate(coverageWindow);
        setZone(coverageWindow, "3", "25", "1,2");

        var folder = CoverageTesting.newFolder();
        CoverageTesting.answerSaveDialog(folder + "/hall");
        mouseClick(coverageControl(coverageWindow, "saveReportButton"));
        verify(CoverageTesting.dialogAnswered(), "no save dialog");
        verify(/\d{4}-\d\d-\d\d-Velarix_KR470M_report\.pdf$/.test(
                   CoverageTesting.dialogProposal()), CoverageTesting.dialogProposal());
        compare(CoverageTesting.entries(folder), ["hall.pdf"]);
        compare(coverageControl(coverageWindow, "saveMessage").text,
                "Saved " + folder + "/hall.pdf.");

        var text = CoverageTesting.pdfText(folder + "/hall.pdf");
        verify(text.indexOf("Velarix KR470M steering") !== -1, text);
        var run = CoverageTesting.runExporter(["--model", "KR470M", "--balance", "0.4",
                                               "--output", folder + "/ref.xglc"]);
        compare(run.exitCode, 0, run.standardError);
        var hash = CoverageTesting.sha256Of(folder + "/ref.xglc");
        verify(hash.length === 64 && text.indexOf(hash) !== -1, "the EASE hash is not " + hash);
        // The fitted best without "Fit" pressed: the engine's fit of the model for the zone, as
        // velarix-report prints it.
        var best = CoverageTesting.zoneFit(shownState());
        verify(best.complete);
        var fitted = "Fitted best: KR470M, focal range " + best.focalMin + " to " + best.focalMax
                + " %, balance " + best.balance.toFixed(2) + ", spread " + best.spreadDb.toFixed(2)
                + " dB";
        verify(text.indexOf(fitted) !== -1, fitted + " not in " + text);

        CoverageTesting.answerSaveDialog(folder + "/missing/hall.pdf");
        mouseClick(coverageControl(coverageWindow, "saveReportButton"));
        verify(coverage().messageIsError);
        verify(/^The report was not saved: cannot write .*missing\/hall\.pdf/.test(
                   coverageControl(coverageWindow, "saveMessage").text),
               coverageControl(coverageWindow, "saveMessage").text);
        compare(CoverageTesting.entries(folder), ["hall.pdf", "ref.xglc"]);
    }

    function test_savePicture() {
        var coverageWindow = openCoverage();
        var folder = CoverageTesting.newFolder();
        CoverageTesting.answerSaveDialog(folder + "/coverage");
        mouseClick(coverageControl(coverageWindow, "savePictureButton"));
        verify(CoverageTesting.dialogAnswered(), "no save dialog");
        verify(/\d{4}-\d\d-\d\d-Velarix_KR330M_coverage\.png$/.test(
                   CoverageTesting.dialogProposal()), CoverageTesting.dialogProposal());

        compare(CoverageTesting.entries(folder), ["coverage.png"]);
        var picture = CoverageTesting.pictureInfo(folder + "/coverage.png");
        compare(picture.format, "png");
        compare(picture.width, coverageWindow.width);
        compare(picture.height, coverageWindow.height);
        compare(coverageControl(coverageWindow, "saveMessage").text,
                "Saved " + folder + "/coverage.png.");
        verify(!coverage().messageIsError);

        CoverageTesting.answerSaveDialog(folder + "/missing/picture.png");
        mouseClick(coverageControl(coverageWindow, "savePictureButton"));
        verify(coverage().messageIsError);
        compare(coverageControl(coverageWindow, "saveMessage").text,
                "The picture was not saved: cannot write " + folder
                + "/missing/picture.png (No such file or directory).");
        compare(CoverageTesting.entries(folder), ["coverage.png"]);
    }

    // A save after a failed one starts without the failure's message: the picture shows none of
    // its red text, and the window then tells only the new outcome.
    function test_pictureAfterFailedDataSave() {
        var coverageWindow = openCoverage();
        var message = coverageControl(coverageWindow, "saveMessage");
        var folder = CoverageTesting.newFolder();
        CoverageTesting.answerSaveDialog(folder + "/missing/col.csv");
        mouseClick(coverageControl(coverageWindow, "saveDataButton"));
        verify(coverage().messageIsError);
        // Where the message stands, red while it is shown.
        var area = message.mapToItem(coverageWindow.contentItem, 0, 0);
        area = Qt.rect(area.x, area.y, message.width, message.height);
        verify(CoverageTesting.pixelsNear(message, errorColour, 40) > 20, "no red message shown");

        CoverageTesting.answerSaveDialog(folder + "/after.png");
        mouseClick(coverageControl(coverageWindow, "savePictureButton"));
        compare(CoverageTesting.entries(folder), ["after.png"]);
        compare(CoverageTesting.pixelsNearInPicture(folder + "/after.png", area, errorColour, 40), 0,
                "red text in the picture");
        compare(message.text, "Saved " + folder + "/after.png.");
        verify(!coverage().messageIsError);
    }

    // Closed and opened again, the window shows no message of an earlier save and its band list
    // is closed.
    function test_reopenedWindowStartsAfresh() {
        var coverageWindow = openCoverage();
        var message = coverageControl(coverageWindow, "saveMessage");
        var folder = CoverageTesting.newFolder();
        CoverageTesting.answerSaveDialog(folder + "/missing/col.csv");
        mouseClick(coverageControl(coverageWindow, "saveDataButton"));
        verify(message.text.length > 0);

        var combo = coverageControl(coverageWindow, "polarBand");
        mouseClick(combo);
        tryVerify(function () { return combo.popup.opened; }, 5000, "the list did not open");

        coverageWindow.close();
        tryVerify(function () { return !coverageWindow.visible; });
        // The list fades out as it does on screen.
        tryVerify(function () { return !combo.popup.visible; }, 2000, "the band list stayed open");
        compare(openCoverage(), coverageWindow);
        compare(message.text, "");
        verify(!combo.popup.visible, "the band list opened again");
    }

    // The side view follows a balance change at once; after a model change it keeps its picture,
    // however the steering moves, until the new column's arrives, and a second model change made
    // meanwhile supersedes the first.
    function test_sideViewFollowsSteering() {
        var coverageWindow = openCoverage();
        var sideView = coverageControl(coverageWindow, "sideView");
        tryVerify(function () { return coverage().sideViewCurrent; }, 20000, "no side view");
        var before = coverage().sideViewLevelAt(10, 1.2);
        compare(before, CoverageTesting.sideViewLevel(shownState(), 10, 1.2));

        var paints = sideView.paintCount();
        activate(window);
        typeAndConfirm(control("balanceVal"), "0,6");
        verify(coverage().sideViewCurrent, "recombined at once");
        var steered = coverage().sideViewLevelAt(10, 1.2);
        verify(steered !== before, "the side view did not change");
        compare(steered, CoverageTesting.sideViewLevel(shownState(), 10, 1.2));
        tryVerify(function () { return sideView.paintCount() > paints; }, 2000, "no repaint");

        window.applySteering(5, 0, 100, 0.6);
        verify(coverage().sideViewComputing);
        verify(!coverage().sideViewCurrent);
        window.applySteering(5, 10, 80, -0.3);
        window.applySteering(3, 10, 80, -0.3);
        compare(coverage().modelCode, 3);
        compare(coverage().sideViewLevelAt(10, 1.2), steered, "the last picture stays");
        tryVerify(function () { return coverage().sideViewCurrent; }, 20000,
                  "the new column's side view never came");
        compare(coverage().sideViewLevelAt(10, 1.2),
                CoverageTesting.sideViewLevel(shownState(), 10, 1.2));

        // Hovering tells the level, distance and height at the pointer.
        var text = "";
        for (var x = sideView.width / 2; x < sideView.width && text === ""; x += 7) {
            mouseMove(sideView, x, sideView.height / 2);
            text = coverageControl(coverageWindow, "sideViewHover").text;
        }
        verify(/^\d+\.\d m from the column, \d+\.\d m high: (−)?\d+\.\d dB$/.test(text), text);
    }

    // The texts the coverage window shows: every visible text item under `item` with some text,
    // with the box its text takes (a line wider than its item counts in full).
    function shownTexts(scroller, item, found) {
        if (!item.visible)
            return found;
        if (typeof item.text === "string" && item.text !== "" && item.truncated !== undefined
                && item.lineCount !== undefined) {
            var width = Math.max(item.width, item.contentWidth);
            var left = item.horizontalAlignment === Text.AlignRight ? item.width - width
                     : item.horizontalAlignment === Text.AlignHCenter ? (item.width - width) / 2 : 0;
            var corner = item.mapToItem(scroller.contentItem, left, 0);
            found.push({ item: item, text: item.text, left: corner.x, top: corner.y,
                         right: corner.x + width,
                         bottom: corner.y + Math.max(item.height, item.contentHeight) });
        }
        for (var i = 0; i < item.children.length; ++i)
            shownTexts(scroller, item.children[i], found);
        return found;
    }

    function boxIn(scroller, item) {
        var corner = item.mapToItem(scroller.contentItem, 0, 0);
        return { left: corner.x, top: corner.y, right: corner.x + item.width,
                 bottom: corner.y + item.height };
    }

    function isInside(item, ancestor) {
        for (var up = item; up !== null; up = up.parent) {
            if (up === ancestor)
                return true;
        }
        return false;
    }

    // At every size from the minimum up: no text cut, off the page or over another text or a
    // plot, the plots clear of each other.
    function checkLayout(coverageWindow, sizeTag) {
        var scroller = coverageControl(coverageWindow, "coverageScroller");
        var plotNames = ["directivityMap", "polarPlot", "distancePlot", "sideView"];
        var plots = plotNames.map(function (name) { return coverageControl(coverageWindow, name); });
        var texts = shownTexts(scroller, coverageWindow.contentItem, []);
        verify(texts.length > 40, sizeTag + ": " + texts.length + " texts");
        var describe = function (t) {
            return "\"" + t.text + "\" at " + [t.left, t.top, t.right, t.bottom].map(Math.round);
        };
        for (var i = 0; i < texts.length; ++i) {
            var t = texts[i];
            verify(!t.item.truncated, sizeTag + ": cut " + describe(t));
            verify(t.left >= -0.5 && t.right <= scroller.width + 0.5 && t.top >= -0.5
                   && t.bottom <= scroller.contentHeight + 0.5, sizeTag + ": off the page " + describe(t));
            for (var j = i + 1; j < texts.length; ++j) {
                if (isInside(texts[j].item, t.item) || isInside(t.item, texts[j].item))
                    continue;
                verify(!overlaps(t, texts[j]), sizeTag + ": " + describe(t) + " over " + describe(texts[j]));
            }
            for (var p = 0; p < plots.length; ++p) {
                if (!isInside(t.item, plots[p]))
                    verify(!overlaps(t, boxIn(scroller, plots[p])),
                           sizeTag + ": " + describe(t) + " over " + plotNames[p]);
            }
        }
        for (var a = 0; a < plots.length; ++a) {
            verify(plots[a].width > 100 && plots[a].height > 100, sizeTag + ": " + plotNames[a]);
            for (var b = a + 1; b < plots.length; ++b)
                verify(!overlaps(boxIn(scroller, plots[a]), boxIn(scroller, plots[b])),
                       sizeTag + ": " + plotNames[a] + " over " + plotNames[b]);
        }
    }

    // Where the controls a user aims at stand on the page.
    function controlPlaces(coverageWindow) {
        var scroller = coverageControl(coverageWindow, "coverageScroller");
        var places = {};
        ["zoneSwitch", "zoneNearField", "fitButton", "fitAllButton", "pinButton",
         "saveReportButton", "savePictureButton", "saveDataButton", "polarBand", "directivityMap",
         "distancePlot", "sideView"].forEach(function (name) {
            var box = boxIn(scroller, coverageControl(coverageWindow, name));
            places[name] = [box.left, box.top, box.right, box.bottom].map(Math.round).join(",");
        });
        return places;
    }

    // The window fits a 1366 x 768 screen; from its minimum size up nothing is cut or overlaps,
    // however much the window shows (a design and its message, a zone, a ranking of all models,
    // a pinned state, a failed save's message), and showing it moves nothing; what does not fit
    // scrolls with the mouse wheel, and a larger window has larger plots.
    function test_layoutAtEverySize() {
        var coverageWindow = openCoverage();
        verify(coverageWindow.minimumWidth <= 1024 && coverageWindow.minimumHeight <= 700);
        var sizes = [[coverageWindow.minimumWidth, coverageWindow.minimumHeight], [1100, 760],
                     [1240, 920], [1600, 1100]];
        var quiet = [];
        for (var s = 0; s < sizes.length; ++s) {
            coverageWindow.width = sizes[s][0];
            coverageWindow.height = sizes[s][1];
            tryCompare(coverageWindow.contentItem, "height", sizes[s][1]);
            waitForRendering(coverageWindow.contentItem, 100);
            checkLayout(coverageWindow, sizes[s].join(" x ") + " quiet");
            quiet.push(controlPlaces(coverageWindow));
        }

        // Everything the window can show at once.
        var folder = CoverageTesting.newFolder();
        var path = folder + "/gallery-with-a-long-design-name.velarix";
        // The model's steps as many as before: a longer steps table moves what is under it.
        verify(CoverageTesting.writeText(path, JSON.stringify({
            format: "velarix-design", version: 1, writtenBy: "test", model: "KR330M",
            focalMin: 10, focalMax: 80, balance: -0.25, columnHeight: 2.3, mountingHeight: 3,
            listeningHeight: 1.2, notes: "Gallery, aimed below the balcony front",
            audience: { near: 4, far: 20.5, farListeningHeight: 2.2 } })));
        window.openDesignFile(path);
        activate(coverageWindow);
        mouseClick(coverageControl(coverageWindow, "fitAllButton"));
        tryVerify(function () { return coverage().fitRanking.length === 6; }, 20000, "no ranking");
        mouseClick(coverageControl(coverageWindow, "pinButton"));
        CoverageTesting.answerSaveDialog(folder + "/missing/gallery.csv");
        mouseClick(coverageControl(coverageWindow, "saveDataButton"));
        verify(coverage().messageIsError);
        verify(coverageControl(coverageWindow, "designLine").text !== "");

        var scroller = coverageControl(coverageWindow, "coverageScroller");
        var sideViewHeights = [];
        for (s = sizes.length - 1; s >= 0; --s) {
            coverageWindow.width = sizes[s][0];
            coverageWindow.height = sizes[s][1];
            tryCompare(coverageWindow.contentItem, "height", sizes[s][1]);
            waitForRendering(coverageWindow.contentItem, 100);
            var tag = sizes[s].join(" x ") + " busy";
            checkLayout(coverageWindow, tag);
            if (sizes[s][0] === 1240 && sizes[s][1] === 920)
                compare(scroller.contentHeight, scroller.height, "the opening size scrolls");
            var places = controlPlaces(coverageWindow);
            for (var name in places)
                compare(places[name], quiet[s][name], tag + ": " + name + " moved");
            sideViewHeights.unshift(coverageControl(coverageWindow, "sideView").height);
        }
        verify(sideViewHeights[3] > sideViewHeights[0], "the side view did not grow");

        // At the minimum the page scrolls to the side view's bottom with the wheel.
        verify(scroller.contentHeight > scroller.height);
        compare(scroller.contentY, 0);
        for (var turn = 0; turn < 40 && !scroller.atYEnd; ++turn) {
            mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -120);
            wait(20);
        }
        verify(scroller.atYEnd, "the wheel did not scroll to the end");
        var sideViewBox = boxIn(scroller, coverageControl(coverageWindow, "sideView"));
        verify(sideViewBox.bottom <= scroller.contentY + scroller.height + 0.5);
        coverageWindow.width = 1240;
        coverageWindow.height = 920;
    }

    // The spread shown is the engine's for the state the controller holds, live while steering;
    // a zone with a problem says so and shows no spread.
    function test_zoneSpread_data() {
        return [
            { tag: "level 3 to 25 m", near: "3", far: "25", farEars: "1,2", problem: false },
            { tag: "raked 6 to 32 m", near: "6", far: "32.5", farEars: "3.4", problem: false },
            { tag: "near beyond far", near: "20", far: "12", farEars: "1.2", problem: true },
        ];
    }

    function test_zoneSpread(data) {
        var coverageWindow = openCoverage();
        var spread = coverageControl(coverageWindow, "zoneSpread");
        var problem = coverageControl(coverageWindow, "zoneProblem");
        verify(!spread.visible);
        setZone(coverageWindow, data.near, data.far, data.farEars);
        compare(problem.visible, data.problem);
        compare(spread.visible, !data.problem);
        compare(coverageControl(coverageWindow, "fitButton").enabled, !data.problem);
        if (data.problem) {
            verify(problem.text.length > 0);
            return;
        }
        [0, 0.45, -0.7].forEach(function (balance) {
            window.applySteering(1, 0, 100, balance);
            var expected = CoverageTesting.zoneSpread(shownState());
            compare(coverage().zoneSpreadDb, expected);
            compare(spread.text, "Spread over the zone now: " + expected.toFixed(2) + " dB");
        });
    }

    // Fit, then Apply: the main window's controls move as a user would move them, the controller
    // logs each change, the spread now is the fitted one, and the next export is the fitted state.
    function test_fitThenApply() {
        var coverageWindow = openCoverage();
        chooseModelRow(3);
        setZone(coverageWindow, "3", "14", "1.2");
        var apply = coverageControl(coverageWindow, "applyButton");
        verify(!apply.enabled);

        mouseClick(coverageControl(coverageWindow, "fitButton"));
        verify(coverage().fitting);
        tryVerify(function () { return !coverage().fitting; }, 30000, "the fit did not end");
        var best = CoverageTesting.zoneFit(shownState());
        verify(best.complete);
        var fitText = coverageControl(coverageWindow, "fitText");
        var now = CoverageTesting.zoneSpread(shownState());
        function expectedText(nowDb) {
            return "Best for this zone: focal " + best.focalMin + "-" + best.focalMax
                    + " %, balance " + best.balance.toFixed(2) + ", spread "
                    + best.spreadDb.toFixed(2) + " dB; now " + nowDb.toFixed(2) + " dB";
        }
        compare(fitText.text, expectedText(now));
        verify(apply.enabled);

        DiagnosticLog.take();
        mouseClick(apply);
        var expectedLines = [];
        if (best.focalMin !== 0)
            expectedLines.push("focalMin changed to : " + best.focalMin);
        if (best.focalMax !== 100)
            expectedLines.push("focalMax changed to : " + best.focalMax);
        if (best.balance !== 0)
            expectedLines.push("spatialBalance changed to : " + best.balance);
        compare(DiagnosticLog.take().filter(function (line) { return /changed to/.test(line); }),
                expectedLines);
        compare([coverage().focalMin, coverage().focalMax, coverage().balance],
                [best.focalMin, best.focalMax, best.balance]);
        compare(coverage().zoneSpreadDb, best.spreadDb);
        compare(fitText.text, expectedText(best.spreadDb));

        var folder = CoverageTesting.newFolder();
        CoverageTesting.answerSaveDialog(folder + "/fitted.xglc");
        mouseClick(control("saveBtnEase"));
        verify(CoverageTesting.dialogAnswered(), "no save dialog");
        var run = CoverageTesting.runExporter(["--model", "KR470M", "--focal-min",
                                               String(best.focalMin), "--focal-max",
                                               String(best.focalMax), "--balance",
                                               String(best.balance), "--output",
                                               folder + "/reference.xglc"]);
        compare(run.exitCode, 0, run.standardError);
        var saved = CoverageTesting.readText(folder + "/fitted.xglc");
        verify(saved.length > 1000);
        verify(saved === CoverageTesting.readText(folder + "/reference.xglc"),
               "the export after Apply is not the fitted state's");
    }

    // "Fit all models" ranks the six; a row's Apply chooses its model in the main window.
    function test_fitAllModels() {
        var coverageWindow = openCoverage();
        setZone(coverageWindow, "3", "10", "1.2");
        mouseClick(coverageControl(coverageWindow, "fitAllButton"));
        tryVerify(function () { return !coverage().fitting; }, 60000, "the fits did not end");
        var rows = coverage().fitRanking;
        compare(rows.length, 6);
        for (var i = 1; i < rows.length; ++i)
            verify(rows[i - 1].spreadDb <= rows[i].spreadDb, "not ranked");
        var last = rows[5];
        mouseClick(coverageControl(coverageWindow, "rankingApply5"));
        compare(control("columnModelSelection").currentIndex, last.model);
        compare([coverage().modelCode, coverage().focalMin, coverage().focalMax,
                 coverage().balance], [last.model, last.focalMin, last.focalMax, last.balance]);
        compare(coverage().zoneSpreadDb, last.spreadDb);
    }

    // The zone of a design opened before or after the window was made shows in the Audience
    // group, and an edited zone is what the design keeps for its next save.
    function test_designZone_data() {
        return [
            { tag: "opened with the window open", windowFirst: true },
            { tag: "opened before the window", windowFirst: false },
        ];
    }

    function test_designZone(data) {
        var folder = CoverageTesting.newFolder();
        var path = folder + "/gallery.velarix";
        verify(CoverageTesting.writeText(path, JSON.stringify({
            format: "velarix-design", version: 1, writtenBy: "test", model: "KR470T",
            focalMin: 10, focalMax: 80, balance: -0.25, columnHeight: 2.3, mountingHeight: 3,
            listeningHeight: 1.2, audience: { near: 4, far: 20.5, farListeningHeight: 2.2 } })));
        var coverageWindow = data.windowFirst ? openCoverage() : null;
        window.openDesignFile(path);
        verify(!control("designDocument").messageIsError, control("designDocument").message);
        if (!data.windowFirst)
            coverageWindow = openCoverage();

        verify(coverageControl(coverageWindow, "zoneSwitch").checked);
        compare(coverageControl(coverageWindow, "zoneNearField").text, "4.0");
        compare(coverageControl(coverageWindow, "zoneFarField").text, "20.5");
        compare(coverageControl(coverageWindow, "zoneFarListeningHeightField").text, "2.20");
        compare(coverageControl(coverageWindow, "mountingHeightField").text, "3.00");
        verify(coverageControl(coverageWindow, "zoneSpread").visible);

        activate(coverageWindow);
        typeAndConfirm(coverageControl(coverageWindow, "zoneNearField"), "5,5");
        compare(control("designDocument").audience,
                { near: 5.5, far: 20.5, farListeningHeight: 2.2 });
        mouseClick(coverageControl(coverageWindow, "zoneSwitch"));
        verify(!control("designDocument").hasAudience);
    }

    // With a zone on screen that cannot be (red), Save design and Save report write nothing and
    // say why, instead of writing the last valid zone or none; switched off, the design saves.
    function test_invalidZoneIsNotSaved() {
        var folder = CoverageTesting.newFolder();
        var path = folder + "/gallery.velarix";
        verify(CoverageTesting.writeText(path, JSON.stringify({
            format: "velarix-design", version: 1, writtenBy: "test", model: "KR470T",
            focalMin: 10, focalMax: 80, balance: -0.25, columnHeight: 2.3, mountingHeight: 3,
            listeningHeight: 1.2, audience: { near: 4, far: 20.5, farListeningHeight: 2.2 } })));
        window.openDesignFile(path);
        var coverageWindow = openCoverage();
        typeAndConfirm(coverageControl(coverageWindow, "zoneNearField"), "30");
        verify(coverageControl(coverageWindow, "zoneProblem").visible);
        var why = "the audience zone on screen cannot be (the near distance must be less than the "
                + "far distance). Correct it or switch the zone off.";

        CoverageTesting.answerSaveDialog(folder + "/report.pdf");
        mouseClick(coverageControl(coverageWindow, "saveReportButton"));
        compare(coverageControl(coverageWindow, "saveMessage").text,
                "The report was not saved: " + why);
        verify(coverage().messageIsError);

        activate(window);
        CoverageTesting.answerSaveDialog(folder + "/changed.velarix");
        window.saveDesign();
        compare(control("designDocument").message, "The design was not saved: " + why);
        compare(control("designDocument").save(folder + "/changed.velarix"), false);
        verify(!CoverageTesting.dialogAnswered(), "a save dialog opened");
        compare(CoverageTesting.entries(folder), ["gallery.velarix"]);

        activate(coverageWindow);
        mouseClick(coverageControl(coverageWindow, "zoneSwitch"));
        verify(control("designDocument").save(folder + "/changed.velarix"));
        verify(CoverageTesting.readText(folder + "/changed.velarix").indexOf("audience") === -1);
    }

    // The designs' shortcuts work while the coverage window has the focus: Ctrl+E exports as the
    // main window's button does, Ctrl+S saves the design.
    function test_shortcutsFromTheCoverageWindow() {
        var coverageWindow = openCoverage();
        var folder = CoverageTesting.newFolder();
        activate(coverageWindow);
        CoverageTesting.answerSaveDialog(folder + "/from-coverage.xglc");
        keySequence("Ctrl+E");
        verify(CoverageTesting.dialogAnswered(), "Ctrl+E opened no save dialog");
        activate(coverageWindow);
        CoverageTesting.answerSaveDialog(folder + "/from-coverage.velarix");
        keySequence("Ctrl+S");
        verify(CoverageTesting.dialogAnswered(), "Ctrl+S opened no save dialog");
        compare(CoverageTesting.entries(folder), ["from-coverage.velarix", "from-coverage.xglc"]);
        var run = CoverageTesting.runExporter(["--output", folder + "/reference.xglc"]);
        compare(run.exitCode, 0, run.standardError);
        verify(CoverageTesting.readText(folder + "/from-coverage.xglc")
               === CoverageTesting.readText(folder + "/reference.xglc"));
    }

    // Once the state, a height or the zone differs from the design as opened or saved, the
    // coverage window names it "(modified)" and a report says so; back as it was, or saved, it
    // is not.
    function test_modifiedDesign() {
        var folder = CoverageTesting.newFolder();
        var path = folder + "/gallery.velarix";
        verify(CoverageTesting.writeText(path, JSON.stringify({
            format: "velarix-design", version: 1, writtenBy: "test", model: "KR470T",
            focalMin: 10, focalMax: 80, balance: -0.25, columnHeight: 2.3, mountingHeight: 3,
            listeningHeight: 1.2, audience: { near: 4, far: 20.5, farListeningHeight: 2.2 } })));
        window.openDesignFile(path);
        var coverageWindow = openCoverage();
        var designLine = coverageControl(coverageWindow, "designLine");
        compare(designLine.text, "Design gallery");

        window.applySteering(4, 10, 80, 0.5);
        compare(designLine.text, "Design gallery (modified)");
        CoverageTesting.answerSaveDialog(folder + "/changed.pdf");
        mouseClick(coverageControl(coverageWindow, "saveReportButton"));
        verify(/Design: gallery \(modi(fi|\ufb01)ed since saved\)/.test(
                   CoverageTesting.pdfText(folder + "/changed.pdf")), "the report's design line");

        window.applySteering(4, 10, 80, -0.25);
        compare(designLine.text, "Design gallery");
        coverage().mountingHeight = 3.5;
        compare(designLine.text, "Design gallery (modified)");
        coverage().mountingHeight = 3;
        activate(coverageWindow);
        typeAndConfirm(coverageControl(coverageWindow, "zoneFarField"), "22");
        compare(designLine.text, "Design gallery (modified)");

        verify(control("designDocument").save(folder + "/gallery-b.velarix"));
        compare(designLine.text, "Design gallery-b");
        CoverageTesting.answerSaveDialog(folder + "/saved.pdf");
        mouseClick(coverageControl(coverageWindow, "saveReportButton"));
        var text = CoverageTesting.pdfText(folder + "/saved.pdf");
        verify(text.indexOf("Design: gallery-b") !== -1 && !/since saved/.test(text), text);
    }

    // The room's readouts are velarix-export --assess's for the same state, live while steering;
    // its saved data holds the same STI file as --coverage; a room that cannot be says why and
    // shows no STI.
    function test_roomReadouts() {
        var coverageWindow = openCoverage();
        chooseModelRow(4);
        activate(window);
        typeAndConfirm(control("balanceVal"), "0,3");
        activate(coverageWindow);
        setZone(coverageWindow, "3", "25", "1.2");
        mouseClick(coverageControl(coverageWindow, "roomSwitch"));
        verify(coverage().roomEnabled);
        typeAndConfirm(coverageControl(coverageWindow, "roomLengthField"), "32");
        typeAndConfirm(coverageControl(coverageWindow, "roomHeightField"), "11");
        typeAndConfirm(coverageControl(coverageWindow, "reverberationAllField"), "2,2");
        typeAndConfirm(coverageControl(coverageWindow, "reverberationField3"), "1.8");
        mouseClick(coverageControl(coverageWindow, "noiseSwitch"));
        typeAndConfirm(coverageControl(coverageWindow, "noiseField0"), "50");
        typeAndConfirm(coverageControl(coverageWindow, "speechLevelField"), "72");
        compare(coverage().roomMap, { length: 32, width: 20, height: 11,
                                      reverberation: [2.2, 2.2, 2.2, 1.8, 2.2, 2.2, 2.2],
                                      noise: [50, 40, 40, 40, 40, 40, 40], speechLevel: 72 });
        verify(coverage().hasRoom, coverage().roomProblem);
        var room = ["--near", "3", "--far", "25", "--room", "32,20,11",
                    "--rt", "2.2,2.2,2.2,1.8,2.2,2.2,2.2", "--noise", "50,40,40,40,40,40,40",
                    "--speech-level", "72"];
        var readouts = coverageControl(coverageWindow, "roomReadouts");
        [["0.3", "0,3"], ["-0.6", "-0,6"]].forEach(function (balance) {
            activate(window);
            typeAndConfirm(control("balanceVal"), balance[1]);
            var run = CoverageTesting.runExporter(
                        ["--model", "KR470T", "--balance", balance[0], "--assess"].concat(room));
            compare(run.exitCode, 0, run.standardError);
            var row = run.standardOutput.split("\n")[1].split(",");
            // The first time, the column's power may still be on its way from a worker thread.
            tryCompare(coverage(), "stiMinText", row[5], 5000, "STI min at " + balance[0]);
            compare(coverage().stiMeanText, row[6]);
            compare(coverage().spillText, row[7] + " dB");
            verify(readouts.visible);
            verify(readouts.text.indexOf("STI min " + row[5] + " (" + coverage().stiQualification
                                         + "), mean " + row[6]) === 0, readouts.text);
            verify(readouts.text.indexOf("spill " + row[7] + " dB") !== -1, readouts.text);
        });
        // A new speech level, then a new length: the evaluation derived from the last (the zone
        // kept, then the zone kept and the spill surfaces new) gives the command line's figures.
        activate(coverageWindow);
        typeAndConfirm(coverageControl(coverageWindow, "speechLevelField"), "66");
        compare(coverage().stiMinText.length > 0, true);
        typeAndConfirm(coverageControl(coverageWindow, "roomLengthField"), "28");
        var changed = ["--near", "3", "--far", "25", "--room", "28,20,11",
                       "--rt", "2.2,2.2,2.2,1.8,2.2,2.2,2.2", "--noise", "50,40,40,40,40,40,40",
                       "--speech-level", "66"];
        var again = CoverageTesting.runExporter(
                    ["--model", "KR470T", "--balance", "-0.6", "--assess"].concat(changed));
        compare(again.exitCode, 0, again.standardError);
        var changedRow = again.standardOutput.split("\n")[1].split(",");
        compare(coverage().stiMinText, changedRow[5]);
        compare(coverage().stiMeanText, changedRow[6]);
        compare(coverage().spillText, changedRow[7] + " dB");
        typeAndConfirm(coverageControl(coverageWindow, "roomLengthField"), "32");
        typeAndConfirm(coverageControl(coverageWindow, "speechLevelField"), "72");

        var folder = CoverageTesting.newFolder();
        CoverageTesting.answerSaveDialog(folder + "/hall.csv");
        mouseClick(coverageControl(coverageWindow, "saveDataButton"));
        verify(!coverage().messageIsError, coverage().message);
        var reference = CoverageTesting.newFolder();
        var run = CoverageTesting.runExporter(["--model", "KR470T", "--balance", "-0.6",
                                               "--coverage", reference + "/hall"].concat(room));
        compare(run.exitCode, 0, run.standardError);
        var sti = CoverageTesting.readText(folder + "/hall_sti.csv");
        verify(sti.indexOf("distance_m,height_m,sti") === 0, sti.slice(0, 80));
        compare(sti, CoverageTesting.readText(reference + "/hall_sti.csv"));

        // Everything the room shows fits at the minimum size.
        coverageWindow.width = coverageWindow.minimumWidth;
        coverageWindow.height = coverageWindow.minimumHeight;
        tryCompare(coverageWindow.contentItem, "height", coverageWindow.minimumHeight);
        waitForRendering(coverageWindow.contentItem, 100);
        checkLayout(coverageWindow, "minimum with a room");
        coverageWindow.width = 1240;
        coverageWindow.height = 920;

        // A zone beyond the rear wall: said in red, as the command line says it, and no STI.
        activate(coverageWindow);
        typeAndConfirm(coverageControl(coverageWindow, "roomLengthField"), "20");
        var problem = coverageControl(coverageWindow, "roomProblem");
        verify(problem.visible && !readouts.visible && !coverage().hasRoom);
        verify(isNaN(coverage().stiMin));
        run = CoverageTesting.runExporter(["--model", "KR470T", "--assess", "--near", "3",
                                           "--far", "25", "--room", "20,20,11", "--rt", "2.2"]);
        compare(run.exitCode, 2);
        verify(problem.text !== "" && run.standardError.indexOf(problem.text) !== -1,
               problem.text + " | " + run.standardError);
    }

    // With a room, Fit for intelligibility finds the command line's best state, says its figures,
    // and Apply steers to it; the STI map then shows inside the room only.
    function test_roomFitAndMap() {
        var coverageWindow = openCoverage();
        setZone(coverageWindow, "3", "10", "1.2");
        mouseClick(coverageControl(coverageWindow, "roomSwitch"));
        typeAndConfirm(coverageControl(coverageWindow, "roomLengthField"), "14");
        verify(coverage().hasRoom, coverage().roomProblem);
        coverage().fitObjective = "sti";
        compare(coverageControl(coverageWindow, "objectiveChoice").currentText, "Intelligibility");
        mouseClick(coverageControl(coverageWindow, "fitButton"));
        tryVerify(function () { return coverage().fitText !== ""; }, 30000, "no fit");
        var run = CoverageTesting.runExporter(["--model", coverage().modelName, "--fit",
                                               "--objective", "sti", "--near", "3", "--far", "10",
                                               "--room", "14,20,12", "--rt", "2.5"]);
        compare(run.exitCode, 0, run.standardError);
        var row = run.standardOutput.split("\n")[1].split(",");
        var expected = "Best for intelligibility: focal " + row[1] + "-" + row[2] + " %, balance "
                + row[3] + ", STI min " + row[5] + " (";
        var fitText = coverageControl(coverageWindow, "fitText").text;
        verify(fitText.indexOf(expected) === 0, fitText + " | " + expected);
        verify(fitText.indexOf("), spread " + row[4] + " dB, spill " + row[7] + " dB; now STI min "
                               + coverage().stiMinText) !== -1, fitText);
        mouseClick(coverageControl(coverageWindow, "applyButton"));
        tryCompare(coverage(), "stiMinText", row[5]);

        // A spill limit no state keeps: said as the command line says it, and nothing to apply.
        coverage().spillLimitDb = -40;
        coverage().spillLimitEnabled = true;
        compare(coverage().fitText, "");
        mouseClick(coverageControl(coverageWindow, "fitButton"));
        tryVerify(function () { return coverage().fitText !== ""; }, 30000, "no fit");
        compare(coverage().fitText, "No state of " + coverage().modelName
                + " keeps the spill within -40.00 dB.");
        verify(!coverageControl(coverageWindow, "applyButton").enabled);
        run = CoverageTesting.runExporter(["--model", coverage().modelName, "--fit", "--objective",
                                           "sti", "--max-spill", "-40", "--near", "3", "--far",
                                           "10", "--room", "14,20,12", "--rt", "2.5"]);
        compare(run.exitCode, 1);
        verify(run.standardError.indexOf("no state of " + coverage().modelName
                                         + " keeps the spill within -40 dB") !== -1,
               run.standardError);
        coverage().spillLimitEnabled = false;

        // Every model, ranked as the command line ranks them, their rows fitting the window.
        mouseClick(coverageControl(coverageWindow, "fitAllButton"));
        tryVerify(function () { return coverage().fitRanking.length > 0; }, 120000, "no ranking");
        run = CoverageTesting.runExporter(["--model", "any", "--fit", "--objective", "sti",
                                           "--near", "3", "--far", "10", "--room", "14,20,12",
                                           "--rt", "2.5"]);
        compare(run.exitCode, 0, run.standardError);
        var rows = run.standardOutput.trim().split("\n").slice(1);
        compare(coverage().fitRanking.length, rows.length);
        for (var r = 0; r < rows.length; ++r) {
            var cells = rows[r].split(",");
            var shown = coverage().fitRanking[r];
            compare(shown.modelName + "," + shown.focalMin + "," + shown.focalMax + ","
                    + shown.balance.toFixed(2) + "," + shown.stiMin.toFixed(3),
                    [cells[0], cells[1], cells[2], cells[3], cells[5]].join(","));
        }
        waitForRendering(coverageWindow.contentItem, 100);
        checkLayout(coverageWindow, "ranked with a room");

        // Below the fold at the opening size while the room is on.
        var scroller = coverageControl(coverageWindow, "coverageScroller");
        var stiButton = coverageControl(coverageWindow, "stiMapButton");
        scroller.contentY = scroller.contentHeight - scroller.height;
        waitForRendering(coverageWindow.contentItem, 100);
        mouseClick(stiButton);
        compare(coverage().sideViewMode, "sti");
        tryVerify(function () { return coverage().stiMapReady; }, 20000, "no STI map");
        verify(coverage().stiAt(10, 1.2) > 0 && coverage().stiAt(10, 1.2) <= 1);
        verify(isNaN(coverage().stiAt(20, 1.2)), "an STI beyond the rear wall");
        var hover = coverageControl(coverageWindow, "sideView").describePoint(
                    coverageControl(coverageWindow, "sideView").width / 8,
                    coverageControl(coverageWindow, "sideView").height * 0.8);
        verify(/: STI \d\.\d\d \([A-JU]\+?\)$/.test(hover), hover);
    }

    // A design with a room opens with it in the window, saves it back as it was, and the
    // command line reads the saved design to the same figures; one without a room switches the
    // room off.
    function test_designRoom() {
        var folder = CoverageTesting.newFolder();
        var path = folder + "/stage-left.velarix";
        verify(CoverageTesting.writeText(path, CoverageTesting.roomDesign()));
        var coverageWindow = openCoverage();
        window.openDesignFile(path);
        verify(!control("designDocument").messageIsError, control("designDocument").message);
        verify(coverageControl(coverageWindow, "roomSwitch").checked);
        compare(coverage().roomMap, { length: 30, width: 20, height: 12,
                                      reverberation: [2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4],
                                      noise: [45, 40, 35, 30, 25, 20, 15], speechLevel: 72 });
        compare(coverageControl(coverageWindow, "reverberationField2").text, "2.20");
        compare(coverageControl(coverageWindow, "reverberationAllField").text, "");
        compare(coverageControl(coverageWindow, "objectiveChoice").currentText, "Intelligibility");
        verify(coverage().spillLimitEnabled);
        compare(coverage().maxSpillDb, -6);
        var designLine = coverageControl(coverageWindow, "designLine");
        compare(designLine.text, "Design stage-left: Stage left");

        verify(control("designDocument").save(folder + "/again.velarix"));
        var run = CoverageTesting.runExporter(["--design", folder + "/again.velarix", "--assess"]);
        compare(run.exitCode, 0, run.standardError);
        var row = run.standardOutput.split("\n")[1].split(",");
        tryCompare(coverage(), "stiMinText", row[5]);
        compare(coverage().spillText, row[7] + " dB");
        var saved = CoverageTesting.readText(folder + "/again.velarix");
        verify(saved.indexOf('"fitObjective": "sti"') !== -1, saved);

        // The report from the window gives the same STI figures.
        CoverageTesting.answerSaveDialog(folder + "/again.pdf");
        mouseClick(coverageControl(coverageWindow, "saveReportButton"));
        verify(!coverage().messageIsError, coverage().message);
        var text = CoverageTesting.pdfText(folder + "/again.pdf").replace(/\s+/g, " ");
        var figures = "STI lowest " + row[5] + " (" + coverage().stiQualification + "), mean "
                + row[6];
        verify(text.indexOf(figures) !== -1, figures + " not in " + text);
        verify(text.indexOf("spill at most -6.00 dB") !== -1, text);

        activate(coverageWindow);
        typeAndConfirm(coverageControl(coverageWindow, "roomWidthField"), "18");
        compare(designLine.text, "Design again (modified): Stage left");
        coverage().roomWidth = 20;
        compare(designLine.text, "Design again: Stage left");
        coverage().fitObjective = "spread";
        compare(designLine.text, "Design again (modified): Stage left");

        var plain = folder + "/plain.velarix";
        verify(CoverageTesting.writeText(plain, JSON.stringify({
            format: "velarix-design", version: 1, writtenBy: "test", model: "KR470T",
            focalMin: 10, focalMax: 80, balance: -0.25, columnHeight: 2.3, mountingHeight: 3,
            listeningHeight: 1.2, audience: { near: 4, far: 20.5, farListeningHeight: 2.2 } })));
        window.openDesignFile(plain);
        verify(!coverage().roomEnabled && !coverageControl(coverageWindow, "roomSwitch").checked);
        compare(coverage().maxSpillDb, Infinity);
    }

    // A malformed room is refused with the command line's line, and nothing changes.
    function test_malformedRoomDesign_data() {
        return CoverageTesting.malformedRoomDesigns();
    }

    function test_malformedRoomDesign(data) {
        var folder = CoverageTesting.newFolder();
        var path = folder + "/bad.velarix";
        verify(CoverageTesting.writeText(path, data.text));
        window.openDesignFile(path);
        compare(control("designDocument").message,
                "bad.velarix was not opened: " + data.message + ". Nothing was changed.");
        verify(!coverage().roomEnabled);
        var run = CoverageTesting.runExporter(["--design", path, "--assess"]);
        compare(run.exitCode, 2);
        verify(run.standardError.indexOf("--design " + path + ": " + data.message + "\n") !== -1,
               run.standardError);
    }
}
