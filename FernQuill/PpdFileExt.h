#pragma once

#include "FernQuill/PpdFile.h"

// The PPD reader that the pane host creates for the printer PPD and hands to the pane plug-ins;
// it answers every query as PpdFile does.
class PpdFileExt : public PpdFile {
public:
    static std::unique_ptr<PpdFileExt> initWithContentsOfFile(const QString& path);
    static std::unique_ptr<PpdFileExt> initWithPpdFile(ppd_file_s* ppd);

    // The application's localised text for the key "<mainKeyword>:<optionKeyword>".
    static QString localizedOptionKeyword(const QString& mainKeyword, const QString& optionKeyword);

private:
    using PpdFile::PpdFile;
};
