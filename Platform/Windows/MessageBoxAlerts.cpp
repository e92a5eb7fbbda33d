#include "Platform/Windows/MessageBoxAlerts.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <vector>

namespace Platform {

namespace {

// The buttons' order on screen follows their roles; each keeps its index in the request.
constexpr char ButtonIndexProperty[] = "alertButtonIndex";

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

int MessageBoxAlerts::runModal(const AlertRequest& request)
{
    QMessageBox box;
    fillMessageBox(box, request);
    openBoxes().push_back(&box);
    box.exec();
    forgetBox(&box);
    return returnCodeOf(box);
}

void MessageBoxAlerts::beginSheet(const AlertRequest& request, QWidget* parent, std::function<void(int)> completion)
{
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

void MessageBoxAlerts::closeAll()
{
    // Closed without a button, which answers as the last one.
    const std::vector<QPointer<QMessageBox>> boxes = openBoxes();
    for (const QPointer<QMessageBox>& box : boxes) {
        if (box)
            box->done(QMessageBox::Cancel);
    }
}

} // namespace Platform
