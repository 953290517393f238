// The program's main window: choose a column model, the focal range and the spatial balance, see
// the values the controller accepted, and save the column for EASE or CATT-Acoustic. A tool button
// in its top corner opens the coverage window (CoverageWindow.qml), which follows it live.
//
// The window keeps no state of its own beyond what its controls show: every change goes to the
// controller, and the focal handles rest on the values the controller returns. Controls carry
// their id as objectName so that tests can find them.
import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.2
import MyControls 1.0
import QtQuick.Controls.Material 2.2
import VelarixCoverage 1.0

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
    Material.accent: "#b49345"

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

    // Typed numbers may use a decimal comma or a decimal point: French notation first, then
    // English, then whatever leading number JavaScript can read.
    function numConvert(_text) {
        var number;
        try {
            number = Number.fromLocaleString(Qt.locale("fr_FR"), _text);
        } catch (notFrench) {
            try {
                number = Number.fromLocaleString(Qt.locale("en_EN"), _text);
            } catch (notEnglish) {
                number = parseFloat(_text);
            }
        }
        return number;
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
            }
        }
    }

    function openCoverageWindow() {
        coverageWindowLoader.active = true;
        var coverageWindow = coverageWindowLoader.item;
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

            RowLayout {
                id: columnModel
                objectName: "columnModel"
                Layout.preferredHeight: 40
                Layout.minimumWidth: 400
                Layout.topMargin: 20 * gapScale

                Label {
                    text: "Model: "
                    Layout.preferredWidth: 80
                    Layout.leftMargin: 20
                    horizontalAlignment: Text.AlignRight
                }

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

                    // Typed text that names no model becomes a row of its own; the controller
                    // hears of it only when that row is activated. The combo box has already
                    // looked the typed text up: when no row matched, no row is current after
                    // the first Return, and the second Return appends the text.
                    onAccepted: {
                        if (find(currentText) === -1) {
                            listModel.append({ value: editText });
                            currentIndex = find(editText);
                        }
                    }
                    onActivated: coveragePreview.setModel(velarix.updateModel(currentIndex))
                }
            }

            // The column height is only logged by the controller; the row stays hidden.
            RowLayout {
                id: heightModel
                objectName: "heightModel"
                visible: false
                Layout.preferredHeight: 40
                Layout.minimumWidth: 400
                Layout.topMargin: 10
                Layout.leftMargin: 20

                Label {
                    text: "Height: "
                    Layout.preferredWidth: 80
                    horizontalAlignment: Text.AlignRight
                }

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

            RowLayout {
                id: columnRange
                objectName: "columnRange"
                Layout.preferredHeight: 40
                Layout.minimumWidth: 400
                Layout.topMargin: 10 * gapScale

                Label {
                    text: "Range: "
                    Layout.preferredWidth: 80
                    horizontalAlignment: Text.AlignRight
                }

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
                }

                TextInput {
                    id: focalMin
                    objectName: "focalMin"
                    width: 50
                    Layout.minimumWidth: 50
                    Layout.maximumWidth: 50
                    font.pixelSize: defaultTextSize
                    horizontalAlignment: TextInput.AlignHCenter
                    cursorVisible: false
                    validator: RegExpValidator { regExp: /[+-]?\d*[\.,]?\d+/ }
                    text: columnRangeSlider.first.value
                    // Whole percent only: 12,5 gives 12.
                    onEditingFinished: columnRangeSlider.first.value = parseInt(text)

                    Rectangle {
                        z: -1
                        width: 50
                        height: 25
                        border.width: 1
                        border.color: "#4c4c4c"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.topMargin: -5
                    }
                }

                TextInput {
                    id: focalMax
                    objectName: "focalMax"
                    width: 50
                    Layout.minimumWidth: 50
                    Layout.maximumWidth: 50
                    Layout.leftMargin: 5
                    font.pixelSize: defaultTextSize
                    horizontalAlignment: TextInput.AlignHCenter
                    cursorVisible: false
                    validator: RegExpValidator { regExp: /[+-]?\d*[\.,]?\d+/ }
                    text: columnRangeSlider.second.value
                    onEditingFinished: columnRangeSlider.second.value = parseInt(text)

                    Rectangle {
                        z: -1
                        width: 50
                        height: 25
                        border.width: 1
                        border.color: "#4c4c4c"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.topMargin: -5
                    }
                }
            }

            RowLayout {
                id: columnBalance
                objectName: "columnBalance"
                Layout.preferredHeight: 40
                Layout.minimumWidth: 400
                Layout.topMargin: 10 * gapScale

                Label {
                    text: "Balance: "
                    Layout.preferredWidth: 80
                    horizontalAlignment: Text.AlignRight
                }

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
                }

                TextInput {
                    id: balanceVal
                    objectName: "balanceVal"
                    width: 50
                    Layout.minimumWidth: 50
                    Layout.maximumWidth: 50
                    font.pixelSize: defaultTextSize
                    horizontalAlignment: TextInput.AlignHCenter
                    cursorVisible: false
                    validator: RegExpValidator { regExp: /[+-]?\d*[\.,]?\d+/ }
                    // Rounded as the controller rounds (halves away from zero): -0.125 shows
                    // -0.13, the value the controller keeps and a save writes.
                    text: (columnBalanceSlider.value < 0
                           ? -Math.round(-columnBalanceSlider.value * 100)
                           : Math.round(columnBalanceSlider.value * 100)) / 100
                    // Both 0,25 and 0.25 are read; the slider keeps the number within -1..1.
                    onEditingFinished: {
                        if (acceptableInput)
                            columnBalanceSlider.value = numConvert(text);
                    }

                    Rectangle {
                        z: -1
                        width: 50
                        height: 25
                        border.width: 1
                        border.color: "#4c4c4c"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.topMargin: -5
                    }
                }
            }

            RowLayout {
                id: saveButtons
                objectName: "saveButtons"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 20 * gapScale

                // The covering mouse areas carry the click: only a mouse click saves, activating a
                // focused button from the keyboard does nothing.
                Button {
                    id: saveBtnCatt
                    objectName: "saveBtnCatt"
                    text: "Save CATT File as"
                    highlighted: true
                    Material.background: "#b49345"
                    Layout.leftMargin: 5
                    Layout.rightMargin: 5

                    MouseArea {
                        objectName: "saveBtnCattMouseArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: velarix.saveAsFile("catt")
                    }
                }

                Button {
                    id: saveBtnEase
                    objectName: "saveBtnEase"
                    text: "Save EASE File as"
                    highlighted: true
                    Material.background: "#b49345"
                    Layout.leftMargin: 5
                    Layout.rightMargin: 5

                    MouseArea {
                        objectName: "saveBtnEaseMouseArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: velarix.saveAsFile("ease")
                    }
                }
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

        // A column seen from the side with its beam: a lobe aimed to the right.
        contentItem: Canvas {
            onPaint: {
                var ctx = getContext("2d");
                ctx.reset();
                var w = width, h = height;
                ctx.fillStyle = "#4c4c4c";
                ctx.fillRect(w * 0.08, h * 0.12, w * 0.12, h * 0.76);
                ctx.strokeStyle = "#b49345";
                ctx.lineWidth = 2;
                ctx.beginPath();
                ctx.moveTo(w * 0.26, h * 0.5);
                ctx.bezierCurveTo(w * 0.55, h * 0.02, w * 1.02, h * 0.2, w * 0.94, h * 0.5);
                ctx.bezierCurveTo(w * 1.02, h * 0.8, w * 0.55, h * 0.98, w * 0.26, h * 0.5);
                ctx.stroke();
            }
        }
    }

    Text {
        id: footerText
        objectName: "footer"
        text: qsTr("Velarix Rividaze Zuzu 1.0")
        font.pixelSize: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 * gapScale
    }
}
