#pragma once

#include "Common/WebService/PrintService/PrintServiceSoapResponse.h"
#include "Platform/UrlLoader.h"

#include <QByteArray>

class PrintServiceSoap;

// One call of the binding: sends the operation's fixed envelope and turns what came back into
// the call result, parsing the reply's SOAP Body with libxml2 from memory.
class PrintServiceSoapOperation {
public:
    // What tells the operations apart: the response element, its class and the error domain of
    // a reply that cannot be parsed.
    struct Definition {
        const char* responseElement;
        const char* parseErrorDomain;
        std::shared_ptr<SoapObject> (*decode)(xmlNode* node);
    };

    PrintServiceSoapOperation(PrintServiceSoap& binding, const Definition& definition, QByteArray body);

    // Sends the request and waits for its end (on the calling thread).
    void main();
    const PrintServiceSoapResponse& response() const { return m_response; }

    // The body of a reply as parsed for this operation: the Body's parts or the parse error.
    static PrintServiceSoapResponse parseReply(const QByteArray& data, const Definition& definition);

private:
    void connectionDidFailWithError(const PrintServiceSoapError& error);
    void connectionDidFinishLoading(const QByteArray& responseData);
    std::optional<Platform::UrlLoader::Credential>
    didReceiveAuthenticationChallenge(const Platform::UrlLoader::Challenge& challenge);

    PrintServiceSoap& m_binding;
    const Definition& m_definition;
    QByteArray m_body;
    PrintServiceSoapResponse m_response;
};
