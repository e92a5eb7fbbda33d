#pragma once

#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A launcher bundle of the test's own, made the main bundle: its Info.plist, a product table
// (none when not given), a string table and the product applications that lie among its
// resources ("VK FernHarbour for <name>.app", a folder or a link to a real one).
class LauncherBundle {
public:
    static Platform::PlistDict product(const QString& iotName, const QString& code, const QString& matchProduct)
    {
        using namespace Qt::StringLiterals;
        return {{u"iotName"_s, iotName}, {u"matchPrefix"_s, code}, {u"matchProduct"_s, matchProduct}};
    }

    explicit LauncherBundle(const std::optional<Platform::PlistDict>& table, int selectedInitProduct = 0)
    {
        using namespace Qt::StringLiterals;
        m_path = m_dir.filePath(u"FernHarbour.app"_s);
        QDir().mkpath(resources() + u"/en.lproj"_s);
        Platform::PropertyList::writeFile(m_path + u"/Contents/Info.plist"_s,
                                          Platform::PlistDict{{u"CFBundleName"_s, u"FernHarbour"_s},
                                                              {u"CFBundleIdentifier"_s, u"org.fernharbour.test"_s},
                                                              {u"CFBundleShortVersionString"_s, u"1.2"_s},
                                                              {u"QZBuildVersion"_s, u"34"_s},
                                                              {u"QZSelectedInitProduct"_s, selectedInitProduct}});
        Platform::PropertyList::writeFile(
            resources() + u"/en.lproj/Localizable.strings"_s,
            Platform::PlistDict{{u"MenuItem:terminate"_s, u"Quit %@"_s}, {u"Next"_s, u"Next >"_s}});
        if (table)
            Platform::PropertyList::writeFile(resources() + u"/iotTypes.plist"_s, *table);
        Platform::Bundle::setMainBundlePath(m_path);
    }

    bool isValid() const { return m_dir.isValid(); }
    QString resources() const { return m_path + QStringLiteral("/Contents/Resources"); }
    QString applicationPath(const QString& matchProduct) const
    {
        return resources() + QStringLiteral("/VK FernHarbour for ") + matchProduct + QStringLiteral(".app");
    }
    // An application folder with nothing in it: it is found, and a script to it fails.
    bool addApplication(const QString& matchProduct) const { return QDir().mkpath(applicationPath(matchProduct)); }
    bool linkApplication(const QString& matchProduct, const QString& target) const
    {
        return QFile::link(target, applicationPath(matchProduct));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
