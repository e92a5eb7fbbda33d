#pragma once

// Names the job queue and the job tasks read: string-table keys of the progress window, the
// tasks' status texts, alerts and exceptions, the print-option tags they add, and the user
// defaults of the progress window.
#include <QString>

namespace JobKeys {

using namespace Qt::StringLiterals;

// Progress window.
inline const QString kProgressWindowAutosaveName = u"ProgressWindow"_s;
inline const QString kStrFile = u"File"_s;
inline const QString kStrSize = u"Size"_s;
inline const QString kStrStatus = u"Status"_s;
inline const QString kStrCancel = u"Cancel"_s;
inline const QString kStrAbort = u"Abort"_s;
inline const QString kStrContinue = u"Continue"_s;
inline const QString kMsgAbortSend = u"msgAbortSend"_s;

// Status texts and captions of the tasks.
inline const QString kStrJobStart = u"strJobStart"_s;
inline const QString kStrExaminePAPStataus = u"strExaminePAPStataus"_s;
inline const QString kStrPrinterIsBusy = u"strPrinterIsBusy"_s;
inline const QString kStrConnectPAP = u"strConnectPAP"_s;
inline const QString kStrSendHeader = u"strSendHeader"_s;
inline const QString kStrSendPrintOption = u"strSendPrintOption"_s;
inline const QString kStrSendRawDataTag = u"strSendRawDataTag"_s;
inline const QString kStrSendRawData = u"strSendRawData"_s;
inline const QString kStrAttemptQuitJob = u"strAttemptQuitJob"_s;
inline const QString kStrJobEnd = u"strJobEnd"_s;
inline const QString kStrProgressWinTitleSuffix = u"strProgressWinTitleSuffix"_s;
inline const QString kStrSentBytesSuffix = u"strSentBytesSuffix"_s;
inline const QString kStrSaveToFile = u"strSaveToFile"_s;
inline const QString kStrSaveRawData = u"strSaveRawData"_s;
inline const QString kStrSavedBytesSuffix = u"strSavedBytesSuffix"_s;
inline const QString kFmtSavePanelTitle = u"fmtSavePanelTitle"_s;

// Exception names and reasons.
inline const QString kFileNotFound = u"File not found"_s;
inline const QString kMsgFileNotFound = u"msgFileNotFound"_s;
inline const QString kTimeError = u"Time Error"_s;
inline const QString kMsgTimeOutError = u"msgTimeOutError"_s;
inline const QString kHttpError = u"Http Error"_s;
inline const QString kMsgHttpNetworkError = u"msgHttpNetworkError"_s;
inline const QString kMsgHttpInvalidPrinter = u"msgHttpInvalidPrinter"_s;
inline const QString kMsgHttpServerError = u"msgHttpServerError"_s;
// FQ_END went out whole but its answer was lost or failed: the job may be on the server.
inline const QString kMsgHttpEndNotConfirmed = u"msgHttpEndNotConfirmed"_s;
inline const QString kMsgCouldNotConnectToPrinter = u"msgCouldNotConnectToPrinter"_s;
inline const QString kMsgPrinterNotReady = u"msgPrinterNotReady"_s;
inline const QString kAppleTalkError = u"AppleTalk Error"_s;
// The printer refused the job's header, options, length or data: the job is not printed whole.
inline const QString kMsgPapSendRefused = u"msgPapSendRefused"_s;
inline const QString kFmtFailToOpenFile = u"fmtFailToOpenFile"_s;
inline const QString kCantCreateFile = u"Can't create file"_s;
inline const QString kFmtFailToCreateFile = u"fmtFailToCreateFile"_s;

// Print-option tags that the job record adds when the options lack them.
inline const QString kTagJobName = u"JJN"_s;
inline const QString kTagUserName = u"JUN"_s;
inline const QString kTagCalibrationJob = u"CALIB_JOB"_s;

} // namespace JobKeys
