// Scripts of ours: the tokenizer, the statement reader and the open-handler evaluation, and the
// string-literal reader as the exact inverse of the escaping on the same text.
#include "Platform/AppleScriptString.h"
#include "Platform/ScriptParser.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Platform;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    ScriptParser::parse(text, {QStringLiteral("/dropped/a.pdf"), QStringLiteral("/dropped/b \"c\".ps")}, &error);
    ScriptParser::applicationPath(text);

    const QString literal = AppleScriptString::literal(text);
    qsizetype pos = 0;
    const std::optional<QString> read = AppleScriptString::read(literal, pos);
    if (!read || *read != text || pos != literal.size())
        __builtin_trap();
    return 0;
}
