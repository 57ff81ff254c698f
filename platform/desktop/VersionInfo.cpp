/*
 * Serves the program's own version strings through Windows-style version-info calls.
 * SetOwnVersionInfo keeps a pointer and a count in file-scope state. The size and read calls
 * rebuild a block of zero-ended name/value pairs from that state on every call, and only for the
 * running executable's own path; VerQueryValue searches such a block. A caller first asks for the
 * size and then reads with that size, so the registered table must not change between the two
 * calls.
 */
#include "platform/desktop/VersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const TVersionValue* OwnValues = nullptr;
int OwnCount = 0;

bool IsOwnFile(const QString& FileName)
{
    if (FileName.isEmpty() || !QCoreApplication::instance())
        return false;
    const QFileInfo own(QCoreApplication::applicationFilePath());
    const QFileInfo asked(FileName);
    // canonicalFilePath is empty for a file that does not exist, so exists() keeps two empty
    // results from counting as the same file.
    return own.canonicalFilePath() == asked.canonicalFilePath() && asked.exists();
}

// The block holds each value as its path and its text, both in UTF-8 and each ended by a zero.
QByteArray OwnBlock()
{
    QByteArray block;
    for (int i = 0; i < OwnCount; ++i) {
        block.append(OwnValues[i].Name);
        block.append('\0');
        block.append(OwnValues[i].Value);
        block.append('\0');
    }
    return block;
}

QString Normalized(QString path)
{
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    return path;
}

} // namespace

void SetOwnVersionInfo(const TVersionValue* Values, int Count)
{
    OwnValues = Count > 0 ? Values : nullptr;
    // A null table or a count of 0 or less leaves OwnCount at 0, which makes every file report no
    // version information.
    OwnCount = Values ? qMax(Count, 0) : 0;
}

quint32 GetFileVersionInfoSize(const QString& FileName)
{
    if (OwnCount == 0 || !IsOwnFile(FileName))
        return 0;
    return quint32(OwnBlock().size());
}

bool GetFileVersionInfo(const QString& FileName, quint32 Size, QByteArray& Data)
{
    if (OwnCount == 0 || !IsOwnFile(FileName))
        return false;
    const QByteArray block = OwnBlock();
    // A Size smaller than the block fails and leaves Data as it was.
    if (quint32(block.size()) > Size)
        return false;
    Data = block;
    return true;
}

bool VerQueryValue(const QByteArray& Block, const QString& SubBlock, QString& Value)
{
    const QString wanted = Normalized(SubBlock);
    const QList<QByteArray> parts = Block.split('\0');
    // Split leaves an empty piece after the last zero; pairs are whole before it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (Normalized(QString::fromUtf8(parts[i])).compare(wanted, Qt::CaseInsensitive) == 0) {
            Value = QString::fromUtf8(parts[i + 1]);
            return true;
        }
    }
    return false;
}
