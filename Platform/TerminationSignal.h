#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace Platform {

// Turns SIGTERM and SIGINT into a call on the main thread's event loop, so that a signal ends the
// application through its ordinary quit path. One instance at a time; the previous handlers come
// back when it is destroyed.
class TerminationSignal : public QObject {
public:
    explicit TerminationSignal(std::function<void()> onSignal);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

private:
    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Platform
