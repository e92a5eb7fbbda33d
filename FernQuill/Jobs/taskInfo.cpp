/*
 * Holds a job's settings and turns its print options into the text sent to the server. The options
 * are first converted to server tags, then written one by one, and the document and login names
 * are filled in where the tags lack them. The finished text is encoded in a single pass at the
 * end.
 */
#include "FernQuill/Jobs/taskInfo.h"

#include "Common/StringExtensions.h"
#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "FernQuill/Jobs/JobKeys.h"
#include "Platform/CocoaFormat.h"
#include "Platform/SystemInfo.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The CGI body separates its parameters with this text; every other caller passes two TABs.
const QString kUrlSeparator = u"&"_s;

// Missing, null and empty-string values all count as empty; a number counts as filled, even 0.
bool holdsNonEmpty(const Platform::PlistDict& tags, const QString& tag)
{
    const Platform::PlistValue* value = tags.find(tag);
    return value && !value->isNull() && !(value->isString() && value->toString().isEmpty());
}

QString tagEntry(const QString& tag, const Platform::PlistValue& value, bool urlMode, const QString& separator,
                 Platform::StringEncoding encoding)
{
    if (value.isString() && urlMode && !value.toString().isEmpty())
        return tag + u'=' + urlEncodedString(value.toString(), encoding) + separator;
    if (value.isNumber())
        return tag + u'=' + QString::number(value.toInt64()) + separator;
    return Platform::cocoaFormat(u"%@=%@%@"_s, tag, value, separator);
}

} // namespace

void taskInfo::copyFromParam(const QString* srcFilePath, const DestinationInfo* destination,
                             const Platform::PlistDict* printOption, bool serverSettingPriority, bool saveToFile)
{
    if (srcFilePath)
        _srcFilePath = *srcFilePath;
    if (destination)
        _destination = *destination;
    if (printOption)
        _printOption = *printOption;
    _isServerSettingPriority = serverSettingPriority;
    _isSaveToFile = saveToFile;
}

QByteArray taskInfo::buildPrintOptionChars(const QString& separator, const QString& extraString,
                                           Platform::StringEncoding encoding) const
{
    // The separator alone selects the mode: "&" turns URL-encoding on, any other text leaves
    // values as they are.
    const bool urlMode = separator == kUrlSeparator;
    const auto encoded = [&](const QString& text) { return urlMode ? urlEncodedString(text, encoding) : text; };
    const Platform::PlistDict tags = PrintOptionConverter::sharedInstance().toInputMgrFormat(_printOption);
    QString text;
    for (const auto& [tag, value] : tags) {
        const bool named = tag == JobKeys::kTagUserName || tag == JobKeys::kTagJobName;
        // An empty name is skipped here because the fallbacks below write that tag; otherwise it
        // would appear twice.
        if (named && !holdsNonEmpty(tags, tag))
            continue;
        text += tagEntry(tag, value, urlMode, separator, encoding);
    }
    QString documentName = QFileInfo(_srcFilePath).fileName();
    // The tag's presence is enough, whatever its value.
    if (tags.contains(JobKeys::kTagCalibrationJob))
        documentName = toAllowedForWindows(documentName, u" "_s);
    // With no tags, the separator "&", the path /tmp/a.ps and the login name ann, the text becomes
    // "JJN=a.ps&JUN=ann".
    if (!holdsNonEmpty(tags, JobKeys::kTagJobName))
        text += JobKeys::kTagJobName + u'=' + encoded(documentName) + separator;
    if (!holdsNonEmpty(tags, JobKeys::kTagUserName))
        text += JobKeys::kTagUserName + u'=' + encoded(Platform::SystemInfo::shared().loginName());
    // Appended without encoding or a separator of its own.
    if (!extraString.isNull())
        text += extraString;
    return Platform::TextCodec::encodeLossy(text, encoding);
}
