/*
 * Checks that the program runs inside a bundle: with a non-empty CFBundleName and an existing
 * resource path it logs the name and a localized string and exits with 0, otherwise it logs the
 * executable's path and exits with 1.
 */
#include "Platform/Bundle.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    // Comes first because applicationFilePath needs an application object.
    QApplication app(argc, argv);
    const Platform::Bundle& bundle = Platform::Bundle::mainBundle();
    const QString name = bundle.infoValue(u"CFBundleName"_s).toString();
    if (name.isEmpty() || !QFileInfo::exists(bundle.resourcePath())) {
        Platform::Log::line(u"##### no bundle around "_s + QCoreApplication::applicationFilePath());
        return 1;
    }
    Platform::Log::line(u"FernSpindle: "_s + name + u" ("_s + bundle.localizedString(u"OK"_s) + u")"_s);
    return 0;
}
