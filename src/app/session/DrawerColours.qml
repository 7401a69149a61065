import QtQuick

// The fixed dark palette of the panels over the live video, whatever the app's theme.
QtObject {
    readonly property color text: "#FFF4F4F6"
    readonly property color onSelected: "#FF09090B"
    readonly property color secondary: "#FFA1A1AA"
    readonly property color accent: "#FFE2C285"
    readonly property color chipFill: "#1EFFFFFF"
    readonly property color chipBorder: "#26FFFFFF"
    readonly property color card: "#521B1E28"
    readonly property color relay: "#FFF59E0B"
    readonly property color relayText: "#FFFBBF24"
    readonly property color direct: "#FF34D399"
    readonly property color danger: "#FFF87171"
    readonly property color dangerFill: "#2AEF4444"
    readonly property color dangerBorder: "#66EF4444"
    readonly property color divider: "#26FFFFFF"
}
