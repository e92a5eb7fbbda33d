#include "Platform/Alert.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// The buttons' order on screen follows their roles; each keeps its index in the request.
constexpr char ButtonIndexProperty[] = "alertButtonIndex";

Alert::Responder& currentResponder()
{
    static Alert::Responder responder;
    return responder;
}

bool& alertsEnded()
{
    static bool ended = false;
    return ended;
}

// The alerts on screen, so that the end of the process can close them.
std::vector<QPointer<QMessageBox>>& openBoxes()
{
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

void forgetBox(const QMessageBox* box)
{
    std::vector<QPointer<QMessageBox>>& boxes = openBoxes();
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [box](const QPointer<QMessageBox>& open) { return !open || open == box; }),
                boxes.end());
}

void logAlert(const AlertRequest& request)
{
    Log::line(u"###### alert: "_s + request.messageText + u" | "_s + request.informativeText);
}

int lastButtonReturn(const AlertRequest& request)
{
    return NSAlertFirstButtonReturn + std::max(int(request.buttons.size()) - 1, 0);
}

QMessageBox::Icon iconFor(AlertRequest::Style style)
{
    switch (style) {
    case AlertRequest::Style::Informational:
        return QMessageBox::Information;
    case AlertRequest::Style::Critical:
        return QMessageBox::Critical;
    case AlertRequest::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// The first button is the default; the second answers Escape and the window's close button,
// as the usual "Cancel" in that place does; further buttons are placed apart from both.
QMessageBox::ButtonRole roleFor(qsizetype index)
{
    if (index == 0)
        return QMessageBox::AcceptRole;
    return index == 1 ? QMessageBox::RejectRole : QMessageBox::ActionRole;
}

void fillMessageBox(QMessageBox& box, const AlertRequest& request)
{
    box.setIcon(iconFor(request.style));
    box.setText(request.messageText);
    box.setInformativeText(request.informativeText);
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        QPushButton* button = box.addButton(request.buttons.at(i), roleFor(i));
        button->setProperty(ButtonIndexProperty, int(i));
        if (i == 0)
            box.setDefaultButton(button);
    }
}

int returnCodeOf(const QMessageBox& box)
{
    const QAbstractButton* clicked = box.clickedButton();
    // Closed with no button answering Escape: taken as the last button.
    const int index = clicked ? clicked->property(ButtonIndexProperty).toInt() : int(box.buttons().size()) - 1;
    return NSAlertFirstButtonReturn + std::max(index, 0);
}

} // namespace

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
    alertsEnded() = true;
    // Closed without a button, which answers as the last one.
    const std::vector<QPointer<QMessageBox>> boxes = openBoxes();
    for (const QPointer<QMessageBox>& box : boxes) {
        if (box)
            box->done(QMessageBox::Cancel);
    }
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
    if (alertsEnded())
        return lastButtonReturn(request);
    Modal::Session session;
    if (const Responder& responder = currentResponder())
        return responder(request);
    QMessageBox box;
    fillMessageBox(box, request);
    openBoxes().push_back(&box);
    box.exec();
    forgetBox(&box);
    return returnCodeOf(box);
}

void Alert::beginSheetModalForWindow(QWidget* parent, std::function<void(int)> completion)
{
    const AlertRequest request = shownRequest(true);
    logAlert(request);
    if (alertsEnded()) {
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
    // Owned by the parent window (or by itself when there is none) and deleted once closed.
    auto box = std::make_unique<QMessageBox>(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    fillMessageBox(*box, request);
    QMessageBox* shown = box.release();
    openBoxes().push_back(shown);
    QObject::connect(shown, &QDialog::finished, shown, [shown, completion = std::move(completion)] {
        forgetBox(shown);
        if (completion)
            completion(returnCodeOf(*shown));
    });
    shown->open();
}

} // namespace Platform
