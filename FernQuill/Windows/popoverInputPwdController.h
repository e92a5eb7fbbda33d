#pragma once

#include "Platform/SharedInstance.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class EnterDelegate;
class QDialog;
class QWidget;

namespace Ui {
class popoverInputPwdController;
}

// The sheet that asks for the current user's login password. OK is enabled while the field holds
// text; a password the identity services accept goes to the delegate (entered()), a wrong one
// shows "PasswordError" and the sheet stays; Cancel ends it without telling the delegate.
class popoverInputPwdController : public QObject {
    Q_OBJECT
public:
    // Checks a password of a user (tests put one of their own in place of the system's).
    using Verifier = std::function<bool(const QString& userName, const QByteArray& password)>;

    static popoverInputPwdController& shareInstance();
    ~popoverInputPwdController() override;

    // The sheet, loaded from its description on first use.
    QDialog* window();

    // Opens the sheet, emptied, on the window.
    void showSheet(QWidget* parentWindow);
    void setDelegate(EnterDelegate* delegate) { m_delegate = delegate; }
    EnterDelegate* delegate() const { return m_delegate; }

    void sheetOk();
    void sheetCancel();
    void controlTextDidChange();

    // Whether the password is the current user's.
    static bool checkPwd(const QString& password);
    void setVerifier(Verifier verifier) { m_verifier = std::move(verifier); }

private:
    friend class Platform::SharedInstance<popoverInputPwdController>;
    popoverInputPwdController();
    void windowDidLoad();
    void _endSheet(int result);

    std::unique_ptr<QDialog> m_window;
    std::unique_ptr<Ui::popoverInputPwdController> m_ui;
    EnterDelegate* m_delegate = nullptr; // not owned
    Verifier m_verifier;
};
