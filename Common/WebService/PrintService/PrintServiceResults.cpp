/*
 * Turns the service's status words into numeric codes by their place in a fixed table. The three
 * public functions each hand their own table to one shared linear search, so the order of the
 * entries is the numbering. No state is kept between calls.
 */
#include "Common/WebService/PrintService/PrintServiceResults.h"

#include <iterator>

namespace {

// A code has meaning only with its table: RscExist is 3 here but 6 in kResourceResult.
constexpr const char* kCmsResResult[] = {
    "OK", "Error", "RscExist", "CalibTrayAssignError", "CalibStkAssignError", "CalibPrtPapsizeTooSmall",
};

// Words are matched as spelled here, Unsupperted included. An entry inserted in the middle shifts
// the code of each word after it.
constexpr const char* kResourceResult[] = {
    "OK",
    "Error",
    "RscSetMaxEntry",
    "RscMaxEntry",
    "RscSetNotExist",
    "RscExist",
    "RscNotExist",
    "RscModifyNG",
    "RscUsing",
    "DiskFull",
    "IllegalData",
    "RscLocked",
    "PatternNotExist",
    "UnmatchPatch",
    "UnknError",
    "Unsupperted",
    "Aborted",
    "AllocateError",
    "InifileError",
    "PressCovNonR",
    "PressCovNonG",
    "PressCovNonB",
    "PressCovNonW",
    "PressCovNonC",
    "PressCovNonM",
    "PressCovNonY",
    "PressCovNonK",
    "PrinterCovNonW",
    "PrinterCovNonC",
    "PrinterCovNonM",
    "PrinterCovNonY",
    "PrinterCovNonK",
    "PressNumberDifferent",
    "PrinterNumberDifferent",
    "IllegalParam",
    "IllegalProfile",
    "ReadError",
    "WriteError",
    "DataError",
    "IllegalDataFormat",
    "AdditionalCMYK",
    "InndevDataError",
    "OutdevDataError",
    "RetryError",
    "RetryErrorDetail",
    "IccMwpError",
    "FileCannotFeedBack",
    "MesfileError",
    "FbdeltaeToomuch",
    "FbprofFormatError",
    "IccVersionError",
};

// Error stands last here and gets 41, while in the other two tables it is 2.
constexpr const char* kServiceResult[] = {
    "OK",
    "InitializeError",
    "OutOfMemory",
    "ExceedClientCount",
    "DuplicateClientUniqueId",
    "HostNotAllowed",
    "JobNotFound",
    "JobOperationNotAllowed",
    "AlreadyRipped",
    "InvalidJobStatus",
    "ScheduleOperationError",
    "ScheduleColorManagementError",
    "ScheduleFontDownloadError",
    "FileNotFound",
    "FileLockError",
    "IniFileError",
    "DiskFull",
    "UnknownUserName",
    "UserAlreadyExist",
    "BadUserName",
    "BadPassword",
    "PasswordMismatch",
    "ExceedUserCount",
    "TooLongUserName",
    "TooLongPassword",
    "BadUserComment",
    "PatliteDefAccess",
    "UnknownPatlite",
    "PatliteAlreadyExist",
    "PatliteBadHost",
    "StopScheduling",
    "CategoryExisted",
    "CategorySelected",
    "AppleTalkNeedRebootAfp",
    "AppleTalkNeedRebootDriver",
    "CollectLogDuplicated",
    "JobProcError",
    "TagAlreadyExist",
    "ExceedTagCount",
    "RequestDuplicated",
    "Error",
};

// The array is taken by reference so that N is its entry count and a longer table needs no other
// change.
template <size_t N> qint32 lookUp(const char* const (&table)[N], const std::optional<QString>& word)
{
    // An empty optional must not be dereferenced below; an empty string is a word and simply finds
    // no match.
    if (!word)
        return 0;
    for (size_t i = 0; i < N; ++i) {
        // The index plus one keeps 0 free for no match: DiskFull, at index 9 of kResourceResult,
        // gives 10.
        if (*word == QLatin1StringView(table[i]))
            return qint32(i + 1);
    }
    return 0;
}

} // namespace

qint32 PrintService_CmsResResult_enumFromString(const std::optional<QString>& word)
{
    return lookUp(kCmsResResult, word);
}

qint32 PrintService_ResourceResult_enumFromString(const std::optional<QString>& word)
{
    return lookUp(kResourceResult, word);
}

qint32 PrintService_ServiceResult_enumFromString(const std::optional<QString>& word)
{
    return lookUp(kServiceResult, word);
}
