#pragma once

#include <QTemporaryDir>

// Every test process runs offscreen with a private HOME, XDG folders and TMPDIR, so that no test
// reads or writes the user's real settings. After each test the isolation listener puts the
// process back as it was. A test main makes its application object between the two steps.
class TestProcess {
public:
    // Takes GoogleTest's arguments and moves the process into its private folders.
    TestProcess(int& argc, char** argv);
    bool isReady() const { return m_root.isValid(); }
    // Runs every test with the isolation listener.
    int runAllTests();

private:
    QTemporaryDir m_root;
};
