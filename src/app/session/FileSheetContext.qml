pragma Singleton
import QtQuick

// What the file browser that opens next shows: set by LiveFileTransferModal just before it opens.
QtObject {
    property QtObject controller: null
    property string title: ""
    property real areaHeight: 0
}
