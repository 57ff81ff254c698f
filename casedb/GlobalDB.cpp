#include "casedb/GlobalDB.h"

#include "casedb/fDataModule.h"
#include "foundation/Global.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/sql/Sql.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStyle>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

std::vector<int> FitColumnWidths(const std::vector<int>& widths, int index, const TGridFitMetrics& grid)
{
    std::vector<int> result = widths;
    const int count = int(widths.size());
    if (count == 0)
        return result;

    int used = 0;
    for (int w : widths)
        used += w;
    if (grid.ColLines)
        used += count;

    int room = grid.Width - grid.ScrollBarWidth;
    if (grid.Indicator) {
        room -= 11;
        if (grid.ColLines)
            room -= 1;
    }
    if (grid.SingleBorder)
        room -= grid.Ctl3D ? 4 : 2;

    if (index < 0 || index >= count) {
        if (used == 0)
            return result;
        const int percent = room * 100 / used;
        for (int& w : result)
            w = std::max(w * percent / 100, std::min(w, MinFitColumnWidth));
    } else {
        result[size_t(index)] = std::max(MinFitColumnWidth, widths[size_t(index)] + room - used);
    }
    return result;
}

namespace {

QString WithTilde(const QString& name, int fromEnd)
{
    if (name.size() < fromEnd)
        throw std::invalid_argument("case file name too short: " + name.toStdString());
    QString result = name;
    result[result.size() - fromEnd] = QLatin1Char('~');
    return result;
}

} // namespace

QString CompactTempName(const QString& caseFile)
{
    return WithTilde(caseFile, 3);
}

QString CompactBackupName(const QString& caseFile)
{
    return WithTilde(CompactTempName(caseFile), 2);
}

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Any directory entry under that name, a dangling link included, blocks it.
bool EntryExists(const QString& path)
{
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0;
}

// Renames a file without ever replacing an existing one: fails when the target exists.
bool MoveFileNoReplace(const QString& from, const QString& to)
{
    const QByteArray src = Native(from);
    const QByteArray dst = Native(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link refuses an existing target as well.
    if (::link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (EntryExists(to))
        return false;
    return ::rename(src.constData(), dst.constData()) == 0;
}

// Flushes a file, or a folder's entries, to the disk.
bool SyncPath(const QString& path, bool directory)
{
    const int fd = ::open(Native(path).constData(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool IsRegularFile(const QString& FileName)
{
    struct stat st;
    return ::stat(Native(FileName).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString DamagedCaseFileText(const QString& FileName)
{
    return QStringLiteral("Filen \"%1\" är skadad och kan inte användas som skiftra.").arg(FileName);
}

void CheckCaseFileIntegrity(TSqlDatabase& db, const QString& FileName)
{
    QString result;
    try {
        // The first row says "ok" when nothing is wrong; otherwise the rows describe the damage.
        result = db.SelectValue(QStringLiteral("PRAGMA quick_check(1)")).toString();
    } catch (const ESqliteError& e) {
        // Damage so severe that the check itself cannot read past it.
        if (e.Code() != SQLITE_CORRUPT && e.Code() != SQLITE_NOTADB && e.Code() != SQLITE_IOERR)
            throw;
    }
    if (result != QLatin1String("ok"))
        throw EDatabaseError(DamagedCaseFileText(FileName));
}

namespace {

QString QuotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The name of a table's first column.
QString FirstColumn(TSqlDatabase& db, const QString& table)
{
    return db
        .SelectValue(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid LIMIT 1"), {table})
        .toString();
}

} // namespace

void RaiseCounterToHighestID(TSqlDatabase& db)
{
    QStringList tables;
    {
        TSqlStatement list(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                              "name NOT LIKE 'sqlite!_%' ESCAPE '!'"));
        while (list.Step())
            tables << list.ColumnValue(0).toString();
    }
    qint64 highest = 0;
    for (const QString& table : tables) {
        // The counter's own column ends in "ID" as well, and is no record identifier.
        if (table.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
            continue;
        const QString column = FirstColumn(db, table);
        if (!column.endsWith(QLatin1String("ID")))
            continue;
        const QVariant value =
            db.SelectValue(QStringLiteral("SELECT max(CAST(%1 AS INTEGER)) FROM %2 WHERE typeof(%1) IN "
                                          "('integer', 'real')")
                               .arg(QuotedName(column), QuotedName(table)));
        if (!value.isNull())
            highest = std::max(highest, value.toLongLong());
    }
    highest = std::min<qint64>(highest, std::numeric_limits<qint32>::max());
    const QString counter = QuotedName(FirstColumn(db, QStringLiteral("System")));
    db.Execute(QStringLiteral("UPDATE System SET %1 = ? WHERE %1 IS NULL OR typeof(%1) NOT IN ('integer', "
                              "'real') OR %1 < ?")
                   .arg(counter),
               {highest, highest});
}

bool CompactCaseFile(const QString& CaseName)
{
    // Through a symbolic link the file it points to is compacted, and the link stays.
    const QString FileName = FileBehindLinks(CaseName);
    const QString temp = CompactTempName(FileName);
    if (EntryExists(temp))
        return false;
    {
        // A copy renamed onto one name of a file with several would leave the others on the old
        // file: such a file is not compacted.
        struct stat st;
        if (::stat(Native(FileName).constData(), &st) == 0 && st.st_nlink > 1)
            return false;
    }

    // Moving the file away from under a connection that still has it open, in this copy of the
    // program or another, would send that connection's later writes to a deleted file. The lock is
    // held until the moves are done; our own connection below only counts on it.
    TFileUseLock inUse;
    TFileIdentity identity;
    const bool exists = FileIdentityOf(FileName, identity);
    if (exists && !inUse.TryAcquireExclusive(identity))
        return false;

    try {
        TSqlDatabase db;
        db.Open(FileName);
        // Another file put under the name before the lock was ours is not the one that is locked.
        TFileIdentity opened;
        if (!exists || !FileIdentityOf(FileName, opened) || opened != identity)
            return false;
        struct stat caseStat;
        if (::stat(Native(FileName).constData(), &caseStat) != 0)
            throw EDatabaseError(QStringLiteral("Kunde inte läsa %1.").arg(FileName));
        // A damaged file would be copied as far as it can be read, and the copy would take its
        // place: what is left of the damage could no longer be seen, nor the file be mended.
        CheckCaseFileIntegrity(db, CaseName);
        db.Execute(QStringLiteral("VACUUM INTO ?"), {temp});
        db.Close();
        // The copy is made with the default rights for new files; it takes the case file's own, so
        // that a case kept from other users is not opened to them, nor one shared with a group
        // closed to it. Where the user may not give the copy the file's group, the group's rights
        // are not handed to another group instead.
        mode_t mode = caseStat.st_mode & 07777;
        if (::chown(Native(temp).constData(), uid_t(-1), caseStat.st_gid) != 0)
            mode &= ~mode_t(S_IRWXG);
        if (::chmod(Native(temp).constData(), mode) != 0)
            throw EDatabaseError(
                QStringLiteral("Kunde inte ge %1 samma rättigheter som %2.").arg(temp, FileName));
        // SQLite leaves the copy in the page cache; it must be on the disk before the case file is
        // moved aside for it.
        if (!SyncPath(temp, false))
            throw EDatabaseError(QStringLiteral("Kunde inte skriva %1 till disken.").arg(temp));
    } catch (...) {
        // Whatever lies under the temporary name now was made by this compaction: left behind, it
        // would block every later compaction of the case.
        ::unlink(Native(temp).constData());
        throw;
    }

    if (!EntryExists(temp))
        return true;
    const QString backup = CompactBackupName(FileName);
    if (!MoveFileNoReplace(FileName, backup))
        return true;
    if (MoveFileNoReplace(temp, FileName))
        ::unlink(Native(backup).constData());
    else
        MoveFileNoReplace(backup, FileName);
    SyncPath(QFileInfo(FileName).absolutePath(), true);
    return true;
}

int GetNextID()
{
    return DM->NextID();
}

int ExecuteSQL(const QString& SQL)
{
    try {
        DM->ADOQuery->Close();
        DM->ADOQuery->SetParams({});
        DM->ADOQuery->SetSQL(SQL);
        return DM->ADOQuery->ExecSQL();
    } catch (const ESqliteError&) {
        return -1;
    } catch (const EDatabaseError&) {
        return -2;
    } catch (...) {
        return -3;
    }
}

TGridFitMetrics GridFitMetrics(const TDBGrid* grid)
{
    TGridFitMetrics metrics;
    metrics.Width = grid->width();
    metrics.ScrollBarWidth = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    metrics.ColLines = grid->Options() & dgColLines;
    metrics.Indicator = grid->Options() & dgIndicator;
    metrics.SingleBorder = grid->frameShape() != QFrame::NoFrame;
    metrics.Ctl3D = grid->Ctl3D();
    return metrics;
}

void FitGridColumns(TDBGrid* grid, int index)
{
    if (!grid || grid->ColumnCount() == 0)
        return;
    std::vector<int> widths;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        widths.push_back(grid->ColumnWidth(i));
    const std::vector<int> fitted = FitColumnWidths(widths, index, GridFitMetrics(grid));
    for (int i = 0; i < grid->ColumnCount() && size_t(i) < fitted.size(); ++i)
        grid->SetColumnWidth(i, fitted[size_t(i)]);
}
