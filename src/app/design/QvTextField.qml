import QtQuick
import Quorvane.Design

// A single-line text field in a squircle frame, with an optional leading icon and trailing button.
// It takes text from input methods; `submitted` reports Enter.
FocusScope {
    id: root

    property alias text: input.text
    property alias input: input
    property string hint: ""
    property int inputMethodHints: Qt.ImhNone
    property bool obscure: false
    property bool mono: false
    property bool autofocus: false
    property int maxLength: 32767
    property Component prefix: null
    property Component suffix: null
    property string accessibleName: hint

    readonly property bool focused: input.activeFocus

    signal submitted(string text)

    implicitWidth: 280
    implicitHeight: Math.max(input.implicitHeight + 24, 44)
    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName

    Component.onCompleted: if (autofocus) input.forceActiveFocus()

    QvSquircle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 17
        color: AppTheme.withAlpha(AppTheme.dark ? "white" : "black", AppTheme.dark ? 0.08 : 0.06)
        opacity: root.focused ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: AppTheme.reducedMotion ? 0 : 150
                easing.type: Easing.BezierSpline
                easing.bezierCurve: QvMotion.enterCurve
            }
        }
    }

    QvSquircle {
        anchors.fill: parent
        radius: 14
        color: AppTheme.colors.fill
        borderColor: root.focused ? AppTheme.colors.borderStrong : AppTheme.colors.hairline
        borderWidth: root.focused ? 1.2 : AppTheme.hairline

        Behavior on borderColor {
            ColorAnimation {
                duration: AppTheme.reducedMotion ? 0 : 150
                easing.type: Easing.BezierSpline
                easing.bezierCurve: QvMotion.enterCurve
            }
        }
    }

    Loader {
        id: prefixSlot
        sourceComponent: root.prefix
        x: 13
        anchors.verticalCenter: parent.verticalCenter
    }

    Loader {
        id: suffixSlot
        sourceComponent: root.suffix
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
    }

    TextInput {
        id: input
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: prefixSlot.item ? 13 + prefixSlot.width + 8 : 13
        anchors.rightMargin: suffixSlot.item ? suffixSlot.width + 12 : 13
        focus: true
        activeFocusOnTab: true
        clip: true
        font: root.mono ? AppTheme.monoStyle(14, 600) : AppTheme.textFont(14, 500)
        color: AppTheme.colors.textPrimary
        selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.25)
        selectedTextColor: AppTheme.colors.textPrimary
        echoMode: root.obscure ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        maximumLength: root.maxLength
        inputMethodHints: root.inputMethodHints | (root.obscure ? Qt.ImhHiddenText | Qt.ImhSensitiveData : Qt.ImhNone)
        selectByMouse: true
        onAccepted: root.submitted(text)
        Accessible.name: root.accessibleName

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0 && input.preeditText.length === 0
            text: root.hint
            textFormat: Text.PlainText
            font: AppTheme.textFont(13, 400)
            color: AppTheme.colors.textSecondary
            elide: Text.ElideRight
        }
    }
}
