import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Shows the account service's notices over the screen it sits in: at once, and again whenever the
// service reports a change. A notice that may be closed freely and asks for a sheet comes as a
// bottom sheet; every other one as a dialog.
Item {
    id: root

    readonly property alias presenter: presenter

    NoticePresenter {
        id: presenter
        followService: true
        onCurrentChanged: if (current) root.present(current)
    }

    // The content takes the notice it is opened with, and keeps it while a later one comes.
    Component {
        id: noticeContent
        NoticePopup {}
    }

    function present(notice) {
        ShellDialogs.context = notice
        const frame = notice.asSheet ? QvPopups.showQvBottomSheet(noticeContent)
                                     : QvPopups.showQvDialog(noticeContent, { barrierDismissible: notice.closable, maxWidth: notice.maxWidth })
        ShellDialogs.context = null
        if (!frame) {
            presenter.popupClosed()
            return
        }
        frame.closed.connect(result => {
            if (result === undefined)
                notice.closeByGesture()
            presenter.popupClosed()
        })
    }

    Component.onCompleted: presenter.showIfNeeded()
}
