// Reads any bytes as the settings file, then writes one key and reads the file again: the key
// must read back as written, and every other key of the section as it read before. Nothing may
// be lost, whatever code page or line ends the file has: no value read holds a replacement
// character that the file does not hold.

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString& Path()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir();
        std::atexit([] { QDir(Path()).removeRecursively(); });
        return d;
    }();
    static const QString path = dir->filePath(QStringLiteral("Skiftra.ini"));
    return path;
}

// The value as a read gives it back: one line, blanks and tabs off its ends.
QString AsRead(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype a = 0, b = value.size();
    while (a < b && (value.at(a) == u' ' || value.at(a) == u'\t'))
        ++a;
    while (b > a && (value.at(b - 1) == u' ' || value.at(b - 1) == u'\t'))
        --b;
    return value.mid(a, b - a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(Path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            abort();
    }
    TIniFile ini(Path());
    const QStringList keys = {QStringLiteral("Databas"), QStringLiteral("Tmp"), QStringLiteral("MinaMallar"),
                              QStringLiteral("Timtaxa"), QStringLiteral("FloatFormat")};
    QStringList before;
    for (const QString& key : keys) {
        before << ini.ReadString(QStringLiteral("Skiftra"), key, QStringLiteral("<saknas>"));
        // Reading invents no replacement character: a byte that is not UTF-8 is a character of the
        // old code page, also at the end of a line.
        if (before.last().contains(QChar(0xFFFD)) && !bytes.contains("\xEF\xBF\xBD"))
            __builtin_trap();
    }
    (void)ini.ReadInteger(QStringLiteral("Skiftra"), QStringLiteral("Timtaxa"), 0);

    // The value written: the input's last line, as a user's folder name would be.
    const QString value = QString::fromUtf8(bytes.mid(bytes.lastIndexOf('\n') + 1).left(200));
    try {
        ini.WriteString(QStringLiteral("Skiftra"), QStringLiteral("Databas"), value);
    } catch (const EIniFileException&) {
        __builtin_trap(); // a writable file in a folder of our own
    }
    if (ini.ReadString(QStringLiteral("Skiftra"), QStringLiteral("Databas"), QString()) != AsRead(value))
        __builtin_trap();
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (ini.ReadString(QStringLiteral("Skiftra"), keys.at(i), QStringLiteral("<saknas>")) != before.at(i))
            __builtin_trap();
    }
    return 0;
}
