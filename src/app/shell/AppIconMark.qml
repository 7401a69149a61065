import QtQuick
import Quorvane.Design

// The app's icon: a deep squircle with a light ring and a tail, drawn at any size.
Item {
    id: root

    property real radius: width * 0.23

    QvSquircle {
        anchors.fill: parent
        radius: root.radius
        gradientTop: "#3B4A6B"
        gradientBottom: "#111827"
    }
    Rectangle {
        width: root.width * 0.5
        height: width
        radius: width / 2
        x: root.width * 0.22
        y: root.height * 0.2
        color: "transparent"
        border.color: "#F8FAFC"
        border.width: Math.max(1.5, root.width * 0.085)
    }
    Rectangle {
        width: root.width * 0.085
        height: root.width * 0.26
        radius: width / 2
        x: root.width * 0.6
        y: root.height * 0.56
        rotation: -45
        color: "#38BDF8"
    }
}
