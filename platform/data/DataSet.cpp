/*
 * Keeps the rows of a query or table in memory as compactly packed records and lets a cursor
 * browse, filter, sort, edit, insert and delete them, writing changes back through SQLite. TRecord
 * packs one row into a single buffer: a header with the value and key counts, then one tagged item
 * per value and then per key part. TDataSet holds every row in FAll and the visible, filtered
 * subset in FRows, in the same relative order, with FCursor indexing FRows. Edits collect in
 * FEditValues until Post passes them to the virtual WriteInsert, WriteUpdate, WriteDelete and
 * ReadRow, which TTable implements with SQL keyed on rowid or the primary key. Data sources hear
 * state, scroll and change events through DataEvent, and every move or reorder first settles a
 * pending edit through CheckBrowseMode.
 */
#include "platform/data/DataSet.h"

#include "platform/data/Collation.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// SQLite's order of kinds: NULL, numbers, text, blobs.
int KindRank(const QVariant& v)
{
    // Gives rank 0 to NULL, 1 to numbers, 3 to byte arrays and 2 to anything else, so strings,
    // dates and other non-numeric types all rank as text.
    if (IsNullVariant(v))
        return 0;
    if (IsNumericVariant(v))
        return 1;
    if (v.typeId() == QMetaType::QByteArray)
        return 3;
    return 2;
}

// Compares as 64-bit integers unless either side is a double, so two large integers that no double
// can tell apart still order correctly; 9007199254740993 against 9007199254740992 gives 1 here.
int CompareNumbers(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
        const qlonglong x = a.toLongLong();
        const qlonglong y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Order of two stored values of one field. Dates are ISO text and compare as such.
int CompareValues(const QVariant& a, const QVariant& b, TFieldType type)
{
    // Values of different kinds are ordered by rank alone, whatever their content, so any NULL
    // comes before any number and any number before any text.
    const int ka = KindRank(a);
    const int kb = KindRank(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 0:
        return 0;
    case 1:
        return CompareNumbers(a, b);
    case 3:
        // Blobs are ordered by QByteArray's bytewise comparison.
        return a.toByteArray() < b.toByteArray() ? -1 : (a.toByteArray() == b.toByteArray() ? 0 : 1);
    default:
        // ISO date-time text compares in chronological order when compared code unit by code unit,
        // so it skips the Swedish collation used for other text.
        if (type == ftDateTime)
            return QString::compare(a.toString(), b.toString());
        return CompareTextSwedish(a.toString(), b.toString());
    }
}

// Whether a stored value differs from a pending one, so that only changed columns are written.
bool SameValue(const QVariant& a, const QVariant& b)
{
    // A NULL equals only another NULL.
    if (IsNullVariant(a) || IsNullVariant(b))
        return IsNullVariant(a) && IsNullVariant(b);
    if (IsNumericVariant(a) && IsNumericVariant(b)) {
        // When either side is a double, both must be doubles of equal value, so an integer 1 and a
        // double 1.0 count as different and the column is written.
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return a.toDouble() == b.toDouble() && a.typeId() == b.typeId();
        // Two integer-like numbers of any width are the same when their 64-bit values are.
        return a.toLongLong() == b.toLongLong();
    }
    // Other values of different types always count as different.
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

// Keys match only when they have the same nonzero length and every position matches; an empty key
// matches nothing, not even another empty key.
bool SameKey(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QVariant& x = a.at(i);
        const QVariant& y = b.at(i);
        // Numbers compare across integer and double here, so key parts 3 and 3.0 match although
        // SameValue would call them different.
        const bool same =
            IsNumericVariant(x) && IsNumericVariant(y) ? CompareNumbers(x, y) == 0 : SameValue(x, y);
        if (!same)
            return false;
    }
    return true;
}

// A declared field accepts a column of the same type, any column when it is declared ftUnknown,
// and string and memo accept each other; every other pair is a mismatch.
bool Compatible(TFieldType declared, TFieldType actual)
{
    if (declared == actual || declared == ftUnknown)
        return true;
    const bool declaredText = declared == ftString || declared == ftMemo;
    const bool actualText = actual == ftString || actual == ftMemo;
    return declaredText && actualText;
}

} // namespace

// Doubles each embedded double quote and wraps the name in double quotes, so a"b becomes "a""b".
QString QuoteIdent(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// ---------------------------------------------------------------------------------------------
// Packed rows

namespace {

// The first byte of every packed item; it tells Unpack how many bytes follow and how to read them.
enum TTag : quint8
{
    tagNull,
    tagInt8,
    tagInt16,
    tagInt32,
    tagInt64,
    tagReal,
    tagText,
    tagBlob,
};

// Picks the smallest of 1, 2, 4 or 8 bytes whose signed range holds v; 100 needs 1 byte, 200 needs
// 2 and 70000 needs 4.
int IntegerWidth(qint64 v)
{
    if (v >= std::numeric_limits<qint8>::min() && v <= std::numeric_limits<qint8>::max())
        return 1;
    if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max())
        return 2;
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return 4;
    return 8;
}

// Counts the bytes needed to write v seven bits at a time: 127 takes 1, 128 takes 2 and 16384
// takes 3.
int VarintWidth(quint64 v)
{
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Must agree byte for byte with what Pack writes, because both Assign overloads allocate exactly
// the sum of these sizes before packing.
qsizetype PackedSize(const TRecord::TItem& item)
{
    switch (item.Kind) {
    case TRecord::TItem::kNull:
        return 1;
    case TRecord::TItem::kInteger:
        return 1 + IntegerWidth(item.Integer);
    case TRecord::TItem::kReal:
        return 1 + qsizetype(sizeof(double));
    case TRecord::TItem::kText:
    case TRecord::TItem::kBlob:
        // A text or blob of 300 bytes takes one tag byte, two length bytes and 300 data bytes, 303
        // in all.
        return 1 + VarintWidth(quint64(item.Size)) + item.Size;
    }
    return 1;
}

// Writes one item at out and returns the position just after it; the caller must have reserved
// PackedSize bytes for it.
char* Pack(char* out, const TRecord::TItem& item)
{
    switch (item.Kind) {
    case TRecord::TItem::kNull:
        *out++ = char(tagNull);
        return out;
    case TRecord::TItem::kInteger: {
        const int width = IntegerWidth(item.Integer);
        *out++ = char(width == 1 ? tagInt8 : width == 2 ? tagInt16 : width == 4 ? tagInt32 : tagInt64);
        // Narrowing is exact because IntegerWidth chose a width whose range holds the value.
        if (width == 1) {
            const qint8 v = qint8(item.Integer);
            std::memcpy(out, &v, 1);
        } else if (width == 2) {
            const qint16 v = qint16(item.Integer);
            std::memcpy(out, &v, 2);
        } else if (width == 4) {
            const qint32 v = qint32(item.Integer);
            std::memcpy(out, &v, 4);
        } else {
            // Integers and reals are copied in the machine's own byte order, which is the order
            // Unpack reads them in.
            std::memcpy(out, &item.Integer, 8);
        }
        return out + width;
    }
    case TRecord::TItem::kReal:
        *out++ = char(tagReal);
        std::memcpy(out, &item.Real, sizeof(double));
        return out + sizeof(double);
    case TRecord::TItem::kText:
    case TRecord::TItem::kBlob: {
        *out++ = char(item.Kind == TRecord::TItem::kText ? tagText : tagBlob);
        // The length is a varint of seven bits per byte, lowest group first, with the high bit set
        // on every byte but the last: 300 becomes 0xAC 0x02.
        quint64 n = quint64(item.Size);
        while (n >= 0x80) {
            *out++ = char(0x80 | (n & 0x7f));
            n >>= 7;
        }
        *out++ = char(n);
        // An empty text or blob is just its tag and a single zero length byte.
        if (item.Size > 0)
            std::memcpy(out, item.Bytes, size_t(item.Size));
        return out + item.Size;
    }
    }
    return out;
}

// An integer stored in as many bytes as it needs.
template <typename T> const char* UnpackInteger(const char* p, TRecord::TItem& item)
{
    // Copies sizeof(T) bytes with memcpy, which needs no alignment at p, then widens the value to
    // 64 bits with its sign kept.
    T v;
    std::memcpy(&v, p, sizeof v);
    item.Kind = TRecord::TItem::kInteger;
    item.Integer = v;
    return p + sizeof v;
}

// Reads the item at p; returns where the next one begins.
const char* Unpack(const char* p, TRecord::TItem& item)
{
    // The Bytes of a text or blob item point into the packed row itself, so they stay valid only
    // while that row's buffer lives and is not reassigned.
    const auto tag = TTag(quint8(*p++));
    switch (tag) {
    case tagNull:
        item.Kind = TRecord::TItem::kNull;
        return p;
    case tagInt8:
        return UnpackInteger<qint8>(p, item);
    case tagInt16:
        return UnpackInteger<qint16>(p, item);
    case tagInt32:
        return UnpackInteger<qint32>(p, item);
    case tagInt64:
        return UnpackInteger<qint64>(p, item);
    case tagReal:
        item.Kind = TRecord::TItem::kReal;
        std::memcpy(&item.Real, p, sizeof(double));
        return p + sizeof(double);
    case tagText:
    case tagBlob: {
        item.Kind = tag == tagText ? TRecord::TItem::kText : TRecord::TItem::kBlob;
        // Rebuilds the length from seven-bit groups until a byte without the high bit: 0xAC 0x02
        // gives 44 + 2 * 128 = 300.
        quint64 n = 0;
        int shift = 0;
        quint8 b;
        do {
            b = quint8(*p++);
            n |= quint64(b & 0x7f) << shift;
            shift += 7;
        } while (b & 0x80);
        item.Bytes = p;
        item.Size = qsizetype(n);
        return p + n;
    }
    }
    return p;
}

// Skips the item at p without reading its value.
const char* SkipItem(const char* p)
{
    // Reuses Unpack, which for text and blobs sets only a pointer and a length, so skipping copies
    // no data.
    TRecord::TItem item;
    return Unpack(p, item);
}

// A variant as a packed item; `text` keeps the UTF-8 bytes of a text alive while it is packed.
TRecord::TItem ItemOf(const QVariant& v, QByteArray& text)
{
    // A default item is NULL, which is what a NULL variant becomes.
    TRecord::TItem item;
    if (IsNullVariant(v))
        return item;
    switch (v.typeId()) {
    // Floats and doubles both become real items.
    case QMetaType::Double:
    case QMetaType::Float:
        item.Kind = TRecord::TItem::kReal;
        item.Real = v.toDouble();
        return item;
    case QMetaType::QByteArray:
        // The bytes are kept in the caller's buffer so that Bytes points at storage that outlives
        // this function.
        text = v.toByteArray();
        item.Kind = TRecord::TItem::kBlob;
        break;
    default:
        // Other numeric types become 64-bit integers; every remaining type, dates included, is
        // stored as the UTF-8 bytes of its string form.
        if (IsNumericVariant(v)) {
            item.Kind = TRecord::TItem::kInteger;
            item.Integer = v.toLongLong();
            return item;
        }
        text = v.toString().toUtf8();
        item.Kind = TRecord::TItem::kText;
        break;
    }
    item.Bytes = text.constData();
    item.Size = text.size();
    return item;
}

// Integers come back as qlonglong and reals as double whatever width they were packed in; text and
// blobs are copied out of the row.
QVariant VariantOf(const TRecord::TItem& item)
{
    switch (item.Kind) {
    case TRecord::TItem::kNull:
        return {};
    case TRecord::TItem::kInteger:
        return QVariant(qlonglong(item.Integer));
    case TRecord::TItem::kReal:
        return QVariant(item.Real);
    case TRecord::TItem::kText:
        return QVariant(QString::fromUtf8(item.Bytes, item.Size));
    case TRecord::TItem::kBlob:
        return QVariant(QByteArray(item.Bytes, item.Size));
    }
    return {};
}

// Two 16-bit counts at the front of every packed row: the number of values first, then the number
// of key parts.
constexpr qsizetype HeaderSize = 2 * sizeof(quint16);

// The two counts of a packed row, checked: a row wider than 65,535 columns cannot be packed.
void WriteHeader(char* out, qsizetype valueCount, qsizetype keyCount)
{
    // Throws before any item is packed, so an oversized row leaves the record's data as it was.
    if (valueCount > std::numeric_limits<quint16>::max() || keyCount > std::numeric_limits<quint16>::max())
        throw EDatabaseError(QStringLiteral("Raden har för många kolumner (%1).").arg(valueCount + keyCount),
                             dbeInvalidOperation);
    const quint16 counts[2] = {quint16(valueCount), quint16(keyCount)};
    std::memcpy(out, counts, sizeof(counts));
}

} // namespace

// A record that was never assigned has no buffer and reads as having no values; memcpy reads the
// count without any alignment need.
int TRecord::ValueCount() const
{
    if (!FData)
        return 0;
    quint16 count;
    std::memcpy(&count, FData.get(), sizeof(count));
    return count;
}

// The key count is the second 16-bit number of the header.
bool TRecord::HasKey() const
{
    if (!FData)
        return false;
    quint16 count;
    std::memcpy(&count, FData.get() + sizeof(quint16), sizeof(count));
    return count > 0;
}

// Items vary in length, so reaching item index means decoding every item before it; the cost grows
// with the index, and the key starts at index ValueCount().
const char* TRecord::FindItem(int index) const
{
    const char* p = FData.get() + HeaderSize;
    for (int i = 0; i < index; ++i)
        p = SkipItem(p);
    return p;
}

TRecord::TItem TRecord::Item(int index) const
{
    TItem item;
    // An index outside the values yields a NULL item rather than an error.
    if (index < 0 || index >= ValueCount())
        return item;
    Unpack(FindItem(index), item);
    return item;
}

QVariant TRecord::Value(int index) const
{
    return VariantOf(Item(index));
}

// Walks the items once in order instead of calling Value for each index, which would skip again
// from the start every time.
QVector<QVariant> TRecord::Values() const
{
    const int count = ValueCount();
    QVector<QVariant> values;
    values.reserve(count);
    // With no values p stays null and the loop never runs.
    const char* p = count > 0 ? FData.get() + HeaderSize : nullptr;
    for (int i = 0; i < count; ++i) {
        TItem item;
        p = Unpack(p, item);
        values << VariantOf(item);
    }
    return values;
}

// Key parts follow the values in the buffer; a record without a key gives an empty list.
QVariantList TRecord::Key() const
{
    QVariantList key;
    if (!HasKey())
        return key;
    quint16 count;
    std::memcpy(&count, FData.get() + sizeof(quint16), sizeof(count));
    const char* p = FindItem(ValueCount());
    for (int i = 0; i < count; ++i) {
        TItem item;
        p = Unpack(p, item);
        key << VariantOf(item);
    }
    return key;
}

// Measures all items first and packs them in a second pass, so the row is a single allocation of
// exact size, values first and key parts after them.
void TRecord::Assign(const QVariantList& key, const QVector<QVariant>& values)
{
    // One UTF-8 buffer per item, sized once and never resized, so each item's Bytes pointer stays
    // valid until packing ends.
    std::vector<QByteArray> texts(size_t(values.size() + key.size()));
    std::vector<TItem> items;
    items.reserve(texts.size());
    qsizetype size = HeaderSize;
    for (qsizetype i = 0; i < values.size(); ++i) {
        items.push_back(ItemOf(values.at(i), texts[size_t(i)]));
        size += PackedSize(items.back());
    }
    for (qsizetype i = 0; i < key.size(); ++i) {
        items.push_back(ItemOf(key.at(i), texts[size_t(values.size() + i)]));
        size += PackedSize(items.back());
    }
    // Every byte is written by WriteHeader and Pack, so the buffer is left uninitialised at
    // allocation.
    auto data = std::make_unique_for_overwrite<char[]>(size_t(size));
    WriteHeader(data.get(), values.size(), key.size());
    char* out = data.get() + HeaderSize;
    for (const TItem& item : items)
        out = Pack(out, item);
    // FData is replaced last, so a throw from WriteHeader leaves the previous row intact.
    FData = std::move(data);
}

void TRecord::Assign(const TSqlStatement& statement, const int* keyColumns, int keyCount,
                     const int* valueColumns, int valueCount)
{
    // Text and blob items point at the statement's own column bytes rather than a copy, so they
    // must be packed before the statement steps again.
    const auto itemAt = [&](int column) {
        TItem item;
        switch (const TSqlStatement::TColumnKind kind = statement.ColumnKind(column)) {
        case TSqlStatement::ckInteger:
            item.Kind = TItem::kInteger;
            item.Integer = statement.ColumnInt64(column);
            break;
        case TSqlStatement::ckFloat:
            item.Kind = TItem::kReal;
            item.Real = statement.ColumnDouble(column);
            break;
        case TSqlStatement::ckText:
        case TSqlStatement::ckBlob: {
            item.Kind = kind == TSqlStatement::ckText ? TItem::kText : TItem::kBlob;
            const QByteArrayView bytes = statement.ColumnBytes(column, kind);
            item.Bytes = bytes.data();
            item.Size = bytes.size();
            break;
        }
        case TSqlStatement::ckNull:
            break;
        }
        return item;
    };
    // Each value is fetched once, then the row measured and packed, so that it is one allocation of
    // its exact size; SQLite keeps the bytes of a text until the next step.
    constexpr int Inline = 32;
    // Rows of up to 32 items keep their items on the stack; wider rows use the heap vector.
    TItem inlineItems[Inline];
    std::vector<TItem> moreItems;
    const int total = valueCount + keyCount;
    TItem* items = inlineItems;
    if (total > Inline) {
        moreItems.resize(size_t(total));
        items = moreItems.data();
    }
    qsizetype size = HeaderSize;
    // Values are taken in valueColumns order and then key parts in keyColumns order, the same
    // layout the list form of Assign writes.
    for (int c = 0; c < valueCount; ++c) {
        items[c] = itemAt(valueColumns[c]);
        size += PackedSize(items[c]);
    }
    for (int k = 0; k < keyCount; ++k) {
        items[valueCount + k] = itemAt(keyColumns[k]);
        size += PackedSize(items[valueCount + k]);
    }
    auto data = std::make_unique_for_overwrite<char[]>(size_t(size));
    WriteHeader(data.get(), valueCount, keyCount);
    char* out = data.get() + HeaderSize;
    for (int i = 0; i < total; ++i)
        out = Pack(out, items[i]);
    FData = std::move(data);
}

// Compares the packed key part by part without building the whole key list; an empty wanted key, a
// missing buffer or a different count fails at once.
bool TRecord::KeyIs(const QVariantList& key) const
{
    if (key.isEmpty() || !FData)
        return false;
    quint16 count;
    std::memcpy(&count, FData.get() + sizeof(quint16), sizeof(count));
    if (count != key.size())
        return false;
    const char* p = FindItem(ValueCount());
    for (int i = 0; i < count; ++i) {
        TItem item;
        p = Unpack(p, item);
        const QVariant& want = key.at(i);
        // Fast path for integer keys such as a rowid: compares the 64-bit values directly without
        // making a variant.
        if (item.Kind == TItem::kInteger && IsNumericVariant(want) && want.typeId() != QMetaType::Double) {
            if (item.Integer != want.toLongLong())
                return false;
            continue;
        }
        // Every other kind goes through SameKey on one-element lists, so a stored 3 still matches
        // a wanted 3.0.
        if (!SameKey({VariantOf(item)}, {want}))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Life

TDataSet::TDataSet(TConnection* connection)
{
    SetConnection(connection);
}

TDataSet::~TDataSet()
{
    // Close posts nothing: it drops pending values and rows.
    try {
        Close();
    } catch (...) {
        // Closing writes nothing; nothing can be lost here.
    }
    // Iterates over a copy, so sources that unregister while being told do not disturb the loop.
    const auto sources = FDataSources;
    for (TDataSource* source : sources)
        source->DataSetDestroyed();
    if (FConnection)
        FConnection->Detach(this);
}

// Changing the connection is refused while open; the old connection is detached before the new one
// is attached.
void TDataSet::SetConnection(TConnection* connection)
{
    if (connection == FConnection)
        return;
    CheckInactive();
    if (FConnection)
        FConnection->Detach(this);
    FConnection = connection;
    if (FConnection)
        FConnection->Attach(this);
}

QString TDataSet::DescribeSelf() const
{
    // The name used in every error message, with FName added when one is set.
    return FName.isEmpty() ? QStringLiteral("Datamängden") : QStringLiteral("Datamängden %1").arg(FName);
}

// Throws dbeNotOpen when no connection is set; otherwise the connection's database.
TSqlDatabase& TDataSet::Database()
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1 saknar anslutning.").arg(DescribeSelf()), dbeNotOpen);
    return FConnection->Database();
}

void TDataSet::CheckActive() const
{
    // Throws dbeNotOpen when the dataset is closed.
    if (FState == dsInactive)
        throw EDatabaseError(QStringLiteral("%1 är stängd.").arg(DescribeSelf()), dbeNotOpen);
}

void TDataSet::CheckInactive() const
{
    // Throws dbeInvalidOperation when the dataset is open.
    if (FState != dsInactive)
        throw EDatabaseError(QStringLiteral("%1 är öppen.").arg(DescribeSelf()), dbeInvalidOperation);
}

void TDataSet::CheckCanModify() const
{
    // Throws dbeReadOnlyDataSet when CanModify refuses.
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1 kan inte ändras.").arg(DescribeSelf()), dbeReadOnlyDataSet);
}

// ---------------------------------------------------------------------------------------------
// Fields

TField* TDataSet::AddField(const QString& fieldName, TFieldType dataType, int size)
{
    // Fields can be declared only while closed, and names must be unique without regard to case,
    // because FindField compares case-insensitively.
    CheckInactive();
    if (FindField(fieldName))
        throw EDatabaseError(QStringLiteral("Fältet %1 finns redan.").arg(fieldName), dbeInvalidOperation);
    auto field = std::make_unique<TField>(this, fieldName, dataType, size);
    // The index is the field's place among declared fields, which is also its place in FFields and
    // among each packed row's values.
    field->FIndex = int(FDeclaredFields.size());
    // FFields holds non-owning pointers; FDeclaredFields owns the objects.
    FFields.push_back(field.get());
    FDeclaredFields.push_back(std::move(field));
    return FFields.back();
}

TField* TDataSet::Field(int index) const
{
    // The error message numbers fields from 1.
    if (index < 0 || index >= int(FFields.size()))
        throw EDatabaseError(
            QStringLiteral("%1 har inget fält nummer %2.").arg(DescribeSelf()).arg(index + 1),
            dbeFieldNotFound);
    return FFields[size_t(index)];
}

TField* TDataSet::FindField(const QString& fieldName) const
{
    // A linear search, case-insensitive, returning the first field of that name.
    for (TField* field : FFields)
        if (field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& fieldName) const
{
    TField* field = FindField(fieldName);
    if (!field)
        throw EDatabaseError(QStringLiteral("%1: fältet %2 finns inte.").arg(DescribeSelf(), fieldName),
                             dbeFieldNotFound);
    return field;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (TField* field : FFields)
        names << field->FieldName();
    return names;
}

// Maps each field to a result column and fills FFieldColumns, which FetchRows uses to pick each
// row's values in field order.
void TDataSet::BindFields(const std::vector<TColumnInfo>& columns)
{
    FFieldColumns.clear();
    // Column lookup is case-insensitive and returns the first column of that name, or -1.
    const auto findColumn = [&](const QString& name) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    if (!FDeclaredFields.empty()) {
        // Declared fields are what the program relies on: each must be found, with its type.
        for (const auto& field : FDeclaredFields) {
            const int column = findColumn(field->FieldName());
            if (column < 0)
                throw EDatabaseError(
                    QStringLiteral("%1: fältet %2 saknas.").arg(DescribeSelf(), field->FieldName()),
                    dbeFieldNotFound);
            const TColumnInfo& info = columns[size_t(column)];
            // A declared field with a type the column cannot hold stops the open; the message
            // shows the column's declared type text when there is one.
            if (!Compatible(field->DataType(), info.Type))
                throw EDatabaseError(
                    QStringLiteral("%1: fältet %2 har fel typ (väntade %3, fann %4).")
                        .arg(DescribeSelf(), field->FieldName(), FieldTypeName(field->DataType()),
                             info.DeclType.isEmpty() ? FieldTypeName(info.Type) : info.DeclType),
                    dbeFieldTypeMismatch);
            FFieldColumns.push_back(column);
        }
        return;
    }
    // Without declared fields, one field is made per result column, in column order, owned by
    // FDynamicFields and discarded at Close.
    FFields.clear();
    FDynamicFields.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        auto field = std::make_unique<TField>(this, columns[i].Name, columns[i].Type, columns[i].Size);
        field->FIndex = int(i);
        FFields.push_back(field.get());
        FDynamicFields.push_back(std::move(field));
        // Field i reads column i.
        FFieldColumns.push_back(int(i));
    }
}

// ---------------------------------------------------------------------------------------------
// Open, close, requery

void TDataSet::Open()
{
    // Opening an open dataset does nothing.
    if (Active())
        return;
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1 saknar anslutning.").arg(DescribeSelf()), dbeNotOpen);
    // If binding or reading throws, fields revert to the declared ones and no rows remain, and the
    // state was never set, so the dataset stays closed.
    try {
        BindFields(DescribeColumns());
        ReadAll();
    } catch (...) {
        FDynamicFields.clear();
        FFields.clear();
        for (const auto& field : FDeclaredFields)
            FFields.push_back(field.get());
        FAll.clear();
        FRows.clear();
        // A connection opened only for this dataset closes again.
        FConnection->DataSetClosed();
        throw;
    }
    // The cursor starts on the first row, or at -1 with both Bof and Eof set when the result is
    // empty.
    FCursor = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    FModified = false;
    // Browse state is set only after rows and cursor are in place, so sources told by
    // deUpdateState already see the data.
    SetState(dsBrowse);
    if (AfterOpen)
        AfterOpen(this);
    // AfterOpen may close or empty the dataset, so the scroll event is checked again.
    if (Active() && !IsEmpty())
        DoAfterScroll();
}

void TDataSet::ReadAll()
{
    // Each row gets the next sequence number, which records the table's order; sorting without
    // keys, and ties among sort keys, fall back to it.
    std::vector<TRecordPtr> rows;
    FetchRows(FFieldColumns, rows);
    for (const TRecordPtr& row : rows)
        row->Seq = FNextSeq++;
    FAll = std::move(rows);
    FOrdered = false;
    // Sorting works on every row before the filter picks the visible ones, so FRows keeps the
    // sorted order.
    ApplySort();
    // The filter text is parsed again on each open; text that cannot be read makes the open fail.
    FFilterTerms = FFiltered ? ParseFilter(FFilter) : std::vector<TFilterTerm>();
    ApplyFilter();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // Pending edits and a pending new row are dropped, not written.
    FEditValues.clear();
    FInsertRecord.reset();
    FInsertReturn.reset();
    FModified = false;
    FAll.clear();
    FRows.clear();
    FCursor = -1;
    FBof = true;
    FEof = true;
    // Links let go of the fields before the fields of this opening go away.
    SetState(dsInactive);
    // Declared fields stay; fields made for this opening are released.
    FFields.clear();
    for (const auto& field : FDeclaredFields)
        FFields.push_back(field.get());
    FDynamicFields.clear();
    // The connection is told only after rows and fields are gone.
    if (FConnection)
        FConnection->DataSetClosed();
}

void TDataSet::ConnectionClosing()
{
    // Runs when the connection closes; pending edits are dropped, not posted.
    Close();
}

void TDataSet::Requery()
{
    CheckActive();
    // A pending edit is posted or cancelled before the rows are replaced.
    CheckBrowseMode();
    std::vector<TRecordPtr> rows;
    FetchRows(FFieldColumns, rows); // on failure the rows read before stay
    // Sequence numbers continue from earlier readings, so no two rows of this dataset share one.
    for (const TRecordPtr& row : rows)
        row->Seq = FNextSeq++;
    FAll = std::move(rows);
    FOrdered = false;
    ApplySort();
    ApplyFilter();
    // The cursor returns to the first row; the previous position is not kept.
    FCursor = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// ---------------------------------------------------------------------------------------------
// Events to the data sources

void TDataSet::SetState(TDataSetState state)
{
    // Only a real change of state sends deUpdateState.
    if (FState == state)
        return;
    FState = state;
    DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    // While the controls are disabled they hear nothing, except that pending values are still
    // written before a post (so a typed value is never lost) and that a closing is always told
    // (so no control keeps a field that goes away with the closing).
    if (FDisableCount > 0 && event != deUpdateRecord && !(event == deUpdateState && FState == dsInactive))
        return;
    // Works on a copy and checks that each source is still registered, so a handler that removes a
    // source neither breaks the loop nor reaches a removed source.
    const auto sources = FDataSources;
    for (TDataSource* source : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            source->DataEvent(event, field);
}

void TDataSet::DisableControls()
{
    // Calls nest; the state at the outermost call is kept so that EnableControls can tell whether
    // it changed.
    if (FDisableCount++ == 0)
        FDisableState = FState;
}

void TDataSet::EnableControls()
{
    // Extra enables beyond the disables are ignored; only the last matching enable sends events.
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    if (FState != FDisableState)
        DataEvent(deUpdateState);
    // Sources get one whole-dataset change in place of the scrolls and changes they missed.
    if (FState != dsInactive)
        DataEvent(deDataSetChange);
}

void TDataSet::AddDataSource(TDataSource* source)
{
    // Adding a source twice keeps one entry.
    if (std::find(FDataSources.begin(), FDataSources.end(), source) == FDataSources.end())
        FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    // Removes every entry of the source, or nothing when it is absent.
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source), FDataSources.end());
}

void TDataSet::DoAfterScroll()
{
    if (AfterScroll)
        AfterScroll(this);
}

// ---------------------------------------------------------------------------------------------
// Navigation

int TDataSet::RecordCount() const
{
    // Counts only visible rows, and zero while closed.
    return Active() ? int(FRows.size()) : 0;
}

bool TDataSet::IsEmpty() const
{
    return RecordCount() == 0;
}

int TDataSet::RecNo() const
{
    // The cursor as a number from 1, or 0 when there is no current row.
    return Active() && FCursor >= 0 ? FCursor + 1 : 0;
}

void TDataSet::Reposition(int row)
{
    // Clamps the row into range: row 9 with 3 rows lands on the third and row -1 on the first; Bof
    // and Eof are both cleared unless there are no rows.
    FCursor = FRows.empty() ? -1 : std::clamp(row, 0, int(FRows.size()) - 1);
    FBof = FRows.empty();
    FEof = FRows.empty();
    DataEvent(deDataSetScroll);
    DoAfterScroll();
}

void TDataSet::SetRecNo(int value)
{
    CheckActive();
    CheckBrowseMode();
    // Takes a number counted from 1; numbers out of range land on the first or last row.
    Reposition(value - 1);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    FCursor = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    DataEvent(deDataSetScroll);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    // An empty dataset leaves the cursor at -1 with both flags set.
    FCursor = int(FRows.size()) - 1;
    FEof = true;
    FBof = FRows.empty();
    DataEvent(deDataSetScroll);
    DoAfterScroll();
}

// Moves within bounds and returns how far the cursor really moved; Eof or Bof is set when the move
// was cut short at an end. With 5 rows at index 3, MoveBy(4) reaches index 4, moves 1 and sets
// Eof.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    const int count = int(FRows.size());
    int moved = 0;
    if (count == 0) {
        FCursor = -1;
        FBof = FEof = true;
    } else if (distance > 0) {
        FBof = false;
        // The sum is taken in 64 bits, so a distance near the int limits cannot overflow.
        const int target = int(std::min<qint64>(qint64(FCursor) + distance, count - 1));
        moved = target - FCursor;
        FCursor = target;
        FEof = moved < distance;
    } else if (distance < 0) {
        FEof = false;
        const int target = int(std::max<qint64>(qint64(FCursor) + distance, 0));
        moved = target - FCursor;
        FCursor = target;
        FBof = moved > distance;
    }
    // Sources hear a scroll only when the cursor moved, but AfterScroll runs on every call.
    if (moved != 0)
        DataEvent(deDataSetScroll);
    DoAfterScroll();
    return moved;
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant TDataSet::RowValue(int row, int fieldIndex) const
{
    // Yields NULL while closed, for a row out of range, or for a negative field index.
    if (!Active() || row < 0 || row >= int(FRows.size()) || fieldIndex < 0)
        return {};
    // The row being edited or inserted shows its pending values, not the stored ones.
    if (row == FCursor && (FState == dsEdit || FState == dsInsert))
        return fieldIndex < FEditValues.size() ? FEditValues.at(fieldIndex) : QVariant();
    return FRows[size_t(row)]->Value(fieldIndex);
}

QVariant TDataSet::CurrentValue(int fieldIndex) const
{
    return RowValue(FCursor, fieldIndex);
}

void TDataSet::SetFieldValue(TField* field, const QVariant& value)
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(
            QStringLiteral("%1 är inte i redigerings- eller infogningsläge.").arg(DescribeSelf()),
            dbeNotEditing);
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Fältet %1 kan inte ändras.").arg(field->FieldName()),
                             dbeReadOnlyDataSet);
    // FEditValues holds one slot per field, so the field's index addresses its pending value.
    const int index = field->Index();
    if (index < 0 || index >= FEditValues.size())
        throw EDatabaseError(
            QStringLiteral("Fältet %1 hör inte till %2.").arg(field->FieldName(), DescribeSelf()),
            dbeFieldNotFound);
    // The value is stored as given; no conversion to the field's type happens here.
    FEditValues[index] = value;
    FModified = true;
    DataEvent(deFieldChange, field);
    // Last of all: the handler may post the row or move the dataset.
    if (field->OnChange)
        field->OnChange(field);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::UpdateRecord()
{
    // Only meaningful while a row is pending.
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(
            QStringLiteral("%1 är inte i redigerings- eller infogningsläge.").arg(DescribeSelf()),
            dbeNotEditing);
    // Asks sources to write their controls' contents into the fields; DataEvent lets this through
    // even while controls are disabled.
    DataEvent(deUpdateRecord);
}

// Runs before every move or reorder: sources are warned, the controls' contents are written into
// the pending row, and the row is posted if anything changed or cancelled if not.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState != dsEdit && FState != dsInsert)
        return;
    UpdateRecord();
    // A control's write may have run a handler that already posted the row.
    if (FState != dsEdit && FState != dsInsert)
        return;
    // An unchanged insert is cancelled, which drops the new row.
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::Edit()
{
    CheckActive();
    // Calling Edit while already editing or inserting does nothing.
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckCanModify();
    // Editing an empty dataset starts an insert instead.
    if (FRows.empty()) {
        Insert();
        return;
    }
    // Pending values start as a copy of the current row's stored values.
    FEditValues = FRows[size_t(FCursor)]->Values();
    FModified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

void TDataSet::Append()
{
    BeginInsertAppend(true);
}

void TDataSet::Insert()
{
    BeginInsertAppend(false);
}

void TDataSet::BeginInsertAppend(bool append)
{
    CheckActive();
    CheckCanModify();
    // A previous edit is posted or cancelled before this row is added.
    CheckBrowseMode();
    // One NULL per field; the new record has no key until it is posted.
    const QVector<QVariant> empty(qsizetype(FFields.size()));
    auto record = std::make_shared<TRecord>(QVariantList(), empty);
    record->Seq = FNextSeq++;
    FOrdered = false; // the new row stands where the cursor was, whatever its values
    // The row that was current, to return to if the new row is dropped.
    const TRecordPtr previous = FCursor >= 0 ? FRows[size_t(FCursor)] : TRecordPtr();
    // Append, or an insert without a current row, adds at the end; otherwise the new row goes
    // before the current one, and the cursor index then already points at it.
    if (append || !previous) {
        FAll.push_back(record);
        FRows.push_back(record);
        FCursor = int(FRows.size()) - 1;
    } else {
        // FAll gets the new record just before the same neighbour, so the full list and the
        // visible list stay in the same relative order.
        FAll.insert(std::find(FAll.begin(), FAll.end(), previous), record);
        FRows.insert(FRows.begin() + FCursor, record);
    }
    FInsertRecord = record;
    FInsertReturn = previous;
    FEditValues = empty;
    FBof = FEof = false;
    FModified = false;
    SetState(dsInsert);
    try {
        if (OnNewRecord)
            OnNewRecord(this);
    } catch (...) {
        // A failing new-row handler (no identifier to be had, say) starts no row.
        if (FState == dsInsert && FInsertRecord == record) {
            DropInsertRecord();
            FModified = false;
            SetState(dsBrowse);
            DataEvent(deDataSetChange);
        }
        throw;
    }
    // Returning here skips the events when the handler posted, cancelled or replaced the row.
    if (FState != dsInsert || FInsertRecord != record)
        return; // the handler finished the row itself
    // The defaults of a new row are no change of the user's: a new row that nothing else was
    // written into is dropped when the cursor leaves it.
    FModified = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Removes the pending new row from both lists and returns the cursor to the row that was current
// before the insert if that row is still visible, else to the same index clamped to the shorter
// list.
void TDataSet::DropInsertRecord()
{
    const TRecordPtr record = FInsertRecord;
    const int row = FCursor;
    FAll.erase(std::remove(FAll.begin(), FAll.end(), record), FAll.end());
    FRows.erase(std::remove(FRows.begin(), FRows.end(), record), FRows.end());
    int back = FInsertReturn ? FindVisible(FInsertReturn) : -1;
    if (back < 0)
        back = std::min(row, int(FRows.size()) - 1);
    FCursor = FRows.empty() ? -1 : back;
    FBof = FEof = FRows.empty();
    FInsertRecord.reset();
    FInsertReturn.reset();
    FEditValues.clear();
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(
            QStringLiteral("%1 är inte i redigerings- eller infogningsläge.").arg(DescribeSelf()),
            dbeNotEditing);
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert)
        return; // a handler of a control's write posted the row already
    // Sources are told once more, and one of them may finish the row in response.
    DataEvent(deCheckBrowseMode);
    if (FState != dsEdit && FState != dsInsert)
        return;

    // The write comes first; if it fails the state and the pending values stay as they were.
    const TRecordPtr record = FState == dsInsert ? FInsertRecord : FRows[size_t(FCursor)];
    // WriteInsert returns the new row's key and WriteUpdate the key the row has after the update;
    // either may be empty.
    const QVariantList key =
        FState == dsInsert ? WriteInsert(FEditValues) : WriteUpdate(*record, FEditValues);
    // From here on the row is in the file and must never be written again by this post.
    QVector<QVariant> stored = FEditValues;
    // Reading the row back by its key picks up values the database filled in, such as defaults;
    // with an empty key the pending values are kept as what is stored.
    try {
        if (!key.isEmpty())
            stored = ReadRow(key);
    } catch (const EDatabaseError&) {
        // The row is written; show what was written.
    }
    // The row keeps its place until the order is applied again, which must then sort it in when
    // a value it is sorted by has changed.
    for (const TSortKey& sortKey : FSortKeys)
        if (!SameValue(record->Value(sortKey.Field), stored.value(sortKey.Field)))
            FOrdered = false;
    // The record is repacked in place, so bookmarks holding this record still find it.
    record->Assign(key, stored);
    FInsertRecord.reset();
    FInsertReturn.reset();
    FEditValues.clear();
    FModified = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel()
{
    CheckActive();
    // Cancelling an edit leaves the stored row untouched and only drops the pending values.
    if (FState == dsEdit) {
        DataEvent(deCheckBrowseMode);
        FEditValues.clear();
        FModified = false;
        SetState(dsBrowse);
        DataEvent(deRecordChange);
    } else if (FState == dsInsert) {
        DataEvent(deCheckBrowseMode);
        // A source may have finished the row in response, in which case there is nothing left to
        // cancel.
        if (FState != dsInsert)
            return;
        DropInsertRecord();
        FModified = false;
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        DoAfterScroll();
    }
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting a pending new row only cancels it.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRows.empty())
        throw EDatabaseError(QStringLiteral("%1 är tom.").arg(DescribeSelf()), dbeEmptyDataSet);
    CheckCanModify();
    DataEvent(deCheckBrowseMode);
    if (BeforeDelete)
        BeforeDelete(this); // EAbort or any other error keeps the row
    // BeforeDelete may close or empty the dataset or start an insert, so the checks are repeated.
    if (!Active() || FRows.empty() || FCursor < 0)
        return;
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    const TRecordPtr record = FRows[size_t(FCursor)];
    // The database row goes first; if that throws, the row stays in memory.
    WriteDelete(*record);
    const int row = FCursor;
    FAll.erase(std::remove(FAll.begin(), FAll.end(), record), FAll.end());
    FRows.erase(std::remove(FRows.begin(), FRows.end(), record), FRows.end());
    FEditValues.clear();
    FModified = false;
    // The cursor keeps its index, clamped: deleting the last of 4 rows at index 3 leaves it at
    // index 2.
    FCursor = FRows.empty() ? -1 : std::min(row, int(FRows.size()) - 1);
    FBof = FEof = FRows.empty();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    if (AfterDelete)
        AfterDelete(this);
    DoAfterScroll();
}

// A plain dataset writes nothing: it checks that it may be modified and returns an empty key, so
// Post keeps the pending values as stored.
QVariantList TDataSet::WriteInsert(const QVector<QVariant>&)
{
    CheckCanModify();
    return {};
}

QVariantList TDataSet::WriteUpdate(const TRecord&, const QVector<QVariant>&)
{
    CheckCanModify();
    return {};
}

void TDataSet::WriteDelete(const TRecord&)
{
    CheckCanModify();
}

QVector<QVariant> TDataSet::ReadRow(const QVariantList&)
{
    // A plain dataset cannot read a row back; Post calls this only for a nonempty key.
    throw EDatabaseError(QStringLiteral("%1 kan inte läsa om en rad.").arg(DescribeSelf()),
                         dbeInvalidOperation);
}

// ---------------------------------------------------------------------------------------------
// Filter and sort

std::vector<TDataSet::TFilterTerm> TDataSet::ParseFilter(const QString& filter) const
{
    // Reads terms of the form field, operator, value, joined by AND or OR; a field may be
    // bracketed, and a value is single-quoted text with '' for a quote, NULL, an integer or a
    // real. An empty or blank filter gives no terms; anything else throws dbeInvalidFilter.
    std::vector<TFilterTerm> terms;
    const QString text = filter;
    qsizetype i = 0;
    const auto fail = [&](const QString& why) -> void {
        throw EDatabaseError(QStringLiteral("Filtret \"%1\" kan inte läsas: %2.").arg(filter, why),
                             dbeInvalidFilter);
    };
    const auto skipBlanks = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    // A bracketed name may hold any characters but ']'; an unbracketed word is letters, digits and
    // underscores and may come back empty.
    const auto readWord = [&]() -> QString {
        skipBlanks();
        if (i < text.size() && text.at(i) == QLatin1Char('[')) {
            const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                fail(QStringLiteral("\"]\" saknas"));
            const QString word = text.mid(i + 1, end - i - 1);
            i = end + 1;
            return word;
        }
        const qsizetype start = i;
        while (i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_')))
            ++i;
        return text.mid(start, i - start);
    };
    skipBlanks();
    if (i >= text.size())
        return terms;
    for (;;) {
        TFilterTerm term;
        const QString column = readWord();
        if (column.isEmpty())
            fail(QStringLiteral("ett fältnamn saknas"));
        TField* field = FindField(column);
        if (!field)
            fail(QStringLiteral("fältet %1 finns inte").arg(column));
        term.Field = field->Index();
        skipBlanks();
        // Two-character operators are tried first, so <= is not read as < followed by =.
        static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops) {
            const QLatin1String candidate(op);
            if (text.mid(i, candidate.size()) == candidate) {
                term.Op = candidate;
                i += candidate.size();
                break;
            }
        }
        if (term.Op.isEmpty())
            fail(QStringLiteral("en jämförelse saknas efter %1").arg(column));
        skipBlanks();
        // Inside quotes, two quotes in a row stand for one quote, so 'it''s' reads as it's.
        if (i < text.size() && text.at(i) == QLatin1Char('\'')) {
            QString value;
            ++i;
            for (;;) {
                if (i >= text.size())
                    fail(QStringLiteral("ett citattecken saknas"));
                if (text.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            term.Value = value;
        } else {
            // An unquoted value runs to the next blank.
            const qsizetype start = i;
            while (i < text.size() && !text.at(i).isSpace())
                ++i;
            const QString word = text.mid(start, i - start);
            if (word.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
                term.Value = QVariant();
            } else {
                bool ok = false;
                // Tried as an integer first, so 12 becomes an integer and 12.5 a double.
                const qlonglong n = word.toLongLong(&ok);
                if (ok) {
                    term.Value = n;
                } else {
                    const double d = word.toDouble(&ok);
                    if (!ok)
                        fail(QStringLiteral("\"%1\" är varken ett tal eller en text inom citattecken")
                                 .arg(word));
                    term.Value = d;
                }
            }
        }
        skipBlanks();
        // For the last term OrWithNext stays false.
        if (i >= text.size()) {
            terms.push_back(term);
            break;
        }
        // The joiner is read like a field name and compared without regard to case.
        const QString joiner = readWord().toUpper();
        if (joiner == QLatin1String("OR"))
            term.OrWithNext = true;
        else if (joiner != QLatin1String("AND"))
            fail(QStringLiteral("AND eller OR väntades"));
        terms.push_back(term);
    }
    return terms;
}

bool TDataSet::RecordPassesFilter(const TRecord& record) const
{
    // Comparisons joined by AND bind before those joined by OR.
    bool any = false;
    // Terms form AND groups separated by OR: group holds the running AND of the current group and
    // any the OR of finished groups. For a = 1 AND b = 2 OR c = 3, the first two terms make one
    // group and c = 3 another.
    bool group = true;
    for (const TFilterTerm& term : FFilterTerms) {
        const QVariant value = record.Value(term.Field);
        bool match = false;
        // Against NULL only = and <> can match; <, >, <= and >= with NULL never do.
        if (IsNullVariant(term.Value)) {
            match = term.Op == QLatin1String("=") ? IsNullVariant(value)
                                                  : (term.Op == QLatin1String("<>") && !IsNullVariant(value));
        } else if (!IsNullVariant(value)) {
            QVariant wanted = term.Value;
            // A number compared with a non-numeric value is turned into text, so name = 12
            // compares with the text 12 instead of ranking every number below text.
            if (!IsNumericVariant(value) && IsNumericVariant(wanted))
                wanted = wanted.toString();
            const int c = CompareValues(value, wanted, FFields[size_t(term.Field)]->DataType());
            if (term.Op == QLatin1String("="))
                match = c == 0;
            else if (term.Op == QLatin1String("<>"))
                match = c != 0;
            else if (term.Op == QLatin1String("<"))
                match = c < 0;
            else if (term.Op == QLatin1String(">"))
                match = c > 0;
            else if (term.Op == QLatin1String("<="))
                match = c <= 0;
            else
                match = c >= 0;
        }
        // A term that fails makes its whole AND group fail.
        group = group && match;
        // An OR closes the group: its result joins any and a new group starts.
        if (term.OrWithNext) {
            any = any || group;
            group = true;
        }
    }
    return any || group;
}

void TDataSet::ApplyFilter()
{
    // Without an active filter every row is visible.
    if (!FFiltered || FFilterTerms.empty()) {
        FRows = FAll;
        return;
    }
    FRows.clear();
    for (const TRecordPtr& record : FAll)
        if (record == FInsertRecord || RecordPassesFilter(*record))
            FRows.push_back(record);
}

void TDataSet::SetFilter(const QString& filter)
{
    // While closed or unfiltered the text is only stored; when open it is still parsed, so text
    // that cannot be read is refused.
    if (!Active() || !FFiltered) {
        if (Active())
            ParseFilter(filter); // a filter that cannot be read is refused at once
        FFilter = filter;
        return;
    }
    // Parsing comes before CheckBrowseMode, so text that cannot be read throws before a pending
    // edit is posted.
    std::vector<TFilterTerm> terms = ParseFilter(filter); // one that cannot be read changes nothing
    CheckBrowseMode();
    FFilter = filter;
    FFilterTerms = std::move(terms);
    ApplyFilter();
    DataEvent(deDataSetChange);
    // The cursor goes to the first visible row.
    First();
}

void TDataSet::SetFiltered(bool value)
{
    if (FFiltered == value)
        return;
    if (!Active()) {
        FFiltered = value;
        return;
    }
    // Turning filtering off needs no parse; turning it on parses the stored text before any
    // pending edit is settled.
    std::vector<TFilterTerm> terms = value ? ParseFilter(FFilter) : std::vector<TFilterTerm>();
    CheckBrowseMode();
    FFiltered = value;
    FFilterTerms = std::move(terms);
    ApplyFilter();
    DataEvent(deDataSetChange);
    First();
}

// Reads comma-separated entries, each a field name followed optionally by ASC or DESC; inner
// blanks of a name collapse to one space, and an empty text gives no keys.
std::vector<TDataSet::TSortKey> TDataSet::ParseSort(const QString& sort) const
{
    std::vector<TSortKey> keys;
    const QStringList parts = sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        TSortKey key;
        if (words.size() > 1) {
            // With more than one word the last must be ASC or DESC, so an unbracketed name of
            // several words with no direction is refused.
            const QString direction = words.takeLast().toUpper();
            if (direction == QLatin1String("DESC"))
                key.Descending = true;
            else if (direction != QLatin1String("ASC"))
                throw EDatabaseError(QStringLiteral("Sorteringen \"%1\" kan inte läsas.").arg(sort),
                                     dbeInvalidFilter);
        }
        QString name = words.join(QLatin1Char(' '));
        // Brackets around a whole name are removed.
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        TField* field = FindField(name);
        if (!field)
            throw EDatabaseError(QStringLiteral("Sorteringen \"%1\": fältet %2 finns inte.").arg(sort, name),
                                 dbeInvalidFilter);
        key.Field = field->Index();
        keys.push_back(key);
    }
    return keys;
}

namespace {

// One row's value of one sort key, read once for the whole sort: the kind's rank (SQLite's order
// of kinds), the number, or where the text's collation key, plain text or blob is kept.
struct TSortCell
{
    // The kind's rank: 0 NULL, 1 number, 2 text, 3 blob.
    int Rank = 0;
    // Set for a real number, so two integers can be compared exactly instead of as doubles.
    bool Real = false;
    qint64 Integer = 0;
    double RealValue = 0;
    // Index into the collated store, the plain list or the blob list, chosen by Rank and the
    // field's type.
    size_t Ref = 0;
    TSwedishSortTexts::THead Head; // of a text sorted in Swedish order
};

} // namespace

void TDataSet::SortRows()
{
    // With fewer than two rows there is nothing to order.
    const size_t n = FAll.size();
    if (n < 2)
        return;
    if (FSortKeys.empty()) {
        // Back to the table's order.
        const auto bySeq = [](const TRecordPtr& a, const TRecordPtr& b) {
            return a->Seq < b->Seq;
        };
        // Rows already in sequence order are not sorted again.
        if (!std::is_sorted(FAll.begin(), FAll.end(), bySeq))
            std::sort(FAll.begin(), FAll.end(), bySeq);
        return;
    }
    const size_t keyCount = FSortKeys.size();
    // Cells are laid out row by row: key k of row r is cells[r * keyCount + k].
    std::vector<TSortCell> cells(n * keyCount);
    std::vector<qint64> seqs(n);
    TSwedishSortTexts collated;
    std::vector<QString> plain; // dates: ISO text, compared as it stands
    std::vector<QByteArray> blobs;
    for (size_t r = 0; r < n; ++r) {
        seqs[r] = FAll[r]->Seq;
        for (size_t k = 0; k < keyCount; ++k) {
            const int field = FSortKeys[k].Field;
            const TRecord::TItem item = FAll[r]->Item(field);
            TSortCell& cell = cells[r * keyCount + k];
            switch (item.Kind) {
            case TRecord::TItem::kNull:
                break;
            case TRecord::TItem::kInteger:
                cell.Rank = 1;
                cell.Integer = item.Integer;
                // RealValue is filled for integers too, so a comparison against a real can use it.
                cell.RealValue = double(item.Integer);
                break;
            case TRecord::TItem::kReal:
                cell.Rank = 1;
                cell.Real = true;
                cell.RealValue = item.Real;
                break;
            case TRecord::TItem::kText: {
                cell.Rank = 2;
                if (FFields[size_t(field)]->DataType() == ftDateTime) {
                    cell.Ref = plain.size();
                    plain.push_back(QString::fromUtf8(item.Bytes, item.Size));
                } else {
                    cell.Ref = collated.Add(item.Bytes, item.Size); // the row's bytes outlive the sort
                    // The head is compared first, and the full texts only when the heads compare
                    // equal.
                    cell.Head = collated.Head(cell.Ref);
                }
                break;
            }
            case TRecord::TItem::kBlob:
                cell.Rank = 3;
                cell.Ref = blobs.size();
                blobs.emplace_back(item.Bytes, item.Size);
                break;
            }
        }
    }
    const auto compareCells = [&](const TSortCell& a, const TSortCell& b, int field) {
        if (a.Rank != b.Rank)
            return a.Rank < b.Rank ? -1 : 1;
        switch (a.Rank) {
        case 1:
            // Two integers compare exactly in 64 bits; an integer against a real, or two reals,
            // compare as doubles.
            if (!a.Real && !b.Real)
                return a.Integer < b.Integer ? -1 : (a.Integer > b.Integer ? 1 : 0);
            return a.RealValue < b.RealValue ? -1 : (a.RealValue > b.RealValue ? 1 : 0);
        case 2:
            if (FFields[size_t(field)]->DataType() == ftDateTime)
                return QString::compare(plain[a.Ref], plain[b.Ref]);
            if (const int c = TSwedishSortTexts::CompareHeads(a.Head, b.Head))
                return c;
            return collated.Compare(a.Ref, b.Ref);
        case 3:
            return blobs[a.Ref] < blobs[b.Ref] ? -1 : (blobs[a.Ref] == blobs[b.Ref] ? 0 : 1);
        default:
            return 0;
        }
    };
    // Rows that compare equal keep the table's order: the last key is the row's place in it, so
    // that the order is total and the same whatever the sort's own stability.
    const auto less = [&](quint32 a, quint32 b) {
        // Counts every comparison made by the check and the sort.
        ++FSortComparisons;
        for (size_t k = 0; k < keyCount; ++k) {
            const int c = compareCells(cells[a * keyCount + k], cells[b * keyCount + k], FSortKeys[k].Field);
            if (c != 0)
                return FSortKeys[k].Descending ? c > 0 : c < 0;
        }
        // Rows equal on every key keep their sequence order.
        return seqs[a] < seqs[b];
    };
    // The sort permutes row indices, so the cells stay where they are and each swap moves only a
    // number.
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Rows read back in the order they were written in cost one pass.
    if (std::is_sorted(order.begin(), order.end(), less))
        return;
    std::sort(order.begin(), order.end(), less);
    std::vector<TRecordPtr> sorted;
    sorted.reserve(n);
    // Each record is moved, not copied, into its new place.
    for (const quint32 i : order)
        sorted.push_back(std::move(FAll[i]));
    FAll = std::move(sorted);
}

void TDataSet::ApplySort()
{
    // FSort is parsed on every call; keys that differ from the current ones force a sort, and
    // otherwise FOrdered decides.
    std::vector<TSortKey> keys = ParseSort(FSort);
    if (keys != FSortKeys) {
        FSortKeys = std::move(keys);
        FOrdered = false;
    }
    if (FOrdered)
        return;
    SortRows();
    FOrdered = true;
}

void TDataSet::SetSort(const QString& sort)
{
    // While closed the text is stored and the keys cleared, so the next open parses it again.
    if (!Active()) {
        FSort = sort;
        FSortKeys.clear();
        return;
    }
    std::vector<TSortKey> keys = ParseSort(sort); // a sort that cannot be read changes nothing
    CheckBrowseMode();
    // The current record is kept so the cursor can follow it through the new order.
    const TRecordPtr current = FCursor >= 0 ? FRows[size_t(FCursor)] : TRecordPtr();
    FSort = sort;
    if (keys != FSortKeys) {
        FSortKeys = std::move(keys);
        FOrdered = false;
    }
    ApplySort();
    // FRows is rebuilt from FAll, which is where the new order lives.
    ApplyFilter();
    const int row = current ? FindVisible(current) : -1;
    // The cursor follows its record; if that record is no longer visible it goes to the first row.
    FCursor = FRows.empty() ? -1 : std::max(row, 0);
    FBof = FEof = FRows.empty();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------------------------------------
// Bookmarks and locate

int TDataSet::FindVisible(const TRecordPtr& record) const
{
    // Found by record identity, with a linear search.
    const auto it = std::find(FRows.begin(), FRows.end(), record);
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

int TDataSet::FindVisibleByKey(const QVariantList& key) const
{
    // An empty key finds nothing; otherwise the first visible row whose key matches.
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i]->KeyIs(key))
            return int(i);
    return -1;
}

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || FCursor < 0)
        return {};
    const TRecordPtr& record = FRows[size_t(FCursor)];
    // Holds the record weakly together with its key, so a row read anew by Requery is still found
    // by key.
    return TBookmark{record, record->Key()};
}

TBookmark TDataSet::BookmarkAt(int row) const
{
    if (!Active() || row < 0 || row >= int(FRows.size()))
        return {};
    const TRecordPtr& record = FRows[size_t(row)];
    return TBookmark{record, record->Key()};
}

void TDataSet::GotoRow(int row)
{
    // Goes through a bookmark because GotoBookmark settles a pending edit first, and cancelling a
    // new row can shift indices; a row that gives an empty bookmark is reached by number instead.
    const TBookmark target = BookmarkAt(row);
    if (target.IsEmpty())
        SetRecNo(row + 1);
    else
        GotoBookmark(target);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    if (!Active() || bookmark.IsEmpty())
        return false;
    // First by the record itself, then by key.
    if (const TRecordPtr record = bookmark.Record.lock(); record && FindVisible(record) >= 0)
        return true;
    return FindVisibleByKey(bookmark.Key) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    if (bookmark.IsEmpty())
        return;
    // A pending edit is settled before searching, because dropping a new row changes the visible
    // rows.
    CheckBrowseMode();
    int row = -1;
    if (const TRecordPtr record = bookmark.Record.lock())
        row = FindVisible(record);
    if (row < 0)
        row = FindVisibleByKey(bookmark.Key);
    if (row < 0) {
        if (bookmark.IsEmpty())
            return; // the bookmarked row was a new row that was dropped
        throw EDatabaseError(QStringLiteral("%1: raden finns inte längre.").arg(DescribeSelf()),
                             dbeRecordNotFound);
    }
    FCursor = row;
    FBof = FEof = false;
    DataEvent(deDataSetScroll);
    DoAfterScroll();
}

// Field names are separated by semicolons and pair up with the values in order; each value is
// first converted to its field's type.
bool TDataSet::Locate(const QString& keyFields, const QVariantList& keyValues, int options)
{
    CheckActive();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != keyValues.size())
        throw EDatabaseError(
            QStringLiteral("Locate: %1 fält men %2 värden.").arg(names.size()).arg(keyValues.size()),
            dbeInvalidOperation);
    std::vector<TField*> fields;
    QVariantList wanted;
    for (qsizetype i = 0; i < names.size(); ++i) {
        TField* field = FieldByName(names.at(i).trimmed());
        fields.push_back(field);
        QVariant value;
        try {
            value = field->ConvertValue(keyValues.at(i));
        } catch (const EDatabaseError&) {
            // A value that cannot be converted means no match rather than an error.
            return false; // a value the field cannot hold matches no row
        }
        wanted << value;
    }
    // A pending edit is settled only after the arguments have been checked.
    CheckBrowseMode();
    const bool caseInsensitive = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    for (size_t row = 0; row < FRows.size(); ++row) {
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k) {
            const QVariant have = FRows[row]->Value(fields[k]->Index());
            const QVariant& want = wanted.at(qsizetype(k));
            // NULL matches only NULL.
            if (IsNullVariant(want) || IsNullVariant(have)) {
                all = IsNullVariant(want) && IsNullVariant(have);
            } else if (IsNumericVariant(want) && IsNumericVariant(have)) {
                all = CompareNumbers(have, want) == 0;
            } else {
                // Everything else compares as text; case insensitivity and partial keys apply only
                // here, a partial key matching text that begins with the wanted value.
                const QString h = have.toString();
                const QString w = want.toString();
                const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                all = partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            }
        }
        // The first matching visible row becomes current.
        if (all) {
            FCursor = int(row);
            FBof = FEof = false;
            DataEvent(deDataSetScroll);
            DoAfterScroll();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TTable

void TTable::SetTableName(const QString& tableName)
{
    // The table can be changed only while closed.
    CheckInactive();
    FTableName = tableName;
}

QString TTable::DescribeSelf() const
{
    return QStringLiteral("Tabellen %1").arg(FTableName);
}

std::vector<TDataSet::TColumnInfo> TTable::DescribeColumns()
{
    // Without a table name nothing can be described.
    if (FTableName.isEmpty())
        throw EDatabaseError(QStringLiteral("Inget tabellnamn är angivet."), dbeInvalidOperation);
    TSqlDatabase& db = Database();
    std::vector<TColumnInfo> columns;
    std::vector<std::pair<int, QString>> primaryKey;
    {
        TSqlStatement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdent(FTableName)));
        while (info.Step()) {
            TColumnInfo column;
            column.Name = info.ColumnValue(1).toString();
            column.DeclType = info.ColumnValue(2).toString();
            column.Type = FieldTypeFromDeclType(column.DeclType, &column.Size);
            const int pk = info.ColumnValue(5).toInt();
            if (pk > 0)
                primaryKey.emplace_back(pk, column.Name);
            columns.push_back(column);
        }
    }
    // No columns means there is no such table.
    if (columns.empty())
        throw EDatabaseError(QStringLiteral("Tabellen %1 finns inte i databasen.").arg(FTableName),
                             dbeGeneral);
    // Sorted by key position, so a composite key keeps the order of its PRIMARY KEY clause.
    std::sort(primaryKey.begin(), primaryKey.end());

    // Preparing a query for rowid fails on a table WITHOUT ROWID, which is how the two kinds are
    // told apart.
    bool hasRowId = true;
    try {
        TSqlStatement probe(db, QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(QuoteIdent(FTableName)));
    } catch (const ESqliteError&) {
        hasRowId = false;
    }
    FAliasColumn.clear();
    FKeyColumns.clear();
    // Tables with a rowid are keyed by rowid alone; a single INTEGER PRIMARY KEY column is
    // SQLite's alias of rowid, and it is noted so that its field can stand for the key.
    if (hasRowId) {
        FKeyColumns << QStringLiteral("rowid");
        if (primaryKey.size() == 1) {
            for (const TColumnInfo& column : columns)
                if (column.Name == primaryKey.front().second &&
                    column.DeclType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    FAliasColumn = column.Name;
        }
    } else {
        // Without a rowid the primary key columns, in key order, form the key.
        for (const auto& pk : primaryKey)
            FKeyColumns << pk.second;
    }
    // Kept so that FetchRows can turn field columns back into table column names.
    FTableColumns = columns;
    return columns;
}

// Key columns come first, then the fields' columns; rowid is written bare.
QString TTable::SelectList() const
{
    QStringList parts;
    for (const QString& key : FKeyColumns)
        parts << (key == QLatin1String("rowid") ? key : QuoteIdent(key));
    for (const QString& column : FColumns)
        parts << QuoteIdent(column);
    return parts.join(QStringLiteral(", "));
}

// For example rowid = ? or "a" = ? AND "b" = ?; parameters must follow FKeyColumns' order.
QString TTable::KeyWhere() const
{
    QStringList parts;
    for (const QString& key : FKeyColumns)
        parts << (key == QLatin1String("rowid") ? key : QuoteIdent(key)) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

void TTable::FetchRows(const std::vector<int>& fieldColumns, std::vector<TRecordPtr>& rows)
{
    TSqlDatabase& db = Database();
    // FColumns names the table columns behind the fields, in field order.
    FColumns.clear();
    for (int column : fieldColumns)
        FColumns << FTableColumns[size_t(column)].Name;
    FKeyFieldIndex.clear();
    // FKeyFieldIndex gives, for each key column, the field that holds it, or -1; for rowid that is
    // the alias field when there is one.
    for (const QString& key : FKeyColumns) {
        const QString column = key == QLatin1String("rowid") ? FAliasColumn : key;
        FKeyFieldIndex << (column.isEmpty() ? -1 : int(FColumns.indexOf(column)));
    }
    // A table without a rowid can be written only when its fields hold the whole key.
    if (FKeyColumns.size() != 1 || FKeyColumns.front() != QLatin1String("rowid"))
        if (FKeyColumns.isEmpty() || FKeyFieldIndex.contains(-1))
            FKeyColumns.clear();

    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(SelectList(), QuoteIdent(FTableName));
    // Ordering by rowid reads rows in table order, which the sequence numbers then record.
    if (FKeyColumns.size() == 1 && FKeyColumns.front() == QLatin1String("rowid"))
        sql += QStringLiteral(" ORDER BY rowid");
    TSqlStatement select(db, sql);
    const int keyCount = int(FKeyColumns.size());
    const int valueCount = int(FColumns.size());
    // The select lists key columns first, so key part k is result column k and value c is result
    // column keyCount + c.
    std::vector<int> keyColumns(static_cast<size_t>(keyCount));
    std::iota(keyColumns.begin(), keyColumns.end(), 0);
    std::vector<int> valueColumns(static_cast<size_t>(valueCount));
    std::iota(valueColumns.begin(), valueColumns.end(), keyCount);
    while (select.Step()) {
        auto record = std::make_shared<TRecord>();
        record->Assign(select, keyColumns.data(), keyCount, valueColumns.data(), valueCount);
        rows.push_back(std::move(record));
    }
}

QVector<QVariant> TTable::ReadRow(const QVariantList& key)
{
    TSqlDatabase& db = Database();
    QStringList columns;
    for (const QString& column : FColumns)
        columns << QuoteIdent(column);
    // Reads the fields' columns back for the row with this key and throws dbeRecordNotFound when
    // no row matches.
    TSqlStatement select(db,
                         QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                             .arg(columns.join(QStringLiteral(", ")), QuoteIdent(FTableName), KeyWhere()));
    select.BindAll(key);
    if (!select.Step())
        throw EDatabaseError(QStringLiteral("%1: raden finns inte längre.").arg(DescribeSelf()),
                             dbeRecordNotFound);
    QVector<QVariant> values;
    values.reserve(FColumns.size());
    for (int c = 0; c < FColumns.size(); ++c)
        values << select.ColumnValue(c);
    return values;
}

QVariantList TTable::WriteInsert(const QVector<QVariant>& values)
{
    CheckCanModify();
    TSqlDatabase& db = Database();
    QStringList columns;
    QStringList marks;
    QVariantList params;
    // Only assigned columns: the others take the table's defaults.
    for (int i = 0; i < FColumns.size(); ++i) {
        // Fields left NULL are left out of the statement.
        if (IsNullVariant(values.value(i)))
            continue;
        columns << QuoteIdent(FColumns.at(i));
        marks << QStringLiteral("?");
        params << values.at(i);
    }
    // With no assigned columns the row is made entirely of defaults.
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdent(FTableName))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(QuoteIdent(FTableName), columns.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    db.Execute(sql, params);
    // A rowid table's key is the new rowid; otherwise the key parts are taken from the inserted
    // values at the key fields' positions.
    if (FKeyColumns.size() == 1 && FKeyColumns.front() == QLatin1String("rowid"))
        return {QVariant(db.LastInsertRowId())};
    QVariantList key;
    // A table whose key was cleared gives an empty key here, and Post then keeps the pending
    // values unread.
    for (int index : FKeyFieldIndex)
        key << values.value(index);
    return key;
}

QVariantList TTable::WriteUpdate(const TRecord& record, const QVector<QVariant>& values)
{
    CheckCanModify();
    QStringList assignments;
    QVariantList params;
    QVector<bool> changed(FColumns.size(), false);
    const QVector<QVariant> old = record.Values();
    // Only columns whose value changed are set: if only field b changed, the statement is UPDATE t
    // SET "b" = ? WHERE rowid = ?.
    for (int i = 0; i < FColumns.size(); ++i) {
        if (SameValue(old.value(i), values.value(i)))
            continue;
        changed[i] = true;
        assignments << QuoteIdent(FColumns.at(i)) + QStringLiteral(" = ?");
        params << values.value(i);
    }
    const QVariantList recordKey = record.Key();
    // When nothing changed no statement is run and the key stays as it was.
    if (assignments.isEmpty())
        return recordKey;
    // Key parts follow the new values, matching the order of the placeholders in SET and then
    // WHERE.
    params << recordKey;
    TSqlDatabase& db = Database();
    const int rows =
        db.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(QuoteIdent(FTableName), assignments.join(QStringLiteral(", ")), KeyWhere()),
                   params);
    // Exactly one row must change; any other count throws dbeRecordNotFound.
    if (rows != 1)
        throw EDatabaseError(
            QStringLiteral("%1: raden finns inte längre i filen; ändringen kunde inte sparas.")
                .arg(DescribeSelf()),
            dbeRecordNotFound);
    // The row keeps its identity unless the update changed a column of the key itself.
    QVariantList key = recordKey;
    // Changing the rowid alias field changes the key too, because its FKeyFieldIndex points at
    // that field.
    for (int k = 0; k < FKeyFieldIndex.size(); ++k) {
        const int index = FKeyFieldIndex.at(k);
        if (index >= 0 && changed.at(index))
            key[k] = values.at(index);
    }
    return key;
}

void TTable::WriteDelete(const TRecord& record)
{
    CheckCanModify();
    const QVariantList key = record.Key();
    // Rows without a key cannot be addressed and are refused.
    if (key.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: raden har ingen nyckel.").arg(DescribeSelf()),
                             dbeRecordNotFound);
    TSqlDatabase& db = Database();
    const int rows =
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteIdent(FTableName), KeyWhere()), key);
    // Exactly one row must be deleted; any other count throws dbeRecordNotFound.
    if (rows != 1)
        throw EDatabaseError(QStringLiteral("%1: raden finns inte längre i filen.").arg(DescribeSelf()),
                             dbeRecordNotFound);
}

// ---------------------------------------------------------------------------------------------
// TQuery

QString TQuery::DescribeSelf() const
{
    // The name used in error messages, with the dataset's name when one is set.
    return Name().isEmpty() ? QStringLiteral("Frågan") : QStringLiteral("Frågan %1").arg(Name());
}

void TQuery::SetSQL(const QString& sql)
{
    // The SQL can be changed only while closed.
    CheckInactive();
    FSQL = sql;
}

void TQuery::SetParams(const QVariantList& params)
{
    // Parameters can be changed only while closed.
    CheckInactive();
    FParams = params;
}

std::vector<TDataSet::TColumnInfo> TQuery::DescribeColumns()
{
    TSqlDatabase& db = Database();
    // Any statement prepared before is dropped before preparing anew.
    FStatement.reset();
    auto statement = std::make_unique<TSqlStatement>(db, FSQL);
    // Opening reads rows; it must never run a statement that writes.
    if (statement->ColumnCount() == 0 || !statement->IsReadOnly())
        throw EDatabaseError(QStringLiteral("%1 returnerar inga rader: %2").arg(DescribeSelf(), FSQL),
                             dbeNoResultSet);
    // Parameters are bound once, before the first step.
    statement->BindAll(FParams);
    std::vector<TColumnInfo> columns;
    for (int c = 0; c < statement->ColumnCount(); ++c) {
        TColumnInfo column;
        column.Name = statement->ColumnName(c);
        column.DeclType = statement->ColumnDeclType(c);
        column.Type = FieldTypeFromDeclType(column.DeclType, &column.Size);
        columns.push_back(column);
    }
    // Kept so that FetchRows steps this statement without preparing it twice.
    FStatement = std::move(statement);
    return columns;
}

void TQuery::FetchRows(const std::vector<int>& fieldColumns, std::vector<TRecordPtr>& rows)
{
    if (!FStatement) // a requery prepares the statement again
        DescribeColumns();
    // The statement is moved out and destroyed once the rows are read, so the next fetch prepares
    // it again.
    std::unique_ptr<TSqlStatement> statement = std::move(FStatement);
    while (statement->Step()) {
        auto record = std::make_shared<TRecord>();
        // Query rows are packed without a key, so bookmarks find them only through the record
        // itself.
        record->Assign(*statement, nullptr, 0, fieldColumns.data(), int(fieldColumns.size()));
        rows.push_back(std::move(record));
    }
}

int TQuery::ExecSQL()
{
    // Any open result is closed before the statement runs.
    Close();
    if (!Connection())
        throw EDatabaseError(QStringLiteral("%1 saknar anslutning.").arg(DescribeSelf()), dbeNotOpen);
    // A connection opened only for this statement closes again after it, as after a dataset.
    const bool wasConnected = Connection()->Connected();
    TSqlDatabase& db = Database();
    int rows = 0;
    try {
        TSqlStatement statement(db, FSQL);
        statement.BindAll(FParams);
        // The count returned by the statement's Execute is passed back to the caller.
        rows = statement.Execute();
    } catch (...) {
        if (!wasConnected)
            Connection()->DataSetClosed();
        throw;
    }
    if (!wasConnected)
        Connection()->DataSetClosed();
    return rows;
}
