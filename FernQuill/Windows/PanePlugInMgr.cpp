/*
 * Loads the pane plug-ins of the application, keeps one controller per pane key in a table, and
 * carries option values between the panes and the QORAMgr registry. loadPlugIns fills the table;
 * the views are then created on request or one per run loop tick. Controls reach the registry
 * while their views load, so restoring values and capturing the defaults first force every view.
 * The defaults are a single snapshot that must be taken before the first restore and is dropped by
 * a rebuild. Most exceptions thrown by panes end here as a log line or an alert.
 */
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/NotifyUnit.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/SimpleProgressWinController.h"
#include "FernQuill/Conversion/EncDec.h"
#include "FernQuill/Conversion/PrintOptionConsistencyCheck.h"
#include "FernQuill/PaneHostKeys.h"
#include "FernQuill/PpdFileExt.h"
#include "FernQuill/Windows/PanePlugInMgr+Private.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORAMgr.h"
#include "OptionControls/UIDescription.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/PlugInBundle.h"
#include "Platform/RunLoop.h"
#include "Platform/SharedInstance.h"

#include <QFileInfo>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace PaneHostKeys;
using namespace PanePlugInMgrPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

PanePlugInMgr& PanePlugInMgr::sharedInstance()
{
    return Platform::SharedInstance<PanePlugInMgr>::get([] {
        auto host = std::make_unique<PanePlugInMgr>();
        host->setInitializedNetworkData(false);
        return host;
    });
}

PanePlugInMgr::PanePlugInMgr() : _qoraMgr(std::make_unique<QORAMgr>())
{
    // The registry asks for the flag through this callback each time, so later changes take effect
    // without telling it. Capturing this is sound because the host owns the registry.
    _qoraMgr->setInitializedNetworkDataSource([this] { return m_isInitializedNetworkData; });
    const Platform::Bundle& main = Platform::Bundle::mainBundle();
    const PlistDict& info = main.infoDictionary();
    _uiTabTreeView = info.value(kQZTabTreeView).toBool();
    _isHiddenNumCopies = info.value(kIsHiddenNumCopies).toBool();
    _isHiddenDuplex = info.value(kIsHiddenDuplex).toBool();
    _isHiddenCollate = info.value(kIsHiddenCollate).toBool();
    const Platform::PlistValue pod = info.value(PreferenceKeys::kQZPOD);
    // Only a string value selects a settings file: "Abc" leads to Contents/Resources/Abc.plist
    // inside the bundle. The name stays in _uiPOD even when no such file exists, while _uiFilePath
    // stays null.
    if (pod.isString()) {
        _uiPOD = pod.toString();
        const QString path = main.bundlePath() + u"/Contents/Resources/"_s + _uiPOD + u".plist"_s;
        if (QFileInfo(path).isFile())
            _uiFilePath = path;
    }
    // Covers both a missing name and a missing file. The host goes on without the settings file.
    if (_uiFilePath.isNull())
        Platform::Log::line(kLogUISettingNotFound);
    _qoraMgr->setPdeResourcePath(main.resourcePath());
    // Zero means success. A failure is logged and does not stop the construction. The encoded path
    // is a temporary that lives until the call returns.
    if (const int result = loadEncDec(QFile::encodeName(main.resourcePath()).constData()); result != 0)
        Platform::Log::line(Platform::cocoaFormat(kLogLoadEncDecError, result));
}

PanePlugInMgr::~PanePlugInMgr()
{
    // The waiting tick captures this, so it has to be cancelled before the members it uses go
    // away.
    stopPreloadingPanelViews();
    // No list asked in the background reaches a pane once the panes go.
    for (const std::unique_ptr<ServerListWorker>& worker : m_serverListWorkers)
        worker->stop();
    // Each worker has been told to stop before the first one is destroyed.
    m_serverListWorkers.clear();
    // The panes go before the registry that holds their controls; the plug-ins stay loaded.
    _plugInTable.clear();
    // Counterpart of loadEncDec in the constructor, called once no pane is left that could still
    // use it.
    unloadEncDec();
}

// ---- loading ----

const PanesTree* PanePlugInMgr::panesTreeDictionary()
{
    // Only a successful read is kept. After a failure the next call tries again and logs again.
    if (!_panesTreeDictionary) {
        const QString name = AppPreference::sharedInstance().panesTreeFileNameWithAppName();
        const QString path =
            name.isEmpty() ? QString() : Platform::Bundle::mainBundle().pathForResource(name, u"plist"_s);
        if (!path.isEmpty())
            _panesTreeDictionary = PanesTree::readFile(path);
        if (!_panesTreeDictionary) {
            Platform::Log::line(kLogPanesTreeNotLoaded);
            return nullptr;
        }
    }
    // Points into the host's own member, so the pointer is good only until rebuildPanes resets the
    // tree.
    return &*_panesTreeDictionary;
}

bool PanePlugInMgr::loadPlugIns()
{
    // Without a tree no bundle has roles, and each bundle is then loaded once as a pane without
    // role.
    const PanesTree* tree = panesTreeDictionary();
    const QHash<QString, QStringList> roles = tree ? tree->roleNamesByBundle() : QHash<QString, QStringList>();
    const QStringList paths = Platform::PlugInBundle::bundlePathsInFolder(Platform::Bundle::mainBundle().plugInsPath());
    for (const QString& path : paths) {
        // completeBaseName cuts the last suffix only: "Color.Basic.bundle" is looked up as
        // "Color.Basic". A bundle with two roles gives two controllers under two keys.
        const QStringList bundleRoles = roles.value(QFileInfo(path).completeBaseName());
        if (bundleRoles.isEmpty())
            _loadPaneControllerAtPath(path, QString());
        for (const QString& role : bundleRoles)
            _loadPaneControllerAtPath(path, role);
    }
    // Tells whether the table holds any pane, including those of an earlier call, not whether this
    // call added one.
    return !_plugInTable.empty();
}

void PanePlugInMgr::_loadPaneControllerAtPath(const QString& bundlePath, const QString& roleName)
{
    // A pane already in the table (a second loadPlugIns, a rebuild) is not loaded again; the key
    // with its role counts, so a rebuild does not add every role pane a second time.
    const QString bundleName = QFileInfo(bundlePath).completeBaseName();
    // Bundle "Color" with role "Front" gets the key "Color", then kRoleSeparator, then "Front".
    // The null role, not an empty one, stands for a pane without role.
    const QString key = roleName.isNull() ? bundleName : bundleName + kRoleSeparator + roleName;
    if (entryOf(key))
        return;
    // A reference to the slot in the map, so the roles of one bundle share a single loaded
    // plug-in. A failed load leaves the slot empty, and the next role or the next call tries
    // again.
    std::shared_ptr<Platform::PlugInBundle>& plugIn = m_openedBundles[bundlePath];
    if (!plugIn) {
        QString error;
        plugIn = Platform::PlugInBundle::load(bundlePath, &error);
        if (!plugIn) {
            Platform::Log::line(u"###PlugIn: %1 left out: %2"_s.arg(bundleName, error));
            return;
        }
    }
    // Gives null when the plug-in's principal object does not implement the factory interface.
    auto* factory = qobject_cast<PanePlugInFactory*>(plugIn->principalInstance());
    if (!factory) {
        Platform::Log::line(u"###PlugIn: %1 left out: no pane plug-in"_s.arg(bundleName));
        return;
    }
    try {
        std::unique_ptr<PanePlugInInterface> controller = factory->createPaneController(roleName);
        // A pane that declines is left out without a log line. It is not in the table while
        // initializePanel runs, so looking it up by key or asking for its role finds nothing at
        // that point.
        if (!controller || !controller->initializePanel(plugIn->bundle(), *this))
            return;
        // The entry shares the plug-in with m_openedBundles, which keeps the plug-in's code loaded
        // while the controller is destroyed.
        _plugInTable.push_back({key, std::move(controller), plugIn});
    } catch (const std::exception& exception) {
        logException(u"PlugIn "_s + key, exception);
    }
}

bool PanePlugInMgr::loadPanelView()
{
    // m_preloadedPanes is a position in the table, not a record of the views that exist. A view
    // already opened by request is simply asked for again, and panes added by a rebuild are picked
    // up from where the count stands.
    if (_plugInTable.empty() || m_preloadedPanes >= qsizetype(_plugInTable.size()))
        return false;
    safeInvokePanelViewFor(_plugInTable[size_t(m_preloadedPanes)].paneConroller.get());
    // The count also moves on when the view failed, so one faulty pane does not hold up those
    // after it.
    ++m_preloadedPanes;
    // With three panes the third call captures the defaults and still answers true; the fourth
    // answers false.
    if (m_preloadedPanes == qsizetype(_plugInTable.size()))
        captureDefaultsOnce();
    return true;
}

void PanePlugInMgr::startPreloadingPanelViews()
{
    // Cancelling first keeps at most one tick waiting, however often this is called.
    stopPreloadingPanelViews();
    m_preloadTick = Platform::RunLoop::performAfterDelay(
        [this] {
            // The tick has fired, so its number is forgotten before anything else; otherwise a
            // stop would cancel a number already used up.
            m_preloadTick.reset();
            try {
                // Each tick schedules the next one itself. An exception skips that step and so
                // ends the preloading.
                if (loadPanelView())
                    startPreloadingPanelViews();
            } catch (const std::exception& exception) {
                logException(u"loadPanelView"_s, exception);
            }
        },
        kPreloadInterval);
}

void PanePlugInMgr::stopPreloadingPanelViews()
{
    if (m_preloadTick)
        Platform::RunLoop::cancelPerform(*m_preloadTick);
    m_preloadTick.reset();
}

// ---- tree and panes ----

const PanePlugInMgr::PaneEntry* PanePlugInMgr::entryOf(const QString& paneKey) const
{
    for (const PaneEntry& entry : _plugInTable) {
        // The returned pointer leads into the vector, so it must not be kept across loading, which
        // may move the entries.
        if (entry.key == paneKey)
            return &entry;
    }
    return nullptr;
}

QStringList PanePlugInMgr::paneKeys() const
{
    QStringList keys;
    for (const PaneEntry& entry : _plugInTable)
        keys << entry.key;
    return keys;
}

QWidget* PanePlugInMgr::panelViewOfBundleName(const QString& paneKey)
{
    const PaneEntry* entry = entryOf(paneKey);
    // A null view means either an unknown key or a view that failed to load.
    return entry ? safeInvokePanelViewFor(entry->paneConroller.get()) : nullptr;
}

QString PanePlugInMgr::panelNameOfBundleName(const QString& paneKey)
{
    // Asking for the name does not load the view.
    const PaneEntry* entry = entryOf(paneKey);
    return entry ? entry->paneConroller->panelName() : QString();
}

PanePlugInInterface* PanePlugInMgr::paneControllerOfBundleName(const QString& paneKey)
{
    const PaneEntry* entry = entryOf(paneKey);
    if (!entry)
        return nullptr;
    // The view is loaded first so that the caller gets a controller whose controls have had the
    // chance to register. The controller is returned even when the view failed.
    safeInvokePanelViewFor(entry->paneConroller.get());
    return entry->paneConroller.get();
}

QString PanePlugInMgr::roleName(const PanePlugInInterface* paneController) const
{
    QString found;
    int stored = 0;
    for (const PaneEntry& entry : _plugInTable) {
        if (entry.paneConroller.get() == paneController) {
            found = entry.key;
            ++stored;
        }
    }
    // A controller not in the table, such as one still being initialised, gives a null role, and
    // so does a pane whose key has no role to be told apart.
    return stored == 1 ? PanesTree::splitPaneKey(found).second : QString();
}

QWidget* PanePlugInMgr::safeInvokePanelViewFor(PanePlugInInterface* paneController)
{
    if (!paneController)
        return nullptr;
    try {
        return paneController->panelView();
    } catch (const std::exception& exception) {
        logException(u"panelView"_s, exception);
    } catch (...) {
        // Exceptions of other types are caught as well, because the loops over the whole table
        // rely on one pane's failure not keeping the rest from their turn.
        Platform::Log::line(u"###panelView: an unknown exception"_s);
    }
    return nullptr;
}

// ---- show, restore, gather ----

void PanePlugInMgr::willShowAllBundle()
{
    for (const PaneEntry& entry : _plugInTable)
        entry.paneConroller->willShow();
    // Set after the loop, so the panes still see the earlier value during their first willShow.
    m_isInitializedNetworkData = true;
}

void PanePlugInMgr::forceEveryPanelView()
{
    for (const PaneEntry& entry : _plugInTable)
        safeInvokePanelViewFor(entry.paneConroller.get());
}

void PanePlugInMgr::captureDefaultsOnce()
{
    // Every pane registers its controls when its view loads; the defaults are the values before
    // any restore.
    if (_defaultDictionary)
        return;
    // The snapshot covers registered controls only; taken before this call, it would lack the
    // keywords of panes not opened yet.
    forceEveryPanelView();
    _defaultDictionary = _qoraMgr->getAllValueDictionary();
}

// Answers true on each path, also with nothing to restore or after a caught exception, so the
// result says nothing about success.
bool PanePlugInMgr::restorePrintOptionValues(const std::optional<PlistDict>& options)
{
    if (_plugInTable.empty() || !options)
        return true;
    try {
        // Values of panes not shown yet are applied, not dropped: every pane registers first.
        forceEveryPanelView();
        // Must come before setSettings. If a keyword starts at "1" and the options say "5", a
        // snapshot taken afterwards would report "5" as the default. On later restores this keeps
        // the existing snapshot.
        captureDefaultsOnce();
        _qoraMgr->setSettings(*options);
        for (const PaneEntry& entry : _plugInTable) {
            // These two panes get an extra call once the new values are in the registry. The
            // comparison is with the full pane key.
            if (entry.key == kPanePage)
                entry.paneConroller->writeAutomaticPapaerTraySelection();
            if (entry.key == kPaneLayout)
                entry.paneConroller->willShow();
            safeInvokePanelViewFor(entry.paneConroller.get());
            // The progress moves by 1.0 per pane, so twelve panes add 12.0 unless an exception
            // ends the loop early.
            SimpleProgressWinController::sharedInstance().incrementValue(1.0);
        }
    } catch (const Platform::Exception& exception) {
        // This handler stands before the general one so that a platform exception is shown to the
        // user and not merely logged. Values already applied are not rolled back.
        ExceptionAlert(exception);
    } catch (const std::exception& exception) {
        logException(u"restorePrintOptionValues"_s, exception);
    }
    return true;
}

std::optional<PlistDict> PanePlugInMgr::gatherPrintOptionValues(const QString&, bool useServerSetting, bool,
                                                                const QString&)
{
    // With the server's settings in use there are no values to gather. The other arguments play no
    // part in the result.
    if (useServerSetting)
        return std::nullopt;
    // No view is forced here, so the result covers the controls registered so far.
    return _qoraMgr->getAllValueDictionary();
}

PlistDict PanePlugInMgr::defaultSettings()
{
    captureDefaultsOnce();
    // captureDefaultsOnce has either filled the snapshot or thrown, so it can be dereferenced. The
    // caller gets a copy.
    return *_defaultDictionary;
}

void PanePlugInMgr::requirePanes() const
{
    if (_plugInTable.empty())
        throw Platform::Exception(kInternalInconsistencyException, kPlugInTableIsNil);
}

void PanePlugInMgr::updateEnabledStates(const QString&, const QString&, bool, bool)
{
    requirePanes();
}

void PanePlugInMgr::updateProfilesOfAllBundles(const QString& profilePath)
{
    // Throws before any state is touched.
    requirePanes();
    // Forgetting the last failure lets the user hear of it again for this choice. If ten panes
    // then read the same missing file, the first read alerts and the other nine stay silent.
    m_unreadableProfilePath.clear();
    for (const QString& key : paneKeys())
        updateProfileByBundleName(key, profilePath);
}

void PanePlugInMgr::updateProfileByBundleName(const QString& paneKey, const QString& profilePath)
{
    const PaneEntry* entry = entryOf(paneKey);
    // An unknown key leaves the current profile path unchanged.
    if (!entry)
        return;
    // Set before the pane is asked, because a pane reading the profile through
    // dictionaryOfCurrentProfile gets the file named here.
    _currentProfilePath = profilePath;
    // The panes re-read what they take from the profile when asked.
    entry->paneConroller->profileUiInformations();
}

void PanePlugInMgr::_setProfilePath(const QString& profilePath)
{
    // Stored ahead of the call below, so the path is kept even when that call throws because no
    // pane is loaded.
    _currentProfilePath = profilePath;
    updateProfilesOfAllBundles(profilePath);
}

std::optional<PlistDict> PanePlugInMgr::dictionaryOfCurrentProfile()
{
    try {
        Platform::OutsideFileFailure failure = Platform::OutsideFileFailure::None;
        std::optional<PlistDict> profile =
            AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(_currentProfilePath, &failure);
        // Called after each read that returns, also when the failure is None.
        OutsideFileFailureAlert(failure, _currentProfilePath);
        return profile;
    } catch (const Platform::Exception& exception) {
        // Every pane reads the profile chosen: the user hears of a missing file once per choice.
        if (m_unreadableProfilePath != _currentProfilePath)
            ExceptionAlert(exception);
        // Later reads of the same path stay silent until updateProfilesOfAllBundles clears this;
        // updating a single pane does not clear it.
        m_unreadableProfilePath = _currentProfilePath;
    }
    return std::nullopt;
}

bool PanePlugInMgr::rebuildPanes(const QString& ppdResourceName, const QString&)
{
    // Makes loadPlugIns read the tree anew. Its file name comes from the preferences, not from the
    // second argument.
    _panesTreeDictionary.reset();
    // Only adds panes whose keys are new; those already in the table keep their controllers.
    loadPlugIns();
    bool opened = true;
    // Only a PPD already open is replaced. Otherwise the opening is left to ppdInformation and the
    // result stays true.
    if (_ppdFile) {
        _ppdFile.reset();
        _ppdFile =
            PpdFileExt::initWithContentsOfFile(Platform::Bundle::mainBundle().pathForResource(ppdResourceName, {}));
        // On failure there is no PPD from now on: m_ppdOpened stays set, so ppdInformation does
        // not try again. Pointers it gave out earlier are no longer valid.
        opened = _ppdFile != nullptr;
    }
    // The next request for defaults takes a new snapshot, which then includes the controls of
    // panes added above.
    _defaultDictionary.reset();
    forceEveryPanelView();
    return opened;
}

// ---- registration ----

void PanePlugInMgr::buildPaneUi(PanePlugInInterface& paneController, const Platform::Bundle& bundle)
{
    try {
        // A pane without profile information skips this step and goes straight on to registering
        // its controls.
        if (const auto profiles = paneController.profileUiInformations()) {
            for (auto it = profiles->cbegin(); it != profiles->cend(); ++it)
                _addProfileItem(it.key(), it->profileUiControl, it->profileNoMax, it->fmtOptionKeywod, &bundle);
        }
        // Two passes: all controls of the pane are registered before the first notification goes
        // out, so an observer told about one control can already find the others in the registry.
        const QList<OrvalPluginQORAUI*> controls = paneController.getListQORAUI();
        for (OrvalPluginQORAUI* control : controls)
            _qoraMgr->addControl(control);
        for (OrvalPluginQORAUI* control : controls) {
            NotifyUnit::postNotificationName(control->mainKeyword());
            for (OrvalPluginQORAUI* child : control->childControls())
                NotifyUnit::postNotificationName(child->mainKeyword());
        }
    } catch (const std::exception& exception) {
        logException(u"buildPaneUi"_s, exception);
    }
}

// The same registration for a single control. Unlike buildPaneUi it lets exceptions through to the
// caller.
void PanePlugInMgr::setQoraUiToQoraMgr(OrvalPluginQORAUI* control)
{
    if (!control)
        return;
    _qoraMgr->addControl(control);
    NotifyUnit::postNotificationName(control->mainKeyword());
    for (OrvalPluginQORAUI* child : control->childControls())
        NotifyUnit::postNotificationName(child->mainKeyword());
}

QList<OrvalPluginQORAUI*> PanePlugInMgr::getQORAUIControls(QWidget* view)
{
    QList<OrvalPluginQORAUI*> controls;
    if (!view)
        return controls;
    for (QWidget* subview : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The pages of a tab widget are not its direct children, so they are reached by index and
        // searched in turn. Other containers are not entered, and neither is a control, so its
        // child controls are not listed separately.
        if (auto* tabs = qobject_cast<QTabWidget*>(subview)) {
            for (int i = 0; i < tabs->count(); ++i)
                controls << getQORAUIControls(tabs->widget(i));
        } else if (auto* control = qobject_cast<OrvalPluginQORAUI*>(subview)) {
            controls << control;
        }
    }
    return controls;
}

OrvalPluginQORAUI* PanePlugInMgr::getQORAUIOneControl(const QList<OrvalPluginQORAUI*>& controls,
                                                      const QString& mainKeyword)
{
    // When two controls share a keyword, the earlier one in the list is returned.
    for (OrvalPluginQORAUI* control : controls) {
        if (control->mainKeyword() == mainKeyword)
            return control;
    }
    return nullptr;
}

bool PanePlugInMgr::setupQORAUIControls(const QList<OrvalPluginQORAUI*>* controls, const PlistDict* controlDictionary,
                                        QHash<QString, OrvalPluginQORAUI*>* outputDictionary,
                                        const Platform::Bundle& bundle)
{
    // False means a missing argument and nothing changed; true does not promise that any control
    // was bound.
    if (!controls || !controlDictionary || !outputDictionary)
        return false;
    for (OrvalPluginQORAUI* control : *controls) {
        // The tool tip carries the name of the control's entry: a control with the tip "Copies" is
        // bound to the entry "Copies". Controls without a tip are passed over.
        const QString key = control->toolTip();
        if (key.isEmpty())
            continue;
        control->setControlDictionaryPluginBundle(
            ControlDescription::fromDictionary(key, controlDictionary->value(key).toDict()), bundle);
        control->updateControl();
        // Clearing the tip keeps the name from showing up as a hint, and also makes a second call
        // skip the control.
        control->setToolTip(u""_s);
        // A repeated name replaces the earlier control in the table, though both have been bound.
        outputDictionary->insert(key, control);
    }
    return true;
}

// ---- PPD and checks ----

PpdFileExt* PanePlugInMgr::ppdInformation()
{
    if (!m_ppdOpened) {
        // Set before the attempt, so a missing or unreadable PPD is looked for once and not again
        // on each call.
        m_ppdOpened = true;
        const QString name = AppPreference::sharedInstance().ppdFileNameWithAppName();
        const QString path = name.isEmpty() ? QString() : Platform::Bundle::mainBundle().pathForResource(name, {});
        if (!path.isEmpty())
            _ppdFile = PpdFileExt::initWithContentsOfFile(path);
    }
    return _ppdFile.get();
}

bool PanePlugInMgr::isPrintOptionConsistencyCheck(const std::optional<PlistDict>& options)
{
    return PrintOptionConsistencyCheck::isPrintOptionConsistencyCheck(options);
}

int PanePlugInMgr::checkPageRangeForSpecialToner(const QString& pageRange)
{
    return PrintOptionConsistencyCheck::checkPageRangeForSpecialToner(pageRange);
}

// ---- values and rules ----

QString PanePlugInMgr::getStringValueFromKey(const QString& keyword) const
{
    return _qoraMgr->getStringValue(keyword);
}

void PanePlugInMgr::setStringValue(const QString& value, const QString& keyword)
{
    // The two arguments change places: the host takes the value first, the registry the keyword.
    // Both are strings, so a mix-up would compile.
    _qoraMgr->setStringValue(keyword, value);
}

void PanePlugInMgr::updateOldValue(const QString& keyword)
{
    _qoraMgr->updateOldValue(keyword);
}

std::optional<QStringList> PanePlugInMgr::setStringValueWithRestoreConfliction(const QString& value,
                                                                               const QString& keyword)
{
    // Keyword and value change places here too.
    return _qoraMgr->setStringValueWithRestoreConfliction(keyword, value);
}

bool PanePlugInMgr::validateBeforeChange(const QString& keyword, const QString& valueIf, const QString& name)
{
    return _qoraMgr->validateBeforeChange(keyword, valueIf, name);
}

QString PanePlugInMgr::selectedOptionKeyword(const QString& keyword)
{
    // The answer comes from the defaults, not from the current value, and the first call may load
    // the views of all panes.
    captureDefaultsOnce();
    const PlistValue* value = _defaultDictionary->find(keyword);
    if (!value)
        return {};
    const QString selected = value->toString();
    // The PPD is consulted only for this one default. If it does not offer kColorModelCMYK2, the
    // default is returned as it is.
    if (keyword == kColorModel && selected == kColorModelCMYK1 && isExistsInPpd(kColorModel, kColorModelCMYK2))
        return kColorModelCMYK2;
    return selected;
}
