#pragma once

#include <QString>

// The script of a saved applet: an open handler that hands the dropped items to the printing
// application with "drop files" and the settings saved with it.
struct AppletScriptSettings {
    QString profileTitle;
    QString destinationText; // DestinationInfo::toString()
    QString optionXml;       // the option set as XML property-list text
    QString applicationPath; // the printing application's bundle, colon-separated (toClassicPath)
    // The flags, in the order the script writes them (the "drop files" flag terms).
    bool useServerSettings = false;
    bool writeToFile = false;
    bool applyToAllFiles = false;
    bool direct = false;
    bool passPrintOrderDlg = false;
};

// The script text, one CR after each line, every literal escaped (escape()) in double quotes.
// With aliasLoop (isDropletApplicationBundle()) the dropped items are first turned into aliases.
QString appletScript(const AppletScriptSettings& settings, bool aliasLoop);
