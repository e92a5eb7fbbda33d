/*
 * Connects the main window's printer popup with the chooser sheet and the stored destination. A
 * click opens the sheet, the sheet's callback rebuilds the popup for the product selected at that
 * moment, and a rebuild that loses the earlier title stores the popup's new selection in
 * AppPreference. The window and the popup are plain pointers that are used without a null check in
 * places and not deleted here, so both must outlive the controller.
 */
#include "FernSpindle/OptionWinController.h"

#include "Common/AppPreference.h"
#include "Common/Windows/AppPreferencePopups.h"
#include "Common/Windows/ControlUtil.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernSpindle/FernSpindleController.h"
#include "Platform/Log.h"

#include <QComboBox>
#include <QMainWindow>

using namespace Qt::StringLiterals;

OptionWinController::OptionWinController(QMainWindow* window, QComboBox* distinationPopup)
    : m_window(window), _distinationPopup(distinationPopup)
{
}

void OptionWinController::clickedDistinationSetting()
{
    // Without a product no per-product list can be named, so the sheet does not open.
    const FernSpindleController* controller = FernSpindleController::sharedInstance();
    if (!controller || !controller->selectedProductCode())
        return;
    // The callback captures this, so the controller must still exist whenever the sheet calls it.
    ChooserSheetConroller::sharedInstance().showSheet(m_window, [this] { _buildPrinterPupup(); });
}

void OptionWinController::_buildPrinterPupup()
{
    const FernSpindleController* controller = FernSpindleController::sharedInstance();
    // A missing controller or product becomes a null code, and the rebuild still runs with it.
    const std::optional<QString> code = controller ? controller->selectedProductCode() : std::nullopt;
    // The earlier title gone, the item selected in its place becomes the current destination.
    if (!AppPreferencePopups::buildDestinationInfoListPupup(_distinationPopup, nullptr, code.value_or(QString())))
        selectPrinterPopup(nullptr);
}

void OptionWinController::selectPrinterPopup(QComboBox* popup)
{
    const QVariant selected = representedObjectOfSelectedItem(popup ? popup : _distinationPopup);
    // When the selected item yields no DestinationInfo, the stored destination stays as it was.
    if (!selected.canConvert<DestinationInfo>())
        return;
    const DestinationInfo destination = selected.value<DestinationInfo>();
    AppPreference::sharedInstance().setDestinationInfo(destination);
    Platform::Log::line(u"selectPrinterPopup: "_s + destination.description());
}

void OptionWinController::cancelButton()
{
    m_window->close();
}
