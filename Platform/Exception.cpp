/*
 * Builds the what() text up front, so its pointer lasts with the exception.
 */
#include "Platform/Exception.h"

using namespace Qt::StringLiterals;

namespace Platform {

Exception::Exception(const QString& name, const QString& reason)
    : m_name(name), m_reason(reason), m_what((name + u": "_s + reason).toUtf8())
{
}

} // namespace Platform
