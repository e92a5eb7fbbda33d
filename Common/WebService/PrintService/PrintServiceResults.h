#pragma once

#include <QString>
#include <optional>

// The service's three status tables: a status word to its code (from 1, "OK" is 1 in each; 0 for
// no word or a word outside the table). Words are compared exactly, with case.
qint32 PrintService_CmsResResult_enumFromString(const std::optional<QString>& word);
qint32 PrintService_ResourceResult_enumFromString(const std::optional<QString>& word);
qint32 PrintService_ServiceResult_enumFromString(const std::optional<QString>& word);
