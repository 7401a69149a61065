import QtQuick
import Quorvane.Design
import Quorvane.Shell

// One-time assist invitations for the screen it sits on: in the link that opened the app (after
// the first frame), in each link that reaches it and, back in the foreground, on the clipboard. An
// accepted one opens its live session in `route`.
Item {
    id: root

    required property SessionRoute route

    AssistInviteCheck {
        id: invites
        onConfirmRequested: (title, text) => root.ask(title, text)
        onErrorShown: text => QvPopups.showQvSnackBar(text, true)
        onViewerRequested: properties => root.route.openViewer(properties, () => invites.viewerClosed())
        Component.onCompleted: Qt.callLater(invites.checkAtStart)
    }

    Component {
        id: question
        AssistInviteDialog {}
    }

    function ask(title, text) {
        const dialog = ShellDialogs.openWith(question, { maxWidth: 400, barrierDismissible: true }, { title: title, text: text })
        if (!dialog) {
            invites.answer(false)
            return
        }
        dialog.closed.connect(result => invites.answer(result === true))
    }
}
