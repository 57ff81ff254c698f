// Reads any bytes as the recent-files list. Every entry is one line, and the list the program
// writes back from them reads again as the same entries.

#include "FuzzApp.h"

#include "editor/fMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = FuzzFile(QStringLiteral("Skiftra.mru"));
    WriteInput(file, data, size);
    const QStringList list = ReadRecentFiles(file);
    QByteArray written;
    for (const QString& entry : list) {
        if (entry.contains(u'\r') || entry.contains(u'\n'))
            __builtin_trap();
        written += entry.toUtf8() + "\r\n";
    }
    WriteInput(file, reinterpret_cast<const uint8_t*>(written.constData()), size_t(written.size()));
    if (ReadRecentFiles(file) != list)
        __builtin_trap();
    return 0;
}
