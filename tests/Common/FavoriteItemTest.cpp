/*
 * Exercises the name and comment checks, the sort order and the setters of FavoriteItem. Both
 * checks answer an optional error text, so an optional without a value means acceptable. Expected
 * messages are looked up with BSLocalizedString, which is why the fixture sets the main bundle to
 * the sample bundle before each test body runs.
 */
#include "Common/FavoriteItem.h"

#include "Common/AppUtil.h"
#include "Platform/Bundle.h"
#include "Platform/SystemInfo.h"
#include "PrintTo.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FavoriteItemTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE)); }
};

TEST_F(FavoriteItemTest, CheckName)
{
    struct Case {
        QString language;
        QString name;
        QString expectedKey; // empty: acceptable
    };
    const QString invalid = u"Invalid favorite name"_s;
    // The longest name counts 27, and the Japanese rows show a kanji counting as two: 13 of them
    // plus an 'a' make 27 and pass, 14 make 28 and fail. A null name passes, while an empty or
    // blank one is refused.
    const Case cases[] = {
        {u"en"_s, QString(), {}},
        {u"en"_s, QString(27, u'a'), {}},
        {u"en"_s, QString(28, u'a'), invalid},
        {u"en"_s, u""_s, invalid},
        {u"en"_s, u"   "_s, invalid},
        {u"en"_s, u"a/b"_s, invalid},
        {u"en"_s, u"a:b"_s, invalid},
        // What would make an odd file name, or one the favorites listing never shows.
        {u"en"_s, QString(u"a\0b"_s), invalid},
        {u"en"_s, u".hidden"_s, invalid},
        {u"en"_s, u"a\tb"_s, invalid},
        {u"en"_s, u"a\nb"_s, invalid},
        {u"en"_s, u"a\rb"_s, invalid},
        {u"en"_s, u"a\u2028b"_s, invalid},
        {u"en"_s, u"a.b c"_s, {}},
        {u"en"_s, BSLocalizedString(u"DefaultFavorite"_s), u"Invalid favorite name2"_s},
        {u"ja"_s, QString(13, u'\u6f22') + u'a', {}},
        {u"ja"_s, QString(14, u'\u6f22'), invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Set before checkName and before the expected text is looked up, so that both run under
        // the language of the row.
        Platform::SystemInfo::shared().setUiLanguage(c.language);
        const auto error = FavoriteItem::checkName(c.name);
        if (c.expectedKey.isEmpty())
            EXPECT_FALSE(error.has_value()) << error->toStdString();
        else
            EXPECT_EQ(error.value_or(QString()), BSLocalizedString(c.expectedKey));
    }
}

TEST_F(FavoriteItemTest, CheckComment)
{
    EXPECT_FALSE(FavoriteItem::checkComment(QString()).has_value());
    EXPECT_FALSE(FavoriteItem::checkComment(QString(255, u'c')).has_value());
    EXPECT_EQ(FavoriteItem::checkComment(QString(256, u'c')).value_or(QString()),
              BSLocalizedString(u"Invalid favorite comment"_s));
}

TEST_F(FavoriteItemTest, SortsCurrentSettingThenDefaultThenByPath)
{
    const QString current = u'<' + BSLocalizedString(u"CurrentSetting"_s) + u'>';
    const QString defaultName = BSLocalizedString(u"DefaultFavorite"_s);
    FavoriteItem b(u"a-name"_s);
    b.setPath(u"/f/b.pfj"_s);
    FavoriteItem a(u"z-name"_s);
    a.setPath(u"/f/a.pfj"_s);
    // The paths put a before b while their names run the other way, so a sort by name alone would
    // fail here.
    QList<FavoriteItem> items{b, FavoriteItem(defaultName), a, FavoriteItem(current)};
    std::sort(items.begin(), items.end());
    QStringList names;
    for (const FavoriteItem& item : items)
        names << item.name();
    EXPECT_EQ(names, (QStringList{current, defaultName, u"z-name"_s, u"a-name"_s}));
    // Neither item was given a path, so the names have to decide.
    EXPECT_LT(FavoriteItem(u"a"_s).compare(FavoriteItem(u"b"_s)), 0);
}

TEST_F(FavoriteItemTest, SettersIgnoreNull)
{
    FavoriteItem item(u"n"_s);
    // A null QString leaves the old name "n" in place. The path is still null because setPath was
    // not called.
    item.setName(QString());
    item.setComment(QString());
    EXPECT_EQ(item.name(), u"n"_s);
    EXPECT_TRUE(item.path().isNull());
}

} // namespace
