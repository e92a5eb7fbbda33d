#include "FuzzSupport.h"

#include "FernQuill/ScriptArguments.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

// The arguments of a "drop files" command as the endpoint hands them over (a property list), and
// the input as the "printOption" text itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const QByteArray input = FuzzSupport::bytes(data, size);
    (void)ScriptArguments::parsePrintOption(QString::fromUtf8(input));
    const std::optional<Platform::PlistValue> value = Platform::PropertyList::read(input);
    if (!value || !value->isDict())
        return 0;
    static Platform::UserDefaults defaults(QStringLiteral("org.fernharbour.fuzz"));
    ScriptArguments arguments;
    arguments.load(value->toDict());
    for (const char16_t* key : {u"isPrintWithoutDlg", u"isPassPrintOrderDlg", u"isSameSettingForNext"})
        (void)arguments.boolValueForKey(QString::fromUtf16(key), defaults);
    (void)arguments.destination();
    (void)arguments.profileName(true);
    (void)arguments.printOptionTags();
    return 0;
}
