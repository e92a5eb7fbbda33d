/*
 * Passes the option window's pane requests on to the pane plug-in manager and holds the shared
 * host that callers reach. The adapter has no fields: its calls look up the manager's shared
 * instance, so pane state stays there. What it adds is translation, turning integer file types
 * into text, reordering arguments and reducing the panes tree to entries that have a view.
 */
#include "FernQuill/Windows/OptionPaneHost.h"

#include "FernQuill/PanesTree.h"
#include "FernQuill/Windows/PanePlugInMgr.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORAMgr.h"
#include "Platform/SharedInstance.h"

#include <QWidget>

namespace {

// The option panes of the pane plug-in host.
class PanePlugInHost : public OptionPaneHost {
public:
    bool loadPlugIns() override { return mgr().loadPlugIns(); }
    bool loadPanelView() override { return mgr().loadPanelView(); }
    QList<Pane> panes() override
    {
        QList<Pane> list;
        const PanesTree* tree = mgr().panesTreeDictionary();
        // Without a tree the list is simply empty, which callers see as no panes rather than a
        // failure.
        if (!tree)
            return list;
        for (const PanesTreeNode& item : tree->items()) {
            if (item.bundleName.isEmpty())
                continue;
            QWidget* view = mgr().panelViewOfBundleName(item.bundleName);
            // An entry whose view is missing is left out, so a listed pane has a non-null view.
            if (view)
                list.push_back({item.bundleName, mgr().panelNameOfBundleName(item.bundleName), view});
        }
        return list;
    }
    bool showsTabTree() override { return mgr().getTabTreeView(); }
    void willShowAllBundle() override { mgr().willShowAllBundle(); }
    void restorePrintOptionValues(const std::optional<Platform::PlistDict>& options) override
    {
        // Both calls take the same optional, even an empty one; the plug-in class gets it before
        // the manager restores the panes.
        OrvalPluginQORAUI::setUpdateWithPrintOption(options);
        mgr().restorePrintOptionValues(options);
    }
    std::optional<Platform::PlistDict> gatherPrintOptionValues(bool, int fileType, bool useServerSetting,
                                                               bool sameSettingForNext, bool unifiedFileType) override
    {
        // The first flag is ignored here. File type 3 is passed as "3", and again as the last
        // argument when the type is unified; otherwise that argument is a null string.
        return mgr().gatherPrintOptionValues(QString::number(fileType), useServerSetting, sameSettingForNext,
                                             unifiedFileType ? QString::number(fileType) : QString());
    }
    Platform::PlistDict defaultSettings() override { return mgr().defaultSettings(); }
    void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                             bool sameSettingForNext) override
    {
        // The unified type comes second here, but last when gathering.
        mgr().updateEnabledStates(QString::number(fileType), unifiedFileType ? QString::number(fileType) : QString(),
                                  useServerSetting, sameSettingForNext);
    }
    void updateProfilesOfAllBundles(const QString& profilePath) override
    {
        mgr().updateProfilesOfAllBundles(profilePath);
    }
    void setStringValueForKey(const QString& value, const QString& key) override
    {
        // The manager takes the key first, the reverse of this method's order.
        mgr().qoraMgr().setStringValue(key, value);
    }
    bool isPrintOptionConsistencyCheck(const std::optional<Platform::PlistDict>& options) override
    {
        return PanePlugInMgr::isPrintOptionConsistencyCheck(options);
    }

private:
    static PanePlugInMgr& mgr() { return PanePlugInMgr::sharedInstance(); }
};

} // namespace

OptionPaneHost& OptionPaneHost::shared()
{
    // The return type is spelled out because make_unique alone would give a pointer to the derived
    // class.
    return Platform::SharedInstance<OptionPaneHost>::get(
        []() -> std::unique_ptr<OptionPaneHost> { return std::make_unique<PanePlugInHost>(); });
}

void OptionPaneHost::setShared(std::unique_ptr<OptionPaneHost> host)
{
    Platform::SharedInstance<OptionPaneHost>::replace(std::move(host));
}
