// The program's main window: choose a column model, the focal range and the spatial balance, see
// the values the controller accepted, and save the column for EASE or CATT-Acoustic. A tool button
// in its top corner opens the coverage window (CoverageWindow.qml), which follows it live; the
// menu beside it opens and saves designs (a steering kept as a file) and traces exports back.
//
// The window keeps no state of its own beyond what its controls show: every change goes to the
// controller, and the focal handles rest on the values the controller returns. Controls carry
// their id as objectName so that tests can find them.
import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.2
import MyControls 1.0
import QtQuick.Controls.Material 2.2
import QtQuick.Window 2.2
import VelarixCoverage 1.0
import VelarixDesign 1.0
import "style.js" as Style
import "typednumber.js" as TypedNumber

ApplicationWindow {
    id: page
    visible: true
    width: 640
    height: 400
    minimumWidth: 450
    minimumHeight: 320
    title: ":: Velarix Rividaze Zuzu ::"
    background: Rectangle {
        color: "white"
    }
    Material.accent: Style.accent

    // Pixel size of the three value fields.
    property int defaultTextSize: 12

    // The window opens tall enough for every vertical gap of its layout. Shrunk below that (about
    // 385 pixels; the minimum is 320), the gaps close up evenly instead of pushing the save
    // buttons off the bottom edge; the controls themselves keep their sizes.
    readonly property real fullGaps: 5 + 20 + 20 + 10 + 10 + 20 + 10
    readonly property real gaplessHeight: logo.height + pageTitle.height + 3 * 40
                                          + 3 * column.spacing + saveButtons.implicitHeight
                                          + footerText.height
    readonly property real gapScale: Math.max(0, Math.min(1, (height - gaplessHeight) / fullGaps))

    // Typed numbers may use a decimal comma or a decimal point (the coverage window reads its
    // fields the same way).
    function numConvert(_text) {
        return TypedNumber.parse(_text);
    }

    Velarix {
        id: velarix
        objectName: "velarix"
    }

    // The coverage preview follows what the controller accepted: the model code it took (a row
    // outside the catalogue leaves the preview where it was), the focal handles where they rest
    // and the balance slider, whose value the preview rounds as the controller does.
    CoverageModel {
        id: coveragePreview
        objectName: "coveragePreview"
        focalMin: columnRangeSlider.first.value
        focalMax: columnRangeSlider.second.value
        balance: columnBalanceSlider.value
    }

    // The coverage window, made the first time it is asked for and kept (hidden when closed).
    Loader {
        id: coverageWindowLoader
        objectName: "coverageWindowLoader"
        active: false
        sourceComponent: Component {
            CoverageWindow {
                coverage: coveragePreview
                design: designDocument
                onApplyRequested: applySteering(modelCode, focalMinValue, focalMaxValue,
                                                balanceValue)
            }
        }
    }

    // Sets the window's controls to a steering as a user would: the model row (only when it is not
    // already the current catalogue row), both range handles, the balance slider and the hidden
    // height box, in that order. The controller therefore receives exactly the calls that a
    // user's changes make, and logs them; the coverage preview follows as always. Returns what
    // the controls hold afterwards, which is what the controller accepted.
    function applySteering(modelCode, focalMinValue, focalMaxValue, balanceValue, heightValue) {
        if (modelCode >= 0 && modelCode < 6) {
            if (columnModelSelection.currentIndex !== modelCode) {
                columnModelSelection.currentIndex = modelCode;
                columnModelSelection.activated(modelCode);
            }
            // Text still typed into the box gives way to the model now in use.
            columnModelSelection.editText = columnModelSelection.textAt(modelCode);
        }
        columnRangeSlider.first.value = focalMinValue;
        columnRangeSlider.second.value = focalMaxValue;
        columnBalanceSlider.value = balanceValue;
        if (heightValue !== undefined)
            heightspinbox.value = Math.round(heightValue * heightspinbox.factor);
        return {
            "model": columnModelSelection.currentIndex,
            "focalMin": columnRangeSlider.first.value,
            "focalMax": columnRangeSlider.second.value,
            "balance": Math.round(columnBalanceSlider.value * 100) / 100,
            "columnHeight": heightspinbox.value / heightspinbox.factor
        };
    }

    // Designs and exports: the file is read first, and only what it holds is applied through the
    // controls (so the controller logs it as a user's changes); a file that cannot be applied
    // changes nothing. The outcome shows for a while under the top-right corner.
    DesignDocument {
        id: designDocument
        objectName: "designDocument"
        controller: velarix
        coverage: coveragePreview
    }

    function openDesignFile(path) {
        if (path === "")
            return;
        var plan = designDocument.read(path);
        if (plan.model !== undefined) {
            applySteering(plan.model, plan.focalMin, plan.focalMax, plan.balance,
                          plan.columnHeight);
            designDocument.finishOpening();
        }
        showDesignMessage();
    }

    function openDesign() {
        openDesignFile(designDocument.chooseFileToOpen());
    }

    function saveDesign() {
        settleModelBox();
        var path = designDocument.chooseDesignFile();
        if (path === "") {
            showDesignMessage(); // why nothing was asked, if anything
            return;
        }
        designDocument.save(path);
        showDesignMessage();
    }

    // An export, exactly as a click on its save button: the controller asks for the file and
    // writes it; a written file is said in the corner, a failure in the controller's own box.
    function saveExport(format) {
        settleModelBox();
        designDocument.clearMessage();
        velarix.saveAsFile(format);
        showDesignMessage();
    }

    // A file dropped on the window opens as if chosen with "Open…"; only local files are taken.
    function openDroppedUrls(urls) {
        if (urls.length !== 1)
            return false;
        var path = designDocument.localFile(urls[0]);
        if (path === "")
            return false;
        openDesignFile(path);
        return true;
    }

    function showDesignMessage() {
        showCornerMessage(designDocument.message, designDocument.messageIsError);
    }

    // The steering report of the window's state, as the coverage window's "Save report…" writes
    // it (the coverage model holds the heights and the zone).
    function saveReport() {
        settleModelBox();
        var path = coveragePreview.chooseReportFile();
        if (path === "") {
            showCornerMessage(coveragePreview.message, coveragePreview.messageIsError);
            return;
        }
        coveragePreview.saveReport(path, velarix, designDocument.name, designDocument.notes,
                                   designDocument.modified);
        showCornerMessage(coveragePreview.message, coveragePreview.messageIsError);
    }

    // The last open or save's message shows for a while (longer for an error); a note on the
    // Model box stays as long as the box names no model.
    property string cornerMessage: ""
    property bool cornerMessageIsError: false
    property bool cornerMessageShown: false
    function showCornerMessage(text, isError) {
        cornerMessage = text;
        cornerMessageIsError = isError;
        cornerMessageShown = text !== "";
        if (cornerMessageShown)
            cornerMessageTimer.restart();
    }

    Timer {
        id: cornerMessageTimer
        interval: cornerMessageIsError ? 15000 : 6000
        onTriggered: cornerMessageShown = false
    }

    // The catalogue row whose model a text names, in any letter case and with blanks around it
    // ignored; -1 for none (rows a user appended are no models).
    function catalogueRowNamed(text) {
        var name = String(text).trim().toUpperCase();
        for (var row = 0; row < 6; ++row) {
            if (listModel.get(row).value === name)
                return row;
        }
        return -1;
    }

    // Text in the Model box that names a model is taken as choosing that row from the list, and
    // the box then shows the model's own name. With `onlyIfChanged` a name of the model already in
    // use only gets its own spelling back (leaving the box is no new choice). The combo box itself
    // makes the named row current when it loses the focus, without activating it: the model in
    // use is the one the coverage preview took from the controller. Returns whether a model was
    // chosen.
    function chooseTypedModel(onlyIfChanged) {
        var combo = columnModelSelection;
        var row = catalogueRowNamed(combo.editText);
        if (row === -1)
            return false;
        var chosen = !onlyIfChanged || row !== coveragePreview.modelCode;
        if (combo.currentIndex !== row)
            combo.currentIndex = row;
        if (chosen)
            combo.activated(row);
        combo.editText = combo.textAt(row);
        return chosen;
    }

    // Before anything is saved: a model name still being typed is taken, so that the file holds
    // the model the box shows.
    function settleModelBox() {
        chooseTypedModel(true);
    }

    // While the Model box shows no model (a row that is not one, other text, or nothing), the
    // corner says which model the exports hold.
    readonly property string modelNote: {
        var shown = columnModelSelection.editText.trim();
        if (catalogueRowNamed(shown) !== -1)
            return "";
        var inUse = coveragePreview.modelName;
        return shown === "" ? "The Model box is empty: exports stay " + inUse
                            : shown + " is not a model: exports stay " + inUse;
    }

    // The designs' shortcuts work in the coverage window too.
    Shortcut {
        sequence: "Ctrl+O"
        context: Qt.ApplicationShortcut
        onActivated: openDesign()
    }

    Shortcut {
        sequence: "Ctrl+S"
        context: Qt.ApplicationShortcut
        onActivated: saveDesign()
    }

    Shortcut {
        sequence: "Ctrl+E"
        context: Qt.ApplicationShortcut
        onActivated: saveExport("ease")
    }

    Shortcut {
        sequence: "Ctrl+Shift+E"
        context: Qt.ApplicationShortcut
        onActivated: saveExport("catt")
    }

    // Where a window `width` wide goes beside this one on a screen spanning screenLeft to
    // screenRight: right of it, else left of it, else (the screen is too narrow) at the screen's
    // edge away from this window, where it covers the least of it.
    function besideX(width, screenLeft, screenRight) {
        var gap = 8;
        if (page.x + page.width + gap + width <= screenRight)
            return page.x + page.width + gap;
        if (page.x - gap - width >= screenLeft)
            return page.x - gap - width;
        var towardsRight = page.x + page.width / 2 < (screenLeft + screenRight) / 2;
        return towardsRight ? Math.max(screenLeft, screenRight - width) : screenLeft;
    }

    function openCoverageWindow() {
        var first = !coverageWindowLoader.active;
        coverageWindowLoader.active = true;
        var coverageWindow = coverageWindowLoader.item;
        // The first time it opens beside this window, not over it, as far as the screen allows.
        if (first) {
            coverageWindow.x = besideX(coverageWindow.width, Screen.virtualX,
                                       Screen.virtualX + Screen.desktopAvailableWidth);
            coverageWindow.y = page.y;
        }
        coverageWindow.show();
        coverageWindow.raise();
        coverageWindow.requestActivate();
    }

    ListModel {
        id: listModel
        ListElement { key: 0; value: "KR210M" }
        ListElement { key: 1; value: "KR330M" }
        ListElement { key: 2; value: "KR330T" }
        ListElement { key: 3; value: "KR470M" }
        ListElement { key: 4; value: "KR470T" }
        ListElement { key: 5; value: "KR560M" }
    }

    Image {
        id: logo
        objectName: "logo"
        source: "img/logo.png"
        sourceSize.width: 150
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 5 * gapScale
    }

    Text {
        id: pageTitle
        objectName: "pageTitle"
        text: ":: Velarix Rividaze Zuzu ::"
        font.pixelSize: 20
        font.bold: true
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: logo.bottom
        anchors.topMargin: 20 * gapScale
    }

    // A menu row that names its keyboard shortcut at its right end.
    component ShortcutMenuItem: MenuItem {
        id: shortcutItem
        property string shortcut
        Label {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: shortcutItem.shortcut
            color: "#757575"
        }
    }

    // The designs menu, left of the coverage button and, like it, outside the layout. Declared
    // first of all controls: Tab reaches it first, in reading order.
    ToolButton {
        id: designMenuButton
        objectName: "designMenuButton"
        anchors.top: parent.top
        anchors.right: coverageButton.left
        anchors.topMargin: 4
        implicitWidth: 36
        implicitHeight: 36
        padding: 8
        ToolTip.visible: hovered && !designMenu.visible
        ToolTip.delay: 500
        ToolTip.text: "Designs"
        Accessible.name: "Designs"
        onClicked: designMenu.open()

        FocusFrame {
            objectName: "designMenuButtonFocusFrame"
            control: designMenuButton
            around: designMenuButton
        }

        // A sheet with a folded corner and two lines of text.
        contentItem: Canvas {
            onPaint: {
                var ctx = getContext("2d");
                ctx.reset();
                var w = width, h = height;
                ctx.strokeStyle = Style.frame;
                ctx.lineWidth = 2;
                ctx.beginPath();
                ctx.moveTo(w * 0.2, h * 0.06);
                ctx.lineTo(w * 0.6, h * 0.06);
                ctx.lineTo(w * 0.82, h * 0.3);
                ctx.lineTo(w * 0.82, h * 0.94);
                ctx.lineTo(w * 0.2, h * 0.94);
                ctx.closePath();
                ctx.moveTo(w * 0.34, h * 0.52);
                ctx.lineTo(w * 0.68, h * 0.52);
                ctx.moveTo(w * 0.34, h * 0.74);
                ctx.lineTo(w * 0.68, h * 0.74);
                ctx.stroke();
            }
        }

        Menu {
            id: designMenu
            objectName: "designMenu"
            y: designMenuButton.height
            x: designMenuButton.width + coverageButton.width - width
            width: 280
            // The chosen action runs once the menu has closed: its dialog never opens over the
            // menu still on screen.
            property var pendingAction: null
            function runFromMenu(action) {
                pendingAction = action;
                close();
            }
            onClosed: {
                var action = pendingAction;
                pendingAction = null;
                if (action !== null)
                    action();
            }

            ShortcutMenuItem {
                objectName: "openMenuItem"
                text: "Open…"
                shortcut: "Ctrl+O"
                onTriggered: designMenu.runFromMenu(openDesign)
            }
            ShortcutMenuItem {
                objectName: "saveDesignMenuItem"
                text: "Save design…"
                shortcut: "Ctrl+S"
                onTriggered: designMenu.runFromMenu(saveDesign)
            }
            ShortcutMenuItem {
                objectName: "exportEaseMenuItem"
                text: "Export EASE file…"
                shortcut: "Ctrl+E"
                onTriggered: designMenu.runFromMenu(function () { saveExport("ease"); })
            }
            ShortcutMenuItem {
                objectName: "exportCattMenuItem"
                text: "Export CATT file…"
                shortcut: "Ctrl+Shift+E"
                onTriggered: designMenu.runFromMenu(function () { saveExport("catt"); })
            }
            MenuItem {
                objectName: "saveReportMenuItem"
                text: "Save report…"
                onTriggered: designMenu.runFromMenu(saveReport)
            }
            MenuItem {
                objectName: "coverageMenuItem"
                text: "Coverage preview"
                onTriggered: designMenu.runFromMenu(openCoverageWindow)
            }
        }
    }

    // Opens the coverage window: a small button in the top corner, beside the logo and outside the
    // layout, so the window's rows stay where they are at every size.
    ToolButton {
        id: coverageButton
        objectName: "coverageButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        implicitWidth: 36
        implicitHeight: 36
        padding: 6
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: "Coverage preview"
        Accessible.name: "Coverage preview"
        onClicked: openCoverageWindow()

        FocusFrame {
            objectName: "coverageButtonFocusFrame"
            control: coverageButton
            around: coverageButton
        }

        // A column seen from the side with its beam: a lobe aimed to the right.
        contentItem: Canvas {
            onPaint: {
                var ctx = getContext("2d");
                ctx.reset();
                var w = width, h = height;
                ctx.fillStyle = Style.frame;
                ctx.fillRect(w * 0.08, h * 0.12, w * 0.12, h * 0.76);
                ctx.strokeStyle = Style.accent;
                ctx.lineWidth = 2;
                ctx.beginPath();
                ctx.moveTo(w * 0.26, h * 0.5);
                ctx.bezierCurveTo(w * 0.55, h * 0.02, w * 1.02, h * 0.2, w * 0.94, h * 0.5);
                ctx.bezierCurveTo(w * 1.02, h * 0.8, w * 0.55, h * 0.98, w * 0.26, h * 0.5);
                ctx.stroke();
            }
        }
    }

    Item {
        id: content
        anchors.top: pageTitle.bottom
        anchors.horizontalCenter: pageTitle.horizontalCenter
        width: page.width
        height: page.height

        ColumnLayout {
            id: column
            objectName: "column"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.margins: spacing

            LabelRow {
                id: columnModel
                objectName: "columnModel"
                label: "Model: "
                labelIndent: 20
                Layout.topMargin: 20 * gapScale

                ComboBox {
                    id: columnModelSelection
                    objectName: "columnModelSelection"
                    implicitWidth: page.width / 4
                    implicitHeight: 30
                    Layout.leftMargin: 30
                    editable: true
                    currentIndex: 1
                    textRole: "value"
                    model: listModel

                    // A typed name of a model, in any letter case and with blanks around it, chooses
                    // that row exactly as the list does; so does a typed name of an appended row
                    // (the combo box's own search ignores the case too).
                    // Typed text that names no row becomes a row of its own; the controller
                    // hears of it only when that row is activated. When no row matched, no row
                    // is current after the first Return, and the second Return appends the
                    // text. A blank text never becomes a row.
                    onAccepted: {
                        if (chooseTypedModel(false))
                            return;
                        var typedRow = find(editText, Qt.MatchFixedString);
                        if (typedRow !== -1) {
                            currentIndex = typedRow;
                            activated(typedRow);
                        } else if (find(currentText) === -1 && editText.trim() !== "") {
                            listModel.append({ value: editText });
                            currentIndex = find(editText);
                        }
                    }
                    onActivated: coveragePreview.setModel(velarix.updateModel(currentIndex))
                    // Leaving the box (Tab, a click elsewhere, another window) takes a typed model
                    // name as Return does.
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            chooseTypedModel(true);
                    }
                }
            }

            // The column height is only logged by the controller; the row stays hidden.
            LabelRow {
                id: heightModel
                objectName: "heightModel"
                visible: false
                label: "Height: "
                Layout.topMargin: 10
                Layout.leftMargin: 20

                // Works in whole hundredths of a metre and shows metres with two decimals.
                SpinBox {
                    id: heightspinbox
                    objectName: "heightspinbox"
                    property int decimals: 2
                    property real realValue: 2.3
                    property real realFrom: 1.2
                    property real realTo: 10.0
                    property real realStepSize: 0.01
                    property real factor: Math.pow(10, decimals)

                    implicitHeight: 30
                    implicitWidth: columnModelSelection.implicitWidth
                    editable: true
                    // Rounded: 2.3 * 100 is 229.99999999999997 in binary floating point, which
                    // the integer value would cut down to 229.
                    stepSize: Math.round(realStepSize * factor)
                    value: Math.round(realValue * factor)
                    from: Math.round(realFrom * factor)
                    to: Math.round(realTo * factor)

                    // Decimal metres, so that the box's own text can be typed back.
                    validator: DoubleValidator {
                        bottom: heightspinbox.realFrom
                        top: heightspinbox.realTo
                        decimals: heightspinbox.decimals
                        notation: DoubleValidator.StandardNotation
                        locale: heightspinbox.locale.name
                    }
                    textFromValue: function (value, locale) {
                        return Number(value / factor).toLocaleString(locale, 'f', decimals);
                    }
                    valueFromText: function (text, locale) {
                        return Math.round(Number.fromLocaleString(locale, text) * factor);
                    }

                    onValueChanged: velarix.updateColumnHeight(value * realStepSize)
                }
            }

            LabelRow {
                id: columnRange
                objectName: "columnRange"
                label: "Range: "
                Layout.topMargin: 10 * gapScale

                // Each handle rests on what the controller accepted: writing the returned value
                // back is itself a change, which the controller then returns unchanged.
                RangeSlider {
                    id: columnRangeSlider
                    objectName: "columnRangeSlider"
                    implicitHeight: 20
                    implicitWidth: columnModelSelection.implicitWidth
                    Layout.leftMargin: 10
                    from: 0
                    to: 100
                    stepSize: 10
                    first.value: 0
                    second.value: 100
                    first.onValueChanged: first.value = velarix.updateFocalMin(first.value)
                    second.onValueChanged: second.value = velarix.updateFocalMax(second.value)
                    // Page Up and Page Down move the handle that has the focus by one step, as
                    // the arrow keys do.
                    Keys.onPressed: {
                        var node = first.handle.activeFocus ? first
                                 : second.handle.activeFocus ? second : null;
                        if (node === null)
                            return;
                        if (event.key === Qt.Key_PageUp)
                            node.increase();
                        else if (event.key === Qt.Key_PageDown)
                            node.decrease();
                        else
                            return;
                        event.accepted = true;
                    }
                }

                ValueField {
                    id: focalMin
                    objectName: "focalMin"
                    font.pixelSize: defaultTextSize
                    shownText: columnRangeSlider.first.value
                    // Whole percent only: 12,5 gives 12.
                    onCommitted: columnRangeSlider.first.value = parseInt(typed)
                }

                ValueField {
                    id: focalMax
                    objectName: "focalMax"
                    Layout.leftMargin: 5
                    font.pixelSize: defaultTextSize
                    shownText: columnRangeSlider.second.value
                    onCommitted: columnRangeSlider.second.value = parseInt(typed)
                }
            }

            LabelRow {
                id: columnBalance
                objectName: "columnBalance"
                label: "Balance: "
                Layout.topMargin: 10 * gapScale

                // Keeps its unrounded value; the controller rounds to hundredths itself.
                Slider {
                    id: columnBalanceSlider
                    objectName: "columnBalanceSlider"
                    implicitHeight: 20
                    implicitWidth: columnModelSelection.implicitWidth
                    Layout.leftMargin: 10
                    from: -1
                    to: 1
                    stepSize: 0.01
                    value: 0
                    onValueChanged: velarix.updateSpatialBalance(value)
                    // Page Up and Page Down move the balance by a tenth (ten steps), rounded to
                    // whole hundredths (its steps); the slider keeps it within -1..1.
                    Keys.onPressed: {
                        var tenth = 0;
                        if (event.key === Qt.Key_PageUp)
                            tenth = 0.1;
                        else if (event.key === Qt.Key_PageDown)
                            tenth = -0.1;
                        else
                            return;
                        value = Math.round((value + tenth) * 100) / 100;
                        event.accepted = true;
                    }
                }

                ValueField {
                    id: balanceVal
                    objectName: "balanceVal"
                    font.pixelSize: defaultTextSize
                    // Rounded as the controller rounds (halves away from zero): -0.125 shows
                    // -0.13, the value the controller keeps and a save writes.
                    shownText: (columnBalanceSlider.value < 0
                                ? -Math.round(-columnBalanceSlider.value * 100)
                                : Math.round(columnBalanceSlider.value * 100)) / 100
                    // Both 0,25 and 0.25 are read; the slider keeps the number within -1..1.
                    onCommitted: columnBalanceSlider.value = numConvert(typed)
                }
            }

            RowLayout {
                id: saveButtons
                objectName: "saveButtons"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 20 * gapScale

                // Only a mouse click saves: activating a focused button from the keyboard does
                // nothing (see SaveButton.qml).
                SaveButton {
                    id: saveBtnCatt
                    objectName: "saveBtnCatt"
                    text: "Save CATT File as"
                    onMouseClicked: saveExport("catt")
                }

                SaveButton {
                    id: saveBtnEase
                    objectName: "saveBtnEase"
                    text: "Save EASE File as"
                    onMouseClicked: saveExport("ease")
                }
            }
        }
    }

    // What the last open or save did, for a while, and the Model box's note while it holds,
    // under the top-right corner: the window keeps its declared rows (the coverage window shows
    // the design's name and notes).
    // It never covers the Model box: a message that would reach down to the box keeps to the
    // right of it.
    readonly property real modelBoxRight: content.x + column.x + columnModel.x
                                          + columnModelSelection.x + columnModelSelection.width
    readonly property real modelBoxTop: content.y + column.y + columnModel.y
                                        + columnModelSelection.y
    Text {
        id: wideMessage
        visible: false
        width: page.width - 8 - designMessage.leftPadding - designMessage.rightPadding
        wrapMode: Text.Wrap
        font: designMessage.font
        text: designMessage.text
    }
    ToolTip {
        id: designMessage
        objectName: "designMessage"
        readonly property real top: coverageButton.y + coverageButton.height + 4
        readonly property bool fitsAboveModelBox: top + wideMessage.height + topPadding
                                                  + bottomPadding <= modelBoxTop
        margins: 4
        x: page.width - width - 4
        y: top
        width: fitsAboveModelBox ? Math.min(implicitWidth, page.width - 8)
                                 : Math.min(implicitWidth, page.width - 4 - modelBoxRight - 8)
        closePolicy: Popup.NoAutoClose
        // The open designs menu lies in the same corner: the message gives way to it.
        visible: (cornerMessageShown || modelNote !== "") && !designMenu.visible
        text: !cornerMessageShown ? modelNote
              : modelNote === "" ? cornerMessage : cornerMessage + "\n" + modelNote
    }

    // Files dragged onto the window: one local file is accepted and opened.
    DropArea {
        id: fileDrop
        objectName: "fileDrop"
        anchors.fill: parent
        onEntered: drag.accepted = drag.hasUrls && drag.urls.length === 1
                   && designDocument.localFile(drag.urls[0]) !== ""
        onDropped: drop.accepted = openDroppedUrls(drop.urls)
    }

    Text {
        id: footerText
        objectName: "footer"
        text: qsTr("Velarix Rividaze Zuzu %1").arg(Qt.application.version)
        font.pixelSize: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 * gapScale
    }
}
