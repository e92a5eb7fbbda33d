/*
 * Recognizes a document's kind by comparing its first bytes with built-in signature tests. Loading
 * collects kind descriptions from a bundle's property lists into one shared array, and both
 * lookups walk that array from the front. A description supplies the number and the name, and the
 * name picks the test, so a kind is detected only when a loaded entry and a built-in test agree on
 * it. Until loading has run the array is empty: detection then gives 0 and naming gives the
 * localized unknown text.
 */
#include "Common/AppFileType.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Platform/Bundle.h"
#include "Platform/OutsideFile.h"
#include "Platform/PropertyList.h"
#include "Platform/SharedInstance.h"

#include <QFileInfo>
#include <QtEndian>

#include <array>

using namespace Qt::StringLiterals;
using namespace PreferenceKeys;

namespace {

using SignatureTest = bool (*)(const QByteArray&);

// The match is exact and case-sensitive. A name without a built-in test gives nullptr, which the
// caller must check before calling.
SignatureTest signatureTestNamed(const QString& name)
{
    // Built once, on the first call. The array size has to grow with each added row.
    static const std::array<std::pair<QString, SignatureTest>, 9> tests{{
        {u"JPEG"_s, &AppFileType::_IsJPEG},
        {u"SunRaster"_s, &AppFileType::_IsSunRaster},
        {u"TIFF"_s, &AppFileType::_IsTIFF},
        {u"BMP"_s, &AppFileType::_IsBMP},
        {u"PNG"_s, &AppFileType::_IsPNG},
        {u"PDF"_s, &AppFileType::_IsPDF},
        {u"PS"_s, &AppFileType::_IsPS},
        {u"EPS"_s, &AppFileType::_IsEPS},
        {u"XWD"_s, &AppFileType::_IsXWD},
    }};
    for (const auto& [testName, test] : tests) {
        if (testName == name)
            return test;
    }
    return nullptr;
}

bool beginsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char expected : prefix) {
        // Plain char may be signed, so a 0xFF byte could read as -1 and never equal 255 without
        // the cast.
        if (static_cast<unsigned char>(bytes[i++]) != expected)
            return false;
    }
    return true;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Steps over one or more digits at pos; false when there is none.
bool skipDigits(const QByteArray& bytes, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < bytes.size() && isAsciiDigit(bytes[pos]))
        ++pos;
    return pos > start;
}

// "<digits>.<digits>" at pos; on success pos is just past the minor digits.
bool skipVersion(const QByteArray& bytes, qsizetype& pos)
{
    // On failure pos may already have moved, so callers give up instead of trying again from it.
    if (!skipDigits(bytes, pos) || pos >= bytes.size() || bytes[pos] != '.')
        return false;
    ++pos;
    return skipDigits(bytes, pos);
}

// The PostScript header "%!PS-Adobe-<major>.<minor>"; pos ends past the minor digits.
bool postScriptHeader(const QByteArray& bytes, qsizetype& pos)
{
    static const QByteArray header = "%!PS-Adobe-"_ba;
    // The 11-character prefix and a version such as "3.0" take 14 bytes; the minimum of 15 asks
    // for one more after them.
    if (bytes.size() < 15 || !bytes.startsWith(header))
        return false;
    pos = header.size();
    return skipVersion(bytes, pos);
}

// The caller must make sure that offset + 4 bytes exist; nothing is checked here.
quint32 bigEndianAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace

AppFileType& AppFileType::sharedInstance()
{
    return Platform::SharedInstance<AppFileType>::get();
}

void AppFileType::loadFileTypePlugIns()
{
    loadFileTypePlugIns(BSPrincipalBundle());
}

// Entries are appended without clearing earlier ones, and their order decides which test is tried
// first.
void AppFileType::loadFileTypePlugIns(const Platform::Bundle& bundle)
{
    for (const QString& path : bundle.pathsForResourcesOfType(u"plist"_s)) {
        if (!QFileInfo(path).fileName().startsWith(kFileTypeResourcePrefix))
            continue;
        const auto plist = Platform::PropertyList::readFile(path);
        const Platform::PlistValue* info = plist ? plist->toDict().find(kFileTypeInfo) : nullptr;
        if (info && info->isDict())
            _fileTypeInfoArray.push_back(info->toDict());
    }
}

int AppFileType::fileTypeFromPath(const QString& path) const
{
    // The document's head only, and only from a regular file: opening a FIFO would block until
    // someone writes to it.
    const Platform::OutsideFile file = Platform::readOutsideFile(path, kHeadBytes, {.headOnly = true});
    const QByteArray& head = file.bytes;
    if (head.isEmpty())
        return 0;
    for (const auto& entry : _fileTypeInfoArray) {
        const Platform::PlistValue* name = entry.find(kFileTypeString);
        const Platform::PlistValue* number = entry.find(kFileType);
        // An entry lacking its name or number ends the whole search, so kinds listed after it are
        // not tried.
        if (!name || !number)
            return 0;
        const SignatureTest test = signatureTestNamed(name->toString());
        // An entry whose name has no built-in test is passed over and the search goes on.
        if (test && test(head))
            return number->toInt();
    }
    return 0;
}

QString AppFileType::stringFromFileType(int fileType) const
{
    for (const auto& entry : _fileTypeInfoArray) {
        const Platform::PlistValue* number = entry.find(kFileType);
        if (!number)
            break;
        // The first entry with the number wins when several share it.
        if (number->toInt() == fileType) {
            const Platform::PlistValue* name = entry.find(kFileTypeString);
            return name ? name->toString() : BSLocalizedString(kStrUnknown);
        }
    }
    return BSLocalizedString(kStrUnknown);
}

bool AppFileType::_IsJPEG(const QByteArray& bytes)
{
    return bytes.size() >= 5 && (beginsWith(bytes, {255, 216, 255, 224}) || beginsWith(bytes, {255, 217, 255, 224}) ||
                                 beginsWith(bytes, {255, 216, 255, 225}));
}

bool AppFileType::_IsSunRaster(const QByteArray& bytes)
{
    return bytes.size() >= 5 && beginsWith(bytes, {89, 166, 106, 149});
}

bool AppFileType::_IsTIFF(const QByteArray& bytes)
{
    // The two prefixes are the big-endian and little-endian forms of the same header.
    return bytes.size() >= 5 && (beginsWith(bytes, {'M', 'M', 0, 42}) || beginsWith(bytes, {'I', 'I', 42, 0}));
}

bool AppFileType::_IsBMP(const QByteArray& bytes)
{
    return bytes.size() >= 2 && bytes.startsWith("BM");
}

bool AppFileType::_IsPNG(const QByteArray& bytes)
{
    return bytes.size() >= 4 && beginsWith(bytes, {137, 80, 78, 71});
}

bool AppFileType::_IsPDF(const QByteArray& bytes)
{
    if (bytes.size() < 9 || !bytes.startsWith("%PDF-"))
        return false;
    // Starts just past "%PDF-"; for "%PDF-1.4" the version check ends at 8.
    qsizetype pos = 5;
    return skipVersion(bytes, pos);
}

bool AppFileType::_IsPS(const QByteArray& bytes)
{
    qsizetype pos = 0;
    // EPS files share the PostScript header, so they are excluded here; the answer then doesn't
    // depend on which kind is listed first.
    return postScriptHeader(bytes, pos) && !_IsEPS(bytes);
}

bool AppFileType::_IsEPS(const QByteArray& bytes)
{
    // A file with this binary prefix is accepted at once, without the text header.
    if (bytes.size() >= 4 && beginsWith(bytes, {197, 208, 211, 198}))
        return true;
    qsizetype pos = 0;
    if (!postScriptHeader(bytes, pos))
        return false;
    pos += 1; // the character between the two version marks, whatever it is
    // For "%!PS-Adobe-3.0 EPSF-3.0" pos is 14 after the header and 15 here. If the text ends
    // there, mid() gives an empty array and the test fails.
    if (bytes.mid(pos, 5) != "EPSF-")
        return false;
    pos += 5;
    return skipVersion(bytes, pos);
}

bool AppFileType::_IsXWD(const QByteArray& bytes)
{
    // This also keeps the four-byte reads below, the furthest at offset 36, inside the data.
    if (bytes.size() <= 100)
        return false;
    const quint32 version = bigEndianAt(bytes, 4);
    // The version is accepted in either byte order: 7, or 0x07000000 when stored little-endian.
    const bool isVersion7 = version == 7 || version == qbswap(quint32(7));
    const quint32 visualA = bigEndianAt(bytes, 28);
    return isVersion7 && visualA == bigEndianAt(bytes, 36) && visualA <= 1 && bigEndianAt(bytes, 0) > 100;
}
