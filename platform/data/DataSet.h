// Datasets: the rows of a table or of a query, read whole into memory when opened, with a current
// row, the edit and insert states, filter, sort and bookmarks. A table writes every posted row
// straight into the file by the row's identity (its rowid, or the key of a table without one); a
// query is read-only.
#pragma once

#include "platform/data/DB.h"
#include "platform/data/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TConnection;
class TDataSource;

// One cached row: its values in field order and its identity in the table (its key; none for a
// query row and for a new row that is not yet posted). A large case holds hundreds of thousands of
// rows, so a row is one packed block (each value a kind byte and its bytes, text as UTF-8) rather
// than a variant per value.
class TRecord
{
public:
    // A value as it is packed: read without building a variant.
    struct TItem
    {
        enum TKind : quint8
        {
            kNull,
            kInteger,
            kReal,
            kText,
            kBlob,
        };
        TKind Kind = kNull;
        qint64 Integer = 0;
        double Real = 0;
        const char* Bytes = nullptr; // text (UTF-8) or blob
        qsizetype Size = 0;
    };

    TRecord() = default;
    TRecord(const QVariantList& key, const QVector<QVariant>& values) { Assign(key, values); }

    int ValueCount() const;
    TItem Item(int index) const; // a Null item outside 0 .. ValueCount() - 1
    QVariant Value(int index) const;
    QVector<QVariant> Values() const;
    QVariantList Key() const;
    bool HasKey() const;
    // Whether the row's key is that key (numbers by value, whatever their kind).
    bool KeyIs(const QVariantList& key) const;
    void Assign(const QVariantList& key, const QVector<QVariant>& values);
    // Builds the row from a statement's current row: its key columns, then its value columns.
    void Assign(const TSqlStatement& statement, const int* keyColumns, int keyCount, const int* valueColumns,
                int valueCount);

    qint64 Seq = 0; // place in the table's order, for going back to it when a sort is removed

private:
    const char* FindItem(int index) const;
    std::unique_ptr<char[]> FData; // value count and key count (16 bits each), values, key
};
using TRecordPtr = std::shared_ptr<TRecord>;

// A bookmark names a row: the cached row itself while it lives, and its key, so that the row is
// found again after a requery.
struct TBookmark
{
    std::weak_ptr<TRecord> Record;
    QVariantList Key;
    bool IsEmpty() const { return Record.expired() && Key.isEmpty(); }
};

enum TLocateOption
{
    loCaseInsensitive = 1,
    loPartialKey = 2,
};

class TDataSet
{
public:
    using TDataSetEvent = std::function<void(TDataSet*)>;

    explicit TDataSet(TConnection* connection = nullptr);
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    TConnection* Connection() const { return FConnection; }
    void SetConnection(TConnection* connection);
    QString Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

    // Opening and closing. Close drops a pending edit or insert without writing it.
    void Open();
    void Close();
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    // Posts or drops a pending edit as a move does, reads the rows again (with filter and sort)
    // and makes the first row current.
    void Requery();
    TDataSetState State() const { return FState; }
    virtual bool CanModify() const { return false; }

    // Fields. Fields declared before the dataset opens are the dataset's only fields; each must
    // exist in the table with a compatible type or the open fails. Without declared fields every
    // column of the table or query becomes a field when the dataset opens (and those fields end
    // with the dataset's close).
    TField* AddField(const QString& fieldName, TFieldType dataType, int size = 0);
    int FieldCount() const { return int(FFields.size()); }
    TField* Field(int index) const;                    // raises EDatabaseError outside 0 .. FieldCount() - 1
    TField* FindField(const QString& fieldName) const; // by name, letter case ignored; or null
    TField* FieldByName(const QString& fieldName) const; // raises EDatabaseError when missing
    QStringList FieldNames() const;

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance); // returns the rows actually moved
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    int RecordCount() const; // rows passing the filter, a new unposted row included
    bool IsEmpty() const;
    int RecNo() const; // the current row from 1; 0 without one
    void SetRecNo(int value);

    // Editing.
    void Append();
    void Insert();
    // Starts editing the current row; on an empty dataset it starts a new row instead.
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return FModified; }
    // Asks the data-aware controls to write their pending values into the fields.
    void UpdateRecord();
    // Posts a modified row and drops an unmodified one, as every move does.
    void CheckBrowseMode();

    // Filter on column values: comparisons "Column op value" (op one of = <> < > <= >=, value a
    // number or text in single quotes) joined by AND and OR. Rows that a post makes fall outside
    // the filter stay until the filter is applied again (a new filter, Filtered, Requery).
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);

    // Sort order: column names separated by commas, each optionally followed by ASC or DESC. Text
    // compares in Swedish order without regard to case; rows that compare equal keep the table's
    // order. Rows posted later keep their place until the order is applied again.
    QString Sort() const { return FSort; }
    void SetSort(const QString& sort);

    // How many row comparisons the sort has made since the dataset was created: an order that
    // nothing has disturbed is kept without comparing a row.
    qint64 SortComparisons() const { return FSortComparisons; }

    // Bookmarks and locate.
    TBookmark GetBookmark() const;
    // An empty bookmark does nothing; one whose row is gone raises EDatabaseError.
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;
    void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }
    // Fields separated by ";", one value each; makes the first matching row current.
    bool Locate(const QString& keyFields, const QVariantList& keyValues, int options = 0);

    // Data-aware controls stop following the dataset until as many EnableControls as
    // DisableControls have been called.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // The rows as a grid reads them, without moving the current row (from 0; the current row in
    // the edit and insert states reads its pending values).
    QVariant RowValue(int row, int fieldIndex) const;
    TBookmark BookmarkAt(int row) const;
    // Makes the row shown at `row` (from 0) current. It is sought by its bookmark, not by its
    // place: leaving a new row that nothing was typed into drops it, and the rows below move up.
    void GotoRow(int row);
    int CurrentRow() const { return FCursor; }

    // Events.
    TDataSetEvent AfterOpen;
    // A new row has started; a handler that raises takes the new row back.
    TDataSetEvent OnNewRecord;
    TDataSetEvent AfterPost;
    // A handler that raises (EAbort for a silent refusal) keeps the row.
    TDataSetEvent BeforeDelete;
    TDataSetEvent AfterDelete;
    TDataSetEvent AfterScroll;

protected:
    struct TColumnInfo
    {
        QString Name;
        TFieldType Type = ftUnknown;
        int Size = 0;
        QString DeclType;
    };

    // The columns of the table or query, in their order.
    virtual std::vector<TColumnInfo> DescribeColumns() = 0;
    // Reads every row; fieldColumns gives for each field the position of its column among those
    // DescribeColumns returned, and each row's Values come in field order.
    virtual void FetchRows(const std::vector<int>& fieldColumns, std::vector<TRecordPtr>& rows) = 0;
    // Writes a new row and returns its key; writes the changed values of an existing row and
    // returns its (new) key; deletes a row. Only datasets that can be modified are asked.
    virtual QVariantList WriteInsert(const QVector<QVariant>& values);
    virtual QVariantList WriteUpdate(const TRecord& record, const QVector<QVariant>& values);
    virtual void WriteDelete(const TRecord& record);
    // Reads one row again by its key, as the file now holds it.
    virtual QVector<QVariant> ReadRow(const QVariantList& key);
    virtual QString DescribeSelf() const;
    TSqlDatabase& Database();
    void CheckInactive() const;
    void CheckCanModify() const;

private:
    friend class TField;
    friend class TDataSource;
    friend class TConnection;

    QVariant CurrentValue(int fieldIndex) const;
    void SetFieldValue(TField* field, const QVariant& value);
    void CheckActive() const;
    void DataEvent(TDataEvent event, TField* field = nullptr);
    void SetState(TDataSetState state);
    void DoAfterScroll();
    void BeginInsertAppend(bool append);
    void DropInsertRecord();
    void ApplySort();
    void SortRows();
    void ApplyFilter();
    bool RecordPassesFilter(const TRecord& record) const;
    int FindVisible(const TRecordPtr& record) const;
    int FindVisibleByKey(const QVariantList& key) const;
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void ConnectionClosing();
    void BindFields(const std::vector<TColumnInfo>& columns);
    void ReadAll();
    void Reposition(int row);

    struct TFilterTerm
    {
        int Field = -1;
        QString Op;
        QVariant Value;
        bool OrWithNext = false;
    };
    struct TSortKey
    {
        int Field = -1;
        bool Descending = false;
        bool operator==(const TSortKey&) const = default;
    };
    std::vector<TFilterTerm> ParseFilter(const QString& filter) const;
    std::vector<TSortKey> ParseSort(const QString& sort) const;

    TConnection* FConnection = nullptr;
    QString FName;
    TDataSetState FState = dsInactive;
    std::vector<std::unique_ptr<TField>> FDeclaredFields;
    std::vector<std::unique_ptr<TField>> FDynamicFields;
    std::vector<TField*> FFields;

    std::vector<int> FFieldColumns; // for each field its column among those described
    qint64 FNextSeq = 0;
    std::vector<TRecordPtr> FAll;  // every row read, in sort order, with rows added since
    std::vector<TRecordPtr> FRows; // the rows that pass the filter: what the cursor walks
    int FCursor = -1;
    bool FBof = true;
    bool FEof = true;

    QVector<QVariant> FEditValues; // the current row's pending values while editing or inserting
    TRecordPtr FInsertRecord;      // the new row while inserting
    TRecordPtr FInsertReturn;      // the row that was current before the insert began
    bool FModified = false;

    QString FFilter;
    bool FFiltered = false;
    std::vector<TFilterTerm> FFilterTerms;
    QString FSort;
    std::vector<TSortKey> FSortKeys;
    // FAll stands in the order of FSortKeys: a new sort with the same keys, a requery without keys
    // and every showing of a page that sets its order again cost nothing.
    bool FOrdered = true;
    qint64 FSortComparisons = 0;

    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    std::vector<TDataSource*> FDataSources;
};

// A table or column name as SQL text, in double quotes.
QString QuoteIdent(const QString& name);

// A table of the connection's file, written row by row.
class TTable : public TDataSet
{
public:
    explicit TTable(TConnection* connection = nullptr) : TDataSet(connection) {}
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& tableName);
    bool CanModify() const override { return Active() && !FKeyColumns.isEmpty(); }

protected:
    std::vector<TColumnInfo> DescribeColumns() override;
    void FetchRows(const std::vector<int>& fieldColumns, std::vector<TRecordPtr>& rows) override;
    QVariantList WriteInsert(const QVector<QVariant>& values) override;
    QVariantList WriteUpdate(const TRecord& record, const QVector<QVariant>& values) override;
    void WriteDelete(const TRecord& record) override;
    QVector<QVariant> ReadRow(const QVariantList& key) override;
    QString DescribeSelf() const override;

private:
    QString KeyWhere() const;
    QString SelectList() const;

    QString FTableName;
    std::vector<TColumnInfo> FTableColumns;
    QString FAliasColumn;        // the INTEGER PRIMARY KEY that stands for the rowid, if any
    QStringList FColumns;        // the table's columns behind the fields, in field order
    QStringList FKeyColumns;     // "rowid", or the primary key of a table without one
    QVector<int> FKeyFieldIndex; // for each key column the field that holds it, or -1
};

// The rows of one SELECT statement. Read-only; ExecSQL runs a statement that returns no rows.
class TQuery : public TDataSet
{
public:
    explicit TQuery(TConnection* connection = nullptr) : TDataSet(connection) {}
    QString SQL() const { return FSQL; }
    // The statement text; the query must be closed. "?" placeholders take Params in order.
    void SetSQL(const QString& sql);
    QVariantList Params() const { return FParams; }
    void SetParams(const QVariantList& params);
    // Runs the one statement of SQL (closing the query first) and returns the rows it changed.
    int ExecSQL();

protected:
    std::vector<TColumnInfo> DescribeColumns() override;
    void FetchRows(const std::vector<int>& fieldColumns, std::vector<TRecordPtr>& rows) override;
    QString DescribeSelf() const override;

private:
    std::unique_ptr<TSqlStatement> FStatement;
    QString FSQL;
    QVariantList FParams;
};
