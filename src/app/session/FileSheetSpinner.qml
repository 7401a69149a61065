import QtQuick
import Quorvane.Design

// A turning arc while a listing loads; still under reduced motion.
Canvas {
    id: spinner

    property color color: AppTheme.colors.primary

    width: 28
    height: 28
    onColorChanged: requestPaint()
    onPaint: {
        const context = getContext("2d")
        context.reset()
        context.lineWidth = 2.6
        context.lineCap = "round"
        context.strokeStyle = spinner.color
        context.beginPath()
        context.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
        context.stroke()
    }

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible && !AppTheme.reducedMotion
    }
}
