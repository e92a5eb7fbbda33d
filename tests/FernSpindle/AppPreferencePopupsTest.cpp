// The launcher's printer popup: the selected product's destinations, and whether the title
// chosen before the rebuild was found again.
#include "Common/Windows/AppPreferencePopups.h"

#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "Platform/UserDefaults.h"
#include "PrintTo.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Saves destination lists for two products in the shared preferences, has a combo box rebuilt from
// one of them, and compares titles, selected index and returned flag with the expected ones. The
// fixture saves the lists before each test, and an earlier title has to be in the popup before the
// rebuild, since the rebuild looks for it. Destinations built here share the object P1, so the one
// whose type is not http appears as srv:P1, its zone and object, instead of its name.
DestinationInfo destination(const QString& type, const QString& name, const QString& zone = u"srv"_s)
{
    DestinationInfo info;
    info.setNbpType(type);
    info.setNbpZone(zone);
    info.setNbpObject(u"P1"_s);
    info.setHttpDestinationName(name);
    return info;
}

QStringList titles(const QComboBox& popup)
{
    QStringList list;
    for (int i = 0; i < popup.count(); ++i)
        list << popup.itemText(i);
    return list;
}

class LauncherPrinterPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third entry is of type pap although it sits in a list under the http key, so its
        // name x must not turn up as a title.
        AppPreference::sharedInstance().saveDestinationInfoList(
            {destination(u"http"_s, u"Office"_s), destination(u"http"_s, u"Home"_s), destination(u"pap"_s, u"x"_s)},
            PreferenceKeys::kDestinationsHttp + u"00001"_s);
        AppPreference::sharedInstance().saveDestinationInfoList({destination(u"http"_s, u"Lab"_s)},
                                                                PreferenceKeys::kDestinationsHttp + u"00002"_s);
    }

    // A popup that shows the title before the rebuild.
    static void showTitle(QComboBox& popup, const QString& title)
    {
        // A null title adds nothing, so the rebuild starts from an empty popup.
        if (!title.isNull()) {
            popup.addItem(title);
            popup.setCurrentIndex(0);
        }
    }

    QComboBox m_popup;
};

} // namespace

TEST_F(LauncherPrinterPopupTest, ShowsTheProductsListAndAnswersWhetherTheEarlierTitleCameBack)
{
    // A fallback to the first item counts as not found, so selected 0 goes with found false. An
    // empty list gives -1, the index of a combo box without items.
    struct Case {
        const char* name;
        QString code;
        QString before;
        QStringList titles;
        int selected;
        bool found;
    } const cases[] = {
        {"TitleFound", u"00001"_s, u"Home"_s, {u"Office"_s, u"Home"_s, u"srv:P1"_s}, 1, true},
        {"OtherTypeByZoneAndObject", u"00001"_s, u"srv:P1"_s, {u"Office"_s, u"Home"_s, u"srv:P1"_s}, 2, true},
        {"TitleGoneFirstTaken", u"00001"_s, u"Lab"_s, {u"Office"_s, u"Home"_s, u"srv:P1"_s}, 0, false},
        {"NothingShownBefore", u"00001"_s, QString(), {u"Office"_s, u"Home"_s, u"srv:P1"_s}, 0, false},
        {"OtherProduct", u"00002"_s, u"Home"_s, {u"Lab"_s}, 0, false},
        {"ProductWithoutList", u"00003"_s, u"Home"_s, {}, -1, false},
        {"NoProductCode", QString(), u"Home"_s, {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new popup for each row, so no title carries over from the row before.
        QComboBox popup;
        showTitle(popup, c.before);
        EXPECT_EQ(AppPreferencePopups::buildDestinationInfoListPupup(&popup, nullptr, c.code), c.found);
        EXPECT_EQ(titles(popup), c.titles);
        EXPECT_EQ(popup.currentIndex(), c.selected);
    }
}

TEST_F(LauncherPrinterPopupTest, ItemsCarryTheirDestinations)
{
    // The popup is empty at this point, so the result is false even though three items are added.
    ASSERT_FALSE(AppPreferencePopups::buildDestinationInfoListPupup(&m_popup, nullptr, u"00001"_s));
    ASSERT_EQ(m_popup.count(), 3);
    EXPECT_EQ(m_popup.itemData(1).value<DestinationInfo>().httpDestinationName(), u"Home"_s);
    EXPECT_EQ(m_popup.itemData(2).value<DestinationInfo>().nbpType(), u"pap"_s);
}

TEST_F(LauncherPrinterPopupTest, AGivenDestinationIsAddedWhenMissingAndTheCurrentOneStays)
{
    const DestinationInfo current = destination(u"http"_s, u"Current"_s);
    AppPreference::sharedInstance().setDestinationInfo(current);

    showTitle(m_popup, u"Home"_s);
    const DestinationInfo listed = destination(u"http"_s, u"Office"_s);
    // With a destination given, the result tells whether the list already held it. Office is in
    // the list, so nothing is added.
    EXPECT_TRUE(AppPreferencePopups::buildDestinationInfoListPupup(&m_popup, &listed, u"00001"_s));
    EXPECT_EQ(m_popup.count(), 3);
    // The earlier title is not looked for, so the selection stays on the first item.
    EXPECT_EQ(m_popup.currentText(), u"Office"_s);

    const DestinationInfo given = destination(u"http"_s, u"Elsewhere"_s);
    // Elsewhere is not in the list, so it is appended as the fourth item, selected at index 3, and
    // the result is false.
    EXPECT_FALSE(AppPreferencePopups::buildDestinationInfoListPupup(&m_popup, &given, u"00001"_s));
    EXPECT_EQ(titles(m_popup), (QStringList{u"Office"_s, u"Home"_s, u"srv:P1"_s, u"Elsewhere"_s}));
    EXPECT_EQ(m_popup.currentIndex(), 3);

    ASSERT_TRUE(AppPreference::sharedInstance().getDestinationInfo());
    EXPECT_EQ(AppPreference::sharedInstance().getDestinationInfo()->httpDestinationName(), u"Current"_s);
}
