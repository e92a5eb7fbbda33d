#pragma once

// Wire names of the print server's web service, shared with the test peer: the namespaces, the
// port, and per operation its element, its response element and the response's status field.
namespace PrintServiceProtocol {

inline constexpr char kServiceNamespace[] = "vk:qora";
inline constexpr char kSoapEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kSoapEncodingNamespace[] = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char kXmlSchemaNamespace[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char kXmlSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr int kPort = 8888;

struct Operation {
    const char* name;
    const char* responseElement;
    const char* statusField;
};

// In the service's numbering, from 1.
inline constexpr Operation kOperations[] = {
    {"getDeviceLinkFileList", "getDeviceLinkFileListResponse", "status"},
    {"getCMYKInputProfileList", "getCMYKInputProfileListResponse", "status"},
    {"getRGBInputProfileList", "getRGBInputProfileListResponse", "status"},
    {"getOutputProfileList", "getOutputProfileListResponse", "status"},
    {"getFontList", "getFontListResponse", "result"},
    {"getUserTrcProfileList", "getUserTrcProfileListResponse", "status"},
    {"getDensityAdjustProfileList", "getDensityAdjustProfileListResponse", "status"},
    {"getCalibFileList", "getCalibFileListResponse", "status"},
    {"GetJobResourceList", "GetJobResourceListResponse", "status"},
    {"getColorSubstListData", "getColorSubstListDataResponse", "status"},
    {"getSpotColorAllInfoListData", "getSpotColorAllInfoListDataResponse", "status"},
    {"getCmsSpotGetAllListData", "getCmsSpotGetAllListDataResponse", "status"},
    {"getPrePostDeviceList", "getPrePostDeviceResponse", "status"},
    {"getJobFolderList", "GetJobFolderListResponse", "status"},
    {"getFeederInfoList", "getFeederInfoListResponse", "status"},
    {"getStackerInfoList", "getStackerInfoListResponse", "status"},
};

} // namespace PrintServiceProtocol
