/*
 * Passes PPD calls straight to libcups, adding only a log line when a file cannot be opened; the
 * record from open serves the other calls until close frees it.
 */
#include "FernQuill/CupsPpd.h"

#include "Platform/Log.h"

#include <cups/ppd.h>

using namespace Qt::StringLiterals;

ppd_file_s* CupsPpd::open(int fd, const QString& nameForLog)
{
    ppd_file_t* ppd = ppdOpenFd(fd);
    if (!ppd) {
        int line = 0;
        // Asked before another ppdOpen call, which would replace the stored status and line.
        const ppd_status_t status = ppdLastError(&line);
        Platform::Log::line(u"##### ppdOpenFile(%1): %2 at line %3"_s.arg(
            nameForLog, QString::fromUtf8(ppdErrorString(status)), QString::number(line)));
    }
    return ppd;
}

void CupsPpd::close(ppd_file_s* ppd)
{
    ppdClose(ppd);
}

ppd_option_s* CupsPpd::findOption(ppd_file_s* ppd, const char* keyword)
{
    return ppdFindOption(ppd, keyword);
}

int CupsPpd::markOption(ppd_file_s* ppd, const char* keyword, const char* choice)
{
    return ppdMarkOption(ppd, keyword, choice);
}

ppd_choice_s* CupsPpd::findMarkedChoice(ppd_file_s* ppd, const char* keyword)
{
    return ppdFindMarkedChoice(ppd, keyword);
}
