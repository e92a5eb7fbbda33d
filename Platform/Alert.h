#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Platform {

// The system's alert return codes.
enum AlertReturn {
    NSAlertFirstButtonReturn = 1000,
    NSAlertSecondButtonReturn = 1001,
    NSAlertThirdButtonReturn = 1002,
    NSAlertDefaultReturn = 1,
    NSAlertAlternateReturn = 0,
    NSAlertOtherReturn = -1,
};

// What an alert shows, as a test responder sees it.
struct AlertRequest {
    enum class Style { Warning, Informational, Critical };
    QString messageText;     // the title line
    QString informativeText; // the message below it
    QStringList buttons;     // in order; the first is the default
    Style style = Style::Warning;
    bool asSheet = false;
};

// The windows that show alerts. They come from the platform's window library, which each windowed
// application installs at start; this library itself links no widgets.
class AlertWindows {
public:
    virtual ~AlertWindows() = default;
    // Shows the alert and waits for a button; the return code as Alert::runModal gives it.
    virtual int runModal(const AlertRequest& request) = 0;
    // Shows the alert window-modal on the parent and returns; the completion gets the return code.
    virtual void beginSheet(const AlertRequest& request, QWidget* parent, std::function<void(int)> completion) = 0;
    // Closes every alert on screen as if by its last button.
    virtual void closeAll() = 0;
};

// A modal alert. runModal returns NSAlertFirstButtonReturn + the index of the button pressed
// ("OK" alone when no button was added). With a responder set (tests), the responder answers
// instead of a window: runModal asks it inside a modal session, a sheet calls the completion with
// its answer before beginSheetModalForWindow returns. Every alert's title and text go to the log
// before it is shown, so that a user without a screen learns what it said.
//
// Without installed windows (tools, logic tests) an alert that no responder answers is only
// logged, and answered at once as by its last button.
//
// Once the process is ending (endAllAlerts), open alerts are closed as if by their last button
// and later ones are logged and answered at once the same way, so that no alert holds it up.
class Alert {
public:
    // The windows that show alerts from now on (not owned; they live to the end of the process);
    // nullptr removes them.
    static void installWindows(AlertWindows* windows);

    using Responder = std::function<int(const AlertRequest&)>;
    static void setResponder(Responder responder);
    static void clearResponder();
    static void endAllAlerts();
    static bool areAlertsEnded();
    // Alerts are shown again (tests).
    static void resetEnded();

    void setMessageText(const QString& text) { m_request.messageText = text; }
    void setInformativeText(const QString& text) { m_request.informativeText = text; }
    void addButtonWithTitle(const QString& title) { m_request.buttons << title; }
    void setAlertStyle(AlertRequest::Style style) { m_request.style = style; }
    const AlertRequest& request() const { return m_request; }

    int runModal();
    // A window-modal alert on the parent; the completion gets the return code.
    void beginSheetModalForWindow(QWidget* parent, std::function<void(int)> completion);

private:
    // The request as shown: "OK" when no button was added.
    AlertRequest shownRequest(bool asSheet) const;
    AlertRequest m_request;
};

} // namespace Platform
