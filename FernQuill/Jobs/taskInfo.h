#pragma once

#include "FernLoft/DestinationInfo.h"
#include "Platform/AbortToken.h"
#include "Platform/PlistValue.h"
#include "Platform/TextCodec.h"

#include <QByteArray>
#include <QString>

// One queued job. The queue owns it until its job has ended; the job's task reads it by address
// on its worker thread, so nothing changes a record while its task runs.
class taskInfo {
public:
    taskInfo() = default;

    // Copies each of path, destination and options that is given (nullptr keeps the old value)
    // and sets both flags.
    void copyFromParam(const QString* srcFilePath, const DestinationInfo* destination,
                       const Platform::PlistDict* printOption, bool serverSettingPriority, bool saveToFile);

    const QString& srcFilePath() const { return _srcFilePath; }
    const DestinationInfo& destination() const { return _destination; }
    const Platform::PlistDict& printOption() const { return _printOption; }
    bool isServerSettingPriority() const { return _isServerSettingPriority; }
    bool isSaveToFile() const { return _isSaveToFile; }
    // The job's abort handle: the queue sets it when the user aborts, so that the task's blocked
    // request ends at once. The one part of a record that changes while its task runs.
    Platform::AbortToken& requestAbort() const { return m_requestAbort; }

    // The print-option text: each server tag of the options as "TAG=value" followed by the
    // separator, then the document name as "JJN" and the login name as "JUN" (nothing after it)
    // unless the tags hold them. With the separator "&" (the CGI body) text values are
    // URL-encoded in the encoding. Encoded lossily in the encoding.
    QByteArray buildPrintOptionChars(const QString& separator, const QString& extraString,
                                     Platform::StringEncoding encoding) const;

private:
    QString _srcFilePath;
    DestinationInfo _destination;
    Platform::PlistDict _printOption;
    bool _isServerSettingPriority = false;
    bool _isSaveToFile = false;
    mutable Platform::AbortToken m_requestAbort;
};
