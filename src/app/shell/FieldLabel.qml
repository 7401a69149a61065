import QtQuick
import Quorvane.Design

// The small label above a form field.
Text {
    textFormat: Text.PlainText
    font: AppTheme.textFont(11.5, 500)
    color: AppTheme.colors.textSecondary
}
