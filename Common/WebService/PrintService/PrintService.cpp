/*
 * Creates the SOAP objects through which the print service is called, and prepares the
 * process-wide state they share. The factory method runs the preparation before it builds an
 * object, so namespaces and decodable classes are registered by the time a caller holds one. The
 * preparation runs once per process, however many objects are made and from whichever threads. The
 * registrations map names to decode functions, which lets a type name found in a message select
 * the C++ class to build.
 */
#include "Common/WebService/PrintService/PrintService.h"

#include "Common/WebService/PrintService/PrintServiceProtocol.h"
#include "Common/WebService/PrintService/PrintService_GetJobFolderListResponse.h"
#include "Common/WebService/PrintService/PrintService_GetJobResourceList.h"
#include "Common/WebService/PrintService/PrintService_GetJobResourceListResponse.h"
#include "Common/WebService/PrintService/PrintService_PropArray.h"
#include "Common/WebService/PrintService/PrintService_PropDict.h"
#include "Common/WebService/PrintService/PrintService_PropKeyValue.h"
#include "Common/WebService/PrintService/PrintService_getCMYKInputProfileList.h"
#include "Common/WebService/PrintService/PrintService_getCMYKInputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getCalibFileList.h"
#include "Common/WebService/PrintService/PrintService_getCalibFileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getCmsSpotGetAllListData.h"
#include "Common/WebService/PrintService/PrintService_getCmsSpotGetAllListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getColorSubstListData.h"
#include "Common/WebService/PrintService/PrintService_getColorSubstListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getDensityAdjustProfileList.h"
#include "Common/WebService/PrintService/PrintService_getDensityAdjustProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getDeviceLinkFileList.h"
#include "Common/WebService/PrintService/PrintService_getDeviceLinkFileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getFeederInfoList.h"
#include "Common/WebService/PrintService/PrintService_getFeederInfoListResponse.h"
#include "Common/WebService/PrintService/PrintService_getFontList.h"
#include "Common/WebService/PrintService/PrintService_getFontListResponse.h"
#include "Common/WebService/PrintService/PrintService_getJobFolderList.h"
#include "Common/WebService/PrintService/PrintService_getOutputProfileList.h"
#include "Common/WebService/PrintService/PrintService_getOutputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getPrePostDeviceList.h"
#include "Common/WebService/PrintService/PrintService_getPrePostDeviceResponse.h"
#include "Common/WebService/PrintService/PrintService_getRGBInputProfileList.h"
#include "Common/WebService/PrintService/PrintService_getRGBInputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getSpotColorAllInfoListData.h"
#include "Common/WebService/PrintService/PrintService_getSpotColorAllInfoListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getStackerInfoList.h"
#include "Common/WebService/PrintService/PrintService_getStackerInfoListResponse.h"
#include "Common/WebService/PrintService/PrintService_getUserTrcProfileList.h"
#include "Common/WebService/PrintService/PrintService_getUserTrcProfileListResponse.h"

#include <libxml/parser.h>

#include <cstdlib>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Gives each namespace URI the short name it goes by. The URIs come from PrintServiceProtocol,
// while the short names are written only here.
void registerNamespaces()
{
    namespace Protocol = PrintServiceProtocol;
    SoapRuntime::registerNamespace(QString::fromLatin1(Protocol::kXmlSchemaNamespace), u""_s);
    // The class names registered in registerTypes begin with this same word and an underscore, so
    // a change to one calls for a check of the other.
    SoapRuntime::registerNamespace(QString::fromLatin1(Protocol::kServiceNamespace), u"PrintService"_s);
    SoapRuntime::registerNamespace(QString::fromLatin1(Protocol::kSoapEnvelopeNamespace), u"SOAPENV"_s);
    SoapRuntime::registerNamespace(QString::fromLatin1(Protocol::kSoapEncodingNamespace), u"SOAPENC"_s);
    SoapRuntime::registerNamespace(QString::fromLatin1(Protocol::kXmlSchemaInstanceNamespace), u"xsi"_s);
}

// The classes a type attribute can name, by their own names.
void registerTypes()
{
    // Each entry pairs a name with the address of a decodeAsClass instantiation, so registering
    // builds and decodes nothing. The compiler checks the class but not the string: a misspelt
    // name still compiles and is registered under the wrong key. This response is spelt with a
    // capital "Get", although its request, registered further down, is getJobFolderList.
    SoapRuntime::registerType(u"PrintService_GetJobFolderListResponse"_s,
                              &decodeAsClass<PrintService_GetJobFolderListResponse>);
    // Both the request and the response of this call are spelt with a capital "Get", unlike most
    // of the other calls. The strings have to follow the class names letter by letter.
    SoapRuntime::registerType(u"PrintService_GetJobResourceList"_s, &decodeAsClass<PrintService_GetJobResourceList>);
    SoapRuntime::registerType(u"PrintService_GetJobResourceListResponse"_s,
                              &decodeAsClass<PrintService_GetJobResourceListResponse>);
    // The three Prop classes belong to no single call; they are registered beside the requests and
    // responses so that they too can be found by name.
    SoapRuntime::registerType(u"PrintService_PropArray"_s, &decodeAsClass<PrintService_PropArray>);
    SoapRuntime::registerType(u"PrintService_PropDict"_s, &decodeAsClass<PrintService_PropDict>);
    SoapRuntime::registerType(u"PrintService_PropKeyValue"_s, &decodeAsClass<PrintService_PropKeyValue>);
    // From here on the entries mostly come in pairs, a request class and then the class of the
    // same name with "Response" added. The request classes are registered as well, not only the
    // ones that arrive in replies.
    SoapRuntime::registerType(u"PrintService_getCMYKInputProfileList"_s,
                              &decodeAsClass<PrintService_getCMYKInputProfileList>);
    SoapRuntime::registerType(u"PrintService_getCMYKInputProfileListResponse"_s,
                              &decodeAsClass<PrintService_getCMYKInputProfileListResponse>);
    SoapRuntime::registerType(u"PrintService_getCalibFileList"_s, &decodeAsClass<PrintService_getCalibFileList>);
    SoapRuntime::registerType(u"PrintService_getCalibFileListResponse"_s,
                              &decodeAsClass<PrintService_getCalibFileListResponse>);
    // The ending "Data" is part of the name in this pair, and likewise in the color substitution
    // and spot color pairs below.
    SoapRuntime::registerType(u"PrintService_getCmsSpotGetAllListData"_s,
                              &decodeAsClass<PrintService_getCmsSpotGetAllListData>);
    SoapRuntime::registerType(u"PrintService_getCmsSpotGetAllListDataResponse"_s,
                              &decodeAsClass<PrintService_getCmsSpotGetAllListDataResponse>);
    SoapRuntime::registerType(u"PrintService_getColorSubstListData"_s,
                              &decodeAsClass<PrintService_getColorSubstListData>);
    SoapRuntime::registerType(u"PrintService_getColorSubstListDataResponse"_s,
                              &decodeAsClass<PrintService_getColorSubstListDataResponse>);
    SoapRuntime::registerType(u"PrintService_getDensityAdjustProfileList"_s,
                              &decodeAsClass<PrintService_getDensityAdjustProfileList>);
    SoapRuntime::registerType(u"PrintService_getDensityAdjustProfileListResponse"_s,
                              &decodeAsClass<PrintService_getDensityAdjustProfileListResponse>);
    SoapRuntime::registerType(u"PrintService_getDeviceLinkFileList"_s,
                              &decodeAsClass<PrintService_getDeviceLinkFileList>);
    SoapRuntime::registerType(u"PrintService_getDeviceLinkFileListResponse"_s,
                              &decodeAsClass<PrintService_getDeviceLinkFileListResponse>);
    SoapRuntime::registerType(u"PrintService_getFeederInfoList"_s, &decodeAsClass<PrintService_getFeederInfoList>);
    SoapRuntime::registerType(u"PrintService_getFeederInfoListResponse"_s,
                              &decodeAsClass<PrintService_getFeederInfoListResponse>);
    SoapRuntime::registerType(u"PrintService_getFontList"_s, &decodeAsClass<PrintService_getFontList>);
    SoapRuntime::registerType(u"PrintService_getFontListResponse"_s, &decodeAsClass<PrintService_getFontListResponse>);
    // This request stands without its response beside it, because that one is registered at the
    // top under its capital "Get" spelling.
    SoapRuntime::registerType(u"PrintService_getJobFolderList"_s, &decodeAsClass<PrintService_getJobFolderList>);
    SoapRuntime::registerType(u"PrintService_getOutputProfileList"_s,
                              &decodeAsClass<PrintService_getOutputProfileList>);
    SoapRuntime::registerType(u"PrintService_getOutputProfileListResponse"_s,
                              &decodeAsClass<PrintService_getOutputProfileListResponse>);
    // The response to this request is getPrePostDeviceResponse, without "List", so its name cannot
    // be worked out by adding "Response" to the request's.
    SoapRuntime::registerType(u"PrintService_getPrePostDeviceList"_s,
                              &decodeAsClass<PrintService_getPrePostDeviceList>);
    SoapRuntime::registerType(u"PrintService_getPrePostDeviceResponse"_s,
                              &decodeAsClass<PrintService_getPrePostDeviceResponse>);
    SoapRuntime::registerType(u"PrintService_getRGBInputProfileList"_s,
                              &decodeAsClass<PrintService_getRGBInputProfileList>);
    SoapRuntime::registerType(u"PrintService_getRGBInputProfileListResponse"_s,
                              &decodeAsClass<PrintService_getRGBInputProfileListResponse>);
    SoapRuntime::registerType(u"PrintService_getSpotColorAllInfoListData"_s,
                              &decodeAsClass<PrintService_getSpotColorAllInfoListData>);
    SoapRuntime::registerType(u"PrintService_getSpotColorAllInfoListDataResponse"_s,
                              &decodeAsClass<PrintService_getSpotColorAllInfoListDataResponse>);
    SoapRuntime::registerType(u"PrintService_getStackerInfoList"_s, &decodeAsClass<PrintService_getStackerInfoList>);
    SoapRuntime::registerType(u"PrintService_getStackerInfoListResponse"_s,
                              &decodeAsClass<PrintService_getStackerInfoListResponse>);
    // A further class needs its own entry in this function and its header among the includes,
    // since decodeAsClass is instantiated here with the class itself.
    SoapRuntime::registerType(u"PrintService_getUserTrcProfileList"_s,
                              &decodeAsClass<PrintService_getUserTrcProfileList>);
    SoapRuntime::registerType(u"PrintService_getUserTrcProfileListResponse"_s,
                              &decodeAsClass<PrintService_getUserTrcProfileListResponse>);
}

} // namespace

// May be called any number of times and from several threads. The first call does the work, and
// calls that arrive meanwhile wait for it to finish, so no caller goes on with half-filled
// registrations.
void PrintService::initialize()
{
    // The flag is static, so it is shared by every call in the process. Should the block throw,
    // the flag stays unset and the next call runs the whole block again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The parser's global state is set up once and released only when the process ends:
        // releasing it after a reply would pull it from under another thread's parse.
        xmlInitParser();
        // Exit handlers and static destructors run in reverse order of registration and
        // construction. A static object completed before this line is therefore destroyed after
        // the parser's cleanup, and its destructor must not use libxml2.
        std::atexit(xmlCleanupParser);
        registerNamespaces();
        registerTypes();
    });
}

// Returns a new object on each call, owned by the caller; only the registrations behind it are
// shared. The leading "::" is needed because inside PrintService the plain name PrintServiceSoap
// means this method and not the class.
std::unique_ptr<::PrintServiceSoap> PrintService::PrintServiceSoap(const QUrl& address)
{
    // This has to come before the object is built, so that it cannot be used ahead of the
    // registrations. After the first time it costs only the check of the flag.
    initialize();
    return std::make_unique<::PrintServiceSoap>(address);
}
