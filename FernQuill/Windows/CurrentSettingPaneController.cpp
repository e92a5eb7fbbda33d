/*
 * Fills an outline with the current print options, either from the values the panes show or from a
 * profile file. Both entry points call panelView first, since the widgets exist only after that,
 * and then hand the data to _dataSource, which feeds the outline.
 */
#include "FernQuill/Windows/CurrentSettingPaneController.h"

#include "FernQuill/Windows/PanePlugInMgr.h"
#include "FernQuill/Windows/PrintOptionTreeDataSource.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "ui_CurrentSettingPane.h"

#include <QProgressBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Shows the busy indicator for as long as it lives.
class BusyIndicator {
public:
    explicit BusyIndicator(QProgressBar* progress) : m_progress(progress) { m_progress->show(); }
    // Hiding in the destructor also covers the case where updateProfilePath throws to the caller.
    ~BusyIndicator() { m_progress->hide(); }
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

private:
    QProgressBar* m_progress;
};

} // namespace

CurrentSettingPaneController& CurrentSettingPaneController::sharedInstance()
{
    return Platform::SharedInstance<CurrentSettingPaneController>::get();
}

CurrentSettingPaneController::CurrentSettingPaneController()
    : _dataSource(std::make_unique<PrintOptionTreeDataSource>())
{
}

// The view's outline lets go of the model before the model goes.
CurrentSettingPaneController::~CurrentSettingPaneController()
{
    // Members are destroyed in reverse order of declaration, which would take _dataSource before
    // _View.
    _View.reset();
}

QWidget* CurrentSettingPaneController::panelView()
{
    if (!_View) {
        _View = std::make_unique<QWidget>();
        m_ui = std::make_unique<Ui::CurrentSettingPane>();
        m_ui->setupUi(_View.get());
        // Must follow setupUi, which creates the outline.
        _dataSource->setOutlineView(m_ui->_outlineView, false);
    }
    return _View.get();
}

void CurrentSettingPaneController::willShow()
{
    panelView();
    const BusyIndicator busy(m_ui->_progress);
    PanePlugInMgr& host = PanePlugInMgr::sharedInstance();
    try {
        host.updateEnabledStates(QString(), QString(), false, false);
    } catch (const Platform::Exception& exception) {
        // A failed update is logged and goes no further, so the tree is still filled with the
        // values the panes hold.
        Platform::Log::line(u"##### "_s + exception.name() + u" "_s + exception.reason());
    }
    _dataSource->updatePrintOption(host.gatherPrintOptionValues(QString(), false, false, QString()), false);
}

void CurrentSettingPaneController::profileSelectionDidChange(const QString& profilePath)
{
    panelView();
    const BusyIndicator busy(m_ui->_progress);
    _dataSource->updateProfilePath(profilePath, true);
}
