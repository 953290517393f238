// The main window with the real controller, seen through its controls and the controller's
// diagnostic lines.
import QtQuick 2.7
import QtQuick.Window 2.2
import QtTest 1.2
import VelarixTesting 1.0
import "../shared"

WindowTestCase {
    name: "MainWindow"

    function test_startState() {
        compare(window.title, ":: Velarix Rividaze Zuzu ::");
        compare(window.width, 640);
        compare(window.height, 400);

        var logo = control("logo");
        compare(logo.status, Image.Ready, "the logo did not load from the resource bundle");
        compare(logo.width, 150);

        var combo = control("columnModelSelection");
        compare(combo.count, 6);
        var names = [];
        for (var i = 0; i < combo.count; ++i)
            names.push(combo.textAt(i));
        compare(names, ["KR210M", "KR330M", "KR330T", "KR470M", "KR470T", "KR560M"]);
        compare(combo.currentIndex, 1);
        compare(combo.displayText, "KR330M");

        var range = control("columnRangeSlider");
        compare(range.first.value, 0);
        compare(range.second.value, 100);
        compare(control("focalMin").text, "0");
        compare(control("focalMax").text, "100");

        var balance = control("columnBalanceSlider");
        compare(balance.value, 0);
        compare(balance.position, 0.5, "the balance handle is centred");
        compare(control("balanceVal").text, "0");

        verify(!control("heightModel").visible);
        var spin = control("heightspinbox");
        compare(spin.value, 230, "2.3 m in hundredths");
        compare(spin.displayText, "2.30");

        var footer = control("footer");
        verify(footer.text.length > 0);
        compare(footer.lineCount, 1);

        // The combo box's first row and the controller's default model agree by declaration: the
        // window does not choose a model at start. What else the controller hears of the declared
        // initial values depends on the toolkit; a height it hears is the declared 2.3 m.
        compare(startLines.filter(function (line) {
            return line.indexOf("Model changed to") === 0;
        }), []);
        startLines.filter(function (line) {
            return line.indexOf("Column height:") === 0;
        }).forEach(function (line) {
            compare(line, "Column height:  2.3");
        });
        compare(startWarnings, [], "the window warned while loading");
    }

    // The first handle ends where the controller clamps it, whatever the mouse did.
    function test_draggedHandleRestsOnAcceptedValue_data() {
        return [
            { tag: "first handle beyond 25", handle: "first", to: 0.6, accepted: 25,
              field: "focalMin", line: "focalMin changed to :" },
            { tag: "second handle below 50", handle: "second", to: 0.2, accepted: 50,
              field: "focalMax", line: "focalMax changed to :" },
        ];
    }

    function test_draggedHandleRestsOnAcceptedValue(data) {
        var slider = control("columnRangeSlider");
        var node = slider[data.handle];
        var handle = node.handle;
        var y = handle.y + handle.height / 2;
        var fromX = handle.x + handle.width / 2;
        // The handle's centre travels from leftPadding + width / 2 over availableWidth - width.
        var toX = slider.leftPadding + handle.width / 2
                + data.to * (slider.availableWidth - handle.width);
        DiagnosticLog.take();

        mousePress(slider, fromX, y);
        mouseMove(slider, (fromX + toX) / 2, y);
        mouseMove(slider, toX, y);
        mouseRelease(slider, toX, y);

        compare(node.value, data.accepted);
        compare(control(data.field).text, String(data.accepted));
        var lines = linesStartingWith(data.line);
        verify(lines.length > 0, "the controller was not called");
        compare(lines[lines.length - 1], data.line + " " + data.accepted);
        fuzzyCompare(handle.x + handle.width / 2, slider.leftPadding + handle.width / 2
                     + node.position * (slider.availableWidth - handle.width), 1,
                     "the handle is drawn where its value is");
    }

    // Inside the accepted range the controller rounds to whole percent, and the handle follows.
    function test_draggedHandleRestsOnWholePercent() {
        var slider = control("columnRangeSlider");
        var handle = slider.first.handle;
        var y = handle.y + handle.height / 2;
        var toX = slider.leftPadding + handle.width / 2 + 0.123 * (slider.availableWidth - handle.width);
        DiagnosticLog.take();

        mouseDrag(slider, handle.x + handle.width / 2, y, toX - handle.x - handle.width / 2, 0);

        var value = slider.first.value;
        compare(value, Math.round(value), "a whole percent");
        verify(Math.abs(value - 12.3) <= 1.5, "near where the mouse left it: " + value);
        var lines = linesStartingWith("focalMin changed to :");
        compare(lines[lines.length - 1], "focalMin changed to : " + value);
        compare(control("focalMin").text, String(value));
    }

    // Typed focal values are read up to their first non-digit, then go through the controller.
    function test_typedFocalValue_data() {
        return [
            { tag: "12,5 gives 12", field: "focalMin", typed: "12,5", accepted: 12,
              line: "focalMin changed to :" },
            { tag: "7.9 gives 7", field: "focalMin", typed: "7.9", accepted: 7,
              line: "focalMin changed to :" },
            { tag: "30 is clamped to 25", field: "focalMin", typed: "30", accepted: 25,
              line: "focalMin changed to :" },
            { tag: "75,5 gives 75", field: "focalMax", typed: "75,5", accepted: 75,
              line: "focalMax changed to :" },
            { tag: "40 is raised to 50", field: "focalMax", typed: "40", accepted: 50,
              line: "focalMax changed to :" },
        ];
    }

    function test_typedFocalValue(data) {
        var slider = control("columnRangeSlider");
        var node = data.field === "focalMin" ? slider.first : slider.second;
        DiagnosticLog.take();

        typeAndConfirm(control(data.field), data.typed);

        compare(node.value, data.accepted);
        compare(control(data.field).text, String(data.accepted));
        // The controller rounds what it receives (12.5 would come back as 13): every value it
        // answered with is the expected one.
        var lines = linesStartingWith(data.line);
        verify(lines.length > 0, "the controller was not called");
        lines.forEach(function (line) {
            compare(line, data.line + " " + data.accepted);
        });
    }

    // Both decimal separators are read; the slider bounds the number and tells the controller.
    function test_typedBalance_data() {
        return [
            { tag: "decimal comma", typed: "0,25", slider: 0.25, shown: "0.25", line: "0.25" },
            { tag: "decimal point", typed: "0.25", slider: 0.25, shown: "0.25", line: "0.25" },
            { tag: "negative", typed: "-0,5", slider: -0.5, shown: "-0.5", line: "-0.5" },
            // Shown as the controller rounds it, halves away from zero.
            { tag: "negative half a hundredth", typed: "-0,125", slider: -0.125, shown: "-0.13",
              line: "-0.13" },
            { tag: "half a hundredth", typed: "0.375", slider: 0.375, shown: "0.38", line: "0.38" },
            { tag: "beyond the range", typed: "5", slider: 1, shown: "1", line: "1" },
            { tag: "below the range", typed: "-2.5", slider: -1, shown: "-1", line: "-1" },
            // Not acceptable to the field: Return changes nothing.
            { tag: "unfinished number", typed: "0,", slider: 0, shown: "0", line: null },
        ];
    }

    function test_typedBalance(data) {
        var slider = control("columnBalanceSlider");
        var field = control("balanceVal");
        DiagnosticLog.take();

        typeAndConfirm(field, data.typed);

        compare(slider.value, data.slider);
        compare(field.text, data.shown);
        compare(linesStartingWith("spatialBalance changed to :"),
                data.line === null ? [] : ["spatialBalance changed to : " + data.line]);
    }

    function test_numConvert_data() {
        return [
            { tag: "decimal comma", text: "0,25", number: 0.25 },
            { tag: "decimal point", text: "0.25", number: 0.25 },
            { tag: "signed comma", text: "-1,5", number: -1.5 },
            { tag: "integer", text: "7", number: 7 },
            { tag: "leading number only", text: "2.5 m", number: 2.5 },
        ];
    }

    function test_numConvert(data) {
        compare(window.numConvert(data.text), data.number);
    }

    // A typed name that matches no model becomes a row; choosing it changes nothing in the
    // controller, choosing a catalogue row afterwards does.
    function test_appendedModelRow() {
        var combo = control("columnModelSelection");
        DiagnosticLog.take();

        appendModelRow("KR999X");
        compare(DiagnosticLog.take(), [], "typing a name does not choose a model");

        chooseModelRow(6);
        compare(combo.currentIndex, 6);
        compare(combo.displayText, "KR999X");
        compare(DiagnosticLog.take(), [], "the controller ignores a row outside its catalogue");

        // Still the default model.
        typeAndConfirm(control("balanceVal"), "0,5");
        compare(linesStartingWith("Model name:"), ["Model name:  KR330M"]);

        chooseModelRow(3);
        var lines = DiagnosticLog.take();
        compare(lines[0], "Model changed to  KR470M  (code 3 )");
        compare(lines.filter(function (line) { return line.indexOf("Number of steps:") === 0; }),
                ["Number of steps:  6"]);
    }

    // The hidden height spin box counts hundredths of a metre and shows metres in its locale.
    function test_heightText_data() {
        return [
            { tag: "2.30", text: "2.30", value: 230 },
            { tag: "2.3", text: "2.3", value: 230 },
            { tag: "4.56", text: "4.56", value: 456 },
            { tag: "1.2", text: "1.2", value: 120 },
            { tag: "10", text: "10", value: 1000 },
        ];
    }

    function test_heightText(data) {
        var spin = control("heightspinbox");
        // Strictly: the spin box would cut 455.99999999999994 down to 455.
        verify(spin.valueFromText(data.text, spin.locale) === data.value,
               String(spin.valueFromText(data.text, spin.locale)));
        verify(spin.valueFromText(spin.textFromValue(data.value, spin.locale), spin.locale)
               === data.value);
        compare(spin.textFromValue(data.value, spin.locale),
                Number(data.value / 100).toLocaleString(Qt.locale(), 'f', 2));
    }

    function test_heightChangesReachController() {
        var spin = control("heightspinbox");
        DiagnosticLog.take();
        spin.increase();
        compare(spin.value, 231);
        compare(linesStartingWith("columnHeight changed to :"), ["columnHeight changed to : 2.31"]);

        // Typed metres, as they would be if the row were shown.
        control("heightModel").visible = true;
        typeAndConfirm(spin.contentItem, "4.56");
        compare(spin.value, 456);
        compare(spin.displayText, "4.56");
        compare(linesStartingWith("columnHeight changed to :"), ["columnHeight changed to : 4.56"]);
    }

    // Every control lies inside the window, and the parts stacked from the top do not overlap,
    // at the opening size and at the minimum.
    function test_layoutFits_data() {
        return [
            { tag: "opening size 640 x 400", width: 640, height: 400 },
            { tag: "minimum size 450 x 320", width: 450, height: 320 },
        ];
    }

    function test_layoutFits(data) {
        compare(window.minimumWidth, 450);
        compare(window.minimumHeight, 320);
        window.width = data.width;
        window.height = data.height;
        tryCompare(window.contentItem, "width", data.width);
        tryCompare(window.contentItem, "height", data.height);
        ["column", "columnModel", "columnRange", "columnBalance", "saveButtons"].forEach(
            function (layout) { waitForItemPolished(control(layout)); });

        function box(name, item) {
            var topLeft = item.mapToItem(window.contentItem, 0, 0);
            return { name: name, left: topLeft.x, top: topLeft.y,
                     right: topLeft.x + item.width, bottom: topLeft.y + item.height };
        }
        // The value fields' frames reach 5 above the fields; buttons draw inside their insets.
        function frameBox(name) {
            var field = control(name);
            return box(name + " frame", field.children[0]);
        }
        function buttonBox(name) {
            return box(name, control(name).background);
        }

        var stacked = [
            box("logo", control("logo")),
            box("title", control("pageTitle")),
            box("model row", control("columnModelSelection")),
            box("range row", control("columnRangeSlider")),
            frameBox("focalMin"),
            frameBox("focalMax"),
            box("balance row", control("columnBalanceSlider")),
            frameBox("balanceVal"),
            buttonBox("saveBtnCatt"),
            buttonBox("saveBtnEase"),
            box("footer", control("footer")),
        ];
        stacked.forEach(function (b) {
            verify(b.left >= 0 && b.top >= 0 && b.right <= data.width && b.bottom <= data.height,
                   b.name + " lies outside the window: " + JSON.stringify(b));
        });
        // Top to bottom: logo, title, the three rows, the buttons, the footer.
        var bands = [["logo"], ["title"], ["model row"], ["range row", "focalMin frame",
                     "focalMax frame"], ["balance row", "balanceVal frame"],
                     ["saveBtnCatt", "saveBtnEase"], ["footer"]];
        function band(names) {
            var members = stacked.filter(function (b) { return names.indexOf(b.name) !== -1; });
            return { top: Math.min.apply(null, members.map(function (b) { return b.top; })),
                     bottom: Math.max.apply(null, members.map(function (b) { return b.bottom; })) };
        }
        for (var i = 1; i < bands.length; ++i) {
            verify(band(bands[i]).top >= band(bands[i - 1]).bottom,
                   bands[i][0] + " overlaps " + bands[i - 1][0]);
        }
    }

    // At the size it opens with, the window keeps the declared gaps.
    function test_declaredGapsAtOpeningSize() {
        var logo = control("logo");
        var title = control("pageTitle");
        var footer = control("footer");
        compare(logo.y, 5);
        compare(title.y, logo.y + logo.height + 20);
        compare(footer.y + footer.height, window.height - 10);
        var firstRow = control("columnModel");
        compare(firstRow.mapToItem(window.contentItem, 0, 0).y, title.y + title.height + 20);
    }

    // The control that has the keyboard focus: the named control whose item or part holds it, a
    // range handle by its own name.
    function focusedControl() {
        var range = control("columnRangeSlider");
        if (range.first.handle.activeFocus)
            return "first handle";
        if (range.second.handle.activeFocus)
            return "second handle";
        for (var item = window.activeFocusItem; item; item = item.parent) {
            if (item.objectName !== "")
                return item.objectName;
        }
        return "";
    }

    // Tab and Shift+Tab go through every control in reading order and round again; the buttons
    // show a frame while they have the focus from the keyboard.
    function test_tabOrder() {
        var order = ["designMenuButton", "coverageButton", "columnModelSelection", "first handle",
                     "second handle", "focalMin", "focalMax", "columnBalanceSlider", "balanceVal",
                     "saveBtnCatt", "saveBtnEase"];
        var framed = ["designMenuButton", "coverageButton", "saveBtnCatt", "saveBtnEase"];
        function compareFrames(focused) {
            framed.forEach(function (name) {
                compare(control(name + "FocusFrame").visible, name === focused,
                        "focus frame of " + name + " with " + focused + " focused");
            });
        }
        window.contentItem.forceActiveFocus();
        var seen = [];
        for (var i = 0; i <= order.length; ++i) {
            keyClick(Qt.Key_Tab);
            seen.push(focusedControl());
            compareFrames(seen[i]);
        }
        compare(seen, order.concat([order[0]]), "Tab");
        seen = [];
        for (i = 0; i < order.length; ++i) {
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            seen.push(focusedControl());
        }
        compare(seen, order.slice().reverse(), "Shift+Tab");
    }

    // Page Up and Page Down move the balance by a tenth and a range handle by its step; the
    // controller's answer is shown as after any other change.
    function test_pageKeys_data() {
        return [
            { tag: "balance up", focus: "balance", keys: [Qt.Key_PageUp], value: 0.1,
              field: "balanceVal" },
            { tag: "balance down twice", focus: "balance", keys: [Qt.Key_PageDown, Qt.Key_PageDown],
              value: -0.2, field: "balanceVal" },
            { tag: "first handle up", focus: "first", keys: [Qt.Key_PageUp], value: 10,
              field: "focalMin" },
            // 30 is beyond what the controller accepts for the start.
            { tag: "first handle up thrice", focus: "first",
              keys: [Qt.Key_PageUp, Qt.Key_PageUp, Qt.Key_PageUp], value: 25, field: "focalMin" },
            { tag: "second handle down", focus: "second", keys: [Qt.Key_PageDown], value: 90,
              field: "focalMax" },
        ];
    }

    function test_pageKeys(data) {
        var range = control("columnRangeSlider");
        var balance = control("columnBalanceSlider");
        var focused = { balance: balance, first: range.first.handle, second: range.second.handle };
        var value = { balance: function () { return balance.value; },
                      first: function () { return range.first.value; },
                      second: function () { return range.second.value; } };
        focused[data.focus].forceActiveFocus();
        verify(focused[data.focus].activeFocus);

        data.keys.forEach(function (key) { keyClick(key); });

        compare(value[data.focus](), data.value);
        compare(control(data.field).text, String(data.value));
    }

    // After every finished edit, acceptable or not, a field shows the value its control holds.
    // `before` puts the control somewhere first; `finish` is the key that ends the edit (Tab
    // leaves the field).
    function test_finishedEditShowsControlValue_data() {
        return [
            { tag: "-0,125 into focalMin", field: "focalMin", typed: "-0,125", finish: Qt.Key_Return,
              shown: "0" },
            { tag: "0,9 into focalMin: the same whole percent", field: "focalMin", typed: "0,9",
              finish: Qt.Key_Return, shown: "0" },
            { tag: "focalMin at 25 emptied", before: "30", field: "focalMin", typed: "",
              finish: Qt.Key_Return, shown: "25" },
            { tag: "focalMax emptied and left", field: "focalMax", typed: "", finish: Qt.Key_Tab,
              shown: "100" },
            { tag: "200 into balanceVal at 1", before: "5", field: "balanceVal", typed: "200",
              finish: Qt.Key_Return, shown: "1" },
            { tag: "unfinished balance left", field: "balanceVal", typed: "0,", finish: Qt.Key_Tab,
              shown: "0" },
            { tag: "unfinished balance with Enter", field: "balanceVal", typed: "-", finish: Qt.Key_Enter,
              shown: "0" },
        ];
    }

    function test_finishedEditShowsControlValue(data) {
        var range = control("columnRangeSlider");
        var held = { focalMin: function () { return range.first.value; },
                     focalMax: function () { return range.second.value; },
                     balanceVal: function () { return control("columnBalanceSlider").value; } };
        var field = control(data.field);
        if (data.before !== undefined)
            typeAndConfirm(field, data.before);

        typeInto(field, data.typed);
        if (data.typed === "")
            keyClick(Qt.Key_Backspace);
        compare(field.text, data.typed, "typed");
        keyClick(data.finish);

        compare(field.text, data.shown);
        compare(String(held[data.field]()), data.shown);
    }

    // Text in the Model box that names a model, in any letter case, with blanks around it or
    // completed by the box, is taken exactly as choosing it from the list when the user presses
    // Return or leaves the box (Tab, or a click on a save button): the box then shows the model's
    // own name, and the controller, the coverage preview and the next export follow. Another name
    // becomes a row at the second Return that the controller ignores, and the corner says which
    // model the exports hold while the box shows no model; a blank text never becomes a row.
    // `keys` are typed one at a time; `finish` is "return", "tab" or "save" (the save click).
    function test_typedModelName_data() {
        return [
            { tag: "lower case, Return", keys: "kr210m", finish: "return", rows: 6,
              shown: "KR210M", model: "KR210M", code: 0 },
            { tag: "as listed, Return", keys: "KR560M", finish: "return", rows: 6,
              shown: "KR560M", model: "KR560M", code: 5 },
            { tag: "trailing blank, Return", keys: "KR210M ", finish: "return", rows: 6,
              shown: "KR210M", model: "KR210M", code: 0 },
            { tag: "mixed case, Tab", keys: "Kr470t", finish: "tab", rows: 6, shown: "KR470T",
              model: "KR470T", code: 4 },
            { tag: "completed by the box, Tab", keys: "kr330t", finish: "tab", rows: 6,
              shown: "KR330T", model: "KR330T", code: 2 },
            { tag: "blanks around it, left by the save click", keys: " kr470m  ", finish: "save",
              rows: 6, shown: "KR470M", model: "KR470M", code: 3 },
            // Leaving the box with the model in use is no new choice: only its spelling changes.
            { tag: "the current model, Tab", keys: "kr330m", finish: "tab", rows: 6,
              shown: "KR330M", model: "KR330M" },
            { tag: "unknown name, two Returns", keys: "KR999X", finish: "return", returns: 2,
              rows: 7, shown: "KR999X", model: "KR330M",
              note: "KR999X is not a model: exports stay KR330M" },
            { tag: "unknown name, Tab", keys: "KR999X", finish: "tab", rows: 6, shown: "KR999X",
              model: "KR330M", note: "KR999X is not a model: exports stay KR330M" },
            { tag: "empty text", keys: "", finish: "return", returns: 2, rows: 6, shown: "",
              model: "KR330M", note: "The Model box is empty: exports stay KR330M" },
            { tag: "blank text", keys: "   ", finish: "return", returns: 2, rows: 6, shown: "",
              model: "KR330M", note: "The Model box is empty: exports stay KR330M" },
        ];
    }

    function test_typedModelName(data) {
        var combo = control("columnModelSelection");
        var folder = ExportFiles.newFolder();
        DiagnosticLog.take();

        typeInto(combo.contentItem, data.keys);
        if (data.keys === "")
            keyClick(Qt.Key_Backspace);
        SaveDialogs.answerWith(folder + "/typed.xglc");
        if (data.finish === "save") {
            mouseClick(control("saveBtnEase"));
        } else {
            var returns = data.returns === undefined ? 1 : data.returns;
            for (var i = 0; i < returns; ++i)
                keyClick(data.finish === "tab" ? Qt.Key_Tab : Qt.Key_Return);
            verify(data.finish !== "tab" || !combo.activeFocus, "Tab did not leave the box");
        }

        compare(combo.count, data.rows);
        compare(combo.editText.trim(), data.shown);
        compare(linesStartingWith("Model changed to"), data.code === undefined ? []
                : ["Model changed to  " + data.model + "  (code " + data.code + " )"]);
        compare(ControllerReference.stateOf(control("velarix")).model, data.model);
        compare(control("coveragePreview").modelName, data.model);
        compare(window.modelNote, data.note === undefined ? "" : data.note);
        if (data.note !== undefined) {
            var message = control("designMessage");
            verify(message.visible, "the note is not shown");
            verify(message.text.indexOf(data.note) !== -1, message.text);
        }

        if (data.finish !== "save")
            mouseClick(control("saveBtnEase"));
        compare(SaveDialogs.dialogs().length, 1, "save dialogs opened");
        var proposed = SaveDialogs.dialogs()[0].fileName;
        verify(proposed.indexOf("-Velarix_" + data.model + "_custom.xglc") !== -1, proposed);
        var run = ExportFiles.runExporter(["--model", data.model, "--format", "ease", "--output",
                                           folder + "/reference.xglc"]);
        compare(run.exitCode, 0, run.standardError);
        var saved = ExportFiles.bytes(folder + "/typed.xglc");
        verify(saved.length > 0, "nothing saved");
        verify(saved === ExportFiles.bytes(folder + "/reference.xglc"),
               "the saved file is not the exporter's for " + data.model);
        compare(combo.editText.trim(), data.shown, "after the save");
    }

    // Applying a steering (a fitted state, an opened design) moves the controls as a user would:
    // the controller hears the model, then each handle, the balance and the height, and holds the
    // accepted values; an adjusted value shows where the control rests.
    function test_applySteering() {
        DiagnosticLog.take();
        var held = window.applySteering(4, 10, 80, -0.25, 3.0);
        compare(linesStartingWith("").filter(function (line) {
            return /changed to/.test(line);
        }), ["Model changed to  KR470T  (code 4 )", "focalMin changed to : 10",
             "focalMax changed to : 80", "spatialBalance changed to : -0.25",
             "columnHeight changed to : 3"]);
        var state = ControllerReference.stateOf(control("velarix"));
        compare([state.model, state.focalMin, state.focalMax, state.balance, state.height],
                ["KR470T", 10, 80, -0.25, 3]);
        compare(control("coveragePreview").modelName, "KR470T");
        compare(control("focalMin").text, "10");

        // The same model again is no change of the model; a start beyond 25 rests at 25.
        held = window.applySteering(4, 30, 80, -0.25);
        compare(linesStartingWith("Model changed"), []);
        compare(held.focalMin, 25);
        compare(ControllerReference.stateOf(control("velarix")).focalMin, 25);
    }

    // The corner's messages never cover the Model box, at the minimum size either: one that would
    // reach down to it keeps to its right.
    function test_messageNeverCoversModelBox_data() {
        return [
            { tag: "minimum size, long message", width: 450, height: 320, long: true },
            { tag: "minimum size, model note", width: 450, height: 320, note: "KR999X" },
            { tag: "opening size, long message", width: 640, height: 400, long: true },
            { tag: "opening size, short message", width: 640, height: 400, long: false },
        ];
    }

    function test_messageNeverCoversModelBox(data) {
        window.width = data.width;
        window.height = data.height;
        var combo = control("columnModelSelection");
        if (data.note !== undefined) {
            typeInto(combo.contentItem, data.note);
            keyClick(Qt.Key_Tab);
        } else {
            window.showCornerMessage(data.long
                ? "stage-left-gallery-revision-3.velarix was not opened: \"audience\": the "
                  + "audience zone must lie from 1 m to 40 m in front of the column. Nothing was "
                  + "changed. Correct the design's audience zone in a text editor, or save the "
                  + "design again from the window once its zone is set."
                : "Saved x.xglc.", data.long);
        }
        var message = control("designMessage");
        tryVerify(function () { return message.opened; }, 5000, "the message did not open");
        var box = combo.mapToItem(window.contentItem, 0, 0);
        var overlaps = message.x < box.x + combo.width && box.x < message.x + message.width
                && message.y < box.y + combo.height && box.y < message.y + message.height;
        verify(!overlaps, "the message (" + [message.x, message.y, message.width, message.height]
               + ") covers the Model box (" + [box.x, box.y, combo.width, combo.height] + ")");
        verify(message.x >= 0 && message.x + message.width <= window.width,
               "off the window: " + [message.x, message.width, window.width]);
    }

    // The coverage window opens beside this one: right of it, else left of it, else at the
    // screen's far edge, where it covers the least.
    function test_coverageWindowBeside() {
        window.x = 0;
        compare(window.besideX(300, 0, 1280), window.width + 8);
        window.x = 1280 - window.width;
        compare(window.besideX(300, 0, 1280), window.x - 8 - 300);
        window.x = 0;
        compare(window.besideX(1240, 0, 1280), 40);
        window.x = 600;
        compare(window.besideX(1240, 0, 1280), 0);

        window.x = 20;
        window.openCoverageWindow();
        var coverageWindow = control("coverageWindowLoader").item;
        tryVerify(function () { return coverageWindow.visible; }, 5000);
        compare(coverageWindow.x, window.besideX(coverageWindow.width, 0,
                                                 Screen.desktopAvailableWidth));
        coverageWindow.close();
    }
}
