/*
 * Turns a printer-list file into the destination for a run, in steps that each return nullopt on
 * refusal. readLines fetches the bytes under the owner and size rules and passes them to
 * linesFromBytes, which decodes and splits them. destinationFromLines then parses the first line
 * alone.
 */
#include "FernQuill/PrinterListFile.h"

#include "Common/PrinterListPath.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"
#include "Platform/TextCodec.h"

using namespace Qt::StringLiterals;

bool PrinterListFile::isPrinterListPath(const QString& path)
{
    return path.startsWith(PrinterListPath::kPrinterListPathPrefix);
}

std::optional<QStringList> PrinterListFile::readLines(const QString& path)
{
    // The file lies in a folder every user may write to: only this user's own file is read.
    const Platform::OutsideFile file =
        Platform::readOutsideFile(path, kMaxBytes, {.owner = Platform::OutsideFileRules::Owner::ThisUser});
    if (!file.isRead()) {
        Platform::Log::line(u"##### printer list not read: %1 (%2)"_s.arg(
            Platform::Log::nameForLog(path), Platform::outsideFileFailureText(file.failure)));
        return std::nullopt;
    }
    return linesFromBytes(file.bytes);
}

std::optional<QStringList> PrinterListFile::linesFromBytes(const QByteArray& bytes)
{
    // Checked here as well because bytes can come from callers other than readLines: 65536 bytes
    // pass, 65537 do not.
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    const std::optional<QString> text = Platform::TextCodec::decode(bytes, Platform::StringEncoding::UTF8);
    if (!text)
        return std::nullopt;
    // Empty parts are kept, so an empty text gives one empty line, not an empty list.
    return text->split(u'\n');
}

std::optional<DestinationInfo> PrinterListFile::destinationFromLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    std::optional<DestinationInfo> info = DestinationInfo::destinationInfoWithString(lines.first());
    if (!info || info->nbpZone().isEmpty())
        return std::nullopt;
    return info;
}
