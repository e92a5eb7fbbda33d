/*
 * Release stores pair with the acquire load, so whoever sees the flag also sees earlier writes.
 */
#include "Platform/AbortToken.h"

namespace Platform {

void AbortToken::abort()
{
    m_aborted.store(true, std::memory_order_release);
}

bool AbortToken::isAborted() const
{
    return m_aborted.load(std::memory_order_acquire);
}

void AbortToken::reset()
{
    m_aborted.store(false, std::memory_order_release);
}

} // namespace Platform
