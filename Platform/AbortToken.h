#pragma once

#include <atomic>

namespace Platform {

// A user's "stop" for work that blocks another thread: one thread calls abort(), the blocked one
// looks at isAborted() between short waits. Lock-free, so it may be set from any thread (and from
// a termination-signal handler's deferred call) while the worker reads it.
class AbortToken {
public:
    AbortToken() = default;
    AbortToken(const AbortToken&) = delete;
    AbortToken& operator=(const AbortToken&) = delete;

    void abort();
    bool isAborted() const;
    // Ready for the next piece of work.
    void reset();

    // Every wait that honours a token looks at it at least this often.
    static constexpr int kCheckIntervalMs = 100;

private:
    std::atomic<bool> m_aborted{false};
};

} // namespace Platform
