#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The applet template: builds a saved applet from the two hand-over files the printing
// application wrote ("path.txt": where; "Script.txt": the script). Failures are only logged; no
// half applet is ever left at the path.
class AppletForge {
public:
    // The runner's executable name, inside the template and inside every applet.
    static constexpr const char16_t* kRunnerName = u"AppletRunner";
    // Upper sizes of the hand-over files, in bytes.
    static constexpr qint64 kMaxPathFileBytes = 16 * 1024;
    static constexpr qint64 kMaxScriptFileBytes = 32 * 1024 * 1024;

    // templateBundle: the template's own bundle (<printing application>/Contents/Resources/<it>.app).
    explicit AppletForge(const QString& templateBundle);

    // Reads the hand-over named in the printing application's defaults and builds the applet
    // with its launcher file; false (logged) when anything was refused or failed.
    bool run();

    // The launcher file's Exec value that runs the runner with the dropped files.
    static QString desktopExecValue(const QString& runnerPath);

private:
    // The hand-over file's text, which is then deleted; nullopt (logged) when it is refused.
    static std::optional<QString> takeHandOverFile(const QString& path, qint64 maxBytes);
    // The applet's path from path.txt's text; nullopt (logged) when it is refused.
    static std::optional<QString> appletPathFrom(const QString& text);
    // Each "" when done, else what failed.
    QString buildBundle(const QString& folder, const QString& name, const QString& script) const;
    static QString putInPlace(const QString& fresh, const QString& appletPath);
    static bool writeLauncherFile(const QString& appletPath);

    QString m_templateBundle;
    QString m_application;
};
