/*
 * Exercises the in-memory secret store directly and through the process-wide
 * CredentialStore::shared(). A lookup tells an absent entry (nullopt) from a stored empty secret.
 * setShared() takes ownership of the store it is given, and after null the next shared() works on
 * a new, empty one.
 */
#include "Platform/CredentialStore.h"

#include "Platform/MemoryCredentialStore.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

TEST(MemoryCredentialStore, KeepsSecretsByServiceAndAccount)
{
    MemoryCredentialStore store;
    EXPECT_EQ(store.password(u"svc"_s, u"alice"_s), std::nullopt);
    EXPECT_TRUE(store.setPassword(u"svc"_s, u"alice"_s, u"one"_s));
    EXPECT_TRUE(store.setPassword(u"svc"_s, u"bob"_s, u"two"_s));
    // A second write for the same service and account replaces the secret and leaves bob's alone.
    EXPECT_TRUE(store.setPassword(u"svc"_s, u"alice"_s, u"three"_s));
    EXPECT_EQ(store.password(u"svc"_s, u"alice"_s), u"three"_s);
    EXPECT_EQ(store.password(u"svc"_s, u"bob"_s), u"two"_s);
    EXPECT_EQ(store.password(u"other"_s, u"alice"_s), std::nullopt);
    EXPECT_TRUE(store.setPassword(u"svc"_s, u"empty"_s, QString()));
    EXPECT_EQ(store.password(u"svc"_s, u"empty"_s), QString()) << "an empty secret is still a secret";

    EXPECT_TRUE(store.removePassword(u"svc"_s, u"alice"_s));
    // The result says whether there was an entry to remove, so the second call is false.
    EXPECT_FALSE(store.removePassword(u"svc"_s, u"alice"_s));
    EXPECT_EQ(store.password(u"svc"_s, u"alice"_s), std::nullopt);
    EXPECT_FALSE(store.keepsSecretsAcrossRuns());
}

// Joining service and account naively would make these two the same entry.
TEST(MemoryCredentialStore, KeepsSplitsOfTheSameTextApart)
{
    // Both pairs join to "abc", so a key made by plain concatenation would return "second" for
    // both.
    MemoryCredentialStore store;
    store.setPassword(u"ab"_s, u"c"_s, u"first"_s);
    store.setPassword(u"a"_s, u"bc"_s, u"second"_s);
    EXPECT_EQ(store.password(u"ab"_s, u"c"_s), u"first"_s);
    EXPECT_EQ(store.password(u"a"_s, u"bc"_s), u"second"_s);
}

TEST(CredentialStore, SharedIsReplaceableAndFallsBackToMemory)
{
    CredentialStore::setShared(std::make_unique<MemoryCredentialStore>());
    CredentialStore::shared().setPassword(u"svc"_s, u"acct"_s, u"secret"_s);
    EXPECT_EQ(CredentialStore::shared().password(u"svc"_s, u"acct"_s), u"secret"_s);

    CredentialStore::setShared(nullptr);
    EXPECT_EQ(CredentialStore::shared().password(u"svc"_s, u"acct"_s), std::nullopt) << "a fresh store";
    EXPECT_TRUE(CredentialStore::shared().setPassword(u"svc"_s, u"acct"_s, u"x"_s));
    // Drops the entry just written, so tests that run later in this process do not find it.
    CredentialStore::setShared(nullptr);
}

} // namespace
