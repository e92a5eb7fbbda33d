#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <gtest/gtest.h>

#include <functional>

// After every test, puts the process back as the test program found it: the environment, the
// platform's seams and shared instances, what waits on the run loop, the files of the private
// home and the private temporary folder, and the shared state of the layers above (their test
// executables add it with addReset). So a test executable passes whole, in any order, repeated.
class TestIsolationListener : public ::testing::EmptyTestEventListener {
public:
    // The private root holds the HOME, XDG folders and TMPDIR of the run; files are removed below
    // it only. Made once the application object exists, before the first test.
    explicit TestIsolationListener(const QString& privateRoot);

    // Adds the reset of a higher layer's shared state, run before the platform's; called during
    // static initialisation by the layer's reset file. Returns true.
    static bool addReset(std::function<void()> reset);

    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    void restoreEnvironment() const;
    void removeContentsBelowRoot(const QString& folder) const;

    QString m_privateRoot;
    QString m_mainBundlePath;
    QHash<QByteArray, QByteArray> m_environment;
};
