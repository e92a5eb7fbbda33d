#include "FuzzSupport.h"

#include "CgiRequest.h"

// The print-server simulator's reading of a request: the head, then the form body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype end = input.indexOf("\r\n\r\n");
    (void)CgiRequest::parseHead(end < 0 ? input : input.left(end + 2));
    QHash<QByteArray, QByteArray> parameters;
    CgiRequest::addFormParameters(end < 0 ? QByteArray() : input.mid(end + 4), parameters);
    return 0;
}
