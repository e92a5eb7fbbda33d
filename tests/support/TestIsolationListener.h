#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <gtest/gtest.h>

// After every test, puts the process back as the test program found it: every shared instance
// (dropped, so that the next use makes a fresh one), the environment, the platform's seams, what
// waits on the run loop, and the files of the private home and the private temporary folder. So a
// test executable passes whole, in any order, repeated. The shared instances go after the
// fixture has gone, and a window may still ask as it goes: a fixture whose seams hold the fixture
// itself (a responder that captures it) clears them in its TearDown.
class TestIsolationListener : public ::testing::EmptyTestEventListener {
public:
    // The private root holds the HOME, XDG folders and TMPDIR of the run; files are removed below
    // it only. Made once the application object exists, before the first test.
    explicit TestIsolationListener(const QString& privateRoot);

    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    void restoreEnvironment() const;
    void removeContentsBelowRoot(const QString& folder) const;

    QString m_privateRoot;
    QString m_mainBundlePath;
    QHash<QByteArray, QByteArray> m_environment;
};
