import QtQuick
import Quorvane.Design
import Quorvane.Session

// The background transfers of a session in the viewer's bottom-left corner: a card with the file in
// flight, or a round badge while folded, and nothing while the transfers are idle. A tap on the card
// opens the file browser; the badge unfolds. Dark over the video whatever the theme.
Item {
    id: pill

    property QtObject controller: null
    // What the glass blurs: the video under it.
    property Item backdrop: null
    readonly property int fadeMs: AppTheme.reducedMotion ? 0 : 220

    readonly property color ink: "#E4E4E7"
    readonly property color inkSoft: "#A1A1AA"
    readonly property color green: "#4ADE80"
    readonly property color red: "#F87171"

    signal open()

    objectName: "transferPill"
    width: pillModel.face === LiveTransferPillModel.Card ? card.width
        : pillModel.face === LiveTransferPillModel.Badge ? badge.width : 0
    height: pillModel.face === LiveTransferPillModel.Card ? card.height
        : pillModel.face === LiveTransferPillModel.Badge ? badge.height : 0

    LiveTransferPillModel {
        id: pillModel
        controller: pill.controller
    }

    component Face: Item {
        id: face
        property bool active: false
        property int fadeMs: 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        transformOrigin: Item.BottomLeft
        opacity: active ? 1 : 0
        visible: opacity > 0
        enabled: active
        onActiveChanged: if (active) grow.restart()

        Behavior on opacity {
            NumberAnimation { duration: face.fadeMs; easing.type: Easing.OutCubic }
        }
        NumberAnimation {
            id: grow
            target: face
            property: "scale"
            from: 0.94
            to: 1
            duration: face.fadeMs
            easing.type: Easing.OutCubic
        }
    }

    Face {
        id: card
        objectName: "transferCard"
        active: pillModel.face === LiveTransferPillModel.Card
        fadeMs: pill.fadeMs
        width: 212
        height: cardBody.height + 16

        QvStreamGlassSurface {
            anchors.fill: parent
            radius: 12
            blur: 14
            strokeWidth: 0.8
            enableBlur: true
            backdrop: pill.backdrop
            borderColor: "#26FFFFFF"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: pill.open()
        }
        Column {
            id: cardBody
            x: 10
            y: 8
            width: parent.width - 18
            spacing: 6

            Item {
                width: parent.width
                height: 20

                QvIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: pillModel.state === 2 ? "check-lg" : pillModel.state === 3 ? "exclamation-circle"
                        : pillModel.isUpload ? "upload" : "download"
                    color: pillModel.state === 2 ? pill.green : pillModel.state === 3 ? pill.red : pill.ink
                }
                Text {
                    objectName: "pillTitle"
                    x: 20
                    width: percent.x - x - 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: pillModel.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppTheme.textFont(12, 600)
                    color: pill.ink
                }
                Text {
                    id: percent
                    objectName: "pillPercent"
                    x: fold.x - (visible ? width + 6 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    visible: pillModel.state === 1
                    text: pillModel.percentText
                    textFormat: Text.PlainText
                    font: AppTheme.monoStyle(11, 500)
                    color: pill.ink
                }
                Item {
                    id: fold
                    objectName: "pillFold"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20

                    QvIcon {
                        anchors.centerIn: parent
                        width: 11
                        height: 11
                        name: "chevron-down"
                        color: pill.inkSoft
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        Accessible.role: Accessible.Button
                        Accessible.name: "收起"
                        onClicked: pillModel.collapsed = true
                    }
                }
            }
            Rectangle {
                visible: pillModel.state === 1
                width: parent.width
                height: 3
                radius: 1.5
                color: "#1FFFFFFF"

                Rectangle {
                    width: parent.width * pillModel.progress
                    height: parent.height
                    radius: 1.5
                    color: "#F4F4F6"
                }
            }
            Item {
                visible: pillModel.state === 1
                width: parent.width
                height: speed.implicitHeight

                Text {
                    id: speed
                    objectName: "pillSpeed"
                    text: pillModel.speedText
                    textFormat: Text.PlainText
                    font: AppTheme.monoStyle(10.5, 400)
                    color: pill.inkSoft
                }
                Text {
                    objectName: "pillCount"
                    anchors.right: parent.right
                    text: pillModel.countText
                    textFormat: Text.PlainText
                    font: AppTheme.monoStyle(10.5, 400)
                    color: pill.inkSoft
                }
            }
            Text {
                objectName: "pillDetail"
                visible: pillModel.detail !== ""
                width: parent.width
                text: pillModel.detail
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: AppTheme.textFont(10.5, 400)
                color: pill.inkSoft
            }
        }
    }

    Face {
        id: badge
        objectName: "transferBadge"
        active: pillModel.face === LiveTransferPillModel.Badge
        fadeMs: pill.fadeMs
        width: 36
        height: 36

        QvStreamGlassSurface {
            anchors.fill: parent
            circle: true
            blur: 14
            strokeWidth: 0.8
            enableBlur: true
            backdrop: pill.backdrop
            borderColor: "#26FFFFFF"
        }
        TransferRing {
            anchors.centerIn: parent
            width: 30
            height: 30
            stroke: 2.2
            progress: pillModel.progress
            color: pillModel.state === 3 ? pill.red : pillModel.state === 2 ? pill.green : "#F4F4F6"
        }
        QvIcon {
            anchors.centerIn: parent
            visible: pillModel.state === 2 || pillModel.state === 3
            width: 13
            height: 13
            name: pillModel.state === 2 ? "check-lg" : "exclamation-circle"
            color: pillModel.state === 2 ? pill.green : pill.red
        }
        Text {
            objectName: "badgePercent"
            anchors.centerIn: parent
            visible: pillModel.state === 1
            text: pillModel.percentText
            textFormat: Text.PlainText
            font: AppTheme.monoStyle(9, 600)
            color: pill.ink
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Button
            Accessible.name: "展开传输进度"
            onClicked: pillModel.collapsed = false
        }
    }
}
