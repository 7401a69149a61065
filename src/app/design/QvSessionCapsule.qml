import QtQuick
import Quorvane.Design

// The pill that stands for a remote session: the idle button of a device card, or the viewer's
// capsule while connecting, live (with the latency sparkline) or failed (with retry and back).
// With a `heroTag` it flies between pages, cross-fading the two contents.
Item {
    id: root

    property int mode: QvSessionCapsuleMode.Idle
    property string heroTag: ""
    property bool online: false
    property string idleLabel: ""
    property string title: ""
    property string status: ""
    property string metrics: ""
    property bool connected: false
    property bool isRelay: false
    property bool expanded: false
    property var rttHistory: []
    property Component leading: null
    property Component trailing: null
    // Which actions the owner takes.
    property bool tappable: false
    property bool canRetry: false
    property bool canBack: false
    // What the idle pill blurs behind it.
    property Item backdrop: null

    readonly property int fade: AppTheme.reducedMotion ? 0 : 150
    readonly property bool hasRows: leading !== null || trailing !== null
    readonly property var pad: QvCapsuleLook.padding(mode, hasRows)
    readonly property var pill: QvCapsuleLook.pill(mode, online)
    readonly property string contentKey: QvCapsuleLook.contentKey(mode, online, idleLabel, status, expanded,
                                                                  leading !== null, trailing !== null)
    readonly property bool live: mode === QvSessionCapsuleMode.LiveCompact

    signal tapped()
    signal retry()
    signal back()

    implicitWidth: body.width
    implicitHeight: body.height
    activeFocusOnTab: tappable && mode !== QvSessionCapsuleMode.Error
    Accessible.role: Accessible.Button
    Accessible.name: mode === QvSessionCapsuleMode.Idle ? QvCapsuleLook.idleLabel(online, idleLabel) : title
    Accessible.description: status
    Accessible.onPressAction: if (activeFocusOnTab) root.tapped()
    Keys.onSpacePressed: if (activeFocusOnTab) root.tapped()

    QvHero {
        id: hero
        anchors.fill: parent
        tag: root.heroTag.trim()
        kind: "capsule"
        source: body
    }

    Item {
        id: body

        width: switcher.width + 2 * root.pad.horizontal
        height: switcher.height + 2 * root.pad.vertical

        Behavior on width {
            NumberAnimation { duration: root.fade; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
        }
        Behavior on height {
            NumberAnimation { duration: root.fade; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
        }

        QvBackdropBlur {
            anchors.fill: parent
            visible: root.mode === QvSessionCapsuleMode.Idle && !AppTheme.reducedMotion && backdrop !== null
            backdrop: root.backdrop
            sigma: 12
            shape: QvShape.Stadium
        }

        QvSquircle {
            anchors.fill: parent
            visible: !root.live
            shape: QvShape.Stadium
            color: root.pill.fill
            borderColor: root.pill.border
            borderWidth: AppTheme.hairline

            Behavior on color {
                ColorAnimation { duration: root.fade; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
        }

        QvStreamGlassSurface {
            anchors.fill: parent
            visible: root.live
            radius: 999
            blur: 16
            backdrop: root.backdrop
            shadows: root.hasRows ? [{ color: "#70000000", x: 0, y: 8, blur: 20 }] : [{ color: "#70000000", x: 0, y: 5, blur: 16 }]
        }

        Item {
            id: switcher

            readonly property Item shown: root.mode === QvSessionCapsuleMode.Idle ? idleContent
                : root.mode === QvSessionCapsuleMode.Connecting ? connectingContent
                : root.mode === QvSessionCapsuleMode.Error ? errorContent : liveContent

            x: root.pad.horizontal
            y: root.pad.vertical
            width: shown.implicitWidth
            height: shown.implicitHeight
            clip: true
        }

        MouseArea {
            anchors.fill: parent
            z: -1
            enabled: root.tappable && root.mode !== QvSessionCapsuleMode.Error
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
        }
    }

    QvCapsuleContent {
        id: idleContent
        parent: switcher
        shownKey: root.contentKey
        active: switcher.shown === idleContent
        duration: root.fade

        Row {
            spacing: 4

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: QvCapsuleLook.idleLabel(root.online, root.idleLabel)
                textFormat: Text.PlainText
                font: AppTheme.textFont(15, 700)
                color: root.online ? "white" : "#FFA1A1AA"
            }
            QvIcon {
                visible: root.online
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "arrow-right"
                color: "white"
            }
        }
    }

    QvCapsuleContent {
        id: connectingContent
        parent: switcher
        shownKey: root.contentKey
        active: switcher.shown === connectingContent
        duration: root.fade

        Row {
            spacing: 10

            QvPulseDot {
                anchors.verticalCenter: parent.verticalCenter
                active: true
                activeColor: "#FF34D399"
                size: 7.5
            }
            Column {
                spacing: 2

                Text {
                    text: root.title.trim() !== "" ? root.title.trim() : "远程桌面"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(13, 600)
                    color: "#FFF4F4F6"
                }
                QvFadingText {
                    text: root.status.trim() !== "" ? root.status.trim() : "正在建立 E2EE 直连…"
                    duration: root.fade
                    font: AppTheme.textFont(11, 500)
                    color: "#AAFFFFFF"
                }
            }
        }
    }

    QvCapsuleContent {
        id: errorContent
        parent: switcher
        shownKey: root.contentKey
        active: switcher.shown === errorContent
        duration: root.fade

        Row {
            spacing: 0

            QvPulseDot {
                anchors.verticalCenter: parent.verticalCenter
                active: false
                activeColor: "#FFEF4444"
                inactiveColor: "#FFEF4444"
                size: 7.5
            }
            Item { width: 10; height: 1 }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(220, Math.max(titleLine.implicitWidth, statusLine.implicitWidth))
                spacing: 2

                Text {
                    id: titleLine
                    visible: root.title.trim() !== ""
                    width: parent.width
                    text: root.title.trim()
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(12.5, 600)
                    color: "#FFF4F4F6"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: statusLine
                    width: parent.width
                    text: root.status.trim() !== "" ? root.status.trim() : "连接失败，请检查网络或主机状态"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(11, 500)
                    color: "#FFFCA5A5"
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
            }
            Item { visible: root.canRetry; width: 10; height: 1 }
            QvErrorCapsuleAction {
                visible: root.canRetry
                anchors.verticalCenter: parent.verticalCenter
                primary: true
                iconName: "arrow-clockwise"
                label: "重试"
                onTapped: root.retry()
            }
            Item { visible: root.canBack; width: 6; height: 1 }
            QvErrorCapsuleAction {
                visible: root.canBack
                anchors.verticalCenter: parent.verticalCenter
                iconName: "arrow-left"
                label: "返回"
                onTapped: root.back()
            }
        }
    }

    QvCapsuleContent {
        id: liveContent
        parent: switcher
        shownKey: root.contentKey
        active: switcher.shown === liveContent
        duration: root.fade

        Row {
            id: liveRow

            readonly property color dot: QvCapsuleLook.liveDotColor(root.isRelay)

            spacing: 6

            Loader {
                active: root.leading !== null
                visible: active
                sourceComponent: root.leading
                anchors.verticalCenter: parent.verticalCenter
            }
            QvPulseDot {
                anchors.verticalCenter: parent.verticalCenter
                active: root.connected
                activeColor: liveRow.dot
                inactiveColor: "#FFFBBF24"
                size: root.hasRows ? 6.5 : 6
            }
            // Its place is kept from the first figures on, so that the buttons beside it hold still.
            QvLatencySparkline {
                visible: root.connected
                opacity: QvCapsuleLook.showsSparkline(root.connected, root.rttHistory.length) ? 1 : 0
                anchors.verticalCenter: parent.verticalCenter
                values: root.rttHistory.slice()
                color: liveRow.dot
            }
            Text {
                id: metricsText
                anchors.verticalCenter: parent.verticalCenter
                // As wide as the same line with three-digit figures, so that a round trip or a
                // frame rate that gains or loses a digit moves nothing beside it.
                width: Math.max(implicitWidth, root.metrics !== "" ? widestFigures.implicitWidth : 0)
                text: root.metrics !== "" ? root.metrics : root.status
                textFormat: Text.PlainText
                font: AppTheme.monoStyle(root.hasRows ? 11 : 10.5, 600)
                color: QvCapsuleLook.metricsColor(root.isRelay, root.hasRows)
                Text {
                    id: widestFigures
                    visible: false
                    text: root.metrics.replace(/\d+/g, figures => "0".repeat(Math.max(3, figures.length)))
                    textFormat: Text.PlainText
                    font: metricsText.font
                }
            }
            Loader {
                active: root.trailing !== null
                visible: active
                sourceComponent: root.trailing
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
