/*
 * Builds a pane's view from its bundle's layout and UI description, and later refreshes it from
 * the print server and the chosen profile. initializePanel has to succeed first, because it stores
 * the host, bundle and pane that the building steps use. The first panelView call then lays out
 * the pages recursively, and the controls made on the way are collected in member lists. willShow
 * walks those lists to start background queries, while profileUiInformations uses them to hand
 * over profile popups and profile values. A count of showings decides whether a late answer may
 * still touch the controls.
 */
#include "GenericPaneController.h"

#include "Common/DecimalCommaLanguage.h"
#include "FernQuill/PaneHostKeys.h"
#include "FernQuill/PpdFileExt.h"
#include "FernQuill/Windows/PanePlugInMgr.h"
#include "OptionControls/OptionControlKeys.h"
#include "OptionControls/OrvalPluginQORAUI+Private.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORAMgr.h"
#include "OptionControls/UIDescription.h"
#include "Platform/Log.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The height rule of a control, measured on a view that is not built.
double ownHeight(const ControlDescription& entry)
{
    OrvalPluginQORAUI probe;
    probe.setControlDictionary(entry);
    return probe.getControlHeight();
}

// A child name that the UI description lacks gives a default entry, so it still takes part in the
// height sum. buildPage treats a missing top-level control differently: it logs the name and
// leaves the control out.
ControlDescription entryOf(const UIDescription& ui, const QString& name)
{
    const ControlDescription* entry = ui.control(name);
    return entry ? *entry : ControlDescription{};
}

} // namespace

GenericPaneController::GenericPaneController(const QString& roleName) : m_roleName(roleName) {}

// m_view is a QPointer, so it reads null once the window has destroyed the view, and nothing is
// deleted twice.
GenericPaneController::~GenericPaneController()
{
    // A view the option window never took is the pane's own.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

bool GenericPaneController::initializePanel(const Platform::Bundle& bundle, PanePlugInMgr& host)
{
    const QString path = bundle.pathForResource(GenericPaneLayout::kFileName, u"plist"_s);
    const std::optional<GenericPaneLayout> layout = path.isEmpty() ? std::nullopt : GenericPaneLayout::readFile(path);
    const GenericPaneLayout::Pane* pane = layout ? layout->pane(m_roleName) : nullptr;
    if (!pane) {
        Platform::Log::line(u"###Generic pane: no layout for %1 in %2"_s.arg(
            m_roleName.isNull() ? GenericPaneLayout::kDefaultRole : m_roleName, bundle.bundlePath()));
        return false;
    }
    // The pane is copied because the pointer leads into the local layout, which ends with this
    // call. The members are set only after every check, so a failed call leaves them unchanged.
    // The host is kept as a bare pointer and has to outlive its use here.
    m_pane = *pane;
    m_bundle = bundle;
    m_host = &host;
    return true;
}

// Without a bundle the label key comes back untranslated; until initializePanel has succeeded,
// that key is empty.
QString GenericPaneController::panelName()
{
    return m_bundle ? m_bundle->localizedString(m_pane.panelName, OptionControlKeys::kUITable) : m_pane.panelName;
}

QWidget* GenericPaneController::panelView()
{
    if (!m_view)
        buildView();
    return m_view;
}

// Destroyed controls stay in m_controls as null pointers, so callers get only those still alive.
// Child controls are not in the list; restoreValuesFromProfile adds them itself.
QList<OrvalPluginQORAUI*> GenericPaneController::getListQORAUI()
{
    QList<OrvalPluginQORAUI*> controls;
    for (const QPointer<OrvalPluginQORAUI>& control : std::as_const(m_controls)) {
        if (control)
            controls << control;
    }
    return controls;
}

// The extra height for radios is the difference between 24 and 20 per choice: five choices add 4 *
// 5 = 20. A negative choice count is raised to zero so that it cannot shrink the result.
double GenericPaneController::controlHeight(const ControlDescription& entry, const UIDescription& ui)
{
    // The children are stacked as the control view stacks them: each in a frame 72 high, below
    // the control (unless the first child starts a row of "holizontally" children) and below the
    // children before it; a "holizontally" child shares the row of the one before.
    const double own = ownHeight(entry);
    // Below the height rule: a slider's tick labels lie a row lower, as between child controls;
    // a radio matrix's rows are 24 high where the rule counts 20.
    const double below = entry.kind == ControlKind::Slider ? 24
                         : OrvalPluginQORAUIPrivate::isRadio(entry.kind)
                             ? 4 * double(std::max<qsizetype>(entry.choiceCount(), 0))
                             : 0;
    const QStringList names =
        isDecimalCommaLanguage() && !entry.otherControlsWW.isEmpty() ? entry.otherControlsWW : entry.otherControls;
    if (names.isEmpty())
        return own + below;
    const auto holizontally = [&](qsizetype i) {
        const ControlDescription child = entryOf(ui, names.at(i));
        return child.flag(child.holizontally);
    };
    // The starting 72 is the frame of the last row, which is why the loop stops before the last
    // child. With an own height of 100 and two stacked children, the first 72 high, the offset is
    // 72 + 100 + 72 = 244. If the second child shares the first one's row, the first is skipped
    // and the offset stays 172.
    double offset = 72 + (holizontally(0) ? 0 : own);
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        if (holizontally(i + 1))
            continue;
        const ControlDescription child = entryOf(ui, names.at(i));
        offset += ownHeight(child) + (child.kind == ControlKind::Slider ? 24 : 0);
    }
    // The control itself can be the taller part when its first child stands in the same row, since
    // its own height is then not in the offset.
    return std::max(own + below, offset);
}

void GenericPaneController::buildView()
{
    const QString uiPath = m_bundle ? UIDescription::filePathForBundle(*m_bundle) : QString();
    const std::optional<UIDescription> ui = uiPath.isEmpty() ? std::nullopt : UIDescription::readFile(uiPath);
    // The view is created before the description is checked, so a missing description still gives
    // the caller an empty widget. As m_view is then set, later panelView calls do not read the
    // file again.
    m_view = new QWidget;
    if (!ui) {
        Platform::Log::line(u"###Generic pane: no UI description for %1"_s.arg(m_pane.panelName));
        return;
    }
    m_view->setFixedSize(int(kPaneWidth), buildPage(m_view, m_pane, *ui));
    // The flag stops a profileUiInformations call made during registration from writing profile
    // values into the controls. The pages are built before this point because the host needs the
    // finished control lists.
    m_registering = true;
    m_host->buildPaneUi(*this, *m_bundle);
    m_registering = false;
}

int GenericPaneController::buildPage(QWidget* page, const GenericPaneLayout::Pane& pane, const UIDescription& ui)
{
    // Heights are measured in a first pass because each control's constructor takes the total,
    // which is known only after the last entry.
    QList<std::pair<ControlDescription, double>> entries;
    double total = 0;
    for (const QString& name : std::as_const(pane.controls)) {
        const ControlDescription* entry = ui.control(name);
        if (!entry) {
            Platform::Log::line(u"###Generic pane: no control \"%1\" in the UI description"_s.arg(name));
            continue;
        }
        const double height = controlHeight(*entry, ui);
        entries.append({*entry, height});
        total += height;
    }
    // Nested tabs pass the role name too. Only a pane without a role uses a label key, and then
    // each tab passes its own.
    const QString paneName = m_roleName.isNull() ? m_pane.panelName : m_roleName;
    // These rectangles count y upwards from the bottom. Heights of 72 and 100 give a total of 172:
    // the first control gets y = 100 and the second y = 0, so the first one listed is on top.
    double top = total;
    for (const auto& [entry, height] : std::as_const(entries)) {
        auto* control = new OrvalPluginQORAUI(QRectF(0, top - height, kPaneWidth, height), total, page);
        control->setControlDictionaryPluginBundle(entry, *m_bundle);
        control->updateControl(paneName);
        m_controls << control;
        if (const auto list = pane.deviceLists.constFind(entry.name); list != pane.deviceLists.cend())
            m_deviceListControls.append({control, *list});
        top -= height;
    }
    // Unlike the option controls, plain controls use Qt's downward y and start at the total, cut
    // to whole points. Tabs follow last because their top is the height used so far.
    const int height = int(total) + buildPlainControls(page, pane.plainControls, int(total));
    return pane.tabs.empty() ? height : height + buildTabs(page, pane, ui, height);
}

// Calls buildPage for each tab, which comes back here for tabs inside that tab; the depth limit
// applied when the layout was read ends the recursion. All pages get the height of the tallest:
// pages of 200 and 350 give a tab widget 350 + 32 = 382 high.
int GenericPaneController::buildTabs(QWidget* page, const GenericPaneLayout::Pane& pane, const UIDescription& ui,
                                     int top)
{
    auto* tabs = new QTabWidget(page);
    if (!pane.tabsInTree)
        tabs->setProperty(PaneHostKeys::kFocusRingNoneProperty, true);
    int pageHeight = 0;
    for (const GenericPaneLayout::Pane& tab : pane.tabs) {
        auto* tabPage = new QWidget;
        tabPage->setObjectName(tab.identifier);
        pageHeight = std::max(pageHeight, buildPage(tabPage, tab, ui));
        tabs->addTab(tabPage, m_bundle->localizedString(tab.panelName, OptionControlKeys::kUITable));
    }
    tabs->setGeometry(0, top, int(kPaneWidth), pageHeight + kTabBarHeight);
    return tabs->height();
}

int GenericPaneController::buildPlainControls(QWidget* page,
                                              const QList<GenericPaneLayout::PlainControl>& plainControls, int top)
{
    int y = top;
    for (const GenericPaneLayout::PlainControl& plain : plainControls) {
        QWidget* widget = makePlainControl(plain, page);
        widget->setObjectName(plain.mainKeyword);
        widget->move(24, y);
        widget->resize(int(kPaneWidth) - 48, std::max(widget->height(), kPlainRowHeight));
        m_host->_buildControl(widget, plain.mainKeyword, plain.title);
        m_plainControls.append({plain, widget});
        // The height is read after _buildControl, so the next row starts below the widget as the
        // host left it.
        y += widget->height();
    }
    return y - top;
}

QWidget* GenericPaneController::makePlainControl(const GenericPaneLayout::PlainControl& plain, QWidget* page)
{
    using Kind = GenericPaneLayout::PlainControl::Kind;
    switch (plain.kind) {
    case Kind::Popup:
        return new QComboBox(page);
    case Kind::Slider:
        return new QSlider(Qt::Horizontal, page);
    case Kind::Checkbox:
        return new QCheckBox(plain.title, page);
    case Kind::SecureField: {
        auto* field = new QLineEdit(page);
        field->setEchoMode(QLineEdit::Password);
        return field;
    }
    case Kind::TextField:
        return new QLineEdit(page);
    case Kind::RadioMatrix:
        break;
    }
    // One cell per choice of the option, in one column; the host titles and binds them.
    const PpdFileExt* ppd = m_host->ppdInformation();
    // Without a PPD, or without choices for the option, there are no cells and the matrix is an
    // empty row 26 high. One choice also gives 26, since 22 is below the minimum, and three give
    // 66.
    const qsizetype cells = ppd ? ppd->optionKeywords(plain.mainKeyword).value_or(QStringList()).size() : 0;
    auto* matrix = new QWidget(page);
    auto* group = new QButtonGroup(matrix);
    for (qsizetype i = 0; i < cells; ++i) {
        auto* cell = new QRadioButton(matrix);
        cell->setGeometry(0, int(i) * kRadioCellHeight, int(kPaneWidth) - 48, kRadioCellHeight);
        group->addButton(cell);
    }
    matrix->resize(int(kPaneWidth) - 48, std::max<int>(int(cells) * kRadioCellHeight, kPlainRowHeight));
    return matrix;
}

// Besides answering, a call outside registration applies the current profile to the option
// controls. The answer is keyed by main keyword, so of two profile popups with the same keyword
// the later one stays. A pane without such popups answers nullopt, not an empty hash.
std::optional<QHash<QString, ProfileUiInformation>> GenericPaneController::profileUiInformations()
{
    // Asked outside the registration, the host tells of a profile chosen.
    if (!m_registering)
        restoreValuesFromProfile();
    QHash<QString, ProfileUiInformation> informations;
    for (const BuiltPlainControl& built : std::as_const(m_plainControls)) {
        auto* popup = qobject_cast<QComboBox*>(built.widget.data());
        if (popup && built.layout.profile) {
            const GenericPaneLayout::Profile& profile = *built.layout.profile;
            informations.insert(built.layout.mainKeyword,
                                {profile.fmtOptionKeywod, profile.profileNoMax, popup, profile.fmtProfileLeftValue});
        }
    }
    if (informations.isEmpty())
        return std::nullopt;
    return informations;
}

void GenericPaneController::restoreValuesFromProfile()
{
    // A pane whose view is not made yet has no values to take.
    if (!m_host || m_controls.isEmpty())
        return;
    const std::optional<Platform::PlistDict> profile = m_host->dictionaryOfCurrentProfile();
    if (!profile)
        return;
    Platform::PlistDict values;
    QList<OrvalPluginQORAUI*> controls = getListQORAUI();
    // The list grows while it is walked: each control appends its children, so grandchildren are
    // reached as well. An index is used because appending can move the elements and would
    // invalidate iterators.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        controls << controls.at(i)->childControls();
        if (const Platform::PlistValue* value = profile->find(controls.at(i)->mainKeyword()))
            values.insert(controls.at(i)->mainKeyword(), *value);
    }
    // The values are collected first and set in one call; a profile with none of the pane's
    // keywords changes nothing.
    if (!values.isEmpty())
        m_host->qoraMgr().setSettings(values);
}

void GenericPaneController::willShow()
{
    // Raised before any query starts, so the new queries carry the new number and answers to
    // earlier showings no longer match.
    ++m_showing;
    for (const BuiltPlainControl& built : std::as_const(m_plainControls)) {
        if (auto* popup = qobject_cast<QComboBox*>(built.widget.data()); popup && built.layout.jobFolderList)
            fillWithJobFoldersLater(popup, built.layout.mainKeyword);
    }
    fillFromDeviceRowsLater();
}

// The current number is copied into the callback. If showing 3 asks and the window is reopened as
// showing 4, the late rows of 3 are dropped even though the window is visible.
void GenericPaneController::askWhileShowing(BackgroundQuery query, ServerListWorker::Handler onRows)
{
    (m_host->*query)(
        [this, onRows = std::move(onRows), showing = m_showing](const std::optional<PanePlugInMgr::Rows>& rows) {
            if (isShowing(showing))
                onRows(rows);
        });
}

// The number alone is not enough, because closing the window does not change it; the visibility
// test covers that case.
bool GenericPaneController::isShowing(quint64 showing) const
{
    return showing == m_showing && m_view && m_view->window()->isVisible();
}

void GenericPaneController::fillWithJobFoldersLater(QComboBox* popup, const QString& mainKeyword)
{
    // Adding the waiting item to an empty popup makes it current, so a second showing before the
    // rows arrive does not add another one.
    if (popup->currentIndex() < 0) {
        popup->addItem(kWaitingItem);
        popup->setEnabled(false);
    }
    askWhileShowing(&PanePlugInMgr::getJobFolderListInBackground,
                    [popup = QPointer<QComboBox>(popup), mainKeyword](const std::optional<PanePlugInMgr::Rows>& rows) {
                        if (popup)
                            fillWithJobFolders(popup, mainKeyword, rows);
                    });
}

void GenericPaneController::fillWithJobFolders(QComboBox* popup, const QString& mainKeyword,
                                               const std::optional<PanePlugInMgr::Rows>& rows)
{
    // Each row is a folder's title and its value; the choice shown stays when the server still
    // lists it.
    const Platform::PlistValue shown = PanePlugInMgr::getValueFromControl(popup);
    // Has to be worked out before clear() removes the item it looks for. Only a popup in exactly
    // the waiting state is enabled again, so one disabled for another reason stays disabled.
    const bool waiting = !popup->isEnabled() && popup->count() == 1 && popup->itemText(0) == kWaitingItem;
    popup->clear();
    // Absent rows count as an empty list, and a row with fewer than two columns is skipped because
    // both title and value are needed.
    for (const QStringList& row : rows.value_or(PanePlugInMgr::Rows())) {
        if (row.size() >= 2)
            PanePlugInMgr::addMenuItem(popup, mainKeyword, row.at(0), row.at(1));
    }
    PanePlugInMgr::_setValueToControl(popup, shown);
    if (waiting)
        popup->setEnabled(true);
}
