import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A notice's button in its style: primary and danger are filled, secondary outlined, ghost bare
// text. While a link opens every button is off, and the filled ones show a progress ring.
ShellButton {
    id: root

    property var action: ({})
    readonly property string style: action.style || "primary"

    label: action.label || ""
    kind: style === "primary" || style === "danger" ? "filled" : style === "secondary" ? "outlined" : "text"
    fillColor: style === "danger" ? AppTheme.colors.error : AppTheme.colors.primary
    inkColor: kind === "filled" ? AppTheme.colors.onPrimary : kind === "text" ? AppTheme.colors.textSecondary : AppTheme.colors.textPrimary
    enabled: !busy
    dimWhenDisabled: kind !== "filled"
}
