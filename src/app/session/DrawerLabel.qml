import QtQuick
import Quorvane.Design
import Quorvane.Session

// A section label of the control drawer.
Text {
    DrawerColours { id: colours }

    textFormat: Text.PlainText
    font: AppTheme.textFont(11.5, 600)
    color: colours.secondary
}
