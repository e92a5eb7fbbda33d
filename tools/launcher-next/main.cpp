// launcher-next [--store-only] <launcher bundle> <product code> <destination> [<document>...]
// Stores the destination (its text form) as the only one of the product's list, chosen, in the
// launcher's defaults, selects the product, opens the documents as opened on the launcher, takes
// them in the print-order window and presses Next. Answers 0 once the product's application took
// them; with --store-only it stops after storing, for a person to use the launcher itself.
#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/PrintOrderWinController.h"
#include "FernSpindle/FernSpindleController.h"
#include "Platform/Bundle.h"
#include "Platform/UserDefaults.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString& message)
{
    QTextStream(stderr) << "launcher-next: " << message << '\n';
    return 1;
}

bool storeDestination(const QString& code, const QString& text)
{
    const std::optional<DestinationInfo> destination = DestinationInfo::destinationInfoWithString(text);
    if (!destination)
        return false;
    AppPreference::sharedInstance().saveDestinationInfoList({*destination}, PreferenceKeys::kDestinationsHttp + code);
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    defaults.setObject(0, PreferenceKeys::kDestinationsHttpIndex + code);
    defaults.synchronize();
    return true;
}

// The popup's tag of the product with the code, as a person would choose it; false when none has it.
bool selectProduct(FernSpindleController& controller, const QString& code)
{
    QComboBox* popup = controller.productPopup();
    for (int index = 0; index < popup->count(); ++index) {
        if (popup->itemData(index).isNull())
            continue;
        controller.selectedProduct(popup->itemData(index).toInt());
        if (controller.selectedProductCode() == code)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Platform::installWindows();
    QStringList arguments = app.arguments().mid(1);
    const bool storeOnly = !arguments.isEmpty() && arguments.first() == u"--store-only"_s;
    if (storeOnly)
        arguments.removeFirst();
    if (arguments.size() < 3) {
        QTextStream(stderr)
            << "usage: launcher-next [--store-only] <launcher bundle> <product code> <destination> [<document>...]\n";
        return 2;
    }
    Platform::Bundle::setMainBundlePath(arguments.at(0));
    const QString code = arguments.at(1);
    if (!storeDestination(code, arguments.at(2)))
        return fail(u"the destination is no destination's text form"_s);
    if (storeOnly)
        return 0;

    bool handedOver = false;
    FernSpindleController controller([&handedOver] { handedOver = true; });
    controller.awakeFromNib();
    controller.applicationWillFinishLaunching();
    if (!selectProduct(controller, code))
        return fail(u"the launcher offers no product with the code "_s + code);
    controller.applicationOpenFiles(arguments.mid(3));
    PrintOrderWinController::sharedInstance().clickedOK();
    if (!controller.nextButton()->isEnabled())
        return fail(u"Next is disabled"_s);
    controller.clickedNextButton();
    if (!handedOver)
        return fail(u"Next did not hand the documents over (see the log)"_s);
    return 0;
}
