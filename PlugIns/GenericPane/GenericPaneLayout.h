#pragma once

#include "Platform/PlistValue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The layout file of a generic pane bundle ("PaneLayout.plist"): per role (the entry "Default"
// for a bundle loaded without one) the pane's tab label key, the names of its controls in the
// UI description, top to bottom, and the plain controls below them ("plainControls": "kind",
// "mainKeyword", optional "title", for a popup optional "serverList" and "profile"), and per
// control name the print server's device rows that fill its popup ("deviceLists": "list", and
// for an input slot "isInputSlot", "hasTrayInterposer", "preKey" and "suffKey"). Parsed once;
// entries of the wrong type are logged and left out.
class GenericPaneLayout {
public:
    // A popup's numbered profile items: the choice pattern ending in "%d", the highest number
    // and the format of the profile file's key for a number.
    struct Profile {
        QString fmtOptionKeywod;
        int profileNoMax = 0;
        QString fmtProfileLeftValue;
    };
    // A platform control bound to an option by the host.
    struct PlainControl {
        enum class Kind { Popup, Slider, Checkbox, RadioMatrix, SecureField, TextField };
        Kind kind = Kind::Popup;
        QString mainKeyword;
        QString title;
        // A popup filled from the current destination's job folders when the pane is shown.
        bool jobFolderList = false;
        std::optional<Profile> profile;
    };
    // The tray or finisher list a control's popup offers when the pane is shown, from the current
    // destination's feeder rows (input slot), stacker rows (output tray) or device capabilities.
    struct DeviceList {
        enum class Kind { InputSlot, OutputTray, Staple, Punch, Fold, Crease };
        Kind kind = Kind::InputSlot;
        // Input slot only: the keyword set of the identifiers 0 and 5, whether the device has an
        // interposer, and the tray identifiers offered before and after the feeders.
        bool isInputSlot = false;
        bool hasTrayInterposer = false;
        QStringList preKey;
        QStringList suffKey;
    };
    // A pane, or one nested tab of a pane ("tabs": entries of the same form below the plain
    // controls, in one tab widget; "panelName" is then the tab's label key and "identifier" its
    // page's object name; "tabsInTree" NO keeps that tab widget out of the option window's tree).
    struct Pane {
        QString panelName;
        QStringList controls;
        QList<PlainControl> plainControls;
        QString identifier;
        std::vector<Pane> tabs;
        bool tabsInTree = true;
        // Control name to the list that fills its popup.
        QHash<QString, DeviceList> deviceLists;
    };

    static constexpr qint64 kMaxFileBytes = 256 * 1024;
    // The deepest nesting of tabs read.
    static constexpr int kMaxTabDepth = 8;
    inline static const QString kFileName = QStringLiteral("PaneLayout");
    inline static const QString kDefaultRole = QStringLiteral("Default");

    static GenericPaneLayout fromPlist(const Platform::PlistValue& value);
    // nullopt when the file is missing or no property list.
    static std::optional<GenericPaneLayout> readFile(const QString& path);

    // The pane of the role (a null role: "Default"); nullptr when the file has none.
    const Pane* pane(const QString& roleName) const;

private:
    QHash<QString, Pane> m_panes;
};
