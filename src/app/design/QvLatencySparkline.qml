import QtQuick
import Quorvane.Design

// The recent round-trip times as a 28 x 12 line chart.
QvSparklinePainter {
    implicitWidth: 28
    implicitHeight: 12
    width: 28
    height: 12
}
