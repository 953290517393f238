import QtQuick 2.7
import QtQuick.Controls 2.2
import MyControls 1.0

ApplicationWindow {
    id: page
    visible: true
    width: 640
    height: 400
    title: ":: Velarix Rividaze Zuzu ::"

    Velarix {
        id: velarix
    }

    Image {
        id: logo
        source: "img/logo.png"
        sourceSize.width: 150
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 5
    }
}
