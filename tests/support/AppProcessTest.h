/*
 * Starts child applications for a test and follows them through their shared log and their process
 * state. start() keeps each process in m_processes, where TearDown() finds it. The wait helpers
 * poll while the Qt event loop runs, so process state changes are noticed during the wait.
 */
#pragma once

#include "ChildLogFile.h"

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A test that starts applications as processes: each shares the test's log file (ChildLogFile),
// and whatever still runs when the test ends is killed.
class AppProcessTest : public ::testing::Test {
protected:
    static constexpr int kProcessWaitMs = 30'000;

    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5'000);
            }
        }
    }

    QProcess& start(const QString& program, const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        // A failed start marks the test as failed but does not end it; the process is still stored
        // and returned.
        EXPECT_TRUE(process->waitForStarted(10'000));
        // The vector holds pointers, so references returned earlier stay valid when it grows.
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    int countLines(const QString& fragment) const { return int(m_log.lines().filter(fragment).size()); }

    // Counts over the whole log, earlier lines included: to await a second matching line, pass 2,
    // not 1.
    bool waitForLine(const QString& fragment, int count = 1) const
    {
        return QTest::qWaitFor([&] { return countLines(fragment) >= count; }, kProcessWaitMs);
    }

    static bool waitForExit(QProcess& process, int ms = kProcessWaitMs)
    {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }

    // Declared before m_processes so that it is destroyed after them.
    ChildLogFile m_log;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
