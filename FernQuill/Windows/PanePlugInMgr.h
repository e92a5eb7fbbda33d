#pragma once

#include "Common/WebService/PrintService/WebServiceClient.h"
#include "FernQuill/PanesTree.h"
#include "FernQuill/Windows/PanePlugInInterface.h"
#include "FernQuill/Windows/ServerListWorker.h"
#include "Platform/PlistValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class OrvalPluginQORAUI;
class PpdFileExt;
class QAbstractButton;
class QComboBox;
class QIcon;
class QORAMgr;
class QWidget;

namespace Platform {
class Bundle;
class PlugInBundle;
} // namespace Platform

// The value for the key in the represented-object dictionary of the popup's item at the index;
// nil for a null popup, an index without item, or an item without dictionary.
Platform::PlistValue representedObjectOfMenuItemForKey(const QComboBox* menu, int index, const QString& key);

// The host of the option panes: loads the pane plug-in bundles of the application's plug-ins
// folder (one pane controller per pane key), gives the option window their views and names,
// registers their controls with the rule engine, restores a whole option dictionary into the
// controls and gathers it back, and keeps the product's PPD and the password library bound for
// its life. One host per process, on the main thread; the panes reach it through the shared
// library they link, so the host and the panes see one notification centre.
class PanePlugInMgr {
public:
    static PanePlugInMgr& sharedInstance();

    PanePlugInMgr();
    ~PanePlugInMgr();
    PanePlugInMgr(const PanePlugInMgr&) = delete;
    PanePlugInMgr& operator=(const PanePlugInMgr&) = delete;

    // Start-up.
    bool loadPlugIns();
    // Loads the view of one more pane; false when none is left or no pane is loaded. Once the
    // last view is loaded, the defaults are captured.
    bool loadPanelView();
    // Loads one view per tick of the main run loop (every kPreloadInterval seconds, held while a
    // modal session runs) until loadPanelView answers false or the preloading is stopped.
    void startPreloadingPanelViews();
    void stopPreloadingPanelViews();
    static constexpr double kPreloadInterval = 0.01;

    // Tree and panes.
    const PanesTree* panesTreeDictionary();
    static const PanesTreeNode& resolveItem(const PanesTreeNode& item) { return item; }
    // Dependencies are not followed either way: the node is its own resolution.
    static const PanesTreeNode& resolveItem(const PanesTreeNode& item, bool /*expandDependency*/) { return item; }
    bool getTabTreeView() const { return _uiTabTreeView; }
    // The pane keys in the order the panes were loaded.
    QStringList paneKeys() const;
    QWidget* panelViewOfBundleName(const QString& paneKey);
    QString panelNameOfBundleName(const QString& paneKey);
    PanePlugInInterface* paneControllerOfBundleName(const QString& paneKey);
    QString roleName(const PanePlugInInterface* paneController) const;
    static QWidget* safeInvokePanelViewFor(PanePlugInInterface* paneController);

    // Show, restore, gather.
    void willShowAllBundle();
    bool restorePrintOptionValues(const std::optional<Platform::PlistDict>& options);
    std::optional<Platform::PlistDict> gatherPrintOptionValues(const QString& fileType, bool useServerSetting,
                                                               bool sameSettingForNext, const QString& unifiedFileType);
    Platform::PlistDict defaultSettings();
    // Throws Platform::Exception when no pane is loaded; the panes' enabled states follow their
    // rules alone.
    void updateEnabledStates(const QString& fileType, const QString& unifiedFileType, bool useServerSetting,
                             bool sameSettingForNext);
    // Throws Platform::Exception when no pane is loaded.
    void updateProfilesOfAllBundles(const QString& profilePath);
    void updateProfileByBundleName(const QString& paneKey, const QString& profilePath);
    void _setProfilePath(const QString& profilePath);
    const QString& currentProfilePath() const { return _currentProfilePath; }
    // The key=value pairs of the current profile; a missing file is shown in the exception alert
    // (once for each choice of a profile), a file the door refuses in an alert that says which way,
    // and either gives nullopt.
    std::optional<Platform::PlistDict> dictionaryOfCurrentProfile();
    bool rebuildPanes(const QString& ppdResourceName, const QString& panesTreeName);

    // Registration of controls, called by the panes.
    void buildPaneUi(PanePlugInInterface& paneController, const Platform::Bundle& bundle);
    void setQoraUiToQoraMgr(OrvalPluginQORAUI* control);
    static QList<OrvalPluginQORAUI*> getQORAUIControls(QWidget* view);
    static OrvalPluginQORAUI* getQORAUIOneControl(const QList<OrvalPluginQORAUI*>& controls,
                                                  const QString& mainKeyword);
    // Binds each control whose tool tip names an entry of the UI description to it and stores it
    // under that name.
    static bool setupQORAUIControls(const QList<OrvalPluginQORAUI*>* controls,
                                    const Platform::PlistDict* controlDictionary,
                                    QHash<QString, OrvalPluginQORAUI*>* outputDictionary,
                                    const Platform::Bundle& bundle);

    // The product's PPD, opened on first use; nullptr without one.
    PpdFileExt* ppdInformation();
    QORAMgr& qoraMgr() { return *_qoraMgr; }

    // ---- services for the panes ----
    // Rows of a server list, as the web-service client gives them.
    using Rows = WebServiceClient::Rows;

    // PPD texts. A null option keyword asks for the option alone.
    bool isExistsInPpd(const QString& mainKeyword, const QString& optionKeyword);
    // The option's display text and, with a choice, the choice's; a null text where the PPD has
    // none. Either out-pointer may be null.
    void getAlias(QString* mainAlias, QString* optionAlias, const QString& mainKeyword, const QString& optionKeyword);
    // The PPD display text, else the bundle's localised text for the keyword.
    QString _mainAliasBundle(const QString& mainKeyword, const Platform::Bundle* bundle,
                             PanePlugInInterface* paneController);
    // The application's localised text for the keyword.
    static QString _mainAlias(const QString& mainKeyword);
    // The display text of a choice: the PPD's, else the bundle's, else the application's; the
    // numbered-profile text replaces it for a keyword of the profile information.
    QString _optionAlias(const QString& mainKeyword, const QString& optionKeyword, const Platform::Bundle* bundle,
                         PanePlugInInterface* paneController, const Platform::PlistValue& printOption,
                         const std::optional<QHash<QString, ProfileUiInformation>>& profileUiInfo,
                         const std::optional<Platform::PlistDict>& profileDictionary);
    QString _optionAliasForProfile(const QString& mainKeyword, const QString& optionKeyword, const QString& optionAlias,
                                   const Platform::Bundle* bundle, PanePlugInInterface* paneController,
                                   const std::optional<QHash<QString, ProfileUiInformation>>& profileUiInfo,
                                   const std::optional<Platform::PlistDict>& profileDictionary);
    // The bundle's localised text for the key; null without a bundle.
    static QString _localizedStringInPlugin(const QString& key, const Platform::Bundle* bundle);

    // Values and rules, through the registry.
    QString getStringValueFromKey(const QString& keyword) const;
    void setStringValue(const QString& value, const QString& keyword);
    void updateOldValue(const QString& keyword);
    std::optional<QStringList> setStringValueWithRestoreConfliction(const QString& value, const QString& keyword);
    bool validateBeforeChange(const QString& keyword, const QString& valueIf, const QString& name);
    // The keyword's default value (null when it has none); a "CMYK1" colour model is answered as
    // "CMYK2" when the PPD offers that choice.
    QString selectedOptionKeyword(const QString& keyword);

    // Plain controls: popups (QComboBox), sliders (QAbstractSlider), checkboxes
    // (QAbstractButton), text fields (QLineEdit; secure with the password echo mode) and radio
    // matrices (a widget with a QButtonGroup child; its cells are the group's buttons, row by
    // row from the top, each row from the left). A control's represented object is its
    // kRepresentedObjectProperty; a radio cell's is its choice keyword.
    void _buildControl(QWidget* control, const QString& mainKeyword, const QString& title);
    static Platform::PlistValue getValueFromControl(const QWidget* control);
    static void _setValueToControl(QWidget* control, const Platform::PlistValue& value);
    static Platform::PlistValue representedObject(const QWidget* control, const QString& key);
    static void setHidden(bool hidden, const QList<QWidget*>& controls);
    static void setEnabled(bool enabled, const QList<QWidget*>& controls);

    // Menu items: the item at an index of a popup, whose item data is its represented object.
    static void setMenuItem(QComboBox* menu, int index, const QString& mainKeyword, const QString& optionAlias,
                            const QString& optionKeyword);
    static void addMenuItem(QComboBox* menu, const QString& mainKeyword, const QString& optionAlias,
                            const QString& optionKeyword);
    static Platform::PlistValue representedObjectOfMenuItem(const QComboBox* menu, int index, const QString& key);
    // Appends numbered profile items to the popup up to the highest number.
    void _addProfileItem(const QString& mainKeyword, QComboBox* control, int lastNo, const QString& option,
                         const Platform::Bundle* bundle);

    // The bundle's image resource of the name, read when first drawn.
    static std::optional<QIcon> imageWithName(const QString& name, const Platform::Bundle* bundle);
    // Sends the button's action (its clicked signal) again on the next pass of the main run loop
    // (held while a modal session runs); nothing once the button is gone.
    static void delayedAction(QAbstractButton* sender);
    // The server address of the current destination; none without one or for an empty address.
    static std::optional<QString> destinationAddress();
    static void setParentWindow(QWidget*) {}
    static Platform::PlistDict resloveConflictAlertDuplex(const Platform::PlistValue& duplex,
                                                          const Platform::PlistValue& mediaType,
                                                          const Platform::PlistValue& order);

    // Server lists of the current destination, queried on the calling thread; none when the
    // client answers none.
    std::optional<Rows> getCalibFileList();
    std::optional<Rows> getDeviceLinkFileList();
    std::optional<Rows> getRGBInputProfileFileList();
    std::optional<Rows> getUserTrcProfileList();
    std::optional<Rows> getDensityAdjustProfileList();
    std::optional<Rows> getCMYKInputProfileFileList(int type);
    std::optional<Rows> getOutputProfileFileList(int type);
    std::optional<Rows> getFontList();
    std::optional<Rows> getImpositionFileList();
    std::optional<Rows> getNormalizerFileList();
    std::optional<Rows> getTrappingFileList();
    std::optional<Rows> getWaterMarkFileList();
    std::optional<Rows> getSpecialTonerFileList();
    std::optional<Rows> getFormFileList();
    std::optional<Rows> getPagenationFileList();
    std::optional<Rows> getCustomNoteFileList();
    std::optional<Rows> getNoteFileList();
    std::optional<Rows> getColorPatchFileList();
    std::optional<Rows> getColorSubstList();
    std::optional<Rows> getSpotColorAllInfoListData();
    std::optional<Rows> getCmsSpotGetAllListData();
    std::optional<Rows> getPrePostDeviceList();
    std::optional<Rows> getJobFolderList();
    std::optional<Rows> getDeviceList();
    std::optional<Rows> getFeederInfoList();
    std::optional<Rows> getStackerInfoList();
    // The same lists asked on a worker thread, so that a server that does not answer keeps
    // nobody waiting: onRows runs on the main thread from its run loop once the query has ended
    // (none when the client answers none), never after the host is gone. The destination's
    // address is taken at the call.
    void getJobFolderListInBackground(ServerListWorker::Handler onRows);
    void getDeviceListInBackground(ServerListWorker::Handler onRows);
    void getFeederInfoListInBackground(ServerListWorker::Handler onRows);
    void getStackerInfoListInBackground(ServerListWorker::Handler onRows);

    // The consistency check of an option set, and the special-toner page ranges.
    static bool isPrintOptionConsistencyCheck(const std::optional<Platform::PlistDict>& options);
    static int checkPageRangeForSpecialToner(const QString& pageRange);

    // Plain getters for the panes.
    static bool isForPDE() { return false; }
    const QString& getUIFilePath() const { return _uiFilePath; }
    const QString& isPOD() const { return _uiPOD; }
    bool isHiddenNumCopies() const { return _isHiddenNumCopies; }
    bool isHiddenDuplex() const { return _isHiddenDuplex; }
    bool isHiddenCollate() const { return _isHiddenCollate; }
    bool isInitializedNetworkData() const { return m_isInitializedNetworkData; }
    void setInitializedNetworkData(bool initialized) { m_isInitializedNetworkData = initialized; }
    void setHostName(const QString& hostName) { _hostName = hostName; }
    const QString& getHostName() const { return _hostName; }

private:
    struct PaneEntry {
        QString key;
        std::unique_ptr<PanePlugInInterface> paneConroller;
        std::shared_ptr<Platform::PlugInBundle> bundle;
    };

    void _loadPaneControllerAtPath(const QString& bundlePath, const QString& roleName);
    const PaneEntry* entryOf(const QString& paneKey) const;
    void forceEveryPanelView();
    void captureDefaultsOnce();
    void requirePanes() const;
    using ServerQuery = std::function<std::optional<Rows>(WebServiceClient&, const QString&)>;
    static std::optional<Rows> queryServer(const QString& name, const ServerQuery& query);
    static std::optional<Rows> runQuery(const QString& name, const ServerQuery& query, const QString& address);
    void queryServerInBackground(const QString& name, ServerQuery query, ServerListWorker::Handler onRows);
    std::optional<Rows> jobResources(int resourceType);

    std::unique_ptr<QORAMgr> _qoraMgr;
    std::optional<PanesTree> _panesTreeDictionary;
    std::vector<PaneEntry> _plugInTable;
    std::map<QString, std::shared_ptr<Platform::PlugInBundle>> m_openedBundles;
    std::unique_ptr<PpdFileExt> _ppdFile;
    bool m_ppdOpened = false;
    std::optional<Platform::PlistDict> _defaultDictionary;
    QString _currentProfilePath;
    // The current profile when reading it failed since it was chosen.
    QString m_unreadableProfilePath;
    QString _hostName;
    QString _uiFilePath;
    QString _uiPOD;
    bool _uiTabTreeView = false;
    bool _isHiddenNumCopies = false;
    bool _isHiddenDuplex = false;
    bool _isHiddenCollate = false;
    bool m_isInitializedNetworkData = false;
    // How many panes the idle preloading has loaded, and its waiting tick.
    qsizetype m_preloadedPanes = 0;
    std::optional<int> m_preloadTick;
    // The server lists asked in the background and not yet pruned.
    std::vector<std::unique_ptr<ServerListWorker>> m_serverListWorkers;
};
