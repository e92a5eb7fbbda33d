/*
 * Checks a cache that hands out shared, read-only parsed values by path and calls its parser again
 * only when the file has changed. The fixture's parser counts its calls, so a test can tell a
 * remembered answer from a fresh parse. Tests change files on disk through write() and read them
 * back through text(), which shows a null value as "(none)".
 */
#include "Platform/ParsedFileCache.h"

#include "PrintTo.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using Platform::ParsedFileCache;

namespace {

// A cache whose parser keeps the file's text and counts its calls.
class ParsedFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        // QSaveFile writes to a temporary file and renames it over the target on commit, so a
        // reader finds either the old file or the new one, never half of one.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
    }

    QString text(const QString& path) const
    {
        const std::shared_ptr<const QString> value = m_cache.valueForPath(path);
        return value ? *value : u"(none)"_s;
    }

    QTemporaryDir m_dir;
    // Atomic because the parser can run on the reader threads of the last test. It is declared
    // before the cache, whose parser uses it, and so outlives it.
    std::atomic<int> m_parses = 0;
    ParsedFileCache<QString> m_cache{[this](const QString& path) -> std::shared_ptr<const QString> {
        ++m_parses;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        // The text "bad" stands for a file that can be read but not parsed.
        return bytes == "bad" ? nullptr : std::make_shared<const QString>(QString::fromUtf8(bytes));
    }};
};

TEST_F(ParsedFileCacheTest, ParsesAgainOnlyWhenTheFileChanges)
{
    write(path(u"a"_s), "one");
    EXPECT_EQ(text(path(u"a"_s)), u"one"_s);
    EXPECT_EQ(text(path(u"a"_s)), u"one"_s);
    EXPECT_EQ(m_parses, 1);

    write(path(u"a"_s), "two"); // same size, replaced by a rename
    EXPECT_EQ(text(path(u"a"_s)), u"two"_s);
    EXPECT_EQ(m_parses, 2);

    {
        // The inner scope closes the file, and so flushes it, before the cache looks at it again.
        QFile file(path(u"a"_s)); // rewritten in place with another size
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("three");
    }
    EXPECT_EQ(text(path(u"a"_s)), u"three"_s);

    write(path(u"b"_s), "bee");
    EXPECT_EQ(text(path(u"b"_s)), u"bee"_s);
    EXPECT_EQ(text(path(u"a"_s)), u"three"_s);
    // The parses are one, two, three, bee, and three once more: asking for b displaced the value
    // of a, although a had not changed.
    EXPECT_EQ(m_parses, 5);
}

TEST_F(ParsedFileCacheTest, GivesNoneWithoutARegularFileOrAParse)
{
    EXPECT_EQ(text(path(u"missing"_s)), u"(none)"_s);
    EXPECT_EQ(text(QString()), u"(none)"_s);
    EXPECT_EQ(text(m_dir.path()), u"(none)"_s);
    EXPECT_EQ(m_parses, 0) << "nothing to parse";

    write(path(u"a"_s), "bad");
    EXPECT_EQ(text(path(u"a"_s)), u"(none)"_s);
    EXPECT_EQ(text(path(u"a"_s)), u"(none)"_s);
    EXPECT_EQ(m_parses, 1) << "a file that does not parse is not read again until it changes";
    write(path(u"a"_s), "good");
    EXPECT_EQ(text(path(u"a"_s)), u"good"_s);

    // The value "good" was cached a moment ago, but it must not outlive its file.
    ASSERT_TRUE(QFile::remove(path(u"a"_s)));
    EXPECT_EQ(text(path(u"a"_s)), u"(none)"_s);
}

// Readers on several threads always get a whole version while the file is replaced under them.
TEST_F(ParsedFileCacheTest, ReadersOnThreadsGetWholeVersionsWhileTheFileChanges)
{
    const QString file = path(u"shared"_s);
    write(file, "version 0");
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::shared_ptr<const QString> value = m_cache.valueForPath(file);
                // The file is replaced by rename and so exists throughout. A null value is
                // therefore as wrong as a torn one.
                if (!value || !value->startsWith(u"version "_s))
                    ++wrong;
            }
        });
    }
    for (int version = 1; version <= 20; ++version)
        write(file, "version " + QByteArray::number(version));
    // A failed ASSERT inside write() leaves only write(), so this line and the joins are still
    // reached. Destroying a thread that was not joined would end the process.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(text(file), u"version 20"_s);
}

} // namespace
