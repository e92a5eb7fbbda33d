/*
 * Answers alerts for the whole process. Both the modal and the sheet path copy the request, log
 * it, and then look for someone to answer: at once when nobody can, else the responder, else the
 * installed windows. The responder, the windows pointer and the ended flag are function-local
 * statics, so one setting holds for every Alert object.
 */
#include "Platform/Alert.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

Alert::Responder& currentResponder()
{
    static Alert::Responder responder;
    return responder;
}

AlertWindows*& installedWindows()
{
    static AlertWindows* windows = nullptr;
    return windows;
}

bool& alertsEnded()
{
    static bool ended = false;
    return ended;
}

void logAlert(const AlertRequest& request)
{
    Log::line(u"###### alert: "_s + request.messageText + u" | "_s + request.informativeText);
}

int lastButtonReturn(const AlertRequest& request)
{
    // Three buttons give 1000 + 2 = 1002; an empty list is held at 1000 by the max.
    return NSAlertFirstButtonReturn + std::max(int(request.buttons.size()) - 1, 0);
}

// Nobody is there to answer: the process is ending, or neither a responder nor a window is.
bool answersAtOnce()
{
    return alertsEnded() || (!currentResponder() && !installedWindows());
}

} // namespace

void Alert::installWindows(AlertWindows* windows)
{
    installedWindows() = windows;
}

void Alert::setResponder(Responder responder)
{
    currentResponder() = std::move(responder);
}

void Alert::clearResponder()
{
    currentResponder() = nullptr;
}

void Alert::endAllAlerts()
{
    // Set before closing, so that an alert opened while the windows close is answered at once
    // instead of shown.
    alertsEnded() = true;
    if (AlertWindows* windows = installedWindows())
        windows->closeAll();
}

bool Alert::areAlertsEnded()
{
    return alertsEnded();
}

void Alert::resetEnded()
{
    alertsEnded() = false;
}

AlertRequest Alert::shownRequest(bool asSheet) const
{
    // A copy takes the default "OK", so a button added to this alert later still becomes its
    // first.
    AlertRequest request = m_request;
    if (request.buttons.isEmpty())
        request.buttons << u"OK"_s;
    request.asSheet = asSheet;
    return request;
}

int Alert::runModal()
{
    const AlertRequest request = shownRequest(false);
    logAlert(request);
    // Past this point a responder or installed windows exist, which the last line relies on.
    if (answersAtOnce())
        return lastButtonReturn(request);
    Modal::Session session;
    if (const Responder& responder = currentResponder())
        return responder(request);
    return installedWindows()->runModal(request);
}

void Alert::beginSheetModalForWindow(QWidget* parent, std::function<void(int)> completion)
{
    const AlertRequest request = shownRequest(true);
    logAlert(request);
    if (answersAtOnce()) {
        if (completion)
            completion(lastButtonReturn(request));
        return;
    }
    if (const Responder& responder = currentResponder()) {
        const int answer = responder(request);
        if (completion)
            completion(answer);
        return;
    }
    // The request is a local of this call, so beginSheet must copy whatever it needs after
    // returning.
    installedWindows()->beginSheet(request, parent, std::move(completion));
}

} // namespace Platform
