// A thin layer over the sqlite3 C API: one open database file, prepared statements that bind every
// value, and errors that carry their codes.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/sql/UseLock.h"

#include <set>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// Codes of the errors raised by this layer and by the datasets above it (the SQLite result codes
// travel in ESqliteError instead).
enum TDatabaseErrorCode
{
    dbeGeneral = 1,
    dbeFileNotFound,       // a database file that is to be opened does not exist
    dbeReadOnlyFile,       // the file could be opened for reading only
    dbeNotOpen,            // an operation on a closed database, statement or dataset
    dbeMultipleStatements, // more than one statement in a text meant for one
    dbeNoResultSet,        // a statement opened as a query returns no rows
    dbeFieldNotFound,      // a column or field name that does not exist
    dbeFieldTypeMismatch,  // a declared field whose column has another type
    dbeNotEditing,         // a write while the dataset is not editing or inserting
    dbeReadOnlyDataSet,    // a write to a dataset that cannot be modified
    dbeEmptyDataSet,       // an operation that needs a current row on an empty dataset
    dbeInvalidValue,       // a value that does not convert to the field's type, or is out of range
    dbeRecordNotFound,     // the row a bookmark or a write refers to is gone
    dbeInvalidFilter,      // a filter or sort text that cannot be read
    dbeInvalidOperation,   // an operation that the dataset's state does not allow
    dbeFileInUse,          // a file held by another copy of the program (a compaction) past the wait
    dbeNotReadable,        // a file the user may not read
    dbeForeignFile,        // a database of another shape than the program's own files
};

// Base of every database error. Derived from std::runtime_error so that a plain handler shows
// what() to the user; the message is kept as a QString too.
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString& message, int code = dbeGeneral);
    int Code() const { return FCode; }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
    int FCode;
};

// An error reported by SQLite itself. Code() holds the primary result code (SQLITE_BUSY, ...),
// ExtendedCode() the extended one.
class ESqliteError : public EDatabaseError
{
public:
    // message is what the user reads; reason is SQLite's own text that it was made from.
    ESqliteError(const QString& message, int extendedCode, const QString& reason);
    int ExtendedCode() const { return FExtendedCode; }
    // SQLite's own text of the error.
    QString Reason() const { return FReason; }

private:
    int FExtendedCode;
    QString FReason;
};

class TSqlStatement;

class TSqlDatabase
{
public:
    TSqlDatabase() = default;
    ~TSqlDatabase();
    TSqlDatabase(const TSqlDatabase&) = delete;
    TSqlDatabase& operator=(const TSqlDatabase&) = delete;

    // Opens an existing database file for reading and writing. Never creates a file: a missing
    // file, a file the user may not read, a file that is not a database and a file that could only
    // be opened read-only (its mode, or a format version SQLite reads but does not write) are
    // errors, and the file is left as it was. The file is outside input: SQLite's defensive
    // settings are on, and functions named in its schema run only when SQLite deems them harmless. The file
    // is marked as in use (TFileUseLock) until Close, so that no copy of the program compacts it away
    // meanwhile; while one is compacting it, Open waits up to TFileUseLock::WaitMs and then raises (code
    // dbeFileInUse).
    void Open(const QString& fileName);
    // Opens a database file for writing and creates it when it does not exist (for tools that build
    // new files). Does not mark the file as in use.
    void Create(const QString& fileName);
    // Finalizes every statement still prepared on this database, then closes the file.
    void Close();

    bool IsOpen() const { return FHandle != nullptr; }
    QString FileName() const { return FFileName; }
    sqlite3* Handle() const { return FHandle; }

    // Proves that a change can be written: one is made in a transaction and rolled back, so that
    // the rollback journal is created beside the file as every save creates it. A folder where
    // no journal can be created raises EDatabaseError (dbeReadOnlyFile) naming the folder; the file
    // is left byte for byte as it was. A write that fails otherwise (a full disk) raises nothing:
    // that is no lasting state of the file, and the save that meets it reports it.
    void CheckWritable();

    // Runs a text of statements without parameters (a schema, PRAGMAs).
    void ExecScript(const QString& sql);
    // Runs one statement with its parameters bound in order; returns the rows it changed.
    int Execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row of one statement, or a null variant when it returns no row.
    QVariant SelectValue(const QString& sql, const QVariantList& params = {});

    qint64 LastInsertRowId() const;
    qint64 TotalChanges() const;

    static constexpr int BusyTimeoutMs = 5000;

private:
    void OpenWithFlags(const QString& fileName, int flags);
    [[noreturn]] void ThrowLastError(const QString& context) const;

    friend class TSqlStatement;
    sqlite3* FHandle = nullptr;
    QString FFileName;
    std::set<TSqlStatement*> FStatements;
    TFileUseLock FUseLock;
};

class TSqlStatement
{
public:
    // Prepares exactly one statement; text after it other than blanks and comments is an error.
    TSqlStatement(TSqlDatabase& db, const QString& sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    // Binds by 1-based position: a null or invalid variant is NULL, integers and booleans are
    // integers, floating-point numbers reals, QString text, QByteArray blobs, QDate and QDateTime
    // ISO text ("2024-03-05", with "T13:45:00" only when a time of day is set).
    void Bind(int index, const QVariant& value);
    void BindAll(const QVariantList& values);
    int ParameterCount() const;

    // Steps once: true while a row is available.
    bool Step();
    // Steps to the end; returns the rows the statement changed.
    int Execute();
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    // The declared type of a result column that is a plain table column, else empty.
    QString ColumnDeclType(int column) const;
    // The value of a column of the current row: a null variant, qlonglong, double, QString or
    // QByteArray, as SQLite holds it.
    QVariant ColumnValue(int column) const;
    // The same without building a variant, for reading many rows: the value's kind, and for text
    // (UTF-8) and blobs its bytes, valid until the next step.
    enum TColumnKind
    {
        ckInteger = 1,
        ckFloat = 2,
        ckText = 3,
        ckBlob = 4,
        ckNull = 5,
    };
    TColumnKind ColumnKind(int column) const;
    qint64 ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    QByteArrayView ColumnBytes(int column, TColumnKind kind) const; // kind: ckText or ckBlob
    bool IsReadOnly() const;

    bool IsValid() const { return FStmt != nullptr; }

private:
    friend class TSqlDatabase;
    void Finalize();
    void CheckValid() const;
    TSqlDatabase* FDb;
    sqlite3_stmt* FStmt = nullptr;
    QString FSql;
};

// The text form in which dates are stored.
QString DateTimeToIsoText(const QDateTime& value);
// Reads "2024-03-05" or "2024-03-05T13:45:00" (also with a blank or with fractions of a second);
// an invalid QDateTime when the text is no such date.
QDateTime IsoTextToDateTime(const QString& text);
