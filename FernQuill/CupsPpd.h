#pragma once

#include <QByteArray>
#include <QString>

struct ppd_file_s;
struct ppd_option_s;
struct ppd_choice_s;

// The one place that calls libcups' PPD interface (deprecated there, gone in libcups 3). The
// records it hands out are read directly by PpdFile.
class CupsPpd {
public:
    // The PPD read from the open descriptor (left open), or nullptr; a failure is logged with
    // libcups' reason and line, under the name given.
    static ppd_file_s* open(int fd, const QString& nameForLog);
    static void close(ppd_file_s* ppd);
    // Options are found ignoring case.
    static ppd_option_s* findOption(ppd_file_s* ppd, const char* keyword);
    // The number of conflicts after marking.
    static int markOption(ppd_file_s* ppd, const char* keyword, const char* choice);
    static ppd_choice_s* findMarkedChoice(ppd_file_s* ppd, const char* keyword);
};
