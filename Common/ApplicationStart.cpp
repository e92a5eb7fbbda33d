/*
 * Installs the shared credential store, then checks that the main bundle has a name and a resource
 * directory, and logs the outcome; on false the store is already installed.
 */
#include "Common/ApplicationStart.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Platform/Bundle.h"
#include "Platform/KeychainCredentialStore.h"
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

bool startApplication(const QString& executableName)
{
    Platform::KeychainCredentialStore::installAsShared();
    const Platform::Bundle& bundle = BSPrincipalBundle();
    const QString name = bundle.infoValue(PreferenceKeys::kCFBundleName).toString();
    // The name comes from the bundle's info values and the directory is looked for on disk, so
    // either test can fail alone.
    if (name.isEmpty() || !QFileInfo(bundle.resourcePath()).isDir()) {
        Platform::Log::line(u"##### no bundle around "_s + QCoreApplication::applicationFilePath());
        return false;
    }
    Platform::Log::line(executableName + u": "_s + name + u" ("_s + BSLocalizedString(u"OK"_s) + u")"_s);
    return true;
}
