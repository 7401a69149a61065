import QtQuick
import Quorvane.Design

// One row of a list: an optional icon, a title with an optional subtitle, an optional trailing item
// and chevron. With `interactive` it tints on hover and press and reports taps.
Item {
    id: root

    property string title: ""
    property string subtitle: ""
    property string iconName: ""
    property Component trailing: null
    property bool chevron: false
    property bool interactive: false
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 9
    property real bottomPadding: 9
    property color titleColor: AppTheme.colors.textPrimary

    property bool hovered: false
    property bool pressed: false

    signal tapped()

    implicitWidth: 320
    implicitHeight: Math.max(QvPlatformMetrics.listRowMinHeight, row.implicitHeight + topPadding + bottomPadding)
    activeFocusOnTab: interactive
    // With the focus, Space and Return act as a tap does.
    Keys.onSpacePressed: if (interactive) root.tapped()
    Keys.onReturnPressed: if (interactive) root.tapped()
    Accessible.role: interactive ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: if (interactive) root.tapped()

    Rectangle {
        anchors.fill: parent
        color: !root.interactive ? "transparent"
            : root.pressed ? AppTheme.withAlpha(AppTheme.dark ? "white" : "black", AppTheme.dark ? 0.141 : 0.078)
            : root.hovered ? AppTheme.withAlpha(AppTheme.dark ? "white" : "black", AppTheme.dark ? 0.06 : 0.04)
            : "transparent"

        Behavior on color {
            ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 110 }
        }
    }

    Row {
        id: row

        readonly property real inner: root.width - root.leftPadding - root.rightPadding
        readonly property real trailingWidth: trailingSlot.item ? Math.min(trailingSlot.width, inner * 0.6) : 0
        readonly property real fixed: (root.iconName !== "" ? 18 + 12 : 0)
            + (trailingSlot.item ? 10 + trailingWidth : 0) + (root.chevron ? 6 + 15 : 0)

        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: inner
        spacing: 0

        QvIcon {
            visible: root.iconName !== ""
            name: root.iconName
            color: root.titleColor
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            visible: root.iconName !== ""
            width: 12
            height: 1
        }
        Column {
            width: Math.max(0, row.inner - row.fixed)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                font: AppTheme.textFont(QvPlatformMetrics.desktop ? 13.5 : 14.5, 500)
                color: root.titleColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                visible: root.subtitle !== ""
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                font: AppTheme.textFont(11.5, 400)
                color: AppTheme.colors.textSecondary
                lineHeight: 1.35
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
        Item {
            visible: trailingSlot.item !== null
            width: 10
            height: 1
        }
        Item {
            width: row.trailingWidth
            height: trailingSlot.height
            anchors.verticalCenter: parent.verticalCenter
            clip: true

            Loader {
                id: trailingSlot
                anchors.right: parent.right
                sourceComponent: root.trailing
            }
        }
        Item {
            visible: root.chevron
            width: 6
            height: 1
        }
        QvIcon {
            visible: root.chevron
            name: "chevron-right"
            color: AppTheme.colors.textHint
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    QvFocusRing {
        objectName: "qvFocusRing"
        gap: -2
        targetRadius: 10
    }

    Timer {
        id: releaseTimer
        interval: 200
        onTriggered: root.pressed = false
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        hoverEnabled: true
        cursorShape: root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: root.hovered = true
        onExited: {
            root.hovered = false
            root.pressed = false
        }
        onPressed: {
            releaseTimer.stop()
            root.pressed = true
        }
        onReleased: releaseTimer.restart()
        onCanceled: releaseTimer.restart()
        onClicked: root.tapped()
    }
}
