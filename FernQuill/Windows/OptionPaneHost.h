#pragma once

#include "Platform/PlistValue.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

// What the application shell and the option window ask of the option panes: loading them,
// their views, and restoring, gathering and checking an option dictionary (internal form in,
// internal form out). The shared host forwards to the pane plug-in host; a test installs its own.
class OptionPaneHost {
public:
    struct Pane {
        QString key;
        QString name;
        QWidget* view = nullptr;
    };

    virtual ~OptionPaneHost() = default;

    static OptionPaneHost& shared();
    // Replaces the shared host; nullptr puts the pane plug-in host back (tests).
    static void setShared(std::unique_ptr<OptionPaneHost> host);

    virtual bool loadPlugIns() = 0;
    // Loads one more pane view; false when none is left.
    virtual bool loadPanelView() = 0;
    // The panes of the panes tree's entries that name a bundle, in tree order.
    virtual QList<Pane> panes() = 0;
    // The tree of panes is shown beside the tab view.
    virtual bool showsTabTree() = 0;

    virtual void willShowAllBundle() = 0;
    virtual void restorePrintOptionValues(const std::optional<Platform::PlistDict>& options) = 0;
    virtual std::optional<Platform::PlistDict> gatherPrintOptionValues(bool forSending, int fileType,
                                                                       bool useServerSetting, bool sameSettingForNext,
                                                                       bool unifiedFileType) = 0;
    virtual Platform::PlistDict defaultSettings() = 0;
    virtual void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                                     bool sameSettingForNext) = 0;
    virtual void updateProfilesOfAllBundles(const QString& profilePath) = 0;
    virtual void setStringValueForKey(const QString& value, const QString& key) = 0;
    // Shows its own alert when the options fail.
    virtual bool isPrintOptionConsistencyCheck(const std::optional<Platform::PlistDict>& options) = 0;
};
