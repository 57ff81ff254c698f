// The layout of a case file and of the address book, in one place.
//
// Column order is part of the file format: document merge fields address a column by its 1-based
// position. The declared SQLite type of each column carries its kind and, for text, its size
// ("VARCHAR(50)"), so that a file can be checked against this list when a table is opened. The
// display attributes (label, width, formats, visibility, bounds) are those the grids and data-aware
// edits show the column with.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

enum class TColumnType
{
    Integer,  // 32-bit signed integer
    Text,     // text of at most Size characters
    Double,   // 64-bit floating point; every amount
    DateTime, // ISO text, "2024-03-05" or "2024-03-05T13:45:00"; NULL is an empty date
    Memo      // text of any length
};

struct TColumnDef
{
    const char* Name = "";
    TColumnType Type = TColumnType::Integer;
    int Size = 0;                // characters, text columns only
    const char* Label = nullptr; // shown instead of the name when set
    int DisplayWidth = 0;        // characters; 0 for the column's natural width
    const char* DisplayFormat = nullptr;
    const char* EditFormat = nullptr;
    bool Visible = true;
    double MinValue = 0; // both bounds 0: no bounds
    double MaxValue = 0;

    QString name() const { return QString::fromUtf8(Name); }
    QString label() const { return QString::fromUtf8(Label ? Label : Name); }
    QString displayFormat() const { return DisplayFormat ? QString::fromUtf8(DisplayFormat) : QString(); }
    QString editFormat() const { return EditFormat ? QString::fromUtf8(EditFormat) : QString(); }
    // The declared SQLite type: "INTEGER", "VARCHAR(n)", "DOUBLE", "DATETIME" or "TEXT".
    QString declaredType() const;
};

struct TIndexDef
{
    const char* Name = "";
    std::vector<const char*> Columns;
};

struct TTableDef
{
    const char* Name = "";
    std::vector<TColumnDef> Columns;
    // The sums by class read only the index of class and amount, not every row of a large table.
    std::vector<TIndexDef> Indexes = {};

    QString name() const { return QString::fromUtf8(Name); }
    QStringList columnNames() const;
    // Position of a column, or -1.
    int indexOf(QStringView column) const;
    const TColumnDef& column(QStringView name) const; // throws std::out_of_range for an unknown name
    // "CREATE TABLE Name (Col TYPE, ...)"; the names are our own and need no quoting.
    QString createSql() const;
    // The table and its indexes: the statements that make the table in a new file.
    QStringList schemaSql() const;
};

// Version written into the System table of a new case; files below it are converted when opened.
constexpr int CaseFileVersion = 1100;
// Date written into the System row of the new-case template.
inline constexpr const char* CaseTemplateDate = "2024-01-01";

// The eleven tables of a case file: Ant, Skf, Hus, LottArvingar, LottSkifte, Person1, Person2, Skuld,
// System, Tid, Tillg.
const std::vector<TTableDef>& CaseTables();
// The two tables of the address book: Adress and System.
const std::vector<TTableDef>& AddressTables();

// A table of the case file or of the address book by name; throws std::out_of_range when unknown.
const TTableDef& CaseTable(QStringView name);
const TTableDef& AddressTable(QStringView name);
