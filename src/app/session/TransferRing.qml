import QtQuick

// A ring that fills clockwise from the top with `progress` (0..1) on a faint track.
Canvas {
    id: ring

    property real progress: 0
    property color color: "#F4F4F6"
    property real stroke: 2.2

    onProgressChanged: requestPaint()
    onColorChanged: requestPaint()
    onPaint: {
        const context = getContext("2d")
        context.reset()
        const radius = Math.min(width, height) / 2 - ring.stroke / 2
        context.lineWidth = ring.stroke
        context.strokeStyle = "rgba(255, 255, 255, 0.16)"
        context.beginPath()
        context.arc(width / 2, height / 2, radius, 0, 2 * Math.PI)
        context.stroke()
        const part = Math.max(0, Math.min(1, ring.progress))
        if (part <= 0)
            return
        context.strokeStyle = ring.color
        context.lineCap = "round"
        context.beginPath()
        context.arc(width / 2, height / 2, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * part)
        context.stroke()
    }
}
