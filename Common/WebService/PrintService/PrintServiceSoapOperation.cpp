/*
 * Runs one web-service call and turns its outcome into a response object. main() sends the body
 * through the binding, then either records an error or passes the reply to parseReply(), which
 * decodes the matching children of the SOAP Body. Failures are told apart by error domain:
 * authentication, transport or parsing. The operation refers to its binding for credentials,
 * logging and cookies, so the binding must outlive it.
 */
#include "Common/WebService/PrintService/PrintServiceSoapOperation.h"

#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/SoapFault.h"
#include "Platform/Log.h"

#include <libxml/parser.h>

using namespace Qt::StringLiterals;

namespace {

const QString kAuthenticationDomain = u"Connection Authentication"_s;
const QString kAuthenticationError = u"Authentication Error"_s;
const QString kTransportDomain = u"UrlLoader"_s;
const QString kParseError = u"Errors while parsing returned XML"_s;
constexpr int kParseErrorCode = 1;

// A fault counts only under the prefix "soap", whatever namespace it names.
bool isSoapFault(xmlNode* node)
{
    // An element without a namespace, or in a default one, has no prefix to compare, hence the
    // null tests first.
    return SoapRuntime::hasLocalName(node, "Fault") && node->ns && node->ns->prefix &&
           xmlStrEqual(node->ns->prefix, reinterpret_cast<const xmlChar*>("soap"));
}

QList<std::shared_ptr<SoapObject>> bodyPartsOf(xmlNode* body, const PrintServiceSoapOperation::Definition& definition)
{
    QList<std::shared_ptr<SoapObject>> parts;
    for (xmlNode* child = body->children; child; child = child->next) {
        // Skips whitespace text and comments between the elements.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // Parts keep the document's order; an element that is neither the expected response nor a
        // fault is passed over.
        if (SoapRuntime::hasLocalName(child, definition.responseElement))
            parts.append(definition.decode(child));
        else if (isSoapFault(child))
            parts.append(SoapFault::deserializeNode(child));
    }
    return parts;
}

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

} // namespace

PrintServiceSoapOperation::PrintServiceSoapOperation(PrintServiceSoap& binding, const Definition& definition,
                                                     QByteArray body)
    : m_binding(binding), m_definition(definition), m_body(std::move(body))
{
}

void PrintServiceSoapOperation::main()
{
    // Clears the result of an earlier run, so that no old error or body part remains.
    m_response = PrintServiceSoapResponse();
    const Platform::UrlLoader::Response reply =
        m_binding.sendHTTPCallUsingBody(m_body, QString(), [this](const Platform::UrlLoader::Challenge& challenge) {
            return didReceiveAuthenticationChallenge(challenge);
        });
    // Tested before the general failure check so that it gets its own domain, with code 0, instead
    // of the transport one.
    if (reply.failure == Platform::UrlLoader::Failure::Authentication) {
        connectionDidFailWithError({kAuthenticationDomain, 0, kAuthenticationError});
        return;
    }
    if (reply.failed()) {
        connectionDidFailWithError({kTransportDomain, int(reply.failure), reply.errorText});
        return;
    }
    // Stored before parsing, so even a reply with unreadable XML renews the cookies, while a
    // failed exchange leaves the earlier ones in place.
    m_binding.setCookies(reply.cookies);
    connectionDidFinishLoading(reply.body);
}

std::optional<Platform::UrlLoader::Credential>
PrintServiceSoapOperation::didReceiveAuthenticationChallenge(const Platform::UrlLoader::Challenge& challenge)
{
    // Credentials are offered once; after a refusal the same ones would only be refused again.
    if (challenge.previousFailureCount != 0)
        return std::nullopt;
    return Platform::UrlLoader::Credential{m_binding.authUsername().value_or(QString()),
                                           m_binding.authPassword().value_or(QString())};
}

void PrintServiceSoapOperation::connectionDidFailWithError(const PrintServiceSoapError& error)
{
    if (m_binding.logXMLInOut())
        Platform::Log::line(u"###ResponseError:\n"_s + error.description());
    m_response.setError(error);
}

void PrintServiceSoapOperation::connectionDidFinishLoading(const QByteArray& responseData)
{
    m_response = parseReply(responseData, m_definition);
}

PrintServiceSoapResponse PrintServiceSoapOperation::parseReply(const QByteArray& data, const Definition& definition)
{
    PrintServiceSoapResponse response;
    // No network access and no entity substitution; a document type declaration is refused whole.
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(
        data.isEmpty() ? nullptr
                       : xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    // A null document leaves root null, so the first test also guards the two document accesses
    // after it. Empty data and malformed XML both end here.
    if (!root || document->intSubset || document->extSubset) {
        response.setError({QString::fromLatin1(definition.parseErrorDomain), kParseErrorCode, kParseError});
        return response;
    }
    for (xmlNode* child = root->children; child; child = child->next) {
        // The root's own name is not checked. The tree is freed on return, so decoded parts must
        // not keep pointers to its nodes.
        if (child->type == XML_ELEMENT_NODE && SoapRuntime::hasLocalName(child, "Body"))
            response.setBodyParts(bodyPartsOf(child, definition));
    }
    return response;
}
