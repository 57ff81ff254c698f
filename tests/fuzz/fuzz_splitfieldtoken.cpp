// Splits any text as a field, band and group token, and converts it as a template line.

#include "documents/TemplateTokens.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int mode = 0; mode < 3; ++mode) {
        const TFieldTokenParts parts = SplitFieldToken(mode, text);
        if (parts.Name.size() > text.size() || parts.Code.size() > text.size())
            __builtin_trap();
    }
    TRtfDocument doc;
    for (const QString& line : text.split(QLatin1Char('\n')))
        doc.Body()->AppendPar()->Insert(0, line, TCharAttr());
    ConvertTemplateTokens(&doc, 77, nullptr, QStringLiteral("["), QStringLiteral("]"), QStringLiteral(":"),
                          QStringLiteral("#"));
    return 0;
}
