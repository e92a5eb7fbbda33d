/*
 * Creates the extended reader over a record that it opens and owns or merely borrows, and looks up
 * localised option texts under a key joined from both keywords.
 */
#include "FernQuill/PpdFileExt.h"

#include "Common/AppUtil.h"

std::unique_ptr<PpdFileExt> PpdFileExt::initWithContentsOfFile(const QString& path)
{
    ppd_file_s* ppd = openPath(path);
    return ppd ? std::unique_ptr<PpdFileExt>(new PpdFileExt(ppd, true)) : nullptr;
}

std::unique_ptr<PpdFileExt> PpdFileExt::initWithPpdFile(ppd_file_s* ppd)
{
    return std::unique_ptr<PpdFileExt>(new PpdFileExt(ppd, false));
}

QString PpdFileExt::localizedOptionKeyword(const QString& mainKeyword, const QString& optionKeyword)
{
    return BSLocalizedString(mainKeyword + u':' + optionKeyword);
}
