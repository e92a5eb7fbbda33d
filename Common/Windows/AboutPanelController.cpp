/*
 * Fills a new panel from the principal bundle's info dictionary and runs it modally in the middle
 * of the primary screen. The constructor builds the form, puts the input filters on its views and
 * sets picture and texts, so the panel is complete before it is shown. The static runModal() keeps
 * the controller, and with it the panel, alive for just one run.
 */
#include "Common/Windows/AboutPanelController.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/AboutPanel.h"
#include "Platform/CocoaFormat.h"
#include "Platform/RunLoop.h"
#include "ui_About.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

using namespace Qt::StringLiterals;
using namespace PreferenceKeys;

namespace {

// The image resource of the name, with or without one of the usual image extensions.
QPixmap imageNamed(const QString& name)
{
    const QString path = BSPrincipalBundle().pathForImageResource(name);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

} // namespace

AboutPanelController::AboutPanelController()
    : m_panel(std::make_unique<AboutPanel>()), m_ui(std::make_unique<Ui::About>())
{
    // The form comes first: the filters go only on child views that are already there.
    m_ui->setupUi(m_panel.get());
    m_panel->interceptInputOfViews();
    windowDidLoad();
}

// Defined here because unique_ptr needs the complete types AboutPanel and Ui::About to delete
// them.
AboutPanelController::~AboutPanelController() = default;

QLabel* AboutPanelController::versionField() const
{
    return m_ui->versionField;
}

QLabel* AboutPanelController::copyrightField() const
{
    return m_ui->copyrightField;
}

QLabel* AboutPanelController::backgroundImage() const
{
    return m_ui->backgroundImage;
}

QString AboutPanelController::versionText(const Platform::PlistDict& info)
{
    const QString shortVersion = info.value(kCFBundleShortVersionString).toString();
    const QString build = info.value(kQZBuildVersion).toString();
    const QString version = info.value(kCFBundleVersion).toString();
    // With "2.1", "7" and "345", no kind gives "2.1.7 (345)", "EXP" gives "2.1.7 (345-1)" and a
    // kind "ABC" gives "2.1.7 (345-ABC)".
    const Platform::PlistValue kind = info.value(kQZPOD);
    if (kind.isNull() || kind.toString() == u"DOM"_s)
        return Platform::cocoaFormat(u"%@.%@ (%@)"_s, shortVersion, build, version);
    if (kind.toString() == u"EXP"_s)
        return Platform::cocoaFormat(u"%@.%@ (%@-1)"_s, shortVersion, build, version);
    return Platform::cocoaFormat(u"%@.%@ (%@-%@)"_s, shortVersion, build, version, kind.toString());
}

void AboutPanelController::windowDidLoad()
{
    const Platform::PlistDict& info = BSPrincipalBundle().infoDictionary();
    const Platform::PlistValue imageName = info.value(kQZAboutImage);
    if (imageName.isString()) {
        const QPixmap image = imageNamed(imageName.toString());
        // A name without a loadable image leaves the label as the form made it.
        if (!image.isNull())
            m_ui->backgroundImage->setPixmap(image);
    }
    m_ui->versionField->setText(versionText(info));
    m_ui->copyrightField->setText(info.value(kNSHumanReadableCopyright).toString());
}

int AboutPanelController::runModal()
{
    AboutPanelController controller;
    return controller.runModalSession();
}

int AboutPanelController::runModalSession()
{
    if (QWidget* focused = m_panel->focusWidget())
        focused->clearFocus();
    // Without a screen the panel keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_panel->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_panel->move(frame.topLeft());
    }
    Platform::Modal::Session session;
    const int result = m_panel->exec();
    // The result is taken before this call because closing makes the panel call done() again, with
    // kClosedCode.
    m_panel->close();
    return result;
}
