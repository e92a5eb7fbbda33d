/*
 * Checks that NotifyUnit passes notifications on to the default notification center and filters
 * them by name and sender. A handler from the fixture appends each delivery to a list, and the
 * tests compare that list with what they posted. Posting calls the handler before it returns, so
 * the list can be read straight after a post.
 */
#include "Common/NotifyUnit.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A copy of what arrived, kept because the notification is only lent to the handler. The object
// pointer serves as an identity and is compared, not dereferenced.
struct Received {
    QString name;
    const void* object;
    Platform::PlistDict userInfo;
};

class NotifyUnitTest : public testing::Test {
protected:
    // The handler captures the fixture and writes into its list, so it may run only while the
    // fixture lives.
    NotifyUnit::Handler recorder()
    {
        return [this](const Platform::Notification& n) { received.push_back({n.name, n.object, n.userInfo}); };
    }

    Platform::NotificationObserver observer;
    std::vector<Received> received;
    // Only the addresses matter. The equal values make sure that a comparison by content would not
    // tell the two senders apart.
    const int senderA = 0;
    const int senderB = 0;
};

TEST_F(NotifyUnitTest, PostsReachObserversOfTheNameWithObjectAndUserInfo)
{
    NotifyUnit::addObserver(observer, recorder(), u"QZCopies"_s);
    const Platform::PlistDict info{{u"Paramater"_s, Platform::PlistValue(u"2"_s)}};

    // The four posts for the observed name cover each mix of sender and user info. The fifth has
    // another name and must not arrive, hence a count of four.
    NotifyUnit::postNotificationName(u"QZCopies"_s);
    NotifyUnit::postNotificationName(u"QZCopies"_s, &senderA);
    NotifyUnit::postNotificationName(u"QZCopies"_s, info);
    NotifyUnit::postNotificationName(u"QZCopies"_s, &senderB, info);
    NotifyUnit::postNotificationName(u"Unobserved"_s, &senderA, info);

    ASSERT_EQ(received.size(), 4u);
    // In the order of the posts. A post without a sender arrives with a null object, and one
    // without info arrives with an empty dictionary.
    const struct {
        const void* object;
        bool hasInfo;
    } expected[] = {{nullptr, false}, {&senderA, false}, {nullptr, true}, {&senderB, true}};
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].name, u"QZCopies"_s);
        EXPECT_EQ(received[i].object, expected[i].object) << i;
        EXPECT_EQ(received[i].userInfo, expected[i].hasInfo ? info : Platform::PlistDict()) << i;
    }
}

TEST_F(NotifyUnitTest, ObserverOfAnObjectSeesOnlyThatObject)
{
    NotifyUnit::addObserver(observer, recorder(), u"Changed"_s, &senderA);
    // A post without a sender does not match an observer bound to one, so of these three only the
    // last arrives.
    NotifyUnit::postNotificationName(u"Changed"_s);
    NotifyUnit::postNotificationName(u"Changed"_s, &senderB);
    NotifyUnit::postNotificationName(u"Changed"_s, &senderA);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].object, &senderA);
}

TEST_F(NotifyUnitTest, NullObjectObservesEveryObject)
{
    // Passing notyfyObject as the sender sets no filter: the post without a sender and the one
    // from senderB both arrive.
    NotifyUnit::addObserver(observer, recorder(), u"Changed"_s, NotifyUnit::notyfyObject);
    NotifyUnit::postNotificationName(u"Changed"_s);
    NotifyUnit::postNotificationName(u"Changed"_s, &senderB);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(NotifyUnitTest, RemovingEndsRegistrations)
{
    NotifyUnit::addObserver(observer, recorder(), u"One"_s);
    NotifyUnit::addObserver(observer, recorder(), u"Two"_s);
    // Removal by name leaves the other registration of the same observer alive, so "Two" still
    // arrives.
    NotifyUnit::removeObserver(observer, u"One"_s);
    NotifyUnit::postNotificationName(u"One"_s);
    NotifyUnit::postNotificationName(u"Two"_s);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].name, u"Two"_s);

    NotifyUnit::removeObserver(observer);
    NotifyUnit::postNotificationName(u"Two"_s);
    // The list was not cleared, so the earlier delivery is still the single entry and the last
    // post added nothing.
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(NotifyUnitTest, DeliveryIsSynchronousOnTheDefaultCenter)
{
    EXPECT_EQ(&NotifyUnit::notyfyInstance(), &Platform::NotificationCenter::defaultCenter());
    NotifyUnit::addObserver(observer, recorder(), u"Now"_s);
    // Posted on the center directly, past NotifyUnit, yet it reaches the observer registered
    // through NotifyUnit. The count is read with no event loop running in between.
    Platform::NotificationCenter::defaultCenter().postNotificationName(u"Now"_s);
    EXPECT_EQ(received.size(), 1u);
    NotifyUnit::postNotificationName(u"Now"_s);
    EXPECT_EQ(received.size(), 2u);
}

} // namespace
