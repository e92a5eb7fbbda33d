/*
 * Asks for the login password in one shared sheet and passes it to the delegate once checkPwd has
 * accepted it. showSheet opens the sheet with an empty field, and sheetOk and sheetCancel both
 * clear the field before _endSheet closes the sheet and takes it off its parent, so the text does
 * not stay in the widget between uses. A refused password leaves the sheet open and the field as
 * it was. Without a delegate an accepted password goes nowhere.
 */
#include "FernQuill/Windows/popoverInputPwdController.h"

#include "Common/AppUtil.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Windows/EnterDelegate.h"
#include "Platform/Alert.h"
#include "Platform/IdentityVerifier.h"
#include "Platform/SystemInfo.h"
#include "ui_popoverInputPwdController.h"

#include <QDialog>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

// A sheet whose Escape and close box cancel through the controller.
class PasswordSheet : public QDialog {
public:
    explicit PasswordSheet(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    // QDialog's own reject() would just close the sheet, leaving the password in the field and the
    // sheet attached to its parent.
    void reject() override { m_cancel(); }
    void closeWithResult(int result) { QDialog::done(result); }

private:
    std::function<void()> m_cancel;
};

} // namespace

popoverInputPwdController& popoverInputPwdController::shareInstance()
{
    return Platform::SharedInstance<popoverInputPwdController>::get();
}

popoverInputPwdController::popoverInputPwdController() = default;
popoverInputPwdController::~popoverInputPwdController() = default;

QDialog* popoverInputPwdController::window()
{
    if (!m_window) {
        m_window = std::make_unique<PasswordSheet>([this] { sheetCancel(); });
        m_ui = std::make_unique<Ui::popoverInputPwdController>();
        m_ui->setupUi(m_window.get());
        windowDidLoad();
    }
    return m_window.get();
}

void popoverInputPwdController::windowDidLoad()
{
    m_ui->_enterTextField->setText(BSLocalizedString(AppKeys::kStrPasswordEnter));
    // This name is read once, when the sheet is built; checkPwd reads the login name again for
    // each check.
    m_ui->_usernameTextField->setText(Platform::SystemInfo::shared().loginName());
    QPalette palette = m_ui->_usernameTextField->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_ui->_usernameTextField->setPalette(palette);
    m_ui->_pwdTextField->setEchoMode(QLineEdit::Password);
    m_ui->_cancelButton->setText(BSLocalizedString(AppKeys::kStrCancel));
    m_ui->_okButton->setText(BSLocalizedString(AppKeys::kStrOK));
    m_ui->_okButton->setEnabled(false);
    connect(m_ui->_okButton, &QPushButton::clicked, this, &popoverInputPwdController::sheetOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, this, &popoverInputPwdController::sheetCancel);
    connect(m_ui->_pwdTextField, &QLineEdit::textChanged, this, &popoverInputPwdController::controlTextDidChange);
}

void popoverInputPwdController::showSheet(QWidget* parentWindow)
{
    window();
    m_ui->_pwdTextField->clear();
    // clear() emits textChanged only if the field held text, so the button is disabled here
    // explicitly as well.
    m_ui->_okButton->setEnabled(false);
    // The sheet hangs on the parent only while it is open, so the parent never owns it.
    if (parentWindow) {
        m_window->setParent(parentWindow, m_window->windowFlags());
        m_window->setWindowModality(Qt::WindowModal);
    }
    m_window->open();
}

void popoverInputPwdController::controlTextDidChange()
{
    m_ui->_okButton->setEnabled(!m_ui->_pwdTextField->text().isEmpty());
}

void popoverInputPwdController::sheetOk()
{
    // Copied first, because the field is cleared before the delegate gets the password.
    const QString password = m_ui->_pwdTextField->text();
    if (!checkPwd(password)) {
        Platform::Alert alert;
        alert.setAlertStyle(Platform::AlertRequest::Style::Critical);
        alert.setMessageText(BSLocalizedString(AppKeys::kStrPasswordError));
        alert.addButtonWithTitle(BSLocalizedString(AppKeys::kStrOK));
        alert.runModal();
        return;
    }
    m_ui->_pwdTextField->clear();
    _endSheet(1);
    // Called last, so the delegate runs with the sheet already closed and detached.
    if (m_delegate)
        m_delegate->entered(password);
}

void popoverInputPwdController::sheetCancel()
{
    // Builds the sheet if it does not exist yet, since m_ui and m_window are used right after.
    window();
    m_ui->_pwdTextField->clear();
    _endSheet(0);
}

void popoverInputPwdController::_endSheet(int result)
{
    static_cast<PasswordSheet*>(m_window.get())->closeWithResult(result);
    m_window->hide();
    m_window->setParent(nullptr, m_window->windowFlags());
}

// Being static, it reaches the replaceable verifier through the shared instance; an empty one
// means the system's check is used.
bool popoverInputPwdController::checkPwd(const QString& password)
{
    QByteArray bytes = password.toUtf8();
    const QString user = Platform::SystemInfo::shared().loginName();
    const Verifier& verifier = shareInstance().m_verifier;
    const bool right = verifier ? verifier(user, bytes) : Platform::IdentityVerifier::verify(user, bytes);
    // Runs whatever the outcome, but after the result is stored, because the check needs the
    // bytes.
    Platform::IdentityVerifier::forget(bytes);
    return right;
}
