/*
 * Turns a transport failure into short log text: the kind's fixed name, followed by the HTTP
 * status or by the system's message for the POSIX code.
 */
#include "Platform/TransportFailure.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

QString kindName(TransportFailure::Kind kind)
{
    using Kind = TransportFailure::Kind;
    switch (kind) {
    case Kind::Refused:
        return u"refused"_s;
    case Kind::Reset:
        return u"reset"_s;
    case Kind::Unreachable:
        return u"unreachable"_s;
    case Kind::ConnectTimeout:
        return u"connect time-out"_s;
    case Kind::WriteTimeout:
        return u"write time-out"_s;
    case Kind::FirstDataTimeout:
        return u"first-data time-out"_s;
    case Kind::IdleTimeout:
        return u"idle time-out"_s;
    case Kind::OverallTimeout:
        return u"overall time-out"_s;
    case Kind::CutReply:
        return u"cut reply"_s;
    case Kind::ReplyTooLarge:
        return u"reply too large"_s;
    case Kind::BadHead:
        return u"bad head"_s;
    case Kind::BadStatus:
        return u"status"_s;
    case Kind::BadRequest:
        return u"bad request"_s;
    case Kind::LocalFile:
        return u"local file changed or unreadable"_s;
    case Kind::Aborted:
        return u"aborted"_s;
    }
    // The switch has no default, so a compiler can warn about a kind without a name; a value
    // outside the enum ends up here.
    return u"unknown"_s;
}

} // namespace

QString TransportFailure::describe() const
{
    QString text = kindName(kind);
    // A status failure ignores posixCode: BadStatus with httpStatus 500 gives "status 500". Other
    // kinds add the message in angle brackets when the code is not 0, so CutReply with code 0
    // stays "cut reply".
    if (kind == Kind::BadStatus)
        text += u' ' + QString::number(httpStatus);
    else if (posixCode != 0)
        text += u" <"_s + qt_error_string(posixCode) + u'>';
    return text;
}

} // namespace Platform
