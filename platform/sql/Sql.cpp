#include "platform/sql/Sql.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

EDatabaseError::EDatabaseError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), FMessage(message), FCode(code)
{}

ESqliteError::ESqliteError(const QString& message, int extendedCode, const QString& reason)
    : EDatabaseError(message, extendedCode & 0xff), FExtendedCode(extendedCode), FReason(reason)
{}

namespace {

// What the user reads of an error SQLite reported on a database file: a Swedish sentence that
// says what happened to which file, followed by SQLite's own reason.
QString SqliteErrorMessage(int extendedCode, const QString& fileName, const QString& reason)
{
    const QString file =
        fileName.isEmpty() ? QStringLiteral("databasen") : QStringLiteral("\"%1\"").arg(fileName);
    QString what;
    switch (extendedCode & 0xff) {
    case SQLITE_READONLY:
        what = QStringLiteral("Filen %1 kan inte ändras: filen eller dess mapp är skrivskyddad.");
        break;
    case SQLITE_CANTOPEN:
        what = QStringLiteral(
            "Filen %1 kan inte öppnas för att skrivas: mappen kan vara skrivskyddad eller saknas.");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("Disken är full: ändringarna i filen %1 kunde inte skrivas.");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("Filen %1 kunde inte läsas eller skrivas; disken kan vara full eller skadad.");
        break;
    case SQLITE_CORRUPT:
        what = QStringLiteral("Filen %1 är skadad.");
        break;
    case SQLITE_NOTADB:
        what = QStringLiteral("Filen %1 är ingen databas.");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("Filen %1 används just nu av ett annat program.");
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        what = QStringLiteral("Behörighet saknas för filen %1.");
        break;
    case SQLITE_NOMEM:
        what = QStringLiteral("Minnet räckte inte till arbetet med filen %1.");
        break;
    case SQLITE_CONSTRAINT:
        what = QStringLiteral("En ändring i filen %1 bryter mot en regel i databasen.");
        break;
    case SQLITE_TOOBIG:
        what = QStringLiteral("Ett värde är för stort för filen %1.");
        break;
    default:
        what = QStringLiteral("Ett fel uppstod i databasen %1.");
    }
    return what.arg(file) + QStringLiteral(" (SQLite: %1)").arg(reason);
}

ESqliteError FileError(int extendedCode, const QString& fileName, const QString& reason)
{
    return ESqliteError(SqliteErrorMessage(extendedCode, fileName, reason), extendedCode, reason);
}

QByteArray NativePath(const QString& fileName)
{
    return QFile::encodeName(fileName);
}

// Whether the process may read the file; only a refusal of the permission counts as no.
bool Readable(const QString& fileName)
{
    const int fd = ::open(NativePath(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != EACCES && errno != EPERM;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSqlDatabase

TSqlDatabase::~TSqlDatabase()
{
    Close();
}

void TSqlDatabase::Open(const QString& fileName)
{
    Close();
    // A compaction in another copy of the program puts a new file under the name when it is done; a
    // connection opened on the file it replaced would write to a deleted file. Should the name come
    // to refer to another file while we open it, we open again.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        // SQLite would report a missing file only as "unable to open"; say what is wrong instead.
        const QFileInfo info(fileName);
        TFileIdentity before;
        if (!info.exists() || !FileIdentityOf(fileName, before))
            throw EDatabaseError(QStringLiteral("Filen \"%1\" finns inte.").arg(fileName), dbeFileNotFound);
        if (!info.isFile())
            throw EDatabaseError(QStringLiteral("\"%1\" är ingen fil.").arg(fileName), dbeFileNotFound);
        // SQLite reports a file it may not read as one it cannot open, which reads like damage;
        // say what it is, so that no one replaces a sound file for it.
        if (!Readable(fileName))
            throw EDatabaseError(
                QStringLiteral("Filen \"%1\" kan inte läsas: behörighet att läsa filen saknas.")
                    .arg(fileName),
                dbeNotReadable);
        FUseLock.AcquireShared(before, fileName);
        try {
            OpenWithFlags(fileName, SQLITE_OPEN_READWRITE);
        } catch (...) {
            Close();
            throw;
        }
        TFileIdentity after;
        if (FileIdentityOf(fileName, after) && after == before)
            return;
        Close();
        if (attempt == Attempts)
            throw EDatabaseError(
                QStringLiteral("Filen \"%1\" byttes ut medan den öppnades. Försök igen.").arg(fileName));
    }
}

void TSqlDatabase::Create(const QString& fileName)
{
    Close();
    OpenWithFlags(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void TSqlDatabase::OpenWithFlags(const QString& fileName, int flags)
{
    sqlite3* handle = nullptr;
    const int rc =
        sqlite3_open_v2(NativePath(fileName).constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        sqlite3_close(handle);
        throw FileError(code, fileName, reason);
    }
    FHandle = handle;
    FFileName = fileName;
    sqlite3_extended_result_codes(FHandle, 1);
    sqlite3_busy_timeout(FHandle, BusyTimeoutMs);
    // Every file opened here may come from someone else (cases are exchanged between counsel and
    // clients): the schema may not be written around SQLite, and functions named in the file's
    // schema run only when they cannot reach outside the database.
    sqlite3_db_config(FHandle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(FHandle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    try {
        // sqlite3_open_v2 does not read the file; a cheap read of the schema tells at once whether
        // it is a database at all.
        {
            TSqlStatement probe(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            probe.Step();
        }

        // SQLite opens a file it may not write to read-only without a word, and so, once it has
        // read the header, a file of a format version it reads but does not write; a case file
        // that cannot take the user's changes must not be opened at all.
        if (sqlite3_db_readonly(FHandle, "main") == 1)
            throw EDatabaseError(QStringLiteral("Filen \"%1\" är skrivskyddad.").arg(fileName),
                                 dbeReadOnlyFile);

        // One closed file must hold the whole database: keep the rollback journal.
        const QString mode = SelectValue(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
        if (mode == QLatin1String("wal"))
            ExecScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const ESqliteError& e) {
        Close();
        const bool notADatabase = e.Code() == SQLITE_NOTADB || e.Code() == SQLITE_CORRUPT;
        const QString what = notADatabase ? QStringLiteral("Filen \"%1\" kan inte läsas som en databas: %2")
                                          : QStringLiteral("Databasen \"%1\" kan inte öppnas: %2");
        throw ESqliteError(what.arg(fileName, e.Reason()), e.ExtendedCode(), e.Reason());
    } catch (...) {
        Close();
        throw;
    }
}

void TSqlDatabase::Close()
{
    if (!FHandle) {
        FUseLock.Release();
        return;
    }
    // Statements left prepared would keep the file open; finalize them so that the file can be
    // moved or replaced once this returns.
    const auto statements = FStatements;
    for (TSqlStatement* statement : statements)
        statement->Finalize();
    FStatements.clear();
    sqlite3_close_v2(FHandle);
    FHandle = nullptr;
    // Only now that SQLite has let go of the file may a compaction move it.
    FUseLock.Release();
}

void TSqlDatabase::ThrowLastError(const QString& context) const
{
    QString reason = QString::fromUtf8(sqlite3_errmsg(FHandle));
    if (!context.isEmpty())
        reason = context + QStringLiteral(": ") + reason;
    const int code = sqlite3_extended_errcode(FHandle);
    throw FileError(code, FFileName, reason);
}

void TSqlDatabase::CheckWritable()
{
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("Databasen är inte öppen."), dbeNotOpen);
    // The file's user version sits in its first page: writing it back unchanged is the smallest
    // change there is, and no table, index or trigger of the file has a say in it. SQLite writes
    // nothing into the file before the commit, so the rollback leaves it as it was.
    try {
        ExecScript(QStringLiteral("BEGIN IMMEDIATE"));
        const qint64 version = SelectValue(QStringLiteral("PRAGMA user_version")).toLongLong();
        ExecScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
        ExecScript(QStringLiteral("ROLLBACK"));
    } catch (const ESqliteError& e) {
        if (!sqlite3_get_autocommit(FHandle))
            sqlite3_exec(FHandle, "ROLLBACK", nullptr, nullptr, nullptr);
        // A full disk or a failing write is no lasting state of the file: the save that meets it
        // reports it, and the case can still be read meanwhile.
        const int code = e.Code();
        if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_PERM)
            return;
        const QString folder = QFileInfo(FFileName).absolutePath();
        throw EDatabaseError(QStringLiteral("Filen \"%1\" kan inte ändras: filen eller mappen \"%2\" är "
                                            "skrivskyddad. (SQLite: %3)")
                                 .arg(FFileName, folder, e.Reason()),
                             dbeReadOnlyFile);
    }
}

void TSqlDatabase::ExecScript(const QString& sql)
{
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("Databasen är inte öppen."), dbeNotOpen);
    char* error = nullptr;
    const int rc = sqlite3_exec(FHandle, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString reason = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        const int code = sqlite3_extended_errcode(FHandle);
        throw FileError(code, FFileName, reason);
    }
}

int TSqlDatabase::Execute(const QString& sql, const QVariantList& params)
{
    TSqlStatement statement(*this, sql);
    statement.BindAll(params);
    return statement.Execute();
}

QVariant TSqlDatabase::SelectValue(const QString& sql, const QVariantList& params)
{
    TSqlStatement statement(*this, sql);
    statement.BindAll(params);
    if (!statement.Step() || statement.ColumnCount() == 0)
        return {};
    return statement.ColumnValue(0);
}

qint64 TSqlDatabase::LastInsertRowId() const
{
    return FHandle ? sqlite3_last_insert_rowid(FHandle) : 0;
}

qint64 TSqlDatabase::TotalChanges() const
{
    return FHandle ? sqlite3_total_changes64(FHandle) : 0;
}

// ---------------------------------------------------------------------------------------------
// TSqlStatement

namespace {

bool OnlyBlanksAndComments(const char* tail)
{
    const char* p = tail;
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v' || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/'))
                ++p;
            if (*p)
                p += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

TSqlStatement::TSqlStatement(TSqlDatabase& db, const QString& sql) : FDb(&db), FSql(sql)
{
    if (!db.FHandle)
        throw EDatabaseError(QStringLiteral("Databasen är inte öppen."), dbeNotOpen);
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db.FHandle, text.constData(), int(text.size()) + 1, &FStmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        db.ThrowLastError(QString());
    }
    if (!FStmt)
        throw EDatabaseError(QStringLiteral("SQL-texten innehåller ingen sats."), dbeNoResultSet);
    if (tail && !OnlyBlanksAndComments(tail)) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw EDatabaseError(QStringLiteral("SQL-texten innehåller mer än en sats."), dbeMultipleStatements);
    }
    db.FStatements.insert(this);
}

TSqlStatement::~TSqlStatement()
{
    Finalize();
}

void TSqlStatement::Finalize()
{
    if (!FStmt)
        return;
    sqlite3_finalize(FStmt);
    FStmt = nullptr;
    FDb->FStatements.erase(this);
}

void TSqlStatement::CheckValid() const
{
    if (!FStmt)
        throw EDatabaseError(QStringLiteral("Databasen är stängd."), dbeNotOpen);
}

void TSqlStatement::Bind(int index, const QVariant& value)
{
    CheckValid();
    int rc = SQLITE_OK;
    if (value.isNull() && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        rc = sqlite3_bind_null(FStmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(FStmt, index, value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong v = value.toULongLong();
            if (v > qulonglong(std::numeric_limits<qint64>::max()))
                rc = sqlite3_bind_double(FStmt, index, double(v));
            else
                rc = sqlite3_bind_int64(FStmt, index, qint64(v));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(FStmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(FStmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = sqlite3_bind_text(FStmt, index, value.toDate().toString(Qt::ISODate).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(FStmt, index, DateTimeToIsoText(value.toDateTime()).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(FStmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        FDb->ThrowLastError(QStringLiteral("Parameter %1").arg(index));
}

void TSqlStatement::BindAll(const QVariantList& values)
{
    CheckValid();
    if (values.size() != ParameterCount())
        throw EDatabaseError(QStringLiteral("Satsen väntar %1 parametrar men fick %2.")
                                 .arg(ParameterCount())
                                 .arg(values.size()),
                             dbeInvalidOperation);
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values.at(i));
}

int TSqlStatement::ParameterCount() const
{
    CheckValid();
    return sqlite3_bind_parameter_count(FStmt);
}

bool TSqlStatement::Step()
{
    CheckValid();
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset so that a failed write releases its locks at once; the error stays readable.
    const QString reason = QString::fromUtf8(sqlite3_errmsg(FDb->FHandle));
    const int code = sqlite3_extended_errcode(FDb->FHandle);
    sqlite3_reset(FStmt);
    throw FileError(code, FDb->FFileName, reason);
}

int TSqlStatement::Execute()
{
    const qint64 before = FDb->TotalChanges();
    while (Step()) {
    }
    return int(FDb->TotalChanges() - before);
}

void TSqlStatement::Reset()
{
    CheckValid();
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

int TSqlStatement::ColumnCount() const
{
    CheckValid();
    return sqlite3_column_count(FStmt);
}

QString TSqlStatement::ColumnName(int column) const
{
    CheckValid();
    return QString::fromUtf8(sqlite3_column_name(FStmt, column));
}

QString TSqlStatement::ColumnDeclType(int column) const
{
    CheckValid();
    const char* type = sqlite3_column_decltype(FStmt, column);
    return type ? QString::fromUtf8(type) : QString();
}

QVariant TSqlStatement::ColumnValue(int column) const
{
    CheckValid();
    switch (sqlite3_column_type(FStmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(FStmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(FStmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(FStmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(FStmt, column)));
    }
    default:
        return {};
    }
}

static_assert(TSqlStatement::ckInteger == SQLITE_INTEGER && TSqlStatement::ckFloat == SQLITE_FLOAT &&
              TSqlStatement::ckText == SQLITE_TEXT && TSqlStatement::ckBlob == SQLITE_BLOB &&
              TSqlStatement::ckNull == SQLITE_NULL);

TSqlStatement::TColumnKind TSqlStatement::ColumnKind(int column) const
{
    return TColumnKind(sqlite3_column_type(FStmt, column));
}

qint64 TSqlStatement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(FStmt, column);
}

double TSqlStatement::ColumnDouble(int column) const
{
    return sqlite3_column_double(FStmt, column);
}

QByteArrayView TSqlStatement::ColumnBytes(int column, TColumnKind kind) const
{
    // The text or blob first, then its size: asking the size first could convert the value twice.
    const void* data =
        kind == ckBlob ? sqlite3_column_blob(FStmt, column) : sqlite3_column_text(FStmt, column);
    return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(FStmt, column));
}

bool TSqlStatement::IsReadOnly() const
{
    CheckValid();
    return sqlite3_stmt_readonly(FStmt) != 0;
}

// ---------------------------------------------------------------------------------------------

QString DateTimeToIsoText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QTime time = value.time();
    if (time == QTime(0, 0))
        return value.date().toString(Qt::ISODate);
    if (time.msec() == 0)
        return value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    return value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QDateTime IsoTextToDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() == 10) {
        const QDate date = QDate::fromString(t, Qt::ISODate);
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    if (t.size() < 16 || (t.at(10) != QLatin1Char('T') && t.at(10) != QLatin1Char(' ')))
        return {};
    const QDate date = QDate::fromString(t.left(10), Qt::ISODate);
    const QTime time = QTime::fromString(t.mid(11), Qt::ISODateWithMs);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}
