/*
 * Builds the service's request envelopes as text, posts them and returns the decoded replies. Each
 * operation method passes its envelope and a table row to call(), which makes a
 * PrintServiceSoapOperation of them. performSynchronousOperation() runs that under one lock, and
 * the operation comes back to sendHTTPCallUsingBody() for the HTTP exchange. The row picks the
 * response element, the decoder and the parse-error domain, so it must belong to the operation
 * named in the envelope. Address, time limits and cookies are read when the request is sent, so
 * they have to be set before the call.
 */
#include "Common/WebService/PrintService/PrintServiceSoap.h"

#include "Common/WebService/PrintService/PrintServiceKeys.h"
#include "Common/WebService/PrintService/PrintService_GetJobFolderListResponse.h"
#include "Common/WebService/PrintService/PrintService_GetJobResourceListResponse.h"
#include "Common/WebService/PrintService/PrintService_getCMYKInputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getCalibFileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getCmsSpotGetAllListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getColorSubstListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getDensityAdjustProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getDeviceLinkFileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getFeederInfoListResponse.h"
#include "Common/WebService/PrintService/PrintService_getFontListResponse.h"
#include "Common/WebService/PrintService/PrintService_getOutputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getPrePostDeviceResponse.h"
#include "Common/WebService/PrintService/PrintService_getRGBInputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getSpotColorAllInfoListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getStackerInfoListResponse.h"
#include "Common/WebService/PrintService/PrintService_getUserTrcProfileListResponse.h"
#include "Platform/UserDefaults.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr char kUserAgent[] = "FernHarbour-PrintService/1.0";
// The xsi and xsd prefixes are declared here because typed parameters use them, as in
// xsi:type="xsd:int"; without the declarations those prefixes would be unbound.
constexpr char kEnvelopeStart[] = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                  "<s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";
constexpr char kEnvelopeEnd[] = "</s:Body></s:Envelope>";
// The leading space parts the attribute from the element name that envelope() puts before it. As a
// default namespace it also covers the unprefixed parameter elements inside.
constexpr char kServiceNamespace[] = " xmlns=\"vk:qora\"";

// Gives the response classes' decoders one common signature, returning the base class pointer, so
// that a single table can hold them.
template <class Response> std::shared_ptr<SoapObject> decodeResponse(xmlNode* node)
{
    return Response::deserializeNode(node);
}

// In the service's numbering less one.
const PrintServiceSoapOperation::Definition kDefinitions[] = {
    {"getDeviceLinkFileListResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getDeviceLinkFileListResponse>},
    {"getCMYKInputProfileListResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getCMYKInputProfileListResponse>},
    {"getRGBInputProfileListResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getRGBInputProfileListResponse>},
    {"getOutputProfileListResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getOutputProfileListResponse>},
    {"getFontListResponse", "PrintServiceSoapResponseXML", &decodeResponse<PrintService_getFontListResponse>},
    {"getUserTrcProfileListResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getUserTrcProfileListResponse>},
    {"getDensityAdjustProfileListResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getDensityAdjustProfileListResponse>},
    {"getCalibFileListResponse", "PrintServiceSoapResponseXML", &decodeResponse<PrintService_getCalibFileListResponse>},
    {"GetJobResourceListResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_GetJobResourceListResponse>},
    {"getColorSubstListDataResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getColorSubstListDataResponse>},
    {"getSpotColorAllInfoListDataResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getSpotColorAllInfoListDataResponse>},
    {"getCmsSpotGetAllListDataResponse", "PrintServiceSoapResponseXML",
     &decodeResponse<PrintService_getCmsSpotGetAllListDataResponse>},
    {"getPrePostDeviceResponse", "PrintServiceSoapResponseXML", &decodeResponse<PrintService_getPrePostDeviceResponse>},
    {"GetJobFolderListResponse", "PrintServiceResponseXML", &decodeResponse<PrintService_GetJobFolderListResponse>},
    {"getFeederInfoListResponse", "PrintServiceResponseXML", &decodeResponse<PrintService_getFeederInfoListResponse>},
    {"getStackerInfoListResponse", "PrintServiceResponseXML", &decodeResponse<PrintService_getStackerInfoListResponse>},
};

// The operation element around its parameters; an operation without any is one empty tag.
QByteArray envelope(const char* operation, const QByteArray& parameters)
{
    const QByteArray element = QByteArray("<") + operation + kServiceNamespace;
    // Parameters go in as they are, without escaping, so a caller must pass well-formed XML and
    // escape any free text itself.
    const QByteArray body = parameters.isEmpty() ? element + "/>" : element + '>' + parameters + "</" + operation + '>';
    return kEnvelopeStart + body + kEnvelopeEnd;
}

// "ja-HJP" when the first preferred language holds "ja", else "en-US".
QByteArray fontListLanguage()
{
    const Platform::PlistArray languages =
        Platform::UserDefaults::standardUserDefaults().arrayForKey(PrintServiceKeys::kAppleLanguages);
    // The order of the tests matters: the list must have a first entry, and that entry must be a
    // string, before its text is looked at. A missing or odd preference thus ends in en-US.
    const bool japanese =
        !languages.empty() && languages.front().isString() && languages.front().toString().contains(u"ja"_s);
    return japanese ? "ja-HJP" : "en-US";
}

// Held across threads only: a call started on the same thread during a wait runs inside it.
std::recursive_mutex& callMutex()
{
    // One mutex for the whole process, built on first use, so calls through different bindings
    // also wait for each other. A plain mutex would deadlock when a nested call on the same thread
    // locks it again.
    static std::recursive_mutex mutex;
    return mutex;
}

QByteArray hostField(const QUrl& url)
{
    // The encoded form keeps an international host name in ASCII, as a header needs.
    const QString host = url.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 address without its brackets, but the Host header needs them: ::1 becomes
    // [::1]. A colon can occur in the host only in that case.
    return (host.contains(u':') ? u'[' + host + u']' : host).toUtf8();
}

} // namespace

PrintServiceSoap::PrintServiceSoap(const QUrl& address) : m_address(address) {}

PrintServiceSoapResponse
PrintServiceSoap::getDeviceLinkFileListUsingParameters(const PrintService_getDeviceLinkFileList& /*parameters*/)
{
    // The argument is not read: the request is fixed text. The same holds for the other operations
    // except GetJobResourceList.
    return call(0,
                envelope("getDeviceLinkFileList",
                         "<initDict d=\"0\"><item key=\"IotId\"><val xsi:type=\"xsd:int\">1</val></item></initDict>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getCMYKInputProfileListUsingParameters(const PrintService_getCMYKInputProfileList& /*parameters*/)
{
    // Empty parameters make envelope() write the operation as a single self-closed element.
    return call(1, envelope("getCMYKInputProfileList", QByteArray()));
}

PrintServiceSoapResponse
PrintServiceSoap::getRGBInputProfileListUsingParameters(const PrintService_getRGBInputProfileList& /*parameters*/)
{
    return call(2, envelope("getRGBInputProfileList", QByteArray()));
}

PrintServiceSoapResponse
PrintServiceSoap::getOutputProfileListUsingParameters(const PrintService_getOutputProfileList& /*parameters*/)
{
    return call(3, envelope("getOutputProfileList", "<iotId>1</iotId>"));
}

PrintServiceSoapResponse PrintServiceSoap::getFontListUsingParameters(const PrintService_getFontList& /*parameters*/)
{
    // The preference is read anew for each request, so a changed language takes effect with the
    // next call.
    return call(4, envelope("getFontList", "<lang>" + fontListLanguage() + "</lang>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getUserTrcProfileListUsingParameters(const PrintService_getUserTrcProfileList& /*parameters*/)
{
    return call(5, envelope("getUserTrcProfileList", "<iotId>1</iotId><resourceSet>SYSTEM_DEFAULT</resourceSet>"));
}

PrintServiceSoapResponse PrintServiceSoap::getDensityAdjustProfileListUsingParameters(
    const PrintService_getDensityAdjustProfileList& /*parameters*/)
{
    return call(6,
                envelope("getDensityAdjustProfileList", "<iotId>1</iotId><resourceSet>SYSTEM_DEFAULT</resourceSet>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getCalibFileListUsingParameters(const PrintService_getCalibFileList& /*parameters*/)
{
    // The IotId value is typed xsd:unsignedInt here, while getDeviceLinkFileList sends the same
    // key as xsd:int; the two texts are not interchangeable.
    return call(
        7,
        envelope("getCalibFileList",
                 "<initDict d=\"0\"><item key=\"IotId\"><val xsi:type=\"xsd:unsignedInt\">1</val></item></initDict>"));
}

PrintServiceSoapResponse
PrintServiceSoap::GetJobResourceListUsingParameters(const PrintService_GetJobResourceList& parameters)
{
    // The one request that depends on its argument. An unset type is sent as 0, and the value
    // passes through SoapRuntime::clampedInt32 before it is written as decimal digits.
    return call(8, envelope("GetJobResourceList",
                            "<type>" + QByteArray::number(SoapRuntime::clampedInt32(parameters.type().value_or(0))) +
                                "</type><select>SYSTEM_DEFAULT</select>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getColorSubstListDataUsingParameters(const PrintService_getColorSubstListData& /*parameters*/)
{
    return call(9, envelope("getColorSubstListData",
                            "<dict d=\"0\"><item key=\"IotId\"><val xsi:type=\"xsd:int\">1</val></item></dict>"));
}

PrintServiceSoapResponse PrintServiceSoap::getSpotColorAllInfoListDataUsingParameters(
    const PrintService_getSpotColorAllInfoListData& /*parameters*/)
{
    // The key is written iotId here, with a small first letter, unlike IotId in the other
    // single-entry dictionaries.
    return call(10,
                envelope("getSpotColorAllInfoListData",
                         "<dict d=\"0\"><item key=\"iotId\"><val xsi:type=\"xsd:unsignedInt\">1</val></item></dict>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getCmsSpotGetAllListDataUsingParameters(const PrintService_getCmsSpotGetAllListData& /*parameters*/)
{
    // ProfileType and ProfileName are sent as present but empty strings rather than left out. The
    // key spellings are part of the request and go out exactly as written.
    return call(
        11,
        envelope("getCmsSpotGetAllListData",
                 "<dict d=\"0\"><item key=\"Print\"><val xsi:type=\"xsd:string\">1</val></item><item "
                 "key=\"ColorMode\"><val xsi:type=\"xsd:int\">1</val></item><item key=\"ProfileType\"><val "
                 "xsi:type=\"xsd:string\"/></item><item key=\"ProfileName\"><val xsi:type=\"xsd:string\"/></item><item "
                 "key=\"Intent\"><val xsi:type=\"xsd:int\">2</val></item><item key=\"iotId\"><val "
                 "xsi:type=\"xsd:unsignedInt\">1</val></item><item key=\"IsWithouDelete\"><val "
                 "xsi:type=\"xsd:boolean\">true</val></item></dict>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getPrePostDeviceListUsingParameters(const PrintService_getPrePostDeviceList& /*parameters*/)
{
    // The reply element for this row is getPrePostDeviceResponse, without List, so response names
    // cannot be derived from operation names and come from the table.
    return call(12, envelope("getPrePostDeviceList", "<iotId>1</iotId>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getJobFolderListUsingParameters(const PrintService_getJobFolderList& /*parameters*/)
{
    // The reply element starts with a capital G although the request's name does not. From this
    // row on, parse failures are reported under PrintServiceResponseXML instead of
    // PrintServiceSoapResponseXML.
    return call(13, envelope("getJobFolderList", QByteArray()));
}

PrintServiceSoapResponse
PrintServiceSoap::getFeederInfoListUsingParameters(const PrintService_getFeederInfoList& /*parameters*/)
{
    return call(14, envelope("getFeederInfoList", "<iotId>1</iotId>"));
}

PrintServiceSoapResponse
PrintServiceSoap::getStackerInfoListUsingParameters(const PrintService_getStackerInfoList& /*parameters*/)
{
    return call(15, envelope("getStackerInfoList", "<iotId>1</iotId>"));
}

std::span<const PrintServiceSoapOperation::Definition> PrintServiceSoap::definitions()
{
    // The span views a table that lives as long as the process, so callers may keep it.
    return kDefinitions;
}

PrintServiceSoapResponse PrintServiceSoap::call(int row, const QByteArray& body)
{
    // The row is not range-checked; it must be 0 to 15. The operation lives only for this call and
    // works on this binding, whose cookies it replaces after a successful exchange.
    PrintServiceSoapOperation operation(*this, kDefinitions[row], body);
    return performSynchronousOperation(operation);
}

PrintServiceSoapResponse PrintServiceSoap::performSynchronousOperation(PrintServiceSoapOperation& operation)
{
    // The lock is held through sending, waiting and decoding. The result is built before it is
    // released, so no other thread's call can come between.
    const std::lock_guard lock(callMutex());
    operation.main();
    return operation.response();
}

Platform::UrlLoader::Response
PrintServiceSoap::sendHTTPCallUsingBody(const QByteArray& body, const QString& soapAction,
                                        const Platform::UrlLoader::ChallengeHandler& onChallenge)
{
    Platform::UrlLoader::Request request;
    request.url = m_address;
    request.hostAsTyped = m_hostAsTyped;
    request.body = body;
    // The limits are kept in seconds and the loader takes whole milliseconds: the default 30.0
    // becomes 30000, and the total of 120.0 becomes 120000.
    request.limits.idleMs = int(m_defaultTimeout * 1000);
    request.limits.totalMs = int(m_totalTimeout * 1000);
    // The list is unset until a reply has been received or a caller sets it, and may be empty
    // after a reply without cookies; in both cases no Cookie header is sent.
    if (m_cookies && !m_cookies->isEmpty()) {
        QByteArray cookieField;
        // Only name and value are written, since a request carries no cookie attributes. Two
        // cookies a=1 and b=2 give "a=1; b=2", with the separator left out before the first.
        for (const QNetworkCookie& cookie : *m_cookies)
            cookieField += (cookieField.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        request.headers.append({QByteArray("Cookie"), QByteArray(cookieField)});
    }
    request.headers.append({QByteArray("User-Agent"), QByteArray(kUserAgent)});
    // The header goes out even when empty; a null value would drop it.
    const QByteArray action = soapAction.isEmpty() ? QByteArray("") : soapAction.toUtf8();
    request.headers.append({QByteArray("SOAPAction"), action});
    request.headers.append({QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8")});
    // The body is already encoded, so its size is the count of bytes that the header needs, not of
    // characters.
    request.headers.append({QByteArray("Content-Length"), QByteArray(QByteArray::number(body.size()))});
    request.headers.append({QByteArray("Host"), QByteArray(hostField(m_address))});
    return Platform::UrlLoader::post(request, onChallenge);
}
