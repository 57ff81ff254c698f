/*
 * Describes the tables of a case file and of the address book as column and index definitions, and
 * derives from them the SQL that creates each table and its indexes. Small builders fill the
 * recurring column kinds; each table list is a function-local static, built on first call and
 * returned by reference, so references handed out stay valid for the whole run. Table and column
 * lookups ignore letter case, and an unknown name throws std::out_of_range. CheckSchema compares
 * the generated statements, normalized, with a file's own schema, so changing a name, type, size
 * or index here changes which files pass as a case of the current version.
 */
#include "casedb/Schema.h"

#include <stdexcept>

namespace {

using T = TColumnType;

// Shorthands for the column kinds that recur.
TColumnDef Int(const char* name, bool visible = true)
{
    return {.Name = name, .Type = T::Integer, .Visible = visible};
}
TColumnDef Text(const char* name, int size, const char* label = nullptr, int width = 0)
{
    return {.Name = name, .Type = T::Text, .Size = size, .Label = label, .DisplayWidth = width};
}
TColumnDef Date(const char* name, const char* format = nullptr)
{
    return {.Name = name, .Type = T::DateTime, .DisplayFormat = format};
}
// An amount: whole kronor with thousands separators, edited with up to two decimals.
TColumnDef Amount(const char* name, const char* label = nullptr, int width = 0)
{
    // Type Double is what makes CheckStoredValues demand 'real' or null in the column; the two
    // formats only affect how the amount is shown and edited.
    return {.Name = name,
            .Type = T::Double,
            .Label = label,
            .DisplayWidth = width,
            .DisplayFormat = "#,##0",
            .EditFormat = "#.##"};
}
// An amount shown whole but edited with the display format.
TColumnDef Whole(const char* name, bool visible = true)
{
    return {.Name = name, .Type = T::Double, .DisplayFormat = "#,##0", .Visible = visible};
}

// Person1 and Person2 both use this list, and each call builds a fresh vector, so the two tables
// hold copies of their own.
std::vector<TColumnDef> PersonColumns()
{
    return {Int("ID"),
            Text("Pnr", 30),
            Text("Namn", 50),
            Text("Tilltal", 20),
            Text("Adress1", 50),
            Text("Adress2", 50),
            Text("Postnr", 10),
            Text("Ort", 50),
            Text("Folkbort", 50),
            Text("Medborgarskap", 50),
            Text("Tel", 20),
            Text("Mobil", 20),
            Text("Epost", 50),
            Text("Extra", 255)};
}

const std::vector<TTableDef>& MakeCaseTables()
{
    // Column order is part of the contract: the System row is read by position, with the counter
    // first (RaiseCounterToHighestID) and the version third (StoredVersion). Every table with an
    // ESlagID column gets its values checked against the range 1 to 4 by CheckStoredValues.
    static const std::vector<TTableDef> tables = {
        {"Ant", {Int("ID"), {.Name = "Anteckningar", .Type = T::Memo}}},
        {"Skf",
         {Int("ID"), Int("CivilID"), Int("UnderAktenskap"), Int("Skiftrasalternativ"), Int("JamkningProcent"),
          Date("GiftDatum", "yyyy-mm-dd"), Int("AnsokanID"), Date("AnsokanDatum"), Text("Tingsratt", 50),
          Text("Malnummer", 50), Int("Betanketid"), Date("BetanketidDatum"), Int("BetanketidOrsakID"),
          Date("MakeDelgivenDatum"), Date("FullfoljdTidigast"), Date("FullfoljdSenast"), Date("DomDatum")}},
        {"Hus",
         {Int("TillgID"),
          Text("Namn", 100, nullptr, 100),
          Amount("Varde"),
          Amount("Inkopspris"),
          Amount("Forbattring"),
          Amount("Lagfart"),
          {.Name = "ArvodeProcent", .Type = T::Double, .MinValue = 0, .MaxValue = 99},
          Amount("Arvode"),
          {.Name = "Uppskov", .Type = T::Integer, .DisplayFormat = "#,##0", .EditFormat = "#.##"},
          Int("SkattProcent")}},
        {"LottArvingar",
         {Int("ID", false), Text("Namn", 60), Whole("Andel"), Whole("Tilldelas"), Whole("Kontanter")}},
        {"LottSkifte",
         {Int("ID", false), Int("LinkID", false), Int("Typ", false), Int("LottArvingarID", false),
          Text("Namn", 255), Whole("Belopp")}},
        {"Person1", PersonColumns()},
        {"Person2", PersonColumns()},
        {"Skuld",
         {Int("ID", false), Int("ESlagID", false), Text("Skuld", 100, nullptr, 65), Amount("Belopp")},
         {{"SkuldESlagID", {"ESlagID", "Belopp"}}}},
        {"System", {Int("SenasteID"), Date("KonvDatum"), Int("Version")}},
        {"Tid",
         {Int("ID", false),
          Text("Datum", 30, nullptr, 10),
          Text("Atgard", 255, "Åtgärd", 40),
          Whole("Taxa", false),
          {.Name = "Minuter", .Type = T::Double, .DisplayWidth = 12, .DisplayFormat = "#,##0"},
          Amount("Utlagg", "Utlägg", 12),
          Amount("Summa", nullptr, 12)}},
        {"Tillg",
         {Int("ID", false), Int("ESlagID", false), Text("Tillgang", 100, "Tillgång", 65),
          Amount("Varde", "Värde")},
         {{"TillgESlagID", {"ESlagID", "Varde"}}}},
    };
    return tables;
}

const std::vector<TTableDef>& MakeAddressTables()
{
    static const std::vector<TTableDef> tables = {
        {"Adress", {Int("ID"), Text("Namn", 40), Text("Adress", 40), Text("Postnr", 10), Text("Ort", 30)}},
        {"System", {Int("SenasteID")}},
    };
    return tables;
}

// Unlike FindTable in the case checks, which returns nullptr, this throws for an unknown name, so
// CaseTable and AddressTable never return an empty reference.
const TTableDef& Find(const std::vector<TTableDef>& tables, QStringView name)
{
    for (const TTableDef& t : tables)
        if (name.compare(t.name(), Qt::CaseInsensitive) == 0)
            return t;
    throw std::out_of_range("unknown table " + name.toString().toStdString());
}

} // namespace

QString TColumnDef::declaredType() const
{
    switch (Type) {
    case T::Integer:
        return QStringLiteral("INTEGER");
    case T::Text:
        return QStringLiteral("VARCHAR(%1)").arg(Size);
    case T::Double:
        return QStringLiteral("DOUBLE");
    case T::DateTime:
        return QStringLiteral("DATETIME");
    case T::Memo:
        return QStringLiteral("TEXT");
    }
    return {};
}

QStringList TTableDef::columnNames() const
{
    QStringList names;
    for (const TColumnDef& c : Columns)
        names << c.name();
    return names;
}

// Returns the first match, or -1 when there is none; callers test for >= 0.
int TTableDef::indexOf(QStringView column) const
{
    for (size_t i = 0; i < Columns.size(); ++i)
        if (column.compare(Columns[i].name(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TColumnDef& TTableDef::column(QStringView name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw std::out_of_range("unknown column " + name.toString().toStdString());
    return Columns[size_t(i)];
}

// For System this gives "CREATE TABLE System (SenasteID INTEGER, KonvDatum DATETIME, Version
// INTEGER)". The names go in unquoted; NormalizedSql drops quotes, blanks and case, so a file
// whose statement quotes them still matches.
QString TTableDef::createSql() const
{
    QStringList columns;
    for (const TColumnDef& c : Columns)
        columns << c.name() + QLatin1Char(' ') + c.declaredType();
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name(), columns.join(QStringLiteral(", ")));
}

// The first entry is always the CREATE TABLE, which CheckSchema skips with mid(1) when it matches
// indexes. For Skuld the second entry is "CREATE INDEX SkuldESlagID ON Skuld (ESlagID, Belopp)".
QStringList TTableDef::schemaSql() const
{
    QStringList sql{createSql()};
    for (const TIndexDef& index : Indexes) {
        QStringList columns;
        for (const char* c : index.Columns)
            columns << QString::fromLatin1(c);
        sql << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(QString::fromLatin1(index.Name), name(), columns.join(QStringLiteral(", ")));
    }
    return sql;
}

const std::vector<TTableDef>& CaseTables()
{
    return MakeCaseTables();
}

const std::vector<TTableDef>& AddressTables()
{
    return MakeAddressTables();
}

const TTableDef& CaseTable(QStringView name)
{
    return Find(MakeCaseTables(), name);
}

const TTableDef& AddressTable(QStringView name)
{
    return Find(MakeAddressTables(), name);
}
