pragma Singleton
import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The dialogs that more than one screen opens.
QtObject {
    // Made on first use: the dialogs' own files use this object.
    property Component legal: null
    property Component captcha: null
    // What the dialog being opened works with; its content takes it when it is made.
    property var context: null

    // Opens `component` with `context` handed to its content (see `context`).
    function openWith(component, options, handed) {
        context = handed
        const dialog = QvPopups.showQvDialog(component, options)
        context = null
        return dialog
    }

    // Shows the user agreement, or the privacy policy when `privacyPolicy` is set.
    function showLegalDocumentDialog(privacyPolicy) {
        if (!legal)
            legal = Qt.createComponent(Qt.resolvedUrl("LegalDocumentDialog.qml"))
        return openWith(legal, { maxWidth: 520 }, privacyPolicy === true)
    }

    // Opens the slider captcha; `done` receives the verification text, or "" when it was closed.
    function showAjCaptchaDialog(done) {
        if (!captcha)
            captcha = Qt.createComponent(Qt.resolvedUrl("SliderCaptchaDialog.qml"))
        const dialog = QvPopups.showQvDialog(captcha, { maxWidth: 400, barrierDismissible: true })
        if (!dialog) {
            done("")
            return null
        }
        dialog.closed.connect(result => done(typeof result === "string" ? result : ""))
        return dialog
    }
}
