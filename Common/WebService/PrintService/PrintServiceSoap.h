#pragma once

#include "Common/WebService/PrintService/PrintServiceSoapOperation.h"
#include "Common/WebService/PrintService/PrintServiceSoapResponse.h"
#include "Common/WebService/PrintService/PrintService_GetJobResourceList.h"
#include "Common/WebService/PrintService/PrintService_getCMYKInputProfileList.h"
#include "Common/WebService/PrintService/PrintService_getCalibFileList.h"
#include "Common/WebService/PrintService/PrintService_getCmsSpotGetAllListData.h"
#include "Common/WebService/PrintService/PrintService_getColorSubstListData.h"
#include "Common/WebService/PrintService/PrintService_getDensityAdjustProfileList.h"
#include "Common/WebService/PrintService/PrintService_getDeviceLinkFileList.h"
#include "Common/WebService/PrintService/PrintService_getFeederInfoList.h"
#include "Common/WebService/PrintService/PrintService_getFontList.h"
#include "Common/WebService/PrintService/PrintService_getJobFolderList.h"
#include "Common/WebService/PrintService/PrintService_getOutputProfileList.h"
#include "Common/WebService/PrintService/PrintService_getPrePostDeviceList.h"
#include "Common/WebService/PrintService/PrintService_getRGBInputProfileList.h"
#include "Common/WebService/PrintService/PrintService_getSpotColorAllInfoListData.h"
#include "Common/WebService/PrintService/PrintService_getStackerInfoList.h"
#include "Common/WebService/PrintService/PrintService_getUserTrcProfileList.h"

#include <QNetworkCookie>
#include <QUrl>

#include <span>

// The binding of the print server's web service: posts one operation's fixed request envelope
// to the endpoint and waits for the reply on the calling thread (Platform::UrlLoader: the
// thread's other event sources are served meanwhile, user input is not). One binding serves one
// query. Calls from two threads never overlap; a call started on the same thread during another
// call's wait (from a timer, say) runs inside that wait.
class PrintServiceSoap {
public:
    explicit PrintServiceSoap(const QUrl& address);

    PrintServiceSoapResponse getDeviceLinkFileListUsingParameters(const PrintService_getDeviceLinkFileList& parameters);
    PrintServiceSoapResponse
    getCMYKInputProfileListUsingParameters(const PrintService_getCMYKInputProfileList& parameters);
    PrintServiceSoapResponse
    getRGBInputProfileListUsingParameters(const PrintService_getRGBInputProfileList& parameters);
    PrintServiceSoapResponse getOutputProfileListUsingParameters(const PrintService_getOutputProfileList& parameters);
    PrintServiceSoapResponse getFontListUsingParameters(const PrintService_getFontList& parameters);
    PrintServiceSoapResponse getUserTrcProfileListUsingParameters(const PrintService_getUserTrcProfileList& parameters);
    PrintServiceSoapResponse
    getDensityAdjustProfileListUsingParameters(const PrintService_getDensityAdjustProfileList& parameters);
    PrintServiceSoapResponse getCalibFileListUsingParameters(const PrintService_getCalibFileList& parameters);
    PrintServiceSoapResponse GetJobResourceListUsingParameters(const PrintService_GetJobResourceList& parameters);
    PrintServiceSoapResponse getColorSubstListDataUsingParameters(const PrintService_getColorSubstListData& parameters);
    PrintServiceSoapResponse
    getSpotColorAllInfoListDataUsingParameters(const PrintService_getSpotColorAllInfoListData& parameters);
    PrintServiceSoapResponse
    getCmsSpotGetAllListDataUsingParameters(const PrintService_getCmsSpotGetAllListData& parameters);
    PrintServiceSoapResponse getPrePostDeviceListUsingParameters(const PrintService_getPrePostDeviceList& parameters);
    PrintServiceSoapResponse getJobFolderListUsingParameters(const PrintService_getJobFolderList& parameters);
    PrintServiceSoapResponse getFeederInfoListUsingParameters(const PrintService_getFeederInfoList& parameters);
    PrintServiceSoapResponse getStackerInfoListUsingParameters(const PrintService_getStackerInfoList& parameters);

    // Every operation's response element, class and parse-error domain, in the service's numbering
    // less one (the order of the calls above).
    static std::span<const PrintServiceSoapOperation::Definition> definitions();

    // Runs the call, one thread at a time.
    PrintServiceSoapResponse performSynchronousOperation(PrintServiceSoapOperation& operation);
    // Posts the body with the binding's headers and cookies.
    Platform::UrlLoader::Response sendHTTPCallUsingBody(const QByteArray& body, const QString& soapAction,
                                                        const Platform::UrlLoader::ChallengeHandler& onChallenge);

    const QUrl& address() const { return m_address; }
    void setAddress(const QUrl& value) { m_address = value; }
    // The server's host as written, for the proxy exceptions list; empty: the URL's host.
    const QString& hostAsTyped() const { return m_hostAsTyped; }
    void setHostAsTyped(const QString& value) { m_hostAsTyped = value; }
    // Seconds without a byte before a call ends as a time-out.
    double defaultTimeout() const { return m_defaultTimeout; }
    void setDefaultTimeout(double value) { m_defaultTimeout = value; }
    // Seconds for a whole call, however busy the connection.
    double totalTimeout() const { return m_totalTimeout; }
    void setTotalTimeout(double value) { m_totalTimeout = value; }
    // The cookies of the last reply, sent with the next call of this binding.
    const std::optional<QList<QNetworkCookie>>& cookies() const { return m_cookies; }
    void setCookies(const QList<QNetworkCookie>& value) { m_cookies = value; }
    bool logXMLInOut() const { return m_logXMLInOut; }
    void setLogXMLInOut(bool value) { m_logXMLInOut = value; }
    const std::optional<QString>& authUsername() const { return m_authUsername; }
    void setAuthUsername(std::optional<QString> value) { m_authUsername = std::move(value); }
    const std::optional<QString>& authPassword() const { return m_authPassword; }
    void setAuthPassword(std::optional<QString> value) { m_authPassword = std::move(value); }

private:
    PrintServiceSoapResponse call(int row, const QByteArray& body);

    QUrl m_address;
    QString m_hostAsTyped;
    double m_defaultTimeout = 30.0;
    double m_totalTimeout = 120.0;
    std::optional<QList<QNetworkCookie>> m_cookies;
    bool m_logXMLInOut = false;
    std::optional<QString> m_authUsername;
    std::optional<QString> m_authPassword;
};
