// Shared kinds of the data layer: field types, dataset states, the events a dataset sends to its
// data sources, and the silent abort.
#pragma once

#include "platform/sql/Sql.h"

#include <QVariant>

#include <exception>

// A value that holds nothing: invalid or null.
inline bool IsNullVariant(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// A value of a numeric kind (booleans included, as SQLite stores them).
inline bool IsNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

enum TFieldType
{
    ftUnknown,  // a computed query column: the value keeps the type SQLite gives it
    ftInteger,  // 32-bit signed integer
    ftFloat,    // 64-bit floating point
    ftString,   // text of at most Size characters
    ftMemo,     // text of any length
    ftDateTime, // ISO text in the file, "2024-03-05" or "2024-03-05T13:45:00"
};

enum TDataSetState
{
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
};

enum TDataEvent
{
    deFieldChange,     // a field of the current row got a new value; the field goes along
    deRecordChange,    // the current row's values changed as a whole
    deDataSetChange,   // rows were added, removed or refetched
    deDataSetScroll,   // another row became current
    deLayoutChange,    // the fields changed
    deUpdateRecord,    // the row is about to be written: controls write their pending values
    deUpdateState,     // the state changed (inactive, browse, edit, insert)
    deCheckBrowseMode, // the dataset is about to leave the edit or insert state
};

// A silent exception: it ends the operation that raised it (a deletion that a BeforeDelete
// handler declines, for instance) and the application's default handler shows nothing for it.
class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort()
{
    throw EAbort();
}

// Maps a declared SQLite column type onto a field type: "INTEGER" ftInteger, "VARCHAR(n)" or
// "TEXT(n)" ftString of size n, "TEXT" without a size ftMemo, "DOUBLE"/"REAL"/"FLOAT" ftFloat,
// "DATETIME"/"DATE" ftDateTime; anything else ftUnknown.
TFieldType FieldTypeFromDeclType(const QString& declType, int* size = nullptr);
QString FieldTypeName(TFieldType type);
