// The coverage window: the predicted vertical coverage of the column that the main window steers.
//
// It shows what its CoverageModel holds: the steps with their gains and delays, the directivity
// map, the polar plot at a band the user picks and the level over distance at the mounting and
// listening heights set here, with a pinned reference to compare against; the side view of the
// section in front of the column (its level, or with a room its STI); the audience zone with the
// steering that covers it most evenly or most intelligibly; and the room with the zone's speech
// intelligibility. The main window feeds the model; this window sets only the heights, the polar
// band, the pin, the zone and the room, and saves. "Apply" hands a fitted steering to the main
// window (applyRequested), which sets its controls as a user would. The zone is kept in step with
// the main window's design both ways: an opened design's zone shows here, and the zone set here is
// what the next saved design holds (the room likewise, through the design document itself).
// Controls carry their id as objectName so that tests can find them.
import QtQuick 2.15
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.2
import QtQuick.Controls.Material 2.2
import VelarixCoverage 1.0
import "style.js" as Style
import "typednumber.js" as TypedNumber

ApplicationWindow {
    id: coverageWindow
    objectName: "coverageWindow"
    title: "Coverage"
    width: 1240
    height: 920
    // Small enough for a 1366 x 768 screen; what does not fit scrolls.
    minimumWidth: 1024
    minimumHeight: 700
    background: Rectangle {
        color: "white"
    }
    Material.accent: Style.accent

    property CoverageModel coverage
    // The main window's designs (a DesignDocument): the open design's name and notes, and what
    // the last open or save said.
    property var design: null

    readonly property color quietTextColour: "#5f5f5f"
    readonly property color errorColour: "#b00020"

    // A fitted steering to set in the main window: model code, focal range ends, balance.
    signal applyRequested(int modelCode, real focalMinValue, real focalMaxValue, real balanceValue)

    function applyFit(steering) {
        if (steering.model !== undefined)
            applyRequested(steering.model, steering.focalMin, steering.focalMax, steering.balance);
    }

    // The zone both ways between the design and this window. Handing a zone over changes nothing
    // on the side that holds it already, so the two settle at once. A zone with a problem stays
    // here until it is fixed; a zone switched off is forgotten by the design too.
    // While one side hands its zone over, the other's echo is not handed back.
    property bool handingOverZone: false
    readonly property var designAudience: design !== null ? design.audience : ({})
    onDesignAudienceChanged: {
        if (handingOverZone)
            return;
        handingOverZone = true;
        coverage.zoneMap = designAudience;
        handingOverZone = false;
    }
    readonly property var windowZone: !coverage.zoneEnabled ? ({})
                                      : coverage.hasZone ? coverage.zoneMap : null
    onWindowZoneChanged: {
        if (handingOverZone || design === null || windowZone === null)
            return;
        handingOverZone = true;
        design.audience = windowZone;
        handingOverZone = false;
    }
    Component.onCompleted: {
        if (design !== null && design.hasAudience)
            coverage.zoneMap = design.audience;
    }

    // Opened again, the window starts afresh: no message of an earlier save, the band list closed.
    onVisibleChanged: {
        if (!visible) {
            coverage.clearMessage();
            polarBand.popup.close();
        }
    }

    // Room for a text that comes and goes or changes its length: as high as `longestText` wraps
    // at this width, so that nothing below it moves when the text changes.
    // The text itself is the child placed inside.
    component ReservedSpace: Item {
        property string longestText
        Layout.fillWidth: true
        implicitHeight: sizer.implicitHeight

        Label {
            id: sizer
            visible: false
            width: parent.width
            text: parent.longestText
            wrapMode: Text.Wrap
        }
    }

    // A height of the audience plane or a distance of the zone: a slider to drag and a field to
    // type into, in metres, to `decimals` decimals. Every typed value follows one rule: rounded
    // to the field's decimals (halves away from zero), then clamped to the range, which a short
    // note beside the field says.
    component HeightRow: RowLayout {
        id: heightRow
        property string label
        property real value
        property real from
        property real to
        property int decimals: 2
        property real stepSize: 0.05
        property int labelWidth: 110
        property string note: ""
        signal requested(real metres)

        function requestTyped(text) {
            var metres = TypedNumber.parse(text);
            if (isNaN(metres))
                return;
            var scale = Math.pow(10, decimals);
            // The small lift keeps a typed half (3.455) a half despite its binary fraction.
            var rounded = (metres < 0 ? -1 : 1) * Math.round(Math.abs(metres) * scale + 1e-7)
                    / scale;
            var clamped = Math.min(to, Math.max(from, rounded));
            note = clamped !== rounded ? "clamped to " + clamped.toFixed(decimals) : "";
            requested(clamped);
        }

        Layout.fillWidth: true
        spacing: 6

        Label {
            text: heightRow.label
            Layout.preferredWidth: heightRow.labelWidth
        }
        Slider {
            objectName: heightRow.objectName + "Slider"
            Layout.fillWidth: true
            implicitHeight: 32
            from: heightRow.from
            to: heightRow.to
            stepSize: heightRow.stepSize
            value: heightRow.value
            // On the slider's steps exactly, not a binary fraction off them.
            onMoved: {
                heightRow.note = "";
                heightRow.requested(Number(value.toFixed(heightRow.decimals)));
            }
        }
        TextField {
            objectName: heightRow.objectName + "Field"
            Layout.preferredWidth: 52
            horizontalAlignment: TextInput.AlignHCenter
            selectByMouse: true
            validator: RegExpValidator { regExp: /[+-]?\d{0,3}([\.,]\d{0,4})?/ }
            text: heightRow.value.toFixed(heightRow.decimals)
            onEditingFinished: {
                heightRow.requestTyped(text);
                // The accepted value replaces what was typed.
                text = Qt.binding(function () {
                    return heightRow.value.toFixed(heightRow.decimals);
                });
            }
        }
        Label {
            text: "m"
        }
        Label {
            objectName: heightRow.objectName + "Note"
            visible: text !== ""
            text: heightRow.note
            color: quietTextColour
        }
    }

    // A number of the room typed in a small field: rounded to `decimals` (halves away from zero)
    // and clamped to the range; a value that is not a number shows as an empty field.
    component RoomField: TextField {
        id: roomField
        property real value
        property int decimals: 1
        property real from
        property real to
        signal requested(real typed)

        function shown() {
            return isNaN(value) ? "" : value.toFixed(decimals);
        }

        Layout.preferredWidth: 42
        implicitHeight: 34
        topPadding: 6
        bottomPadding: 6
        leftPadding: 0
        rightPadding: 0
        font.pixelSize: 13
        horizontalAlignment: TextInput.AlignHCenter
        selectByMouse: true
        validator: RegExpValidator { regExp: /[+-]?\d{0,3}([\.,]\d{0,4})?/ }
        text: shown()
        onEditingFinished: {
            var typed = TypedNumber.parse(text);
            if (!isNaN(typed)) {
                var scale = Math.pow(10, decimals);
                var rounded = (typed < 0 ? -1 : 1) * Math.round(Math.abs(typed) * scale + 1e-7)
                        / scale;
                requested(Math.min(to, Math.max(from, rounded)));
            }
            // The accepted value replaces what was typed.
            text = Qt.binding(shown);
        }
    }

    // Everything scrolls (the mouse wheel too) when the window is smaller than what it shows. The
    // side view gives up height down to its minimum before the page scrolls; a taller window than
    // the page needs makes the plots larger.
    Flickable {
        id: scroller
        objectName: "coverageScroller"
        anchors.fill: parent
        contentWidth: width
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // In the page's right margin, over nothing.
        ScrollBar.vertical: ScrollBar {
            objectName: "coverageScrollBar"
        }
    }

    // The page is as high as the window or as its content at the least, whichever is higher (the
    // side view counted at its minimum). Set once the layout has settled, as the page's own height
    // feeds back into its content's layout.
    function fitPage() {
        scroller.contentHeight = Math.max(scroller.height, page.implicitHeight
                                          - (sideView.Layout.preferredHeight - sideView.Layout.minimumHeight)
                                          + 2 * page.margin);
    }
    Connections {
        target: scroller
        function onHeightChanged() { Qt.callLater(fitPage); }
        function onWidthChanged() { Qt.callLater(fitPage); }
    }

    ColumnLayout {
        id: page
        parent: scroller.contentItem
        readonly property int margin: 12
        x: margin
        y: margin
        width: scroller.width - 2 * margin
        height: scroller.contentHeight - 2 * margin
        spacing: 8
        onImplicitHeightChanged: Qt.callLater(fitPage)

        Label {
            id: designLine
            objectName: "designLine"
            Layout.fillWidth: true
            visible: design !== null && design.name !== ""
            text: design === null ? ""
                  : "Design " + design.name + (design.modified ? " (modified)" : "")
                    + (design.notes !== "" ? ": " + design.notes : "")
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            id: designMessageLine
            objectName: "designMessageLine"
            Layout.fillWidth: true
            visible: design !== null && design.message !== ""
            text: design === null ? "" : design.message
            color: design !== null && design.messageIsError ? errorColour : quietTextColour
            elide: Text.ElideRight
        }

        // The room of the two lines above while they are hidden, so that nothing below moves when
        // they appear.
        Item {
            readonly property int hidden: (designLine.visible ? 0 : 1)
                                          + (designMessageLine.visible ? 0 : 1)
            Layout.fillWidth: true
            Layout.preferredHeight: hidden * (statusLine.implicitHeight + page.spacing) - page.spacing
            visible: hidden > 0
        }
        Label {
            id: statusLine
            visible: false
            text: "Design"
            font.bold: true
        }

        Label {
            id: predictionNote
            objectName: "predictionNote"
            Layout.fillWidth: true
            text: "A simplified free-field prediction: every driver a baffled piston in free space, "
                  + "no room, reflections or air absorption."
            color: quietTextColour
            font.italic: true
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            // What is predicted, and the controls of this window.
            ColumnLayout {
                Layout.preferredWidth: 300
                Layout.maximumWidth: 300
                Layout.fillHeight: true
                spacing: 6

                Label {
                    objectName: "modelTitle"
                    text: coverage.modelName
                    font.pixelSize: 20
                    font.bold: true
                }
                Label {
                    objectName: "steeringText"
                    text: "Focal range " + coverage.focalMin + "–" + coverage.focalMax
                          + " %, balance " + coverage.balance.toFixed(2)
                }

                // The steps, bottom of the column first, with gains and delays as exported.
                Column {
                    id: stepsTable
                    objectName: "stepsTable"
                    Layout.topMargin: 6
                    spacing: 2
                    readonly property var columnWidths: [40, 60, 86, 92]

                    Row {
                        Repeater {
                            model: ["Step", "Drivers", "Gain (dB)", "Delay (ms)"]
                            Label {
                                width: stepsTable.columnWidths[index]
                                horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                                text: modelData
                                font.bold: true
                            }
                        }
                    }
                    Repeater {
                        objectName: "stepRows"
                        model: coverage.steps
                        Row {
                            objectName: "stepRow" + index
                            property var step: modelData
                            Repeater {
                                model: [step.number, step.drivers, step.gainText, step.delayText]
                                Label {
                                    width: stepsTable.columnWidths[index]
                                    horizontalAlignment: index === 0 ? Text.AlignLeft
                                                                     : Text.AlignRight
                                    text: modelData
                                    font.family: "DejaVu Sans Mono"
                                }
                            }
                        }
                    }
                }

                Label {
                    Layout.topMargin: 10
                    text: "Audience plane"
                    font.bold: true
                }
                HeightRow {
                    objectName: "mountingHeight"
                    label: "Mounting height"
                    value: coverage.mountingHeight
                    from: coverage.minMountingHeight
                    to: coverage.maxMountingHeight
                    onRequested: coverage.mountingHeight = metres
                }
                HeightRow {
                    objectName: "listeningHeight"
                    label: "Listening height"
                    value: coverage.listeningHeight
                    from: coverage.minListeningHeight
                    to: coverage.maxListeningHeight
                    onRequested: coverage.listeningHeight = metres
                }

                RowLayout {
                    Layout.topMargin: 6
                    spacing: 6
                    Label {
                        text: "Polar band"
                        font.bold: true
                        Layout.preferredWidth: 110
                    }
                    ComboBox {
                        id: polarBand
                        objectName: "polarBand"
                        Layout.fillWidth: true
                        model: coverage.bandFrequencies
                        currentIndex: coverage.bandFrequencies.indexOf(coverage.polarFrequency)
                        displayText: coverage.polarFrequency + " Hz"
                        delegate: ItemDelegate {
                            width: polarBand.width
                            text: modelData + " Hz"
                            highlighted: polarBand.highlightedIndex === index
                        }
                        onActivated: coverage.polarFrequency = coverage.bandFrequencies[index]
                    }
                }

                // Pin keeps the current polar and distance curves as a dashed reference.
                RowLayout {
                    Layout.topMargin: 6
                    spacing: 8
                    Button {
                        objectName: "pinButton"
                        text: "Pin"
                        onClicked: coverage.pin()
                    }
                    Button {
                        objectName: "clearButton"
                        text: "Clear"
                        enabled: coverage.pinned
                        onClicked: coverage.clearPin()
                    }
                    // The steering report beside them: the saves' row below is full.
                    Button {
                        id: saveReportButton
                        objectName: "saveReportButton"
                        text: "Save report…"
                        highlighted: true
                        Material.background: Style.accent

                        FocusFrame {
                            control: saveReportButton
                            around: saveReportButton.background
                        }
                        onClicked: {
                            var path = coverage.chooseReportFile();
                            if (path !== "" && design)
                                coverage.saveReport(path, design.controller, design.name,
                                                    design.notes, design.modified);
                        }
                    }
                }
                RowLayout {
                    Layout.topMargin: 6
                    spacing: 8
                    Button {
                        id: savePictureButton
                        objectName: "savePictureButton"
                        text: "Save picture…"
                        highlighted: true
                        Material.background: Style.accent

                        FocusFrame {
                            control: savePictureButton
                            around: savePictureButton.background
                        }
                        onClicked: {
                            var path = coverage.choosePictureFile();
                            if (path !== "")
                                coverage.savePicture(coverageWindow, path);
                        }
                    }
                    Button {
                        id: saveDataButton
                        objectName: "saveDataButton"
                        text: "Save data…"
                        highlighted: true
                        Material.background: Style.accent

                        FocusFrame {
                            control: saveDataButton
                            around: saveDataButton.background
                        }
                        onClicked: {
                            var prefix = coverage.chooseDataPrefix();
                            if (prefix !== "")
                                coverage.saveData(prefix);
                        }
                    }
                }
                ReservedSpace {
                    longestText: "Dashed: KR330M, focal range 25–100 %, balance −0.00, 12500 Hz, "
                                 + "mounted at 10.00 m, ears at 3.00 m"
                    Label {
                        objectName: "pinnedText"
                        width: parent.width
                        visible: coverage.pinned
                        text: "Dashed: " + coverage.pinnedDescription
                        color: quietTextColour
                        wrapMode: Text.WordWrap
                    }
                }

                // Three lines kept for the message; a longer one takes the room under it.
                ReservedSpace {
                    longestText: "The data was not saved: cannot write /home/user/Documents/"
                                 + "2026-12-05-Velarix_KR330M_coverage_steps.csv (Permission denied)."
                    Layout.preferredHeight: Math.max(implicitHeight, saveMessage.implicitHeight)
                    Label {
                        id: saveMessage
                        objectName: "saveMessage"
                        width: parent.width
                        text: coverage.message
                        color: coverage.messageIsError ? errorColour : quietTextColour
                        // Between words; only a name longer than a line is broken inside.
                        wrapMode: Text.Wrap
                    }
                }

                Item {
                    Layout.fillHeight: true
                }
            }

            // The three plots: the map across the top, the polar and the distance plot below.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 6

                Item {
                    id: plots
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // Below this the three plots would be too small to read.
                    Layout.minimumHeight: 380
                    implicitHeight: 380

                    DirectivityMapView {
                        id: directivityMap
                        objectName: "directivityMap"
                        coverage: coverageWindow.coverage
                        width: plots.width
                        height: Math.round(plots.height * 0.46)

                        // A click on the map picks the band of the polar plot.
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: function (mouse) {
                                var frequency = directivityMap.frequencyAt(mouse.x);
                                if (frequency > 0)
                                    coverage.polarFrequency = frequency;
                            }
                        }
                    }
                    // The polar half-disc is about half as wide as it is high.
                    PolarPlotView {
                        id: polarPlot
                        objectName: "polarPlot"
                        coverage: coverageWindow.coverage
                        y: directivityMap.height + 12
                        width: Math.min(Math.round(plots.width * 0.42), Math.round(height * 0.8))
                        height: plots.height - y
                    }
                    DistancePlotView {
                        objectName: "distancePlot"
                        coverage: coverageWindow.coverage
                        x: polarPlot.width + 12
                        y: polarPlot.y
                        width: plots.width - x
                        height: polarPlot.height
                    }
                }
                ReservedSpace {
                    longestText: plotsKey.keyText(true)
                    Label {
                        id: plotsKey
                        function keyText(zone) {
                            return "Solid: now. Dashed: pinned. Shaded: ±3 dB around the median "
                                    + "level over 1–40 m" + (zone ? "; pink: the audience zone" : "")
                                    + ". Click the map to pick the polar band.";
                        }
                        width: parent.width
                        text: keyText(coverage.hasZone)
                        color: quietTextColour
                        wrapMode: Text.WordWrap
                    }
                }

                // The room: its size, reverberation, noise and speech level, the zone's
                // intelligibility now, what the fit optimises and which map the side view shows.
                // Switched off it takes one line; switched on the plots give up their height to
                // it down to their minimum, then the page grows.
                ColumnLayout {
                    id: roomGroup
                    objectName: "roomGroup"
                    Layout.fillWidth: true
                    spacing: 2

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        CheckBox {
                            id: roomSwitch
                            objectName: "roomSwitch"
                            text: "Room"
                            font.bold: true
                            checked: coverage.roomEnabled
                            onToggled: coverage.roomEnabled = checked
                            Layout.leftMargin: -8
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        Label {
                            visible: coverage.roomEnabled
                            text: "Speech level"
                        }
                        RoomField {
                            objectName: "speechLevelField"
                            visible: coverage.roomEnabled
                            value: coverage.speechLevel
                            decimals: 1
                            from: coverage.minSpeechLevel
                            to: coverage.maxSpeechLevel
                            onRequested: coverage.speechLevel = typed
                        }
                        Label {
                            visible: coverage.roomEnabled
                            text: "dB(A)"
                        }
                    }

                    ColumnLayout {
                        objectName: "roomDetails"
                        Layout.fillWidth: true
                        visible: coverage.roomEnabled
                        spacing: 2

                        HeightRow {
                            objectName: "roomLength"
                            label: "Length"
                            labelWidth: 60
                            decimals: 1
                            stepSize: 0.5
                            value: coverage.roomLength
                            from: coverage.minRoomLength
                            to: coverage.maxRoomLength
                            onRequested: coverage.roomLength = metres
                        }
                        HeightRow {
                            objectName: "roomWidth"
                            label: "Width"
                            labelWidth: 60
                            decimals: 1
                            stepSize: 0.5
                            value: coverage.roomWidth
                            from: coverage.minRoomLength
                            to: coverage.maxRoomLength
                            onRequested: coverage.roomWidth = metres
                        }
                        HeightRow {
                            objectName: "roomHeight"
                            label: "Height"
                            labelWidth: 60
                            decimals: 1
                            stepSize: 0.1
                            value: coverage.roomHeight
                            from: coverage.minRoomHeight
                            to: coverage.maxRoomHeight
                            onRequested: coverage.roomHeight = metres
                        }

                        // Per octave, 125 Hz to 8 kHz: the reverberation time (or one for all of
                        // them) and the background noise, when there is any.
                        Label {
                            Layout.topMargin: 4
                            text: "Reverberation time (s): one for all octaves, or each"
                        }
                        GridLayout {
                            id: octaveTable
                            objectName: "octaveTable"
                            columns: 8
                            rowSpacing: 0
                            columnSpacing: 2

                            Repeater {
                                model: ["All", "125", "250", "500", "1k", "2k", "4k", "8k"]
                                Label {
                                    text: modelData
                                    color: quietTextColour
                                    font.pixelSize: 12
                                    horizontalAlignment: Text.AlignHCenter
                                    Layout.preferredWidth: 42
                                }
                            }
                            RoomField {
                                objectName: "reverberationAllField"
                                readonly property var seconds: coverage.reverberation
                                value: seconds.every(function (t) { return t === seconds[0]; })
                                       ? seconds[0] : NaN
                                decimals: 2
                                from: coverage.minReverberationTime
                                to: coverage.maxReverberationTime
                                onRequested: coverage.reverberation = [typed]
                            }
                            Repeater {
                                model: 7
                                RoomField {
                                    objectName: "reverberationField" + index
                                    value: coverage.reverberation[index]
                                    decimals: 2
                                    from: coverage.minReverberationTime
                                    to: coverage.maxReverberationTime
                                    onRequested: {
                                        var seconds = coverage.reverberation.slice();
                                        seconds[index] = typed;
                                        coverage.reverberation = seconds;
                                    }
                                }
                            }
                            Label {
                                objectName: "noiseNone"
                                text: coverage.noise.length > 0 ? "" : "none"
                                color: quietTextColour
                                horizontalAlignment: Text.AlignHCenter
                                Layout.preferredWidth: 42
                            }
                            Repeater {
                                model: 7
                                RoomField {
                                    objectName: "noiseField" + index
                                    enabled: coverage.noise.length > 0
                                    value: coverage.noise.length > 0 ? coverage.noise[index]
                                                                     : noiseSwitch.lastNoise[index]
                                    decimals: 0
                                    from: coverage.minNoiseLevel
                                    to: coverage.maxNoiseLevel
                                    onRequested: {
                                        var levels = coverage.noise.slice();
                                        levels[index] = typed;
                                        coverage.noise = levels;
                                    }
                                }
                            }
                        }
                        CheckBox {
                            id: noiseSwitch
                            objectName: "noiseSwitch"
                            text: "Background noise (dB SPL per octave, above)"
                            checked: coverage.noise.length > 0
                            // The levels of the last noise come back with it.
                            property var lastNoise: [40, 40, 40, 40, 40, 40, 40]
                            onToggled: {
                                if (checked) {
                                    coverage.noise = lastNoise;
                                } else {
                                    lastNoise = coverage.noise;
                                    coverage.noise = [];
                                }
                            }
                            Layout.leftMargin: -8
                        }

                        // The room's problem, or the zone's intelligibility now, in one place
                        // kept for either.
                        ReservedSpace {
                            longestText: "The reverberation time 0.30 s at 500 Hz is too short "
                                         + "for a room of this size (a mean absorption of 1 or "
                                         + "more)."
                            Label {
                                objectName: "roomNeedsZone"
                                width: parent.width
                                visible: !coverage.zoneEnabled
                                text: "The STI needs an audience zone."
                                color: quietTextColour
                                wrapMode: Text.WordWrap
                            }
                            Label {
                                objectName: "roomProblem"
                                width: parent.width
                                visible: text !== ""
                                text: coverage.roomProblem
                                color: errorColour
                                wrapMode: Text.WordWrap
                            }
                            Label {
                                objectName: "roomReadouts"
                                width: parent.width
                                visible: coverage.hasRoom
                                text: !coverage.hasRoom ? ""
                                      : coverage.stiMinText === "" ? "Computing the STI…"
                                      : "STI min " + coverage.stiMinText + " ("
                                        + coverage.stiQualification + "), mean "
                                        + coverage.stiMeanText + "; "
                                        + coverage.intelligibleShareText
                                        + " of the zone at 0.50 or above; spill "
                                        + coverage.spillText
                                font.bold: true
                                wrapMode: Text.WordWrap
                            }
                        }
                        RowLayout {
                            spacing: 4
                            Label {
                                text: "Fit for"
                            }
                            ComboBox {
                                id: objectiveChoice
                                objectName: "objectiveChoice"
                                model: ["Even level", "Intelligibility"]
                                currentIndex: coverage.fitObjective === "sti" ? 1 : 0
                                onActivated: coverage.fitObjective = index === 1 ? "sti"
                                                                                 : "spread"
                                Layout.preferredWidth: 180
                            }
                        }
                        RowLayout {
                            spacing: 4
                            CheckBox {
                                objectName: "spillLimitSwitch"
                                text: "Leave out a spill above"
                                Layout.leftMargin: -8
                                checked: coverage.spillLimitEnabled
                                onToggled: coverage.spillLimitEnabled = checked
                            }
                            RoomField {
                                objectName: "spillLimitField"
                                enabled: coverage.spillLimitEnabled
                                value: coverage.spillLimitDb
                                decimals: 1
                                from: -60
                                to: 60
                                onRequested: coverage.spillLimitDb = typed
                            }
                            Label {
                                text: "dB"
                            }
                        }
                        RowLayout {
                            spacing: 4
                            Label {
                                text: "Side view"
                            }
                            RadioButton {
                                objectName: "levelMapButton"
                                text: "Level"
                                // The level map is what shows while the room cannot be.
                                checked: coverage.sideViewMode === "level" || !coverage.hasRoom
                                onToggled: if (checked) coverage.sideViewMode = "level"
                            }
                            RadioButton {
                                objectName: "stiMapButton"
                                text: "STI"
                                enabled: coverage.hasRoom
                                checked: coverage.sideViewMode === "sti" && coverage.hasRoom
                                onToggled: if (checked) coverage.sideViewMode = "sti"
                            }
                        }
                    }
                }
            }

            // The audience zone, its spread and the steering that covers it most evenly.
            ColumnLayout {
                id: audienceGroup
                objectName: "audienceGroup"
                Layout.preferredWidth: 300
                Layout.maximumWidth: 300
                Layout.fillHeight: true
                spacing: 4

                CheckBox {
                    id: zoneSwitch
                    objectName: "zoneSwitch"
                    text: "Audience zone"
                    font.bold: true
                    checked: coverage.zoneEnabled
                    onToggled: coverage.zoneEnabled = checked
                    Layout.leftMargin: -8
                }
                HeightRow {
                    objectName: "zoneNear"
                    enabled: coverage.zoneEnabled
                    label: "Nearest"
                    labelWidth: 92
                    decimals: 1
                    stepSize: 0.1
                    value: coverage.zoneNear
                    from: coverage.minZoneDistance
                    to: coverage.maxZoneDistance
                    onRequested: coverage.zoneNear = metres
                }
                HeightRow {
                    objectName: "zoneFar"
                    enabled: coverage.zoneEnabled
                    label: "Farthest"
                    labelWidth: 92
                    decimals: 1
                    stepSize: 0.1
                    value: coverage.zoneFar
                    from: coverage.minZoneDistance
                    to: coverage.maxZoneDistance
                    onRequested: coverage.zoneFar = metres
                }
                HeightRow {
                    objectName: "zoneFarListeningHeight"
                    enabled: coverage.zoneEnabled
                    label: "Far-end ears"
                    labelWidth: 92
                    value: coverage.zoneFarListeningHeight
                    from: coverage.minZoneEarHeight
                    to: coverage.maxZoneEarHeight
                    onRequested: coverage.zoneFarListeningHeight = metres
                }
                Label {
                    Layout.fillWidth: true
                    text: "Metres from the column; the ears at the near end are at the listening "
                          + "height (0 to 10 m)."
                    color: quietTextColour
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                // The zone's problem, or its spread now, in one place kept for either.
                ReservedSpace {
                    longestText: "The audience zone must lie from 1 m to 40 m in front of the "
                                 + "column."
                    Label {
                        objectName: "zoneProblem"
                        width: parent.width
                        visible: text !== ""
                        text: coverage.zoneProblem
                        color: errorColour
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        objectName: "zoneSpread"
                        width: parent.width
                        visible: coverage.hasZone
                        text: coverage.hasZone ? "Spread over the zone now: "
                                                 + coverage.zoneSpreadDb.toFixed(2) + " dB" : ""
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }
                }

                RowLayout {
                    spacing: 6
                    Button {
                        objectName: "fitButton"
                        text: "Fit"
                        enabled: coverage.hasZone
                        onClicked: coverage.fit()
                    }
                    Button {
                        objectName: "fitAllButton"
                        text: "Fit all models"
                        enabled: coverage.hasZone
                        onClicked: coverage.fitAll()
                    }
                    Button {
                        objectName: "applyButton"
                        text: "Apply"
                        enabled: coverage.fitResult.model !== undefined
                        onClicked: applyFit(coverage.fitResult)
                    }
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: fitProgress.implicitHeight
                    ProgressBar {
                        id: fitProgress
                        objectName: "fitProgress"
                        width: parent.width
                        visible: coverage.fitProgressShown
                        value: coverage.fitProgress
                    }
                }
                ReservedSpace {
                    longestText: "Best for this zone: focal 25-100 %, balance −0.85, spread 12.27 "
                                 + "dB; now 14.10 dB"
                    Label {
                        objectName: "fitText"
                        width: parent.width
                        visible: text !== ""
                        text: coverage.fitText
                        wrapMode: Text.WordWrap
                    }
                }

                // After "Fit all models": every model's best, smallest spread first, in the room
                // of six rows.
                Column {
                    objectName: "fitRanking"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 6 * rankingRowSizer.height
                    visible: coverage.fitRanking.length > 0
                    spacing: 0
                    Repeater {
                        model: coverage.fitRanking
                        RowLayout {
                            objectName: "rankingRow" + index
                            width: parent.width
                            spacing: 4
                            property string text: modelData.text
                            Label {
                                Layout.fillWidth: true
                                text: (index + 1) + ". " + modelData.text
                                font.bold: modelData.model === coverage.modelCode
                                font.pixelSize: 12
                                wrapMode: Text.WordWrap
                            }
                            ToolButton {
                                objectName: "rankingApply" + index
                                text: "Apply"
                                font.pixelSize: 12
                                implicitHeight: 30
                                onClicked: applyFit(coverage.rankingResult(index))
                            }
                        }
                    }
                }
                // A ranking row: two lines of its text ("1. KR470T: focal 25-100 %, balance
                // -0.85, spread 12.27 dB" wraps once beside its Apply).
                FontMetrics {
                    id: rankingMetrics
                    font.pixelSize: 12
                    font.bold: true
                }
                QtObject {
                    id: rankingRowSizer
                    readonly property real height: Math.max(30, 2 * rankingMetrics.lineSpacing + 2)
                }

                Item {
                    Layout.fillHeight: true
                }
            }
        }

        // The side view: the whole width, as high as its equal scale needs to fill it; less, down
        // to a minimum, when the window is too low for all of it.
        SideViewPlot {
            id: sideView
            objectName: "sideView"
            coverage: coverageWindow.coverage
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.min(220, Layout.preferredHeight)
            Layout.preferredHeight: Math.ceil(fittingHeight)
            Layout.maximumHeight: Layout.preferredHeight

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onPositionChanged: function (mouse) {
                    hoverLabel.text = sideView.describePoint(mouse.x, mouse.y);
                }
                onExited: hoverLabel.text = ""
            }
            // In the title's row, right of the title and above the legend's caption.
            Label {
                id: hoverLabel
                objectName: "sideViewHover"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: 8
                anchors.topMargin: 2
                visible: text !== ""
                font.pixelSize: 13
            }
        }
    }
}
