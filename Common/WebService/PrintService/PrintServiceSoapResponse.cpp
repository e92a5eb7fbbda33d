/*
 * Builds the one-line text of a call's error from its three fields.
 */
#include "Common/WebService/PrintService/PrintServiceSoapResponse.h"

using namespace Qt::StringLiterals;

QString PrintServiceSoapError::description() const
{
    // All three arguments go in at one pass, so a "%2" inside the domain text stays as it is.
    return u"Error Domain=%1 Code=%2 \"%3\""_s.arg(domain, QString::number(code), localizedDescription);
}
