#include "FernQuill/Windows/OptionPaneHost.h"

#include "FernQuill/PrintOptionConsistencyCheck.h"

namespace {

// The host while no pane plug-in host is built in: no panes; the options last restored are the
// options gathered, so a run passes its stored or scripted options on unchanged.
class RestoredOptionsHost : public OptionPaneHost {
public:
    bool loadPlugIns() override { return false; }
    bool loadPanelView() override { return false; }
    QList<Pane> panes() override { return {}; }
    bool showsTabTree() override { return false; }
    void willShowAllBundle() override {}
    void restorePrintOptionValues(const std::optional<Platform::PlistDict>& options) override
    {
        if (options)
            m_options = *options;
    }
    std::optional<Platform::PlistDict> gatherPrintOptionValues(bool, int, bool useServerSetting, bool, bool) override
    {
        if (useServerSetting)
            return std::nullopt;
        return m_options;
    }
    Platform::PlistDict defaultSettings() override { return {}; }
    void updateEnabledStates(int, bool, bool, bool) override {}
    void updateProfilesOfAllBundles(const QString&) override {}
    void setStringValueForKey(const QString& value, const QString& key) override { m_options.insert(key, value); }
    bool isPrintOptionConsistencyCheck(const std::optional<Platform::PlistDict>& options) override
    {
        return PrintOptionConsistencyCheck::isPrintOptionConsistencyCheck(options);
    }

private:
    Platform::PlistDict m_options;
};

std::unique_ptr<OptionPaneHost>& sharedSlot()
{
    static std::unique_ptr<OptionPaneHost> host;
    return host;
}

} // namespace

OptionPaneHost& OptionPaneHost::shared()
{
    std::unique_ptr<OptionPaneHost>& host = sharedSlot();
    if (!host)
        host = std::make_unique<RestoredOptionsHost>();
    return *host;
}

void OptionPaneHost::setShared(std::unique_ptr<OptionPaneHost> host)
{
    sharedSlot() = std::move(host);
}
