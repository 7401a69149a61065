import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Who is signed in, with the account's own actions: refresh, change the password, edit the
// nickname, sign out.
QvSquircle {
    id: root

    radius: 14
    color: AppTheme.colors.surface
    borderColor: AppTheme.colors.hairline
    borderWidth: AppTheme.hairline
    height: content.height + 32

    AccountCardViewModel {
        id: vm
        onToast: (text, isError) => QvPopups.showQvSnackBar(text, isError)
    }

    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Row {
            width: parent.width
            spacing: 12
            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: AppTheme.colors.fill
                QvIcon { anchors.centerIn: parent; width: 18; height: 18; name: "person-fill"; color: AppTheme.colors.textPrimary }
            }
            Column {
                width: parent.width - 48
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: 4
                    width: parent.width
                    Text {
                        objectName: "accountName"
                        width: Math.min(implicitWidth, parent.width - 30)
                        elide: Text.ElideRight
                        text: vm.displayName
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: 700
                        color: AppTheme.colors.textPrimary
                    }
                    QvPressable {
                        objectName: "editNickname"
                        width: 22
                        height: 22
                        interactive: true
                        accessibleName: "修改昵称"
                        onTapped: { vm.openDialog(); root.owned(ShellDialogs.openWith(nicknameDialog, { maxWidth: 400 }, vm)) }
                        QvIcon { anchors.centerIn: parent; width: 13; height: 13; name: "pencil"; color: AppTheme.colors.textSecondary }
                    }
                }
                Text {
                    objectName: "accountPhone"
                    width: parent.width
                    elide: Text.ElideRight
                    text: vm.secondLine
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(11.5, 400)
                    color: AppTheme.colors.textSecondary
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            ShellButton { objectName: "refreshProfile"; kind: "outlined"; iconName: "arrow-clockwise"; label: "刷新资料"; fontSize: 12; height: 32; onTapped: vm.refresh() }
            ShellButton {
                objectName: "changePassword"
                kind: "outlined"
                iconName: "key"
                label: "修改密码"
                fontSize: 12
                height: 32
                onTapped: { vm.openDialog(); root.owned(ShellDialogs.openWith(passwordDialog, { maxWidth: 400 }, vm)) }
            }
            ShellButton {
                objectName: "logout"
                kind: "outlined"
                iconName: "box-arrow-right"
                label: "退出登录"
                fontSize: 12
                height: 32
                inkColor: AppTheme.colors.error
                onTapped: root.confirmLogout()
            }
        }
    }

    // The tab's, when the card sits on one: its dialogs go with the tab.
    property TabDialogs dialogs: null

    function owned(opened) {
        return root.dialogs ? root.dialogs.track(opened) : opened
    }

    Component { id: logoutDialog; LogoutDialog {} }
    Component { id: passwordDialog; PasswordDialog {} }
    Component { id: nicknameDialog; NicknameDialog {} }

    function confirmLogout() {
        const dialog = root.owned(QvPopups.showQvDialog(logoutDialog, { maxWidth: 380 }))
        if (dialog)
            dialog.closed.connect(result => { if (result === true) vm.logout() })
    }
}
