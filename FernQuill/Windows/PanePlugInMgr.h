#pragma once

#include "FernQuill/PanesTree.h"
#include "FernQuill/Windows/PanePlugInInterface.h"
#include "Platform/PlistValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class OrvalPluginQORAUI;
class PpdFileExt;
class QORAMgr;
class QWidget;

namespace Platform {
class Bundle;
class PlugInBundle;
} // namespace Platform

// The host of the option panes: loads the pane plug-in bundles of the application's plug-ins
// folder (one pane controller per pane key), gives the option window their views and names,
// registers their controls with the rule engine, restores a whole option dictionary into the
// controls and gathers it back, and keeps the product's PPD and the password library bound for
// its life. One host per process, on the main thread; the panes reach it through the shared
// library they link, so the host and the panes see one notification centre.
class PanePlugInMgr {
public:
    static PanePlugInMgr& sharedInstance();
    // Ends the shared host (tests): the panes go and the password library is unbound.
    static void releaseSharedInstance();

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
    // and gives nullopt.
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

    std::unique_ptr<QORAMgr> _qoraMgr;
    std::optional<PanesTree> _panesTreeDictionary;
    std::vector<PaneEntry> _plugInTable;
    std::map<QString, std::shared_ptr<Platform::PlugInBundle>> m_openedBundles;
    std::unique_ptr<PpdFileExt> _ppdFile;
    bool m_ppdOpened = false;
    std::optional<Platform::PlistDict> _defaultDictionary;
    QString _currentProfilePath;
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
};
