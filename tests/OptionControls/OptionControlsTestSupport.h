#pragma once

#include "Common/NotifyUnit.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// What the option-control tests share: the sample bundle as main bundle (its string table holds
// the range alert), alerts answered and recorded, every notification recorded, and a way to set
// the user's first language that is undone afterwards.
class OptionControlsTest : public ::testing::Test {
protected:
    struct Posted {
        QString name;
        const void* object;
        Platform::PlistDict userInfo;
    };

    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        Platform::UserDefaults::resetStandardUserDefaults();
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            alerts << request.informativeText;
            return int(Platform::NSAlertFirstButtonReturn);
        });
        NotifyUnit::notyfyInstance().addObserver(m_observer, QString(), [this](const Platform::Notification& n) {
            posted.append({n.name, n.object, n.userInfo});
        });
    }
    void TearDown() override
    {
        NotifyUnit::removeObserver(m_observer);
        Platform::Alert::clearResponder();
    }

    static void setFirstLanguage(const QString& language)
    {
        Platform::UserDefaults::standardUserDefaults().setObject(
            Platform::PlistValue(Platform::PlistArray{Platform::PlistValue(language)}),
            QStringLiteral("AppleLanguages"));
    }
    QStringList postedNames() const
    {
        QStringList names;
        for (const Posted& p : posted)
            names << p.name;
        return names;
    }

    QStringList alerts;
    QList<Posted> posted;

private:
    Platform::NotificationObserver m_observer;
};
