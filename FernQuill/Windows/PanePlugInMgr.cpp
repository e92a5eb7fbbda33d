#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/MaxBytesFormatterWithEscape.h"
#include "Common/MaxLengthFormatterWithEscape.h"
#include "Common/NotifyUnit.h"
#include "Common/PasswordScrambler.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/SimpleProgressWinController.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "FernQuill/EncDec.h"
#include "FernQuill/PaneHostKeys.h"
#include "FernQuill/PpdFileExt.h"
#include "FernQuill/PrintOptionConsistencyCheck.h"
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

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using namespace PaneHostKeys;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

void logException(const QString& where, const std::exception& exception)
{
    Platform::Log::line(u"###%1: %2"_s.arg(where, QString::fromLocal8Bit(exception.what())));
}

} // namespace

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
    _qoraMgr->setInitializedNetworkDataSource([this] { return m_isInitializedNetworkData; });
    const Platform::Bundle& main = Platform::Bundle::mainBundle();
    const PlistDict& info = main.infoDictionary();
    _uiTabTreeView = info.value(kQZTabTreeView).toBool();
    _isHiddenNumCopies = info.value(kIsHiddenNumCopies).toBool();
    _isHiddenDuplex = info.value(kIsHiddenDuplex).toBool();
    _isHiddenCollate = info.value(kIsHiddenCollate).toBool();
    const Platform::PlistValue pod = info.value(PreferenceKeys::kQZPOD);
    if (pod.isString()) {
        _uiPOD = pod.toString();
        const QString path = main.bundlePath() + u"/Contents/Resources/"_s + _uiPOD + u".plist"_s;
        if (QFileInfo(path).isFile())
            _uiFilePath = path;
    }
    if (_uiFilePath.isNull())
        Platform::Log::line(kLogUISettingNotFound);
    _qoraMgr->setPdeResourcePath(main.resourcePath());
    if (const int result = loadEncDec(QFile::encodeName(main.resourcePath()).constData()); result != 0)
        Platform::Log::line(Platform::cocoaFormat(kLogLoadEncDecError, result));
}

PanePlugInMgr::~PanePlugInMgr()
{
    stopPreloadingPanelViews();
    // The panes go before the registry that holds their controls; the plug-ins stay loaded.
    _plugInTable.clear();
    unloadEncDec();
}

// ---- loading ----

const PanesTree* PanePlugInMgr::panesTreeDictionary()
{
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
    return &*_panesTreeDictionary;
}

bool PanePlugInMgr::loadPlugIns()
{
    const PanesTree* tree = panesTreeDictionary();
    const QHash<QString, QStringList> roles = tree ? tree->roleNamesByBundle() : QHash<QString, QStringList>();
    const QStringList paths = Platform::PlugInBundle::bundlePathsInFolder(Platform::Bundle::mainBundle().plugInsPath());
    for (const QString& path : paths) {
        const QStringList bundleRoles = roles.value(QFileInfo(path).completeBaseName());
        if (bundleRoles.isEmpty())
            _loadPaneControllerAtPath(path, QString());
        for (const QString& role : bundleRoles)
            _loadPaneControllerAtPath(path, role);
    }
    return !_plugInTable.empty();
}

void PanePlugInMgr::_loadPaneControllerAtPath(const QString& bundlePath, const QString& roleName)
{
    // A pane already in the table (a second loadPlugIns, a rebuild) is not loaded again; the key
    // with its role counts, so a rebuild does not add every role pane a second time.
    const QString bundleName = QFileInfo(bundlePath).completeBaseName();
    const QString key = roleName.isNull() ? bundleName : bundleName + kRoleSeparator + roleName;
    if (entryOf(key))
        return;
    std::shared_ptr<Platform::PlugInBundle>& plugIn = m_openedBundles[bundlePath];
    if (!plugIn) {
        QString error;
        plugIn = Platform::PlugInBundle::load(bundlePath, &error);
        if (!plugIn) {
            Platform::Log::line(u"###PlugIn: %1 left out: %2"_s.arg(bundleName, error));
            return;
        }
    }
    auto* factory = qobject_cast<PanePlugInFactory*>(plugIn->principalInstance());
    if (!factory) {
        Platform::Log::line(u"###PlugIn: %1 left out: no pane plug-in"_s.arg(bundleName));
        return;
    }
    try {
        std::unique_ptr<PanePlugInInterface> controller = factory->createPaneController(roleName);
        if (!controller || !controller->initializePanel(plugIn->bundle(), *this))
            return;
        _plugInTable.push_back({key, std::move(controller), plugIn});
    } catch (const std::exception& exception) {
        logException(u"PlugIn "_s + key, exception);
    }
}

bool PanePlugInMgr::loadPanelView()
{
    if (_plugInTable.empty() || m_preloadedPanes >= qsizetype(_plugInTable.size()))
        return false;
    safeInvokePanelViewFor(_plugInTable[size_t(m_preloadedPanes)].paneConroller.get());
    ++m_preloadedPanes;
    if (m_preloadedPanes == qsizetype(_plugInTable.size()))
        captureDefaultsOnce();
    return true;
}

void PanePlugInMgr::startPreloadingPanelViews()
{
    stopPreloadingPanelViews();
    m_preloadTick = Platform::RunLoop::performAfterDelay(
        [this] {
            m_preloadTick.reset();
            try {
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
    return entry ? safeInvokePanelViewFor(entry->paneConroller.get()) : nullptr;
}

QString PanePlugInMgr::panelNameOfBundleName(const QString& paneKey)
{
    const PaneEntry* entry = entryOf(paneKey);
    return entry ? entry->paneConroller->panelName() : QString();
}

PanePlugInInterface* PanePlugInMgr::paneControllerOfBundleName(const QString& paneKey)
{
    const PaneEntry* entry = entryOf(paneKey);
    if (!entry)
        return nullptr;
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
        Platform::Log::line(u"###panelView: an unknown exception"_s);
    }
    return nullptr;
}

// ---- show, restore, gather ----

void PanePlugInMgr::willShowAllBundle()
{
    for (const PaneEntry& entry : _plugInTable)
        entry.paneConroller->willShow();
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
    forceEveryPanelView();
    _defaultDictionary = _qoraMgr->getAllValueDictionary();
}

bool PanePlugInMgr::restorePrintOptionValues(const std::optional<PlistDict>& options)
{
    if (_plugInTable.empty() || !options)
        return true;
    try {
        // Values of panes not shown yet are applied, not dropped: every pane registers first.
        forceEveryPanelView();
        captureDefaultsOnce();
        _qoraMgr->setSettings(*options);
        for (const PaneEntry& entry : _plugInTable) {
            if (entry.key == kPanePage)
                entry.paneConroller->writeAutomaticPapaerTraySelection();
            if (entry.key == kPaneLayout)
                entry.paneConroller->willShow();
            safeInvokePanelViewFor(entry.paneConroller.get());
            SimpleProgressWinController::sharedInstance().incrementValue(1.0);
        }
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
    } catch (const std::exception& exception) {
        logException(u"restorePrintOptionValues"_s, exception);
    }
    return true;
}

std::optional<PlistDict> PanePlugInMgr::gatherPrintOptionValues(const QString&, bool useServerSetting, bool,
                                                                const QString&)
{
    if (useServerSetting)
        return std::nullopt;
    return _qoraMgr->getAllValueDictionary();
}

PlistDict PanePlugInMgr::defaultSettings()
{
    captureDefaultsOnce();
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
    requirePanes();
    for (const QString& key : paneKeys())
        updateProfileByBundleName(key, profilePath);
}

void PanePlugInMgr::updateProfileByBundleName(const QString& paneKey, const QString& profilePath)
{
    const PaneEntry* entry = entryOf(paneKey);
    if (!entry)
        return;
    _currentProfilePath = profilePath;
    // The panes re-read what they take from the profile when asked.
    entry->paneConroller->profileUiInformations();
}

void PanePlugInMgr::_setProfilePath(const QString& profilePath)
{
    _currentProfilePath = profilePath;
    updateProfilesOfAllBundles(profilePath);
}

std::optional<PlistDict> PanePlugInMgr::dictionaryOfCurrentProfile()
{
    try {
        return AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(_currentProfilePath);
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
    }
    return std::nullopt;
}

bool PanePlugInMgr::rebuildPanes(const QString& ppdResourceName, const QString&)
{
    _panesTreeDictionary.reset();
    loadPlugIns();
    bool opened = true;
    if (_ppdFile) {
        _ppdFile.reset();
        _ppdFile =
            PpdFileExt::initWithContentsOfFile(Platform::Bundle::mainBundle().pathForResource(ppdResourceName, {}));
        opened = _ppdFile != nullptr;
    }
    _defaultDictionary.reset();
    forceEveryPanelView();
    return opened;
}

// ---- registration ----

void PanePlugInMgr::buildPaneUi(PanePlugInInterface& paneController, const Platform::Bundle& bundle)
{
    try {
        if (const auto profiles = paneController.profileUiInformations()) {
            for (auto it = profiles->cbegin(); it != profiles->cend(); ++it)
                _addProfileItem(it.key(), it->profileUiControl, it->profileNoMax, it->fmtOptionKeywod, &bundle);
        }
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
    if (!controls || !controlDictionary || !outputDictionary)
        return false;
    for (OrvalPluginQORAUI* control : *controls) {
        const QString key = control->toolTip();
        if (key.isEmpty())
            continue;
        control->setControlDictionaryPluginBundle(
            ControlDescription::fromDictionary(key, controlDictionary->value(key).toDict()), bundle);
        control->updateControl();
        control->setToolTip(u""_s);
        outputDictionary->insert(key, control);
    }
    return true;
}

// ---- PPD and checks ----

PpdFileExt* PanePlugInMgr::ppdInformation()
{
    if (!m_ppdOpened) {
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

// ---- services for the panes: PPD texts ----

bool PanePlugInMgr::isExistsInPpd(const QString& mainKeyword, const QString& optionKeyword)
{
    const PpdFileExt* ppd = ppdInformation();
    if (!ppd || mainKeyword.isNull())
        return false;
    return optionKeyword.isNull() ? ppd->isExists(mainKeyword) : ppd->isExistsOptionKeyword(mainKeyword, optionKeyword);
}

void PanePlugInMgr::getAlias(QString* mainAlias, QString* optionAlias, const QString& mainKeyword,
                             const QString& optionKeyword)
{
    const PpdFileExt* ppd = ppdInformation();
    if (mainAlias)
        *mainAlias = ppd ? ppd->mainAlias(mainKeyword).value_or(QString()) : QString();
    if (optionAlias) {
        *optionAlias = ppd && !optionKeyword.isNull() ? ppd->optionAlias(mainKeyword, optionKeyword).value_or(QString())
                                                      : QString();
    }
}

QString PanePlugInMgr::_mainAliasBundle(const QString& mainKeyword, const Platform::Bundle* bundle,
                                        PanePlugInInterface*)
{
    QString alias;
    getAlias(&alias, nullptr, mainKeyword, QString());
    if (alias.isNull() && bundle)
        alias = _localizedStringInPlugin(mainKeyword, bundle);
    return alias;
}

QString PanePlugInMgr::_mainAlias(const QString& mainKeyword)
{
    return BSLocalizedString(mainKeyword);
}

QString PanePlugInMgr::_localizedStringInPlugin(const QString& key, const Platform::Bundle* bundle)
{
    return bundle ? bundle->localizedString(key) : QString();
}

namespace {

// The stems of a numbered choice, taken from a choice keyword and its text: the keyword up to
// its first decimal digit, the number from that digit on, and the text without that number at
// its end ("" when the text does not end with it).
struct NumberedStems {
    QString keywordStem;
    QString titleStem;
    QString number;
    bool found = false;
};

qsizetype firstDigit(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) >= u'0' && text.at(i) <= u'9')
            return i;
    }
    return -1;
}

// The run of decimal digits from the first digit on; "" when there is none.
QString leadingNumberFrom(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    return text.mid(from, end - from);
}

NumberedStems stemsOf(const QString& keyword, const QString& title)
{
    NumberedStems stems;
    const qsizetype digit = firstDigit(keyword);
    if (digit < 0)
        return stems;
    stems.found = true;
    stems.keywordStem = keyword.left(digit);
    stems.number = leadingNumberFrom(keyword, digit);
    stems.titleStem = title.endsWith(stems.number) ? title.chopped(stems.number.size()) : u""_s;
    return stems;
}

// A number of a choice keyword as the platform's integer value reads it: the digits, clamped.
int numberValue(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.left(10).toLongLong(&ok);
    return ok ? int(std::min<qint64>(value, std::numeric_limits<int>::max())) : 0;
}

} // namespace

QString PanePlugInMgr::_optionAlias(const QString& mainKeyword, const QString& optionKeyword,
                                    const Platform::Bundle* bundle, PanePlugInInterface* paneController,
                                    const PlistValue&,
                                    const std::optional<QHash<QString, ProfileUiInformation>>& profileUiInfo,
                                    const std::optional<PlistDict>& profileDictionary)
{
    if (mainKeyword.isNull() || optionKeyword.isNull())
        return {};
    QString alias;
    getAlias(nullptr, &alias, mainKeyword, optionKeyword);
    if (alias.isNull() && bundle) {
        alias = _localizedStringInPlugin(optionKeyword, bundle);
        if (alias == optionKeyword)
            alias = BSLocalizedString(optionKeyword);
    }
    if (profileUiInfo && profileUiInfo->contains(mainKeyword)) {
        const QString profileAlias = _optionAliasForProfile(mainKeyword, optionKeyword, alias, bundle, paneController,
                                                            profileUiInfo, profileDictionary);
        if (!profileAlias.isNull())
            alias = profileAlias;
    }
    return alias;
}

QString PanePlugInMgr::_optionAliasForProfile(const QString& mainKeyword, const QString& optionKeyword,
                                              const QString& optionAlias, const Platform::Bundle* bundle,
                                              PanePlugInInterface*,
                                              const std::optional<QHash<QString, ProfileUiInformation>>& profileUiInfo,
                                              const std::optional<PlistDict>& profileDictionary)
{
    const PpdFileExt* ppd = ppdInformation();
    const std::optional<QStringList> keywords = ppd ? ppd->optionKeywords(mainKeyword) : std::nullopt;
    const std::optional<QStringList> aliases = ppd ? ppd->optionAliases(mainKeyword) : std::nullopt;
    NumberedStems stems;
    if (keywords && aliases && !keywords->isEmpty() && !aliases->isEmpty()) {
        stems = stemsOf(keywords->last(), aliases->last());
    } else {
        const qsizetype digit = firstDigit(optionKeyword);
        if (digit >= 0) {
            stems.keywordStem = optionKeyword.left(digit);
            stems.titleStem = _localizedStringInPlugin(stems.keywordStem, bundle);
        }
    }
    if (mainKeyword != kQZFormNo && (!optionKeyword.startsWith(stems.keywordStem) || optionAlias.isNull()))
        return {};
    const qsizetype digit = firstDigit(optionAlias);
    if (digit < 0)
        return {};
    const QString number = optionAlias.mid(digit);
    if (!profileDictionary)
        return stems.titleStem + number;
    if (!profileUiInfo || !profileUiInfo->contains(mainKeyword))
        return {};
    const QString key =
        Platform::cocoaFormat(profileUiInfo->value(mainKeyword).fmtProfileLeftValue, numberValue(number));
    // A number the profile file has no entry for shows an empty name.
    return Platform::cocoaFormat(u"%@-%@"_s, number, profileDictionary->value(key).toString());
}

// ---- values and rules ----

QString PanePlugInMgr::getStringValueFromKey(const QString& keyword) const
{
    return _qoraMgr->getStringValue(keyword);
}

void PanePlugInMgr::setStringValue(const QString& value, const QString& keyword)
{
    _qoraMgr->setStringValue(keyword, value);
}

void PanePlugInMgr::updateOldValue(const QString& keyword)
{
    _qoraMgr->updateOldValue(keyword);
}

std::optional<QStringList> PanePlugInMgr::setStringValueWithRestoreConfliction(const QString& value,
                                                                               const QString& keyword)
{
    return _qoraMgr->setStringValueWithRestoreConfliction(keyword, value);
}

bool PanePlugInMgr::validateBeforeChange(const QString& keyword, const QString& valueIf, const QString& name)
{
    return _qoraMgr->validateBeforeChange(keyword, valueIf, name);
}

QString PanePlugInMgr::selectedOptionKeyword(const QString& keyword)
{
    captureDefaultsOnce();
    const PlistValue* value = _defaultDictionary->find(keyword);
    if (!value)
        return {};
    const QString selected = value->toString();
    if (keyword == kColorModel && selected == kColorModelCMYK1 && isExistsInPpd(kColorModel, kColorModelCMYK2))
        return kColorModelCMYK2;
    return selected;
}

// ---- plain controls ----

namespace {

QButtonGroup* radioGroupOf(const QWidget* control)
{
    return control ? control->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The cells of a radio matrix, row by row from the top, each row from the left.
QList<QAbstractButton*> radioCells(const QButtonGroup* group)
{
    QList<QAbstractButton*> cells = group->buttons();
    std::stable_sort(cells.begin(), cells.end(), [](const QAbstractButton* a, const QAbstractButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return cells;
}

bool isSecureField(const QLineEdit* field)
{
    return field->echoMode() == QLineEdit::Password || field->echoMode() == QLineEdit::PasswordEchoOnEdit;
}

bool hasEscapeFormatter(const QLineEdit* field)
{
    const TextFieldFormatter* formatter = TextFieldFormatting::formatterOf(field);
    return dynamic_cast<const MaxBytesFormatterWithEscape*>(formatter) ||
           dynamic_cast<const MaxLengthFormatterWithEscape*>(formatter);
}

PlistDict representedDictionary(const QWidget* control)
{
    const QVariant object = control->property(kRepresentedObjectProperty);
    return object.canConvert<PlistDict>() ? object.value<PlistDict>() : PlistDict();
}

void setRepresentedDictionary(QWidget* control, const PlistDict& dictionary)
{
    control->setProperty(kRepresentedObjectProperty, QVariant::fromValue(dictionary));
}

Platform::PlistArray stringArray(const QStringList& strings)
{
    Platform::PlistArray array;
    for (const QString& text : strings)
        array.emplace_back(text);
    return array;
}

// The choice keywords of a slider or checkbox; none when the control keeps none.
std::optional<QStringList> optionKeywordsOf(const QWidget* control)
{
    const PlistValue keywords = representedDictionary(control).value(kOptionKeywords);
    if (!keywords.isArray())
        return std::nullopt;
    QStringList list;
    for (const PlistValue& keyword : keywords.toArray())
        list << keyword.toString();
    return list;
}

// A value as a popup compares it with its items' choices.
QString choiceText(const PlistValue& value)
{
    if (value.isString())
        return value.toString();
    return value.toBool() ? u"True"_s : u"False"_s;
}

PlistValue valueOfSlider(const QAbstractSlider* slider)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(slider);
    if (!keywords)
        return {};
    // The slider runs from the last choice (position 0) to the first.
    const qsizetype index = keywords->size() - 1 - slider->value();
    return index >= 0 && index < keywords->size() ? PlistValue(keywords->at(index)) : PlistValue();
}

PlistValue valueOfButton(const QAbstractButton* button)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(button);
    if (!keywords)
        return PlistValue(button->isChecked());
    if (keywords->size() < 2)
        return {};
    return PlistValue(keywords->at(button->isChecked() ? 1 : 0));
}

PlistValue valueOfTextField(const QLineEdit* field)
{
    if (isSecureField(field)) {
        const std::optional<QString> scrambled = encryptString(scramblerKey(), field->text());
        return scrambled ? PlistValue(*scrambled) : PlistValue();
    }
    const PlistValue object = TextFieldFormatting::objectValue(field);
    return object.isString() ? object : PlistValue(field->text());
}

PlistValue valueOfRadioMatrix(const QButtonGroup* group)
{
    const QAbstractButton* selected = group->checkedButton();
    if (!selected)
        return {};
    const QVariant object = selected->property(kRepresentedObjectProperty);
    return object.typeId() == QMetaType::QString ? PlistValue(object.toString()) : PlistValue();
}

void showInPopup(QComboBox* popup, const PlistValue& value)
{
    const QString choice = choiceText(value);
    for (int i = 0; i < popup->count(); ++i) {
        if (representedObjectOfMenuItemForKey(popup, i, kOptionKeyword) == PlistValue(choice)) {
            popup->setCurrentIndex(i);
            return;
        }
    }
}

void showInSlider(QAbstractSlider* slider, const PlistValue& value)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(slider);
    const qsizetype index = keywords ? keywords->indexOf(value.toString()) : -1;
    if (index >= 0 && value.isString())
        slider->setValue(int(keywords->size() - 1 - index));
}

void showInButton(QAbstractButton* button, const PlistValue& value)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(button);
    if (!keywords)
        button->setChecked(value.isString() ? value.toString() == u"True"_s : value.toBool());
    else if (keywords->size() < 2)
        button->setChecked(false);
    else
        button->setChecked(value.isString() && keywords->indexOf(value.toString()) > 0);
}

void showInTextField(QLineEdit* field, const PlistValue& value)
{
    if (isSecureField(field)) {
        if (value.isString())
            field->setText(decryptString(scramblerKey(), value.toString()).value_or(QString()));
    } else if (value.isString()) {
        // An escape formatter turns the stored form into its display form.
        if (hasEscapeFormatter(field))
            TextFieldFormatting::setObjectValue(field, value);
        else
            field->setText(value.toString());
    } else if (value.isInteger() || value.isReal()) {
        field->setText(value.toString());
    }
}

void showInRadioMatrix(const QButtonGroup* group, const PlistValue& value)
{
    if (!value.isString())
        return;
    for (QAbstractButton* cell : radioCells(group)) {
        if (cell->property(kRepresentedObjectProperty).toString() == value.toString()) {
            cell->setChecked(true);
            return;
        }
    }
}

} // namespace

void PanePlugInMgr::_buildControl(QWidget* control, const QString& mainKeyword, const QString& title)
{
    if (!control || mainKeyword.isNull())
        return;
    try {
        const PpdFileExt* ppd = ppdInformation();
        const std::optional<QStringList> keywords = ppd ? ppd->optionKeywords(mainKeyword) : std::nullopt;
        const std::optional<QStringList> aliases = ppd ? ppd->optionAliases(mainKeyword) : std::nullopt;
        const bool hasChoices = keywords && aliases;
        if (auto* popup = qobject_cast<QComboBox*>(control)) {
            // A popup's items carry no enabled state of their own here; nothing to turn off.
            if (hasChoices) {
                popup->clear();
                for (qsizetype i = 0; i < keywords->size() && i < aliases->size(); ++i)
                    addMenuItem(popup, mainKeyword, aliases->at(i), keywords->at(i));
            }
        } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
            if (!hasChoices)
                return;
            if (!title.isNull()) {
                setRepresentedDictionary(slider, PlistDict{{kTitle, PlistValue(title)},
                                                           {kMainKeyword, PlistValue(mainKeyword)},
                                                           {kOptionKeywords, PlistValue(stringArray(*keywords))},
                                                           {kOptionAliases, PlistValue(stringArray(*aliases))}});
            }
            slider->setMinimum(0);
            slider->setMaximum(int(keywords->size()) - 1);
            slider->setSingleStep(1);
            slider->setPageStep(1);
            if (auto* ticked = qobject_cast<QSlider*>(slider)) {
                ticked->setTickPosition(QSlider::TicksBelow);
                ticked->setTickInterval(1);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            if (ppd && ppd->uiType(mainKeyword) == 1) {
                if (keywords) {
                    setRepresentedDictionary(button, PlistDict{{kMainKeyword, PlistValue(mainKeyword)},
                                                               {kOptionKeywords, PlistValue(stringArray(*keywords))}});
                }
            } else {
                setRepresentedDictionary(button, PlistDict{{kMainKeyword, PlistValue(mainKeyword)}});
            }
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            if (!title.isNull())
                setRepresentedDictionary(
                    field, PlistDict{{kTitle, PlistValue(title)}, {kMainKeyword, PlistValue(mainKeyword)}});
        } else if (const QButtonGroup* group = radioGroupOf(control); group && hasChoices) {
            const QList<QAbstractButton*> cells = radioCells(group);
            for (qsizetype k = 0; k < cells.size() && k < keywords->size() && k < aliases->size(); ++k) {
                cells.at(k)->setText(aliases->at(k));
                cells.at(k)->setProperty(kRepresentedObjectProperty, keywords->at(k));
            }
        }
    } catch (const std::exception& exception) {
        logException(u"_buildControl "_s + mainKeyword, exception);
    }
}

PlistValue PanePlugInMgr::getValueFromControl(const QWidget* control)
{
    if (!control)
        return {};
    if (const auto* popup = qobject_cast<const QComboBox*>(control))
        return popup->currentIndex() < 0
                   ? PlistValue()
                   : representedObjectOfMenuItemForKey(popup, popup->currentIndex(), kOptionKeyword);
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return valueOfSlider(slider);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return valueOfButton(button);
    if (const auto* field = qobject_cast<const QLineEdit*>(control))
        return valueOfTextField(field);
    if (const QButtonGroup* group = radioGroupOf(control))
        return valueOfRadioMatrix(group);
    return {};
}

void PanePlugInMgr::_setValueToControl(QWidget* control, const PlistValue& value)
{
    if (!control || value.isNull())
        return;
    if (auto* popup = qobject_cast<QComboBox*>(control))
        showInPopup(popup, value);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        showInSlider(slider, value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        showInButton(button, value);
    else if (auto* field = qobject_cast<QLineEdit*>(control))
        showInTextField(field, value);
    else if (const QButtonGroup* group = radioGroupOf(control))
        showInRadioMatrix(group, value);
}

PlistValue PanePlugInMgr::representedObject(const QWidget* control, const QString& key)
{
    return representedObjectForKey(control, key);
}

void PanePlugInMgr::setHidden(bool hidden, const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        if (control)
            control->setHidden(hidden);
    }
}

void PanePlugInMgr::setEnabled(bool enabled, const QList<QWidget*>& controls)
{
    setEnabledConrtols(enabled, controls);
}

// ---- menu items ----

PlistValue representedObjectOfMenuItemForKey(const QComboBox* menu, int index, const QString& key)
{
    if (!menu || key.isNull() || index < 0 || index >= menu->count())
        return {};
    const QVariant object = menu->itemData(index, Qt::UserRole);
    return object.canConvert<PlistDict>() ? object.value<PlistDict>().value(key) : PlistValue();
}

void PanePlugInMgr::setMenuItem(QComboBox* menu, int index, const QString& mainKeyword, const QString& optionAlias,
                                const QString& optionKeyword)
{
    if (!menu || index < 0 || index >= menu->count() || mainKeyword.isNull() || optionAlias.isNull() ||
        optionKeyword.isNull())
        return;
    menu->setItemText(index, optionAlias);
    menu->setItemData(index,
                      QVariant::fromValue(PlistDict{{kOptionKeyword, PlistValue(optionKeyword)},
                                                    {kMainKeyword, PlistValue(mainKeyword)}}),
                      Qt::UserRole);
}

void PanePlugInMgr::addMenuItem(QComboBox* menu, const QString& mainKeyword, const QString& optionAlias,
                                const QString& optionKeyword)
{
    if (!menu)
        return;
    menu->addItem(QString());
    setMenuItem(menu, menu->count() - 1, mainKeyword, optionAlias, optionKeyword);
}

PlistValue PanePlugInMgr::representedObjectOfMenuItem(const QComboBox* menu, int index, const QString& key)
{
    return representedObjectOfMenuItemForKey(menu, index, key);
}

void PanePlugInMgr::_addProfileItem(const QString& mainKeyword, QComboBox* control, int lastNo, const QString& option,
                                    const Platform::Bundle* bundle)
{
    if (!control)
        return;
    NumberedStems stems;
    int start = 0;
    if (control->count() > 0) {
        const int last = control->count() - 1;
        stems = stemsOf(representedObjectOfMenuItemForKey(control, last, kOptionKeyword).toString(),
                        control->itemText(last));
        start = numberValue(stems.number);
    } else {
        stems.keywordStem = option.endsWith(u"%d"_s) ? option.chopped(2) : u""_s;
        stems.titleStem = _localizedStringInPlugin(stems.keywordStem, bundle);
    }
    for (int number = start + 1; number <= lastNo; ++number) {
        const QString digits = QString::number(number);
        addMenuItem(control, mainKeyword, stems.titleStem + digits, stems.keywordStem + digits);
    }
}

// ---- others ----

std::optional<QIcon> PanePlugInMgr::imageWithName(const QString& name, const Platform::Bundle* bundle)
{
    if (name.isNull() || !bundle)
        return std::nullopt;
    const QString path = bundle->pathForImageResource(name);
    // QIcon reads the file when the image is first drawn.
    if (path.isEmpty())
        return std::nullopt;
    return QIcon(path);
}

void PanePlugInMgr::delayedAction(QAbstractButton* sender)
{
    // A button nobody listens to gets a signal that reaches no one.
    if (!sender)
        return;
    Platform::RunLoop::performAfterDelay(
        [button = QPointer<QAbstractButton>(sender)] {
            if (button)
                emit button->clicked(button->isChecked());
        },
        0, sender);
}

std::optional<QString> PanePlugInMgr::destinationAddress()
{
    const std::optional<DestinationInfo>& destination = AppPreference::sharedInstance().getDestinationInfo();
    if (!destination || destination->nbpZone().isEmpty())
        return std::nullopt;
    return destination->nbpZone();
}

PlistDict PanePlugInMgr::resloveConflictAlertDuplex(const PlistValue&, const PlistValue&, const PlistValue&)
{
    return {};
}

// ---- server lists ----

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::queryServer(const QString& name, const ServerQuery& query)
{
    // The client logs its own failures; nothing it meets reaches the pane as an exception.
    try {
        WebServiceClient client;
        return query(client, destinationAddress().value_or(QString()));
    } catch (const std::exception& exception) {
        logException(name, exception);
    }
    return std::nullopt;
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::jobResources(int resourceType)
{
    return queryServer(u"GetJobResourceList"_s, [resourceType](WebServiceClient& client, const QString& address) {
        return client.GetJobResourceList(address, resourceType);
    });
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCalibFileList()
{
    return queryServer(u"getCalibFileList"_s, &WebServiceClient::getCalibFileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getDeviceLinkFileList()
{
    return queryServer(u"getDeviceLinkFileList"_s, &WebServiceClient::getDeviceLinkFileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getRGBInputProfileFileList()
{
    return queryServer(u"getRGBInputProfileFileList"_s, &WebServiceClient::getRGBInputProfileFileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getUserTrcProfileList()
{
    return queryServer(u"getUserTrcProfileList"_s, &WebServiceClient::getUserTrcProfileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getDensityAdjustProfileList()
{
    return queryServer(u"getDensityAdjustProfileList"_s, &WebServiceClient::getDensityAdjustProfileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getFontList()
{
    return queryServer(u"getFontList"_s, &WebServiceClient::getFontList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCMYKInputProfileFileList(int type)
{
    return queryServer(u"getCMYKInputProfileFileList"_s, [type](WebServiceClient& client, const QString& address) {
        return client.getCMYKInputProfileFileList(address, type);
    });
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getOutputProfileFileList(int type)
{
    return queryServer(u"getOutputProfileFileList"_s, [type](WebServiceClient& client, const QString& address) {
        return client.getOutputProfileFileList(address, type);
    });
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getImpositionFileList()
{
    return jobResources(2);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getNormalizerFileList()
{
    return jobResources(3);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getTrappingFileList()
{
    return jobResources(4);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getWaterMarkFileList()
{
    return jobResources(6);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getSpecialTonerFileList()
{
    return jobResources(7);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getFormFileList()
{
    return jobResources(9);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getPagenationFileList()
{
    return jobResources(14);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCustomNoteFileList()
{
    return jobResources(15);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getNoteFileList()
{
    return jobResources(16);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getColorPatchFileList()
{
    return jobResources(17);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getColorSubstList()
{
    return queryServer(u"getColorSubstList"_s, &WebServiceClient::getColorSubstList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getSpotColorAllInfoListData()
{
    return queryServer(u"getSpotColorAllInfoListData"_s, &WebServiceClient::getSpotColorAllInfoListData);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCmsSpotGetAllListData()
{
    return queryServer(u"getCmsSpotGetAllListData"_s, &WebServiceClient::getCmsSpotGetAllListData);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getPrePostDeviceList()
{
    return queryServer(u"getPrePostDeviceList"_s, &WebServiceClient::getPrePostDeviceList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getJobFolderList()
{
    return queryServer(u"getJobFolderList"_s, &WebServiceClient::getJobFolderList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getDeviceList()
{
    return queryServer(u"getDeviceList"_s, &WebServiceClient::getDeviceList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getFeederInfoList()
{
    return queryServer(u"getFeederInfoList"_s, &WebServiceClient::getFeederInfoList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getStackerInfoList()
{
    return queryServer(u"getStackerInfoList"_s, &WebServiceClient::getStackerInfoList);
}
