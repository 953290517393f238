// The coverage window: the predicted vertical coverage of the column that the main window steers.
//
// It shows what its CoverageModel holds: the steps with their gains and delays, the directivity
// map, the polar plot at a band the user picks and the level over distance at the mounting and
// listening heights set here, with a pinned reference to compare against. The main window feeds
// the model; this window sets only the heights, the polar band and the pin, and saves. Controls
// carry their id as objectName so that tests can find them.
import QtQuick 2.7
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
    width: 1040
    height: 720
    minimumWidth: 860
    minimumHeight: 620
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

    // Opened again, the window starts afresh: no message of an earlier save, the band list closed.
    onVisibleChanged: {
        if (!visible) {
            coverage.clearMessage();
            polarBand.popup.close();
        }
    }

    // A height of the audience plane: a slider to drag and a field to type into, in metres.
    component HeightRow: RowLayout {
        id: heightRow
        property string label
        property real value
        property real from
        property real to
        signal requested(real metres)

        Layout.fillWidth: true
        spacing: 6

        Label {
            text: heightRow.label
            Layout.preferredWidth: 110
        }
        Slider {
            objectName: heightRow.objectName + "Slider"
            Layout.fillWidth: true
            implicitHeight: 32
            from: heightRow.from
            to: heightRow.to
            stepSize: 0.05
            value: heightRow.value
            onMoved: heightRow.requested(value)
        }
        TextField {
            objectName: heightRow.objectName + "Field"
            Layout.preferredWidth: 52
            horizontalAlignment: TextInput.AlignHCenter
            selectByMouse: true
            validator: RegExpValidator { regExp: /\d{0,2}([\.,]\d{0,2})?/ }
            text: heightRow.value.toFixed(2)
            onEditingFinished: {
                var metres = TypedNumber.parse(text);
                if (!isNaN(metres))
                    heightRow.requested(metres);
                // The accepted value, clamped to the range, replaces what was typed.
                text = Qt.binding(function () { return heightRow.value.toFixed(2); });
            }
        }
        Label {
            text: "m"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Label {
            objectName: "designLine"
            Layout.fillWidth: true
            visible: design !== null && design.name !== ""
            text: design === null ? ""
                  : "Design " + design.name + (design.notes !== "" ? ": " + design.notes : "")
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            objectName: "designMessageLine"
            Layout.fillWidth: true
            visible: design !== null && design.message !== ""
            text: design === null ? "" : design.message
            color: design !== null && design.messageIsError ? errorColour : quietTextColour
            elide: Text.ElideRight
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
                }
                Label {
                    objectName: "pinnedText"
                    Layout.fillWidth: true
                    visible: coverage.pinned
                    text: "Dashed: " + coverage.pinnedDescription
                    color: quietTextColour
                    wrapMode: Text.WordWrap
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
                Label {
                    objectName: "saveMessage"
                    Layout.fillWidth: true
                    text: coverage.message
                    color: coverage.messageIsError ? errorColour : quietTextColour
                    // Between words; only a name longer than a line is broken inside.
                    wrapMode: Text.Wrap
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
                Label {
                    Layout.fillWidth: true
                    text: "Solid: now. Dashed: pinned. Shaded: ±3 dB around the median level over 1–40 m. "
                          + "Click the map to pick the polar band."
                    color: quietTextColour
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
