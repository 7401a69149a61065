import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The command palette over the shell: one search field over the hosts, the tabs and the quick
// commands. It closes on Escape, on a click outside and before any chosen entry acts; what it
// asks of the shell goes out through `connectRequested` and `tabRequested`.
FocusScope {
    id: root

    // What the glass panel blurs.
    property Item backdrop: null
    property Item previousFocus: null
    property real shown: 0
    // The opening's time run through the enter curve, and the closing's, backwards, through the exit curve.
    readonly property real eased: leaving.running ? QvMotion.exit(shown) : QvMotion.enter(shown)
    property bool closing: false

    readonly property alias model: vm
    // Where the pointer was last seen over a row; a row that comes to lie under a resting pointer
    // does not take the highlight from the keys, only a pointer that moves does.
    property var pointerSeen: null
    readonly property int duration: AppTheme.reducedMotion ? 0 : 190

    signal connectRequested(var target)
    signal tabRequested(int index)
    signal closed()

    objectName: "commandPalette"
    anchors.fill: parent
    focus: true

    CommandPaletteModel {
        id: vm
        onCloseRequested: root.close()
        onConnectRequested: target => root.connectRequested(target)
        onTabRequested: index => root.tabRequested(index)
        onHighlightChanged: list.positionViewAtIndex(vm.highlighted, ListView.Contain)
    }

    QvFocusTrap { scope: root }

    function pointerOver(index, at) {
        const moved = pointerSeen !== null && (pointerSeen.x !== at.x || pointerSeen.y !== at.y)
        pointerSeen = at
        if (moved)
            vm.hover(index)
    }

    function close() {
        if (closing)
            return
        closing = true
        opening.stop()
        if (previousFocus)
            previousFocus.forceActiveFocus()
        if (duration === 0)
            finish()
        else
            leaving.start()
    }

    function finish() {
        root.closed()
        root.destroy()
    }

    Component.onCompleted: {
        field.forceActiveFocus()
        if (duration === 0)
            shown = 1
        else
            opening.start()
    }

    NumberAnimation { id: opening; target: root; property: "shown"; from: 0; to: 1; duration: root.duration }
    NumberAnimation { id: leaving; target: root; property: "shown"; to: 0; duration: root.duration; onFinished: root.finish() }

    Keys.onPressed: event => root.handleKey(event)

    function handleKey(event) {
        if (event.key === Qt.Key_Down) {
            vm.moveDown()
        } else if (event.key === Qt.Key_Up) {
            vm.moveUp()
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            vm.runHighlighted()
        } else if (event.key === Qt.Key_Escape) {
            root.close()
        } else {
            return
        }
        event.accepted = true
    }

    Rectangle {
        objectName: "paletteBarrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, AppTheme.dark ? 0.56 : 0.28)
        opacity: root.eased
        Accessible.role: Accessible.Button
        Accessible.name: "关闭命令面板"
        Accessible.onPressAction: root.close()
        MouseArea {
            anchors.fill: parent
            onClicked: root.close()
        }
    }

    // Grows from 0.95 around a point a quarter above the window's centre.
    Item {
        id: stage
        anchors.fill: parent
        opacity: root.eased
        transform: Scale {
            origin.x: stage.width / 2
            origin.y: stage.height * 0.375
            xScale: 0.95 + 0.05 * root.eased
            yScale: xScale
        }

        QvFloatingSurface {
            id: panel
            objectName: "palettePanel"
            readonly property real areaHeight: stage.height - 48
            width: Math.min(540, stage.width - 40)
            height: Math.min(480, areaHeight, column.implicitHeight)
            x: (stage.width - width) / 2
            y: 24 + Math.max(0, areaHeight - height) * 0.325
            radius: 20
            blur: 28
            backdrop: root.backdrop
            color: AppTheme.dark ? "#EB141418" : "#F5FFFFFF"
            shadows: QvGlassShadows.high(AppTheme.dark)

            // Clicks on the panel stay here.
            MouseArea { width: panel.width; height: panel.height }

            QvScrollBar {
                z: 1
                x: list.x + list.width - width
                y: list.y
                height: list.height
                visible: list.visible
                flickable: list
            }

            Column {
                id: column
                width: panel.width

                Item {
                    id: searchRow
                    width: parent.width
                    height: Math.max(field.implicitHeight, 20) + 24
                    QvIcon {
                        id: searchIcon
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 17
                        height: 17
                        name: "search"
                        color: AppTheme.colors.textSecondary
                    }
                    TextInput {
                        id: field
                        objectName: "paletteField"
                        x: searchIcon.x + searchIcon.width + 10
                        width: escCap.x - x - 10
                        anchors.verticalCenter: parent.verticalCenter
                        focus: true
                        clip: true
                        font: AppTheme.textFont(14.5, 500)
                        color: AppTheme.colors.textPrimary
                        selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.25)
                        selectedTextColor: AppTheme.colors.textPrimary
                        selectByMouse: true
                        onTextChanged: vm.query = text
                        Keys.onPressed: event => root.handleKey(event)
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "搜索主机、页面或快捷指令"

                        Text {
                            anchors.fill: parent
                            verticalAlignment: Text.AlignVCenter
                            visible: field.text.length === 0 && field.preeditText.length === 0
                            text: "搜索主机、页面或快捷指令…"
                            textFormat: Text.PlainText
                            font: AppTheme.textFont(14, 400)
                            color: AppTheme.colors.textSecondary
                            elide: Text.ElideRight
                        }
                    }
                    QvSquircle {
                        id: escCap
                        x: parent.width - width - 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: escText.implicitWidth + 12
                        height: 20
                        radius: 6
                        color: AppTheme.colors.fill
                        Text { id: escText; anchors.centerIn: parent; text: "ESC"; textFormat: Text.PlainText; font: AppTheme.monoStyle(10, 600); color: AppTheme.colors.textSecondary }
                    }
                }

                QvDivider { width: parent.width }

                ListView {
                    id: list
                    objectName: "paletteList"
                    visible: count > 0
                    x: 8
                    width: parent.width - 16
                    readonly property real room: Math.min(480, panel.areaHeight) - searchRow.height - footer.height - 1.5
                    height: visible ? Math.max(0, Math.min(contentHeight + 16, room)) : 0
                    topMargin: 8
                    bottomMargin: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: vm.entries
                    delegate: CommandPaletteRow {
                        required property var modelData
                        required property int index
                        width: list.width
                        entry: modelData
                        rowIndex: index
                        highlighted: index === vm.highlighted
                        onHovered: at => root.pointerOver(index, at)
                        onChosen: vm.run(index)
                    }
                }

                Text {
                    objectName: "paletteEmpty"
                    visible: list.count === 0
                    width: parent.width
                    topPadding: 32
                    bottomPadding: 32
                    leftPadding: 20
                    rightPadding: 20
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "未找到匹配的设备或指令"
                    textFormat: Text.PlainText
                    font: QvTypography.caption()
                    lineHeight: 1.35
                    color: AppTheme.colors.textSecondary
                }

                QvDivider { width: parent.width }

                Item {
                    id: footer
                    width: parent.width
                    height: footerHint.implicitHeight + 16
                    Text {
                        id: footerHint
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: "↑↓ 选择  ·  Enter 执行"
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(11, 400)
                        color: AppTheme.colors.textSecondary
                    }
                    Text {
                        objectName: "paletteShortcut"
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Ctrl+K 随时唤起"
                        textFormat: Text.PlainText
                        font: AppTheme.monoStyle(10.5, 500)
                        color: AppTheme.colors.textSecondary
                    }
                }
            }
        }
    }
}
