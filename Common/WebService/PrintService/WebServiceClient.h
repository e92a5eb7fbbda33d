#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The print server's resource lists as rows of strings, one query per list. Every query takes
// the server address; none means no query was made (no address, or a host application that may
// not talk to the server), an empty list a query that failed or found nothing. Failures are
// logged, never raised. A query runs on the calling thread and blocks it (see PrintServiceSoap).
class WebServiceClient {
public:
    using Rows = QList<QStringList>;

    std::optional<Rows> getStackerInfoList(const QString& address);
    std::optional<Rows> getFeederInfoList(const QString& address);
    std::optional<Rows> getDeviceList(const QString& address);
    std::optional<Rows> getPrePostDeviceList(const QString& address);
    std::optional<Rows> getJobFolderList(const QString& address);
    std::optional<Rows> getCmsSpotGetAllListData(const QString& address);
    std::optional<Rows> getSpotColorAllInfoListData(const QString& address);
    std::optional<Rows> getColorSubstList(const QString& address);
    std::optional<Rows> GetJobResourceList(const QString& address, int resourceType);
    std::optional<Rows> getCalibFileList(const QString& address);
    std::optional<Rows> getDensityAdjustProfileList(const QString& address);
    std::optional<Rows> getUserTrcProfileList(const QString& address);
    std::optional<Rows> getFontList(const QString& address);
    std::optional<Rows> getOutputProfileFileList(const QString& address, int type);
    std::optional<Rows> getRGBInputProfileFileList(const QString& address);
    std::optional<Rows> getCMYKInputProfileFileList(const QString& address, int type);
    std::optional<Rows> getDeviceLinkFileList(const QString& address);

    // False in a host application named like a document viewer that must not reach the server.
    static bool isCommunicationPossible();

    // Time limits of every query's call, in seconds (tests shorten them).
    static void setTimeouts(double idle, double total);
};
