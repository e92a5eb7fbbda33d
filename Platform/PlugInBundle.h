#pragma once

#include "Platform/Bundle.h"

#include <QString>
#include <QStringList>
#include <memory>

class QObject;
class QPluginLoader;

namespace Platform {

// A plug-in bundle <Name>.bundle/Contents/{Info.plist, MacOS/<CFBundleExecutable>, Resources/}
// whose executable is a Qt plug-in; its root object stands for the bundle's principal class. A
// loaded plug-in stays loaded for the life of the process, as the objects it made may outlive
// this handle.
class PlugInBundle {
public:
    // The "*.bundle" folders directly in the plug-ins folder, sorted by name. Bundles found deeper
    // (inside another bundle or a sub-folder) are left out, each with a log line.
    static QStringList bundlePathsInFolder(const QString& plugInsFolder);
    // Opens the bundle and loads its executable; nullptr when there is no bundle at the path, no
    // executable or the loader refuses it (the reason in *error when given).
    static std::unique_ptr<PlugInBundle> load(const QString& bundlePath, QString* error = nullptr);

    ~PlugInBundle();
    PlugInBundle(const PlugInBundle&) = delete;
    PlugInBundle& operator=(const PlugInBundle&) = delete;

    const Bundle& bundle() const { return m_bundle; }
    // The bundle's file name without ".bundle".
    QString bundleName() const;
    // The plug-in's root object, owned by the plug-in loader.
    QObject* principalInstance() const { return m_instance; }

private:
    PlugInBundle(Bundle bundle, std::unique_ptr<QPluginLoader> loader, QObject* instance);

    Bundle m_bundle;
    std::unique_ptr<QPluginLoader> m_loader;
    QObject* m_instance = nullptr;
};

} // namespace Platform
