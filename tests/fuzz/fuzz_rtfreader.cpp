// Reads any bytes as RTF. Input that is not RTF must end in ERtfError, never in a crash or a
// hang; whatever is read must convert its tokens, write, and read again.

#include "documents/TemplateTokens.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/rtf/WPRichText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    TRtfDocument doc;
    try {
        TRtfReader().Read(input, doc);
    } catch (const ERtfError&) {
        return 0;
    }
    ConvertTemplateTokens(&doc, 77, nullptr, QStringLiteral("["), QStringLiteral("]"), QStringLiteral(":"),
                          QStringLiteral("#"));
    DeleteParWithEmptyFields(doc.Body());
    const QByteArray written = TRtfWriter().Write(doc);
    // every group we write is closed again, whatever came in
    if (!RtfGroupsBalanced(written))
        __builtin_trap();
    // What we write is always readable: the reader's limits (a row's cells among them) hold for the
    // writer too, so a refusal here is a finding.
    TRtfDocument again;
    try {
        TRtfReader().Read(written, again);
    } catch (const ERtfError&) {
        __builtin_trap();
    }
    // added to a document with tables of its own (twice, so that lists and fonts collide), what
    // is written stays whole
    TRtfDocument host;
    TRtfReader().Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}{\\colortbl;\\red1\\green2\\blue3;}"
                      "{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01-;}\\f1}\\listid1}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 x\\par}",
                      host);
    host.Append(again, true, true);
    host.Append(again, false, false);
    if (!RtfGroupsBalanced(TRtfWriter().Write(host)))
        __builtin_trap();
    TRtfWriter w;
    w.NoMergeFields = true;
    (void)w.Write(again);
    return 0;
}
