#include "Platform/IdentityVerifier.h"

#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 30'000;

// A PAM of the test's own: the wrapper in front of the system's library, reading service files
// from a folder of the test, whose "fernharbour" service checks a password file of the test.
class IdentityVerifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(serviceDir()));
        write(m_dir.filePath(u"passdb"_s), "alice:right horse:fernharbour\n");
    }

    QString serviceDir() const { return m_dir.filePath(u"pam.d"_s); }

    void writeService() const
    {
        const QByteArray module =
            QByteArrayLiteral(FERN_PAM_MATRIX) + " passdb=" + QFile::encodeName(m_dir.filePath(u"passdb"_s)) + '\n';
        write(serviceDir() + u'/' + QString::fromLatin1(Platform::IdentityVerifier::kService),
              "auth required " + module + "account required " + module);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The child's verdict: 0 accepted, 1 refused.
    int check(const QString& user, const QByteArray& password) const
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LD_PRELOAD"_s, QStringLiteral(FERN_PAM_WRAPPER));
        environment.insert(u"PAM_WRAPPER"_s, u"1"_s);
        environment.insert(u"PAM_WRAPPER_SERVICE_DIR"_s, serviceDir());
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(FERN_IDENTITY_CHECK), {user});
        EXPECT_TRUE(child.waitForStarted(kWaitMs));
        child.write(password + '\n');
        child.closeWriteChannel();
        EXPECT_TRUE(child.waitForFinished(kWaitMs));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
        return child.exitCode();
    }

    QTemporaryDir m_dir;
};

TEST_F(IdentityVerifierTest, TheServiceAcceptsOnlyTheUsersOwnPassword)
{
    writeService();
    const struct {
        const char* name;
        QString user;
        QByteArray password;
        int verdict;
    } cases[] = {
        {"right", u"alice"_s, "right horse", 0},
        {"wrong", u"alice"_s, "wrong horse", 1},
        {"a prefix", u"alice"_s, "right", 1},
        {"unknown user", u"mallory"_s, "right horse", 1},
        {"empty", u"alice"_s, "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.user, c.password), c.verdict) << c.name;
}

// Without a service file of its name PAM applies its "other" stack, of which there is none here.
TEST_F(IdentityVerifierTest, WithoutTheServiceFileNothingIsAccepted)
{
    EXPECT_EQ(check(u"alice"_s, "right horse"), 1);
}

} // namespace
