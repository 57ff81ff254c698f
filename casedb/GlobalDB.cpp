#include "casedb/GlobalDB.h"

#include "casedb/fDataModule.h"
#include "foundation/Global.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/sql/Sql.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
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

TCaseFileStepHook CaseFileStepHook = nullptr;

void CaseFileStep(const char* Step)
{
    if (CaseFileStepHook)
        CaseFileStepHook(Step);
}

QString DamagedCaseFileText(const QString& FileName, const QString& Detail)
{
    if (Detail.isEmpty())
        return QStringLiteral("Filen \"%1\" är skadad och kan inte användas som skiftra.").arg(FileName);
    return QStringLiteral("Filen \"%1\" är skadad och kan inte användas som skiftra: %2.")
        .arg(FileName, Detail);
}

namespace {

// Whether SQLite's integrity check finds the open database whole. An index that disagrees with its
// table, which the lighter quick check does not look for, counts as damage: the sums are read from
// the index and the lists from the table.
bool IsWhole(TSqlDatabase& db)
{
    try {
        // The first row says "ok" when nothing is wrong; otherwise the rows describe the damage.
        return db.SelectValue(QStringLiteral("PRAGMA integrity_check(1)")).toString() == QLatin1String("ok");
    } catch (const ESqliteError& e) {
        // Damage so severe that the check itself cannot read past it.
        if (e.Code() != SQLITE_CORRUPT && e.Code() != SQLITE_NOTADB && e.Code() != SQLITE_IOERR)
            throw;
        return false;
    }
}

// Schema text compared without the blanks, quotes and letter case that do not change its meaning.
QString NormalizedSql(const QString& sql)
{
    QString result;
    for (const QChar c : sql)
        if (!c.isSpace() && c != QLatin1Char('"') && c != QLatin1Char('`') && c != QLatin1Char('[') &&
            c != QLatin1Char(']'))
            result += c.toUpper();
    return result;
}

const TTableDef* FindTable(const std::vector<TTableDef>& tables, const QString& name)
{
    for (const TTableDef& t : tables)
        if (name.compare(t.name(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The statement that makes the program's own table. The counter table is reached by the position of
// its columns only, so there the file's own names stand in for the program's.
QString OwnTableSql(TSqlDatabase& db, const TTableDef& def)
{
    if (def.name() != QLatin1String("System"))
        return def.createSql();
    TTableDef named = def;
    TSqlStatement info(db, QStringLiteral("SELECT name FROM pragma_table_xinfo('System') ORDER BY cid"));
    QStringList names;
    while (info.Step())
        names << info.ColumnValue(0).toString();
    if (names.size() != qsizetype(def.Columns.size()))
        return def.createSql();
    std::vector<QByteArray> keep;
    keep.reserve(named.Columns.size());
    for (size_t i = 0; i < named.Columns.size(); ++i) {
        keep.push_back(names[qsizetype(i)].toUtf8());
        named.Columns[i].Name = keep.back().constData();
    }
    return named.createSql();
}

// What makes a table of the file differ from the program's own, in the user's words.
QString TableDifference(TSqlDatabase& db, const TTableDef& def)
{
    QStringList names, types;
    {
        TSqlStatement info(db, QStringLiteral("SELECT name, type FROM pragma_table_xinfo(?) ORDER BY cid"));
        info.BindAll({def.name()});
        while (info.Step()) {
            names << info.ColumnValue(0).toString();
            types << info.ColumnValue(1).toString();
        }
    }
    const QString table = def.name();
    for (const TColumnDef& c : def.Columns) {
        const auto found = std::find_if(names.begin(), names.end(), [&](const QString& n) {
            return n.compare(c.name(), Qt::CaseInsensitive) == 0;
        });
        if (found == names.end())
            return QStringLiteral("tabellen %1 saknar fältet %2").arg(table, c.name());
        const QString type = types[found - names.begin()];
        if (type.compare(c.declaredType(), Qt::CaseInsensitive) != 0)
            return QStringLiteral("fältet %2 i tabellen %1 har typen %3 i stället för %4")
                .arg(table, c.name(), type.isEmpty() ? QStringLiteral("(ingen)") : type, c.declaredType());
    }
    for (const QString& n : names)
        if (def.indexOf(n) < 0)
            return QStringLiteral("tabellen %1 har fältet %2, som inte hör dit").arg(table, n);
    return QStringLiteral("tabellen %1 är inte uppbyggd som programmets egen").arg(table);
}

// Refuses what in a file's schema would run statements of the file's own (triggers, views, virtual
// tables), and, when exact, every table and index that the program's own file of this kind does not
// have in just that shape, and, when complete, a table of its that is missing. SQLite's own tables
// (automatic indexes, statistics) are its business.
void CheckSchema(TSqlDatabase& db, const std::vector<TTableDef>& tables, bool exact, bool complete,
                 const std::function<QString(const QString&)>& refuse)
{
    struct TEntry
    {
        QString Type, Name, Table, Sql;
    };
    std::vector<TEntry> entries;
    {
        TSqlStatement list(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
        while (list.Step())
            entries.push_back({list.ColumnValue(0).toString(), list.ColumnValue(1).toString(),
                               list.ColumnValue(2).toString(), list.ColumnValue(3).toString()});
    }
    auto fail = [&](const QString& what) {
        throw EDatabaseError(refuse(what), dbeForeignFile);
    };
    for (const TEntry& e : entries) {
        if (e.Name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (e.Type == QLatin1String("trigger"))
            fail(QStringLiteral("den innehåller utlösaren (trigger) %1, som skulle ändra data på egen hand")
                     .arg(e.Name));
        if (e.Type == QLatin1String("view"))
            fail(QStringLiteral("den innehåller vyn %1").arg(e.Name));
        if (e.Type == QLatin1String("table") &&
            NormalizedSql(e.Sql).startsWith(QLatin1String("CREATEVIRTUAL")))
            fail(QStringLiteral("den innehåller den virtuella tabellen %1").arg(e.Name));
        if (!exact)
            continue;
        const TTableDef* def = FindTable(tables, e.Table);
        if (!def)
            fail(QStringLiteral("den innehåller tabellen %1, som inte hör dit").arg(e.Table));
        if (e.Type == QLatin1String("table")) {
            if (NormalizedSql(e.Sql) != NormalizedSql(OwnTableSql(db, *def)))
                fail(TableDifference(db, *def));
        } else if (e.Type == QLatin1String("index")) {
            const QStringList own = def->schemaSql().mid(1);
            const bool known = std::any_of(own.begin(), own.end(), [&](const QString& sql) {
                return NormalizedSql(sql) == NormalizedSql(e.Sql);
            });
            if (!known)
                fail(QStringLiteral("den innehåller indexet %1, som inte hör dit").arg(e.Name));
        }
    }
    if (!exact || !complete)
        return;
    for (const TTableDef& t : tables) {
        const bool present = std::any_of(entries.begin(), entries.end(), [&](const TEntry& e) {
            return e.Type == QLatin1String("table") && e.Name.compare(t.name(), Qt::CaseInsensitive) == 0;
        });
        if (!present)
            fail(QStringLiteral("tabellen %1 saknas").arg(t.name()));
    }
}

QString CaseRefusal(const QString& FileName, const QString& what)
{
    return QStringLiteral("Filen \"%1\" är ingen skiftrafil: %2. Filen har inte ändrats.")
        .arg(FileName, what);
}

// The version in the counter row, reached by its position like every column of that row.
int StoredVersion(TSqlDatabase& db)
{
    TSqlStatement row(db, QStringLiteral("SELECT * FROM System LIMIT 1"));
    if (!row.Step() || row.ColumnCount() < 3)
        return 0;
    const QVariant value = row.ColumnValue(2);
    if (value.typeId() == QMetaType::Double)
        return int(std::clamp(value.toDouble(), double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Amounts are stored as floating-point numbers (or not at all) and property classes as the whole
// numbers 1 to 4 (or not at all: a conversion leaves no class for an older file without the column).
// Anything else was not written by the program, and the sums, which read it as SQL does, would
// disagree with the lists, which show it as it stands.
void CheckStoredValues(TSqlDatabase& db, const QString& FileName)
{
    for (const TTableDef& t : CaseTables()) {
        QStringList wrong;
        for (const TColumnDef& c : t.Columns)
            if (c.Type == TColumnType::Double)
                wrong << QStringLiteral("typeof(%1) NOT IN ('real', 'null')").arg(c.name());
        const bool classed = t.indexOf(u"ESlagID") >= 0;
        if (classed)
            wrong << QStringLiteral(
                "typeof(ESlagID) NOT IN ('integer', 'null') OR ESlagID NOT BETWEEN 1 AND 4");
        if (wrong.isEmpty())
            continue;
        TSqlStatement find(db,
                           QStringLiteral("SELECT quote(%1) FROM %2 WHERE %3 LIMIT 1")
                               .arg(t.Columns.front().name(), t.name(), wrong.join(QStringLiteral(" OR "))));
        if (find.Step())
            throw EDatabaseError(DamagedCaseFileText(
                FileName,
                QStringLiteral("tabellen %1 har %2 som programmet inte sparar (posten med %3 %4)")
                    .arg(t.name(),
                         classed ? QStringLiteral("belopp eller egendomsslag") : QStringLiteral("belopp"),
                         t.Columns.front().name(), find.ColumnValue(0).toString())));
    }
}

} // namespace

void CheckCaseFileIntegrity(TSqlDatabase& db, const QString& FileName)
{
    if (!IsWhole(db))
        throw EDatabaseError(DamagedCaseFileText(FileName));
}

int CheckCaseFile(TSqlDatabase& db, const QString& FileName)
{
    CheckCaseFileIntegrity(db, FileName);
    const auto refuse = [&](const QString& what) {
        return CaseRefusal(FileName, what);
    };
    // Nothing of the file is read as a table before it is known that reading runs no statement of its.
    CheckSchema(db, CaseTables(), false, false, refuse);
    const int version = StoredVersion(db);
    if (version > CaseFileVersion)
        throw EDatabaseError(
            QStringLiteral(
                "Filen \"%1\" är gjord av en nyare version av programmet: den har version %2, och "
                "det här programmet läser skiftror till och med version %3. Filen har inte ändrats.")
                .arg(FileName)
                .arg(version)
                .arg(CaseFileVersion),
            dbeForeignFile);
    if (version == CaseFileVersion) {
        CheckSchema(db, CaseTables(), true, true, refuse);
        CheckStoredValues(db, FileName);
    }
    return version;
}

void CheckAddressBook(TSqlDatabase& db, const QString& FileName)
{
    if (!IsWhole(db))
        throw EDatabaseError(QStringLiteral("Filen \"%1\" är skadad.").arg(FileName));
    // A book without a table of its own holds no addresses there: the opening of that table calls it
    // damaged, and replacing it loses nothing.
    CheckSchema(db, AddressTables(), true, false, [&](const QString& what) {
        return QStringLiteral("Filen \"%1\" är inget adressregister: %2").arg(FileName, what);
    });
    db.CheckWritable();
    RaiseCounterToHighestID(db);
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
    // Without a counter row the next identifier would be 1, whatever the rows hold.
    if (highest > 0 && db.SelectValue(QStringLiteral("SELECT count(*) FROM System")).toLongLong() == 0) {
        db.Execute(QStringLiteral("INSERT INTO System (%1) VALUES (?)").arg(counter), {highest});
        return;
    }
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
    CaseFileStep("compact-copied");
    // One rename replaces the case whole: at no moment is its name without a case behind it. A
    // rename that fails leaves the case as it was and the copy under the temporary name.
    if (::rename(Native(temp).constData(), Native(FileName).constData()) != 0)
        return true;
    CaseFileStep("compact-replaced");
    SyncPath(QFileInfo(FileName).absolutePath(), true);
    return true;
}

namespace {

// Whether a file is a database SQLite reads whole.
bool IsWholeDatabase(const QString& file)
{
    if (!IsRegularFile(file))
        return false;
    try {
        TSqlDatabase db;
        db.Open(file);
        return IsWhole(db);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString RestoreInterruptedCompaction(const QString& FileName)
{
    if (FileName.size() < 3 || EntryExists(FileName))
        return {};
    const QString temp = CompactTempName(FileName);
    const QString backup = CompactBackupName(FileName);
    // The backup is the case file itself, moved aside untouched; the compacted copy under the
    // temporary name was complete and on the disk before the case was moved aside. Either is the
    // whole case, the original first.
    for (const QString& copy : {backup, temp}) {
        if (!IsWholeDatabase(copy) || !MoveFileNoReplace(copy, FileName))
            continue;
        SyncPath(QFileInfo(FileName).absolutePath(), true);
        // A compacted copy left beside the restored original would block every later compaction.
        if (copy == backup && IsRegularFile(temp))
            ::unlink(Native(temp).constData());
        return copy;
    }
    return {};
}

bool CaseFileExistsOrRestorable(const QString& FileName)
{
    if (QFileInfo::exists(FileName))
        return true;
    if (FileName.size() < 3)
        return false;
    return IsWholeDatabase(CompactBackupName(FileName)) || IsWholeDatabase(CompactTempName(FileName));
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
