// launcher-screenshots <launcher bundle> <output folder>
// Renders the launcher's main window, set up from the bundle's product table with a destination
// of its first product stored, and the chooser sheet opened on it, each to a PNG file.
#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernSpindle/FernSpindleController.h"
#include "FernSpindle/OptionWinController.h"
#include "Platform/Bundle.h"
#include "Platform/UserDefaults.h"
#include "Platform/Windows/PlatformWindows.h"
#include "tools/support/WindowPicture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Platform::installWindows();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: launcher-screenshots <launcher bundle> <output folder>\n";
        return 2;
    }
    Platform::Bundle::setMainBundlePath(arguments.at(1));
    const QDir out(arguments.at(2));

    FernSpindleController controller([] {});
    controller.awakeFromNib();
    const std::optional<QString> code = controller.selectedProductCode();
    if (!code)
        return 1;
    AppPreference::sharedInstance().saveDestinationInfoList(
        {*DestinationInfo::destinationInfoWithString(u"192.0.2.10\thttp\tPrinterA\t3\t0\tOffice"_s)},
        PreferenceKeys::kDestinationsHttp + *code);
    Platform::UserDefaults::standardUserDefaults().setObject(0, PreferenceKeys::kDestinationsHttpIndex + *code);
    controller.selectedProduct(controller.productPopup()->currentIndex());
    controller.optionWinController()._buildPrinterPupup();
    bool ok = saveWindowPicture(controller.window(), out.filePath(u"launcher-window.png"_s));

    controller.optionWinController().clickedDistinationSetting();
    ok =
        saveWindowPicture(ChooserSheetConroller::sharedInstance().window(), out.filePath(u"chooser-sheet.png"_s)) && ok;
    ChooserSheetConroller::sharedInstance().sheetCancel();
    return ok ? 0 : 1;
}
