/*
 * Runs the data-access layer (connection, tables, queries, fields, data links and the Swedish
 * sort) against SQLite files made fresh for each test. TCase builds such a file from Schema and
 * declares its System and Tillg tables as a data module would. The named scenarios in the map are
 * run one by one through the data-driven behaviours slot, each on its own file from NewPath. The
 * other slots check opens that fail and leave the file as it was, a connection that follows its
 * datasets, navigation flags, the conversion of field text, exact round trips of stored values,
 * the number of comparisons sorting costs, and the callbacks of a field data link. Swedish format
 * settings, set once in initTestCase, hold for every test.
 */
#include "platform/data/Collation.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/format/Format.h"
#include "tests/common/FileModesEnforced.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <map>

#include <unistd.h>

namespace {

// Hus declares TillgID as INTEGER PRIMARY KEY and Par is a WITHOUT ROWID table with a two-column
// key, so the scenarios can check writes that find their row through either kind of key.
// openFailures builds Skf again without BetanketidDatum.
const char* const Schema = R"(
CREATE TABLE System (SenasteID INTEGER, KonvDatum DATETIME, Version INTEGER);
CREATE TABLE Tillg (ID INTEGER, ESlagID INTEGER, Tillgang VARCHAR(100), Varde DOUBLE);
CREATE TABLE Tid (ID INTEGER, Datum VARCHAR(30), Atgard VARCHAR(255), Taxa DOUBLE, Minuter DOUBLE,
                  Utlagg DOUBLE, Summa DOUBLE);
CREATE TABLE Skf (ID INTEGER, CivilID INTEGER, GiftDatum DATETIME, BetanketidDatum DATETIME);
CREATE TABLE Hus (TillgID INTEGER PRIMARY KEY, Namn VARCHAR(100), ArvodeProcent DOUBLE);
CREATE TABLE Par (A INTEGER, B INTEGER, Namn TEXT, PRIMARY KEY (A, B)) WITHOUT ROWID;
)";

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened, so a
// file that never existed also reads the same before and after an open that fails.
QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A case-like file with its connection and the tables the scenarios use, the way the data module
// declares them.
struct TCase
{
    // Kept so that Exec, Select and AddAssets can open handles of their own on the file; those
    // handles see only what has been committed, never an edit still pending in a dataset.
    QString Path;
    TConnection Connection;
    // Both tables share Connection. Tillg's fields are declared in the constructor; System
    // declares none, so it gets its fields from the file's columns when it opens, and NextID
    // reaches the counter as field 0.
    TTable System{&Connection};
    TTable Tillg{&Connection};
    // Set by the constructor from AddField; the scenarios read and write the current Tillg row
    // through these.
    TField* TillgID;
    TField* TillgESlagID;
    TField* TillgTillgang;
    TField* TillgVarde;

    explicit TCase(const QString& path) : Path(path)
    {
        {
            // The file is created and its schema run in an inner scope, so this handle is closed
            // before Connection is given the file.
            TSqlDatabase db;
            db.Create(path);
            db.ExecScript(QString::fromUtf8(Schema));
        }
        Connection.SetFileName(path);
        System.SetTableName(QStringLiteral("System"));
        Tillg.SetTableName(QStringLiteral("Tillg"));
        // The declared fields name the columns in the file's order. Tillgang's size of 100 makes
        // longer text get cut: fieldValues expects 120 x's to be stored as 100.
        TillgID = Tillg.AddField(QStringLiteral("ID"), ftInteger);
        TillgESlagID = Tillg.AddField(QStringLiteral("ESlagID"), ftInteger);
        TillgTillgang = Tillg.AddField(QStringLiteral("Tillgang"), ftString, 100);
        TillgVarde = Tillg.AddField(QStringLiteral("Varde"), ftFloat);
        // With the Swedish settings these give, for 1234.5, the display text "1 235" (a no-break
        // space between the groups) and the edit text "1234,5", as the fieldValues rows expect.
        TillgVarde->SetDisplayFormat(QStringLiteral("#,##0"));
        TillgVarde->SetEditFormat(QStringLiteral("#.##"));
    }

    // The counter of the file: edit the one row (a table without a row gets one), add one, post.
    int NextID()
    {
        // Edit on an empty System inserts a row, so the first call reads the null counter as 0 and
        // returns 1; the next returns 2. System must be open: when it is closed the Edit throws
        // EDatabaseError, which the new-row handler scenario relies on.
        System.Edit();
        const int id = System.Field(0)->AsInteger() + 1;
        System.Field(0)->SetAsInteger(id);
        System.Post();
        return id;
    }

    void Exec(const QString& sql)
    {
        // Each call opens and closes a handle of its own; the text may hold several statements, as
        // the Par scenario passes two.
        TSqlDatabase db;
        db.Open(Path);
        db.ExecScript(sql);
    }

    QVariant Select(const QString& sql)
    {
        // Gives the first column of the first row; a NULL comes back as a null QVariant, which
        // dynamicFieldsAndDates checks after clearing a date.
        TSqlDatabase db;
        db.Open(Path);
        return db.SelectValue(sql);
    }

    // Values are bound in the column order ID, ESlagID, Tillgang, Varde. Rows written this way
    // behind an open dataset show only after Requery or the next open, as the bookmark scenario
    // shows.
    void AddAssets(const QList<std::tuple<int, int, QString, double>>& rows)
    {
        TSqlDatabase db;
        db.Open(Path);
        for (const auto& [id, kind, text, value] : rows)
            db.Execute(QStringLiteral("INSERT INTO Tillg VALUES (?, ?, ?, ?)"), {id, kind, text, value});
    }

    // Walks the set from First to Eof under its current filter and order, and leaves the cursor at
    // Eof. Because it moves the cursor, a pending edit is posted and scroll events fire on the
    // way.
    QStringList Texts(TDataSet& table, const QString& field)
    {
        QStringList texts;
        table.First();
        while (!table.Eof()) {
            texts << table.FieldByName(field)->AsString();
            table.Next();
        }
        return texts;
    }
};

using TScenario = std::function<void(TCase&)>;

// Each scenario runs on a file of its own.
const std::map<QString, TScenario>& Scenarios()
{
    // std::map keeps its keys sorted, so the test rows run in the alphabetical order of their
    // names, each on a new TCase.
    static const std::map<QString, TScenario> scenarios = {
        {"editing an empty set inserts",
         [](TCase& c) {
             c.Tillg.Open();
             QVERIFY(c.Tillg.IsEmpty());
             c.Tillg.Edit();
             // The set is empty, so Edit turns into an insert; after Post the row is really in the
             // file.
             QCOMPARE(c.Tillg.State(), dsInsert);
             c.TillgTillgang->SetAsString(QStringLiteral("Bil"));
             c.Tillg.Post();
             QCOMPARE(c.Tillg.RecordCount(), 1);
             QCOMPARE(c.Select(QStringLiteral("SELECT Tillgang FROM Tillg")).toString(),
                      QStringLiteral("Bil"));
         }},
        {"moving posts a modified row",
         [](TCase& c) {
             c.AddAssets({{1, 1, "Bil", 100}, {2, 1, "Båt", 200}});
             c.Tillg.Open();
             c.Tillg.Edit();
             c.TillgVarde->SetAsFloat(150.5);
             // Moving off a modified row posts it: ID 1 holds 150.5 in the file, and ID 2 is
             // untouched at 200.
             c.Tillg.Next();
             QCOMPARE(c.Tillg.State(), dsBrowse);
             QCOMPARE(c.TillgID->AsInteger(), 2);
             QCOMPARE(c.Select(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 1")).toDouble(), 150.5);
             QCOMPARE(c.Select(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 2")).toDouble(), 200.0);
         }},
        {"moving drops an unmodified new row",
         [](TCase& c) {
             c.AddAssets({{1, 1, "Bil", 100}});
             c.System.Open();
             // The handler fills ID from the counter, so System must already be open.
             c.Tillg.OnNewRecord = [&c](TDataSet*) {
                 c.TillgID->SetAsInteger(c.NextID());
             };
             c.Tillg.Open();
             c.Tillg.Append();
             // The appended row counts before it is posted, but a value set in OnNewRecord does
             // not mark the row as modified, so leaving it drops it: the count goes back to 1 and
             // nothing reaches the file, though the counter has moved on.
             QCOMPARE(c.Tillg.RecordCount(), 2);
             QVERIFY(!c.Tillg.Modified());
             c.Tillg.First();
             QCOMPARE(c.Tillg.State(), dsBrowse);
             QCOMPARE(c.Tillg.RecordCount(), 1);
             QCOMPARE(c.TillgID->AsInteger(), 1);
             QCOMPARE(c.Select(QStringLiteral("SELECT count(*) FROM Tillg")).toInt(), 1);
             // An unmodified edit of an existing row is simply left.
             c.Tillg.Edit();
             // An Edit without a change is left by moving, with nothing written.
             c.Tillg.Last();
             QCOMPARE(c.Tillg.State(), dsBrowse);
         }},
        {"filter and record count",
         [](TCase& c) {
             c.AddAssets({{1, 1, "a", 1}, {2, 2, "b", 2}, {3, 1, "c", 3}, {4, 3, "d", 4}});
             // A filter set before Open takes effect at the open: only ID 2 has ESlagID 2.
             c.Tillg.SetFilter(QStringLiteral("ESlagID = 2"));
             c.Tillg.SetFiltered(true);
             c.Tillg.Open();
             QCOMPARE(c.Tillg.RecordCount(), 1);
             // Changing the filter while the set is open filters it again at once: IDs 1 and 3
             // have ESlagID 1.
             c.Tillg.SetFilter(QStringLiteral("ESlagID = 1"));
             QCOMPARE(c.Tillg.RecordCount(), 2);
             QCOMPARE(c.Texts(c.Tillg, QStringLiteral("Tillgang")), (QStringList{"a", "c"}));
             // 'B' matches "b", so text comparisons in a filter ignore case; ID 4 comes in through
             // ESlagID 3.
             c.Tillg.SetFilter(QStringLiteral("ESlagID = 3 OR Tillgang = 'B'"));
             QCOMPARE(c.Texts(c.Tillg, QStringLiteral("Tillgang")), (QStringList{"b", "d"}));
             // ID 2 (ESlagID 2, Varde 2) passes; ID 4 fails on Varde 4, and IDs 1 and 3 fail on
             // ESlagID.
             c.Tillg.SetFilter(QStringLiteral("ESlagID >= 2 AND Varde < 4"));
             QCOMPARE(c.Tillg.RecordCount(), 1);
             // A row added in the filtered list stays in it until the filter is applied again.
             c.Tillg.Append();
             // ESlagID 4 with a null Varde does not match the filter, yet the row stays visible,
             // as the count of 2 shows.
             c.TillgESlagID->SetAsInteger(4);
             c.Tillg.Post();
             QCOMPARE(c.Tillg.RecordCount(), 2);
             c.Tillg.SetFiltered(false);
             QCOMPARE(c.Tillg.RecordCount(), 5);
             // Filtering again drops the new row: its null Varde does not pass "Varde < 4",
             // leaving ID 2 alone.
             c.Tillg.SetFiltered(true);
             QCOMPARE(c.Tillg.RecordCount(), 1);
             // A filter naming an unknown column throws, and the filter before it stays in effect
             // with its one row.
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Tillg.SetFilter(QStringLiteral("Finns = 1")));
             QCOMPARE(c.Tillg.RecordCount(), 1);
         }},
        {"Swedish sort without regard to case",
         [](TCase& c) {
             // Å, Ä and Ö sort after the other letters and case is ignored. "Bil" (ID 2) comes
             // before "bil" (ID 4) both ascending and descending, so equal keys keep the order
             // they had in the file.
             c.AddAssets(
                 {{1, 2, "Ägg", 1}, {2, 1, "Bil", 5}, {3, 2, "Åker", 3}, {4, 1, "bil", 4}, {5, 1, "Lån", 2}});
             c.Tillg.Open();
             c.Tillg.SetSort(QStringLiteral("Tillgang"));
             QCOMPARE(c.Texts(c.Tillg, QStringLiteral("Tillgang")),
                      (QStringList{"Bil", "bil", "Lån", "Åker", "Ägg"}));
             c.Tillg.SetSort(QStringLiteral("Tillgang DESC"));
             QCOMPARE(c.Texts(c.Tillg, QStringLiteral("Tillgang")),
                      (QStringList{"Ägg", "Åker", "Lån", "Bil", "bil"}));
             // ESlagID 1 holds IDs 2, 4 and 5 with Varde 5, 4 and 2, so descending Varde gives 2,
             // 4, 5; ESlagID 2 holds ID 3 (Varde 3) and ID 1 (Varde 1), giving 3, 1.
             c.Tillg.SetSort(QStringLiteral("ESlagID, Varde DESC"));
             QCOMPARE(c.Texts(c.Tillg, QStringLiteral("ID")), (QStringList{"2", "4", "5", "3", "1"}));
             // An empty sort returns the rows to the file's order.
             c.Tillg.SetSort(QString());
             QCOMPARE(c.Texts(c.Tillg, QStringLiteral("ID")), (QStringList{"1", "2", "3", "4", "5"}));
             // The order holds from the next open on.
             c.Tillg.Close();
             // A sort set while the set is closed applies at the next open, which lands on the
             // first sorted row.
             c.Tillg.SetSort(QStringLiteral("Tillgang"));
             c.Tillg.Open();
             QCOMPARE(c.TillgTillgang->AsString(), QStringLiteral("Bil"));
         }},
        {"a bookmark across a requery",
         [](TCase& c) {
             c.AddAssets({{1, 1, "c", 1}, {2, 1, "d", 2}, {3, 1, "e", 3}});
             c.Tillg.SetSort(QStringLiteral("Tillgang"));
             c.Tillg.Open();
             c.Tillg.Last();
             const TBookmark mark = c.Tillg.GetBookmark();
             c.AddAssets({{4, 1, "a", 4}, {5, 1, "b", 5}});
             // Requery reads "a" and "b" in and puts the cursor on the first sorted row, ID 4; the
             // bookmark on "e" (ID 3) still finds its row, now fifth.
             c.Tillg.Requery();
             QCOMPARE(c.Tillg.RecordCount(), 5);
             QCOMPARE(c.TillgID->AsInteger(), 4);
             QVERIFY(c.Tillg.BookmarkValid(mark));
             c.Tillg.GotoBookmark(mark);
             QCOMPARE(c.TillgID->AsInteger(), 3);
             QCOMPARE(c.Tillg.RecNo(), 5);
             c.Exec(QStringLiteral("DELETE FROM Tillg WHERE ID = 3"));
             c.Tillg.Requery();
             // Once its row is gone from the file, the bookmark reports itself invalid after the
             // requery and GotoBookmark throws rather than landing elsewhere.
             QVERIFY(!c.Tillg.BookmarkValid(mark));
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Tillg.GotoBookmark(mark));
             // Only the case-insensitive Locate finds "d" when searching for "D"; the plain one
             // does not.
             QVERIFY(c.Tillg.Locate(QStringLiteral("Tillgang"), {QStringLiteral("D")}, loCaseInsensitive));
             QCOMPARE(c.TillgID->AsInteger(), 2);
             QVERIFY(!c.Tillg.Locate(QStringLiteral("Tillgang"), {QStringLiteral("D")}));
             // Several fields are named with ';' and given their values in the same order: ESlagID
             // 1 and Varde 5 match ID 5 only.
             QVERIFY(c.Tillg.Locate(QStringLiteral("ESlagID;Varde"), {1, 5}));
             QCOMPARE(c.TillgID->AsInteger(), 5);
         }},
        {"a field handler that posts",
         [](TCase& c) {
             // The time log: a new amount reprices the row and totals the log by walking it.
             TTable tid(&c.Connection);
             tid.SetTableName(QStringLiteral("Tid"));
             tid.Open();
             TField* minuter = tid.FieldByName(QStringLiteral("Minuter"));
             TField* summa = tid.FieldByName(QStringLiteral("Summa"));
             double total = -1;
             int scrolls = 0;
             // Minutes priced at 900 / 60 = 15 each: 45 minutes give 675, rounded half to even.
             // The walk over the set posts the row being written from inside the field's own
             // change handler, which is what this scenario checks.
             minuter->OnChange = [&](TField*) {
                 summa->SetAsFloat(RoundHalfEven(900.0 / 60 * minuter->AsFloat()));
                 // DisableControls keeps the walk from reaching the data source while it moves;
                 // the bookmark brings the cursor back to the row that was changed.
                 tid.DisableControls();
                 const TBookmark mark = tid.GetBookmark();
                 total = 0;
                 tid.First();
                 while (!tid.Eof()) {
                     total += summa->AsFloat();
                     tid.Next();
                 }
                 tid.GotoBookmark(mark);
                 tid.EnableControls();
             };
             TDataSource source(&tid);
             source.OnDataChange = [&](TDataSource*, TField*) {
                 ++scrolls;
             };
             tid.Append();
             tid.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
             minuter->SetAsFloat(45);
             // The walk in the handler has posted the new row, so the set is back in browse state.
             QCOMPARE(tid.State(), dsBrowse);
             QCOMPARE(total, 675.0);
             tid.Append();
             tid.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
             tid.FieldByName(QStringLiteral("Atgard"))->SetAsString(QStringLiteral("Möte"));
             minuter->SetAsFloat(1);
             // The second row's one minute costs 15, so the walk sums 675 + 15 = 690.
             QCOMPARE(total, 690.0);
             QCOMPARE(tid.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
             QCOMPARE(tid.RecordCount(), 2);
             QVERIFY(scrolls > 0);
             // An existing row changed later: written to that row and no other.
             tid.First();
             tid.Edit();
             minuter->SetAsFloat(2);
             // The first row goes to 2 minutes, or 30, and the total becomes 30 + 15 = 45; the
             // file shows that only row 1 changed.
             QCOMPARE(total, 45.0);
             QCOMPARE(
                 c.Select(QStringLiteral("SELECT group_concat(ID || ':' || Summa, ' ') FROM Tid")).toString(),
                 QStringLiteral("1:30.0 2:15.0"));
         }},
        {"a control's write whose field handler posts",
         [](TCase& c) {
             c.Exec(QStringLiteral("INSERT INTO Tid (ID, Minuter, Summa) VALUES (1, 10, 10)"));
             TTable tid(&c.Connection);
             tid.SetTableName(QStringLiteral("Tid"));
             tid.Open();
             TField* minuter = tid.FieldByName(QStringLiteral("Minuter"));
             TField* summa = tid.FieldByName(QStringLiteral("Summa"));
             int totals = 0;
             // Called when the link writes the control's text into Minuter; its First posts the
             // row while that write is still going on.
             minuter->OnChange = [&](TField*) {
                 summa->SetAsFloat(minuter->AsFloat());
                 ++totals;
                 tid.First(); // posts the row the control is writing
             };
             TDataSource source(&tid);
             TFieldDataLink link;
             QString typed;
             link.OnUpdateData = [&] {
                 link.Field()->SetText(typed);
             };
             link.SetDataSource(&source);
             link.SetFieldName(QStringLiteral("Minuter"));
             // The cell editor holds a new value of a new row when the user moves on.
             tid.Append();
             tid.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
             // The link starts the edit of the appended row. Modified marks the control as
             // changed, so the coming Prior makes the dataset ask the link for its value through
             // OnUpdateData.
             QVERIFY(link.Edit());
             typed = QStringLiteral("25");
             link.Modified();
             tid.Prior();
             // The handler ran once: the write from the link and the post from inside the handler
             // together store row 2 once, with 25.
             QCOMPARE(totals, 1);
             QCOMPARE(tid.State(), dsBrowse);
             QCOMPARE(
                 c.Select(QStringLiteral("SELECT group_concat(ID || ':' || Summa, ' ') FROM Tid")).toString(),
                 QStringLiteral("1:10.0 2:25.0"));
             // The same through an explicit post.
             tid.Last();
             link.Edit();
             typed = QStringLiteral("30");
             link.Modified();
             // An explicit Post takes the same path: the link's value written, the handler run
             // once more (totals 2), and no row added.
             tid.Post();
             QCOMPARE(totals, 2);
             QCOMPARE(tid.RecordCount(), 2);
             QCOMPARE(
                 c.Select(QStringLiteral("SELECT group_concat(ID || ':' || Summa, ' ') FROM Tid")).toString(),
                 QStringLiteral("1:10.0 2:30.0"));
         }},
        {"a cancelled new row leaves a gap in the counter",
         [](TCase& c) {
             c.System.Open();
             c.Tillg.OnNewRecord = [&c](TDataSet*) {
                 c.TillgID->SetAsInteger(c.NextID());
             };
             c.Tillg.Open();
             c.Tillg.Append();
             // Append ran the handler, which took counter value 1.
             QCOMPARE(c.TillgID->AsInteger(), 1);
             // Cancel drops the row but not the counter, which stays at 1; this is the gap the
             // scenario's name speaks of.
             c.Tillg.Cancel();
             QVERIFY(c.Tillg.IsEmpty());
             c.Tillg.Append();
             // An explicit Post writes the row even though only the handler set its values; only
             // moving away drops such a row.
             c.Tillg.Post();
             QCOMPARE(c.TillgID->AsInteger(), 2);
             QCOMPARE(c.Select(QStringLiteral("SELECT SenasteID FROM System")).toInt(), 2);
             QCOMPARE(c.Select(QStringLiteral("SELECT ID FROM Tillg")).toInt(), 2);
         }},
        {"a throwing new-row handler starts no row",
         [](TCase& c) {
             c.AddAssets({{1, 1, "Bil", 100}});
             // System is never opened in this scenario, so NextID's Edit throws inside the
             // handler.
             c.Tillg.OnNewRecord = [&c](TDataSet*) {
                 c.TillgID->SetAsInteger(c.NextID());
             }; // System closed
             c.Tillg.Open();
             // A failed OnNewRecord leaves no half-made row: the set stays in browse state on its
             // old current row.
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Tillg.Append());
             QCOMPARE(c.Tillg.State(), dsBrowse);
             QCOMPARE(c.Tillg.RecordCount(), 1);
             QCOMPARE(c.TillgTillgang->AsString(), QStringLiteral("Bil"));
             // Insert fails the same way, and nothing is counted or written.
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Tillg.Insert());
             QCOMPARE(c.Tillg.RecordCount(), 1);
             QCOMPARE(c.Select(QStringLiteral("SELECT count(*) FROM Tillg")).toInt(), 1);
         }},
        {"a table without a row gets its first counter value 1",
         [](TCase& c) {
             c.System.Open();
             QVERIFY(c.System.IsEmpty());
             // The first call inserts System's only row; the second edits it, so the file holds
             // one row with SenasteID 2.
             QCOMPARE(c.NextID(), 1);
             QCOMPARE(c.NextID(), 2);
             QCOMPARE(c.Select(QStringLiteral("SELECT count(*) || '/' || SenasteID FROM System")).toString(),
                      QStringLiteral("1/2"));
         }},
        {"a declined deletion keeps the row",
         [](TCase& c) {
             c.AddAssets({{1, 1, "Bil", 100}, {2, 1, "Båt", 200}});
             bool answer = false;
             int deleted = 0;
             // Abort throws EAbort, which Delete lets through to its caller, with the row kept;
             // AfterDelete runs only when a row is really deleted.
             c.Tillg.BeforeDelete = [&](TDataSet*) {
                 if (!answer)
                     Abort();
             };
             c.Tillg.AfterDelete = [&](TDataSet*) {
                 ++deleted;
             };
             c.Tillg.Open();
             QVERIFY_THROWS_EXCEPTION(EAbort, c.Tillg.Delete());
             QCOMPARE(c.Tillg.RecordCount(), 2);
             answer = true;
             c.Tillg.Last();
             // Deleting the last row (ID 2) leaves the cursor on the row before it, ID 1.
             c.Tillg.Delete();
             QCOMPARE(deleted, 1);
             QCOMPARE(c.TillgID->AsInteger(), 1);
             QCOMPARE(c.Select(QStringLiteral("SELECT group_concat(ID) FROM Tillg")).toString(),
                      QStringLiteral("1"));
             // Deleting the only row left leaves an empty set with both Bof and Eof set; a Delete
             // on an empty set throws.
             c.Tillg.Delete();
             QVERIFY(c.Tillg.IsEmpty() && c.Tillg.Eof() && c.Tillg.Bof());
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Tillg.Delete());
         }},
        {"close drops a pending edit",
         [](TCase& c) {
             c.AddAssets({{1, 1, "Bil", 100}});
             c.Tillg.Open();
             c.Tillg.Edit();
             c.TillgVarde->SetAsFloat(1);
             // Close throws away both the pending edit and, further on, the unposted new row: the
             // file still holds Varde 100.0 alone.
             c.Tillg.Close();
             c.Tillg.Open();
             c.Tillg.Append();
             c.TillgTillgang->SetAsString(QStringLiteral("Ny"));
             c.Tillg.Close();
             QCOMPARE(c.Select(QStringLiteral("SELECT group_concat(Varde) FROM Tillg")).toString(),
                      QStringLiteral("100.0"));
         }},
        {"writes go to the row by its identity",
         [](TCase& c) {
             // Two rows with the same ID: only the edited one changes, also when the ID changes.
             c.AddAssets({{7, 1, "Första", 1}, {7, 1, "Andra", 2}});
             // Writes find the row by its identity in the file and not by ID: the second row of ID
             // 7 becomes 8, and the next Post still finds it by its new ID.
             c.Tillg.Open();
             c.Tillg.Next();
             c.Tillg.Edit();
             c.TillgID->SetAsInteger(8);
             c.Tillg.Post();
             c.Tillg.Edit();
             c.TillgVarde->SetAsFloat(3);
             c.Tillg.Post();
             QCOMPARE(c.Select(QStringLiteral("SELECT group_concat(ID || Tillgang || Varde, ' ') FROM Tillg"))
                          .toString(),
                      QStringLiteral("7Första1.0 8Andra3.0"));
             // A row deleted by someone else is not written; the edit stays for the user.
             c.Exec(QStringLiteral("DELETE FROM Tillg WHERE ID = 8"));
             c.Tillg.Edit();
             c.TillgVarde->SetAsFloat(4);
             // Post throws because no row in the file matches; the dataset stays in edit state
             // with the typed 4, so the user can try again or cancel.
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Tillg.Post());
             QCOMPARE(c.Tillg.State(), dsEdit);
             QCOMPARE(c.TillgVarde->AsFloat(), 4.0);
             QCOMPARE(c.Select(QStringLiteral("SELECT count(*) FROM Tillg")).toInt(), 1);
         }},
        {"a key column that stands for the rowid",
         [](TCase& c) {
             // TillgID is Hus's INTEGER PRIMARY KEY, the rowid itself, so changing it from 5 to 9
             // changes the identity a later write must find.
             c.Exec(QStringLiteral("INSERT INTO Hus VALUES (5, 'Gården', 2)"));
             TTable hus(&c.Connection);
             hus.SetTableName(QStringLiteral("Hus"));
             TField* key = hus.AddField(QStringLiteral("TillgID"), ftInteger);
             TField* percent = hus.AddField(QStringLiteral("ArvodeProcent"), ftFloat);
             // A value over the maximum is refused when it is set, not at the post; the limit
             // itself, 99, is accepted.
             percent->SetMaxValue(99);
             hus.Open();
             hus.Edit();
             key->SetAsInteger(9);
             hus.Post();
             hus.Edit();
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, percent->SetAsFloat(100));
             percent->SetAsFloat(99);
             hus.Post();
             QCOMPARE(c.Select(QStringLiteral("SELECT TillgID || ' ' || ArvodeProcent FROM Hus")).toString(),
                      QStringLiteral("9 99.0"));
         }},
        {"a table without rowid writes by its key",
         [](TCase& c) {
             // Par has no rowid, so the rows are found by their key (A, B).
             c.Exec(
                 QStringLiteral("INSERT INTO Par VALUES (1, 1, 'a'); INSERT INTO Par VALUES (1, 2, 'b');"));
             TTable par(&c.Connection);
             par.SetTableName(QStringLiteral("Par"));
             par.Open();
             // Even without a rowid the table can be modified, by its key.
             QVERIFY(par.CanModify());
             par.Last();
             par.Edit();
             par.FieldByName(QStringLiteral("Namn"))->SetAsString(QStringLiteral("B"));
             par.Post();
             par.Append();
             par.FieldByName(QStringLiteral("A"))->SetAsInteger(2);
             par.FieldByName(QStringLiteral("B"))->SetAsInteger(1);
             par.Post();
             par.First();
             par.Delete();
             // Row (1,2) renamed to "B", row (2,1) added with a null Namn, and row (1,1) deleted:
             // the file holds "12B" and "21".
             QCOMPARE(
                 c.Select(QStringLiteral("SELECT group_concat(A || B || ifnull(Namn, ''), ' ') FROM Par"))
                     .toString(),
                 QStringLiteral("12B 21"));
         }},
        {"a full disk loses nothing",
         [](TCase& c) {
             TTable par(&c.Connection);
             par.SetTableName(QStringLiteral("Par"));
             par.Open();
             // The page limit is set to the file's current size, so a 20000-character row no
             // longer fits.
             const int pages =
                 c.Connection.Database().SelectValue(QStringLiteral("PRAGMA page_count")).toInt();
             c.Connection.Database().ExecScript(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
             const QString note(20000, QLatin1Char('n'));
             par.Append();
             par.FieldByName(QStringLiteral("A"))->SetAsInteger(1);
             par.FieldByName(QStringLiteral("B"))->SetAsInteger(1);
             par.FieldByName(QStringLiteral("Namn"))->SetAsString(note);
             try {
                 par.Post();
                 QFAIL("the row was written");
             } catch (const ESqliteError& e) {
                 QCOMPARE(e.Code(), 13 /* SQLITE_FULL */);
             }
             // The failed insert is kept in memory with its text and the file holds no row, so
             // nothing the user typed is lost.
             QCOMPARE(par.State(), dsInsert);
             QCOMPARE(par.FieldByName(QStringLiteral("Namn"))->AsString(), note);
             QCOMPARE(c.Select(QStringLiteral("SELECT count(*) FROM Par")).toInt(), 0);
             // With room again, the same Post writes the whole text.
             c.Connection.Database().ExecScript(QStringLiteral("PRAGMA max_page_count = 100000"));
             par.Post();
             QCOMPARE(c.Select(QStringLiteral("SELECT length(Namn) FROM Par")).toInt(), 20000);
         }},
        {"a query is read-only",
         [](TCase& c) {
             c.AddAssets({{1, 1, "Bil", 100}, {2, 3, "Båt", 200.5}});
             TQuery query(&c.Connection);
             query.SetSQL(QStringLiteral("SELECT ID, Tillgang, Varde FROM Tillg WHERE ESlagID = ?"));
             // The parameter is bound to the statement's '?'; only ID 2 has ESlagID 3.
             query.SetParams({3});
             query.Open();
             QCOMPARE(query.RecordCount(), 1);
             QCOMPARE(query.Field(2)->AsFloat(), 200.5);
             QCOMPARE(query.Field(1)->DataType(), ftString);
             // A query cannot be changed: Edit, Append and Delete all throw.
             QVERIFY(!query.CanModify());
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Edit());
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Append());
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Delete());
             query.Close();
             query.SetSQL(QStringLiteral("SELECT SUM(Varde) FROM Tillg WHERE ESlagID = 9"));
             query.SetParams({});
             query.Open();
             // SUM over no rows gives NULL; AsFloat reads it as 0.
             QVERIFY(query.Field(0)->IsNull());
             QCOMPARE(query.Field(0)->AsFloat(), 0.0);
             query.Close();
             // Opening never runs a statement that writes; ExecSQL does, one statement at a time.
             query.SetSQL(QStringLiteral("DELETE FROM Tillg"));
             // Open refuses a statement that writes, and the table keeps its two rows.
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
             QCOMPARE(c.Select(QStringLiteral("SELECT count(*) FROM Tillg")).toInt(), 2);
             query.SetSQL(QStringLiteral("DELETE FROM Tillg WHERE ID = 1; DELETE FROM Tillg"));
             // ExecSQL refuses a text with more than one statement; with one it returns the number
             // of rows changed: 1, then 0 when ID 1 is already gone.
             QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.ExecSQL());
             query.SetSQL(QStringLiteral("DELETE FROM Tillg WHERE ID = 1"));
             QCOMPARE(query.ExecSQL(), 1);
             QCOMPARE(query.ExecSQL(), 0);
             // With no dataset left open, the connection is closed again after ExecSQL.
             QVERIFY(!c.Connection.Connected());
         }},
    };
    return scenarios;
}

} // namespace

// The slots run in the order they are declared; the _data slots feed rows to the slot of the same
// name.
class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void behaviours_data();
    void behaviours();
    void openFailures_data();
    void openFailures();
    void connectionFollowsItsDataSets();
    void navigationFlags();
    void fieldValues_data();
    void fieldValues();
    void dynamicFieldsAndDates();
    void fieldDataLink();
    void storedValuesReadBackExactly();
    void unchangedOrderIsNotSortedAgain();
    void sortTextsAgreeWithTheCollation();

private:
    // Each call makes a new numbered subfolder, so the files of one test never meet those of
    // another; openFailures relies on this when it compares the whole folder's listing before and
    // after.
    QString NewPath(const QString& name)
    {
        const QString folder = dir.filePath(QString::number(++counter));
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name;
    }
    // The temporary folder and every case file in it are removed when the test object is
    // destroyed.
    QTemporaryDir dir;
    int counter = 0;
};

void TestDataSet::initTestCase()
{
    // Every field conversion in these tests reads and writes Swedish text: a decimal comma, and
    // the groups that fieldValues expects.
    AppFormatSettings = TFormatSettings::Swedish();
    QVERIFY(dir.isValid());
}

void TestDataSet::behaviours_data()
{
    QTest::addColumn<QString>("scenario");
    // One test row per scenario, named by its key, so a failure names the scenario that broke.
    for (const auto& entry : Scenarios())
        QTest::newRow(entry.first.toUtf8().constData()) << entry.first;
}

void TestDataSet::behaviours()
{
    QFETCH(QString, scenario);
    // Each scenario gets a fresh file with an empty schema.
    TCase c(NewPath(QStringLiteral("case.skf")));
    Scenarios().at(scenario)(c);
}

void TestDataSet::openFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("missing file") << "missing" << int(dbeFileNotFound);
    QTest::newRow("not a database") << "text" << 26;
    QTest::newRow("read-only file") << "readonly" << int(dbeReadOnlyFile);
    QTest::newRow("Skf without BetanketidDatum") << "column" << int(dbeFieldNotFound);
    QTest::newRow("text where a date belongs") << "type" << int(dbeFieldTypeMismatch);
    QTest::newRow("missing table") << "table" << int(dbeGeneral);
}

// The file is built to fail in one way; then the open must throw with the expected code and a
// message, leave the table and connection closed, keep the four declared fields, and change
// neither the folder's entries nor the file's bytes.
void TestDataSet::openFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    const QString path = NewPath(QStringLiteral("Ekberg.skf"));
    const QString folder = QFileInfo(path).path();
    if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Ingen databas.\n").repeated(100));
    } else if (kind != QLatin1String("missing")) {
        TSqlDatabase db;
        db.Create(path);
        // "column" leaves out BetanketidDatum, "type" makes GiftDatum text, and "table" creates no
        // table at all; "readonly" gets the full schema and is made read-only afterwards.
        if (kind == QLatin1String("column"))
            db.ExecScript(
                QStringLiteral("CREATE TABLE Skf (ID INTEGER, CivilID INTEGER, GiftDatum DATETIME)"));
        else if (kind == QLatin1String("type"))
            db.ExecScript(
                QStringLiteral("CREATE TABLE Skf (ID INTEGER, CivilID INTEGER, GiftDatum VARCHAR(10), "
                               "BetanketidDatum DATETIME)"));
        else if (kind != QLatin1String("table"))
            db.ExecScript(QString::fromUtf8(Schema));
        db.Close();
        if (kind == QLatin1String("readonly"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    }
    // Hidden entries are included, so a journal or lock file left behind by the failed open would
    // show in the comparison.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QByteArray digest = FileDigest(path);

    TFileModesEnforced enforced;
    TConnection connection;
    connection.SetFileName(path);
    TTable skf(&connection);
    skf.SetTableName(QStringLiteral("Skf"));
    // Fields declared before the open stay declared after it fails, as the check of four fields
    // further on shows.
    skf.AddField(QStringLiteral("ID"), ftInteger);
    skf.AddField(QStringLiteral("CivilID"), ftInteger);
    skf.AddField(QStringLiteral("GiftDatum"), ftDateTime);
    skf.AddField(QStringLiteral("BetanketidDatum"), ftDateTime);
    try {
        skf.Open();
        QFAIL("the table opened");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.Code(), code);
        QVERIFY(!e.Message().isEmpty());
    }
    QVERIFY(!skf.Active());
    QVERIFY(!connection.Connected());
    QCOMPARE(skf.FieldCount(), 4);
    // The failed open left no new file in the folder and did not change the case file.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(FileDigest(path), digest);
}

void TestDataSet::connectionFollowsItsDataSets()
{
    TCase c(NewPath(QStringLiteral("conn.skf")));
    QVERIFY(!c.Connection.Connected());
    // The connection connects when its first dataset opens and stays connected while any dataset
    // is open, closing with the last one.
    c.System.Open();
    QVERIFY(c.Connection.Connected());
    c.Tillg.Open();
    c.System.Close();
    QVERIFY(c.Connection.Connected());
    c.Tillg.Close();
    QVERIFY(!c.Connection.Connected());
    // The file can be replaced while the connection is closed, and the next open reads the new one.
    QVERIFY(QFile::remove(c.Path));
    {
        // A new file at the same path, written while the connection is closed; the next open reads
        // its row, ID 3.
        TSqlDatabase db;
        db.Create(c.Path);
        db.ExecScript(QString::fromUtf8(Schema) +
                      QStringLiteral("INSERT INTO Tillg VALUES (3, 1, 'Ny', 1);"));
    }
    c.Tillg.Open();
    QCOMPARE(c.TillgID->AsInteger(), 3);
    // Closing the connection closes its datasets and drops their pending edits.
    c.Tillg.Edit();
    c.TillgVarde->SetAsFloat(9);
    // Closing the connection closes Tillg and drops its pending edit, so the file still holds 1.0.
    c.Connection.Close();
    QVERIFY(!c.Tillg.Active());
    QCOMPARE(c.Select(QStringLiteral("SELECT Varde FROM Tillg")).toDouble(), 1.0);
    // Keeping the connection: it stays open without datasets.
    c.Connection.SetKeepConnection(true);
    // With KeepConnection set, closing the last dataset leaves the connection open, and changing
    // the file name while it is open throws.
    c.Tillg.Open();
    c.Tillg.Close();
    QVERIFY(c.Connection.Connected());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Connection.SetFileName(QStringLiteral("x")));
}

void TestDataSet::navigationFlags()
{
    TCase c(NewPath(QStringLiteral("nav.skf")));
    c.Tillg.Open();
    // An empty set is at both its start and its end; Next changes nothing, and a null field reads
    // as 0.
    QVERIFY(c.Tillg.Bof() && c.Tillg.Eof());
    c.Tillg.Next();
    QVERIFY(c.Tillg.Eof());
    QVERIFY(c.TillgVarde->IsNull());
    QCOMPARE(c.TillgVarde->AsFloat(), 0.0);
    c.Tillg.Close();
    c.AddAssets({{1, 1, "a", 1}, {2, 1, "b", 2}, {3, 1, "c", 3}});
    int scrolls = 0;
    c.Tillg.AfterScroll = [&](TDataSet*) {
        ++scrolls;
    };
    int opens = 0;
    // AfterOpen runs once, when all three rows can already be counted.
    c.Tillg.AfterOpen = [&](TDataSet* d) {
        ++opens;
        QCOMPARE(d->RecordCount(), 3);
    };
    c.Tillg.Open();
    QCOMPARE(opens, 1);
    QVERIFY(c.Tillg.Bof() && !c.Tillg.Eof());
    // From row 1, MoveBy(5) can only go 2 rows and returns 2, leaving Eof set on row 3; from row
    // 2, MoveBy(-4) goes 1 row and returns -1, setting Bof.
    QCOMPARE(c.Tillg.MoveBy(5), 2);
    QVERIFY(c.Tillg.Eof());
    QCOMPARE(c.Tillg.RecNo(), 3);
    c.Tillg.Prior();
    QVERIFY(!c.Tillg.Eof() && !c.Tillg.Bof());
    QCOMPARE(c.Tillg.MoveBy(-4), -1);
    QVERIFY(c.Tillg.Bof());
    c.Tillg.Last();
    QVERIFY(c.Tillg.Eof());
    QCOMPARE(c.TillgTillgang->AsString(), QStringLiteral("c"));
    // The expected five matches one AfterScroll for each of the open, MoveBy, Prior, MoveBy and
    // Last, however far a move went.
    QCOMPARE(scrolls, 5);
    // Insert puts the new row before the current one; cancelling returns to that row.
    c.Tillg.First();
    c.Tillg.Next();
    // Insert on row 2 ("b") puts the new row at position 2, before "b".
    c.Tillg.Insert();
    QCOMPARE(c.Tillg.RecNo(), 2);
    c.Tillg.Cancel();
    QCOMPARE(c.TillgTillgang->AsString(), QStringLiteral("b"));
    // After the post the new row stays between "a" and "b".
    c.Tillg.Insert();
    c.TillgTillgang->SetAsString(QStringLiteral("ny"));
    c.Tillg.Post();
    QCOMPARE(c.Texts(c.Tillg, QStringLiteral("Tillgang")), (QStringList{"a", "ny", "b", "c"}));
}

void TestDataSet::fieldValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("edit");
    const QString nbsp(QChar(0xA0));
    // 1234,5 is stored as 1234.5, shown rounded to whole numbers with grouping ("1 235") and
    // edited with its decimal ("1234,5").
    QTest::newRow("amount") << "Varde"
                            << "1234,5" << true << QVariant(1234.5) << "1" + nbsp + "235"
                            << "1234,5";
    QTest::newRow("amount with exponent") << "Varde"
                                          << " -2e3 " << true << QVariant(-2000.0) << "-2" + nbsp + "000"
                                          << "-2000";
    // A refused text leaves the row's value at 7, the value AddAssets wrote.
    QTest::newRow("letter in an amount") << "Varde"
                                         << "12a" << false << QVariant(7.0) << "7"
                                         << "7";
    // Under Swedish settings a point is no decimal separator, so "1.5" is refused.
    QTest::newRow("point in an amount") << "Varde"
                                        << "1.5" << false << QVariant(7.0) << "7"
                                        << "7";
    QTest::newRow("empty amount is null") << "Varde"
                                          << "" << true << QVariant() << ""
                                          << "";
    // Blanks around an integer are accepted, and it is stored as a 64-bit integer.
    QTest::newRow("integer") << "ESlagID"
                             << " 3 " << true << QVariant(qlonglong(3)) << "3"
                             << "3";
    // A fraction is refused for an integer field, leaving ESlagID at 1.
    QTest::newRow("fraction in an integer") << "ESlagID"
                                            << "2,5" << false << QVariant(qlonglong(1)) << "1"
                                            << "1";
    QTest::newRow("text") << "Tillgang"
                          << "Sommarstuga" << true << QVariant("Sommarstuga") << "Sommarstuga"
                          << "Sommarstuga";
    QTest::newRow("empty text is null") << "Tillgang"
                                        << "" << true << QVariant() << ""
                                        << "";
    // Text longer than the field's size is cut to its 100 characters, not refused.
    QTest::newRow("text beyond its size")
        << "Tillgang" << QString(120, QLatin1Char('x')) << true << QVariant(QString(100, QLatin1Char('x')))
        << QString(100, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
}

void TestDataSet::fieldValues()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    QFETCH(QString, display);
    QFETCH(QString, edit);
    TCase c(NewPath(QStringLiteral("values.skf")));
    c.AddAssets({{1, 1, "Bil", 7}});
    c.Tillg.Open();
    TField* f = c.Tillg.FieldByName(field);
    c.Tillg.Edit();
    // An accepted text goes straight in; a refused one must throw dbeInvalidValue with the text in
    // its message and leave the row unmodified.
    if (accepted) {
        f->SetText(text);
    } else {
        try {
            f->SetText(text);
            QFAIL("accepted");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Code(), int(dbeInvalidValue));
            QVERIFY2(e.Message().contains(text), qPrintable(e.Message()));
        }
        QVERIFY(!c.Tillg.Modified());
    }
    // The row is posted even after a refusal, so the file shows the old value kept.
    c.Tillg.Post();
    // QVariant comparison also compares types, so the file must hold a 64-bit integer for ESlagID
    // and a double for Varde.
    const QVariant inFile = c.Select(QStringLiteral("SELECT %1 FROM Tillg").arg(field));
    QCOMPARE(inFile.isValid(), stored.isValid());
    if (stored.isValid())
        QCOMPARE(inFile, stored);
    QCOMPARE(f->IsNull(), !stored.isValid());
    QCOMPARE(f->DisplayText(), display);
    QCOMPARE(f->Text(), edit);
}

void TestDataSet::dynamicFieldsAndDates()
{
    // Skf gets no declared fields, so its fields are made at the open from the table's columns, in
    // their order, and typed from the declared types: DATETIME gives ftDateTime.
    TCase c(NewPath(QStringLiteral("dates.skf")));
    c.Exec(QStringLiteral("INSERT INTO Skf (ID, GiftDatum) VALUES (1, '2024-03-05')"));
    TTable skf(&c.Connection);
    skf.SetTableName(QStringLiteral("Skf"));
    skf.Open();
    QCOMPARE(skf.FieldNames(), (QStringList{"ID", "CivilID", "GiftDatum", "BetanketidDatum"}));
    TField* gift = skf.Field(2);
    QCOMPARE(gift->DataType(), ftDateTime);
    // The expected "2024-03-05" shows "mm" in this format read as the month.
    gift->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(gift->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(gift->DisplayText(), QStringLiteral("2024-03-05"));
    QVERIFY(skf.Field(3)->IsNull());
    QVERIFY(!skf.Field(3)->AsDateTime().isValid());
    QCOMPARE(skf.Field(3)->DisplayText(), QString());
    skf.Edit();
    gift->SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(13, 45)));
    // A date entered as text without a time is stored as the date alone, while one set with a time
    // is stored with 'T' and seconds, as the file check after the post shows.
    skf.Field(3)->SetText(QStringLiteral("2023-12-31"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, skf.Field(1)->SetText(QStringLiteral("x")));
    // Text that is not a real date (month 13) is refused, as is "x" for an integer.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, skf.Field(3)->SetText(QStringLiteral("2023-13-01")));
    // A year the stored text cannot hold is refused, never stored as an empty date.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             skf.Field(3)->SetAsDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0))));
    skf.Post();
    QCOMPARE(c.Select(QStringLiteral("SELECT GiftDatum || ' ' || BetanketidDatum FROM Skf")).toString(),
             QStringLiteral("2024-03-05T13:45:00 2023-12-31"));
    QCOMPARE(gift->DisplayText(), QStringLiteral("2024-03-05"));
    // AsString writes the date and time with a space between them, where the stored text has 'T'.
    QCOMPARE(gift->AsString(), QStringLiteral("2024-03-05 13:45:00"));
    skf.Edit();
    // Clear stores NULL and not an empty text.
    gift->Clear();
    skf.Post();
    QVERIFY(c.Select(QStringLiteral("SELECT GiftDatum FROM Skf")).isNull());
    // A damaged value is shown as it stands instead of failing the display.
    c.Exec(QStringLiteral("UPDATE Skf SET GiftDatum = 'igår'"));
    skf.Requery();
    // Text that is no date is shown as it stands, but reading it as a date throws.
    QCOMPARE(gift->DisplayText(), QStringLiteral("igår"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, gift->AsDateTime());
    // Dynamic fields end with the closing.
    skf.Close();
    // Closing removes dynamic fields, so FieldCount is 0 and FindField finds nothing; declared
    // fields stay, as openFailures shows.
    QCOMPARE(skf.FieldCount(), 0);
    QVERIFY(!skf.FindField(QStringLiteral("ID")));
}

// Every kind SQLite stores comes back as it was written, through a read and through a post, at
// the edges of the sizes rows are kept in (small and large integers, long texts, blobs).
void TestDataSet::storedValuesReadBackExactly()
{
    TCase c(NewPath(QStringLiteral("values.skf")));
    // X has no declared type, so SQLite keeps each value in the kind it was given; N is the rowid
    // and numbers the rows from 1 in list order.
    c.Exec(QStringLiteral("CREATE TABLE V (N INTEGER PRIMARY KEY, X)"));
    // The integers sit on both sides of 127/128, 32767/32768 and 2^31, and the ends of the 64-bit
    // range; the 20000-character text and the blob holding a zero byte and 0xFF add long and
    // binary values.
    const QVariantList values = {QVariant(),
                                 qlonglong(0),
                                 qlonglong(127),
                                 qlonglong(-128),
                                 qlonglong(128),
                                 qlonglong(-129),
                                 qlonglong(32768),
                                 qlonglong(-32769),
                                 qlonglong(2147483648LL),
                                 std::numeric_limits<qlonglong>::min(),
                                 std::numeric_limits<qlonglong>::max(),
                                 -0.5,
                                 1e300,
                                 QStringLiteral("Åsa Öberg, ägodelar"),
                                 QString(200, QChar(u'ö')),
                                 QString(20000, QLatin1Char('x')),
                                 QByteArray("\0\xff blob", 7)};
    {
        TSqlDatabase db;
        db.Open(c.Path);
        for (qsizetype i = 0; i < values.size(); ++i)
            db.Execute(QStringLiteral("INSERT INTO V VALUES (?, ?)"), {i + 1, values.at(i)});
    }
    TTable v(&c.Connection);
    v.SetTableName(QStringLiteral("V"));
    v.Open();
    QCOMPARE(v.RecordCount(), int(values.size()));
    const auto check = [&](const char* when) {
        for (int row = 0; row < v.RecordCount(); ++row) {
            const QVariant want = values.at(row);
            const QVariant have = v.RowValue(row, 1);
            // A null must come back null; any other value must come back with the same type and
            // value, so a text must not return as a blob or a number as text.
            const bool same = IsNullVariant(want)
                                  ? IsNullVariant(have)
                                  : have.typeId() == (want.typeId() == QMetaType::QString ? QMetaType::QString
                                                                                          : want.typeId()) &&
                                        have == want;
            QVERIFY2(same, qPrintable(QStringLiteral("%1, rad %2: %3")
                                          .arg(QLatin1String(when))
                                          .arg(row + 1)
                                          .arg(have.toString().left(20))));
        }
    };
    check("läst");
    // Each row posted with a changed key column and its value again, then read back from memory.
    for (int row = 0; row < v.RecordCount(); ++row) {
        v.SetRecNo(row + 1);
        v.Edit();
        // Setting another value first and then the original makes the field really change, so the
        // post writes the value again instead of skipping an unchanged row.
        v.Field(1)->SetValue(QStringLiteral("tillfälligt"));
        v.Field(1)->SetValue(values.at(row));
        v.Post();
    }
    check("postat");
    // Row 15 holds 200 'ö'; it must come back as 200 characters, though its UTF-8 takes twice as
    // many bytes.
    QVERIFY(v.Locate(QStringLiteral("N"), {15}));
    QCOMPARE(v.Field(1)->AsString().size(), 200);
}

// A sort that has nothing to do costs nothing: setting the same order again, as a page does at
// every showing, compares no rows; a post that leaves the sorted values alone keeps the order, one
// that changes them makes the next setting sort the row in; rows read back in order cost one pass.
void TestDataSet::unchangedOrderIsNotSortedAgain()
{
    TCase c(NewPath(QStringLiteral("order.skf")));
    c.AddAssets({{1, 2, "Ägg", 1}, {2, 1, "bil", 5}, {3, 2, "Åker", 3}, {4, 1, "Bil", 4}, {5, 1, "Lån", 2}});
    c.Tillg.SetSort(QStringLiteral("Tillgang"));
    c.Tillg.Open();
    // "bil" (ID 2) and "Bil" (ID 4) compare equal when case is ignored, so they keep the file's
    // order ahead of Lån, Åker and Ägg.
    QCOMPARE(c.Texts(c.Tillg, QStringLiteral("ID")), (QStringList{"2", "4", "5", "3", "1"}));
    qint64 compared = c.Tillg.SortComparisons();
    QVERIFY(compared > 0);
    // SortComparisons counts every comparison since the table was made; the same order set again,
    // whatever the case or an explicit ASC, adds none.
    c.Tillg.SetSort(QStringLiteral("Tillgang"));
    c.Tillg.SetSort(QStringLiteral("tillgang ASC"));
    QCOMPARE(c.Tillg.SortComparisons(), compared);

    c.Tillg.First();
    c.Tillg.Edit();
    // Varde is not a sort key, so the post leaves the order valid and the next SetSort compares
    // nothing.
    c.TillgVarde->SetAsFloat(9);
    c.Tillg.Post();
    c.Tillg.SetSort(QStringLiteral("Tillgang"));
    QCOMPARE(c.Tillg.SortComparisons(), compared);

    // A changed name keeps its place until the order is set again.
    c.Tillg.Edit();
    // The current row is still ID 2; renamed "Öl", it keeps first place until the order is set
    // again, then moves to the end: 4, 5, 3, 1, 2.
    c.TillgTillgang->SetAsString(QStringLiteral("Öl"));
    c.Tillg.Post();
    QCOMPARE(c.Texts(c.Tillg, QStringLiteral("ID")), (QStringList{"2", "4", "5", "3", "1"}));
    c.Tillg.SetSort(QStringLiteral("Tillgang"));
    QCOMPARE(c.Texts(c.Tillg, QStringLiteral("ID")), (QStringList{"4", "5", "3", "1", "2"}));
    QVERIFY(c.Tillg.SortComparisons() > compared);

    // A new row stands where it was made until the order is set again.
    c.Tillg.First();
    // Inserted before ID 4, the first row, "Moped" stands first until the order is set, then moves
    // between "Lån" and "Åker".
    c.Tillg.Insert();
    c.TillgID->SetAsInteger(6);
    c.TillgTillgang->SetAsString(QStringLiteral("Moped"));
    c.Tillg.Post();
    QCOMPARE(c.Texts(c.Tillg, QStringLiteral("ID")), (QStringList{"6", "4", "5", "3", "1", "2"}));
    c.Tillg.SetSort(QStringLiteral("Tillgang"));
    QCOMPARE(c.Texts(c.Tillg, QStringLiteral("ID")), (QStringList{"4", "5", "6", "3", "1", "2"}));

    // Read back already in order: one comparison a neighbouring pair.
    c.Exec(QStringLiteral("DELETE FROM Tillg"));
    QList<std::tuple<int, int, QString, double>> ordered;
    // Names padded to three digits ("Rad 000" to "Rad 039") arrive already in order, so a requery
    // with the order compares only the 39 neighbouring pairs.
    for (int i = 0; i < 40; ++i)
        ordered.append({i + 1, 1, QStringLiteral("Rad %1").arg(i, 3, 10, QLatin1Char('0')), i});
    c.AddAssets(ordered);
    compared = c.Tillg.SortComparisons();
    c.Tillg.Requery();
    QCOMPARE(c.Tillg.SortComparisons() - compared, 39);
    // Without an order the table's own order costs nothing.
    c.Tillg.SetSort(QString());
    compared = c.Tillg.SortComparisons();
    c.Tillg.Requery();
    // With no order the rows come as the file gives them, with no comparison, and the cursor is on
    // ID 1.
    QCOMPARE(c.Tillg.SortComparisons(), compared);
    QCOMPARE(c.TillgID->AsInteger(), 1);
}

// A sort decides most comparisons by the texts' leading characters and leaves the rest to the
// full collation: every pair must come out as the collation orders it, including texts alike but
// for case, one text beginning another, a decomposed "ä", punctuation and letters after Z.
void TestDataSet::sortTextsAgreeWithTheCollation()
{
    const QStringList texts = {QStringLiteral("Bil"),
                               QStringLiteral("bil"),
                               QStringLiteral("Bila"),
                               QStringLiteral("Bil 2"),
                               QStringLiteral("Bil 10"),
                               QStringLiteral("Bil, ny"),
                               QStringLiteral("Bil-lån"),
                               QStringLiteral("Bil.lån"),
                               QStringLiteral("Bil(lån)"),
                               QStringLiteral("Bilar"),
                               QStringLiteral("Böl"),
                               QStringLiteral("a\u0308pple"), // "äpple" written with a combining diaeresis
                               QStringLiteral("äpple"),
                               QStringLiteral("Äpple"),
                               QStringLiteral("apple"),
                               QStringLiteral("bpple"),
                               QStringLiteral("Åker"),
                               QStringLiteral("Öl"),
                               QStringLiteral("Zebra"),
                               QStringLiteral("yxa"),
                               QStringLiteral("üxa"),
                               QStringLiteral("vin"),
                               QStringLiteral("win"),
                               QStringLiteral("Ægir"),
                               QStringLiteral("Øre"),
                               QStringLiteral("éclair"),
                               QStringLiteral("eclair"),
                               QStringLiteral("10"),
                               QStringLiteral("9"),
                               QStringLiteral(" Bil"),
                               QStringLiteral(""),
                               QStringLiteral("Σ summa"),
                               QStringLiteral("Tillgång 12, inventarier"),
                               QStringLiteral("Tillgång 123, inventarier")};
    // TSwedishSortTexts takes the texts as UTF-8 bytes; Compare takes the indexes of the texts in
    // the order they were added, so those indexes line up with all.
    std::vector<QByteArray> utf8;
    for (const QString& text : texts)
        utf8.push_back(text.toUtf8());
    // Damaged bytes from a hand-edited file: the lead byte of an "ä" without its second byte.
    const QByteArray damaged("B\xc3"
                             "eck",
                             5);
    // The literal is split after \xc3 because a hex escape goes on through every hex digit after
    // it, and "e" is one; the length 5 is given explicitly. QString::fromUtf8 turns the lone lead
    // byte into a replacement character, so the collation compares that text.
    utf8.push_back(damaged);
    QStringList all = texts;
    all << QString::fromUtf8(damaged);
    TSwedishSortTexts sorted;
    for (const QByteArray& bytes : utf8)
        sorted.Add(bytes.constData(), bytes.size());
    // Only the sign of a comparison counts, since the two may return different magnitudes.
    const auto sign = [](int c) {
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    // Every ordered pair is checked, a text with itself included, so equality and the swapped
    // order must agree too.
    for (qsizetype a = 0; a < all.size(); ++a)
        for (qsizetype b = 0; b < all.size(); ++b)
            QVERIFY2(sign(sorted.Compare(size_t(a), size_t(b))) ==
                         sign(CompareTextSwedish(all.at(a), all.at(b))),
                     qPrintable(all.at(a) + QStringLiteral(" / ") + all.at(b)));
}

void TestDataSet::fieldDataLink()
{
    // The lambdas stand in for a control: control is the text it holds, shown what it last
    // displayed, and the counts record which callbacks came.
    TCase c(NewPath(QStringLiteral("link.skf")));
    c.AddAssets({{1, 1, "Bil", 100}, {2, 1, "Båt", 200}});
    TDataSource source(&c.Tillg);
    TFieldDataLink link;
    QString shown;
    QString control; // what the control holds
    int editingChanges = 0;
    QList<TField*> changedFields;
    QList<TDataSetState> states;
    link.OnDataChange = [&] {
        shown = link.Field() ? link.Field()->AsString() : QStringLiteral("<none>");
        control = shown;
    };
    // Called when the dataset needs the control's value, at a post or a move, to write it into the
    // field.
    link.OnUpdateData = [&] {
        link.Field()->SetAsString(control);
    };
    link.OnEditingChange = [&] {
        ++editingChanges;
    };
    // The field argument names the changed field, or is null when the cursor moved.
    source.OnDataChange = [&](TDataSource*, TField* field) {
        changedFields << field;
    };
    source.OnStateChange = [&](TDataSource* s) {
        states << s->State();
    };
    link.SetDataSource(&source);
    link.SetFieldName(QStringLiteral("Tillgang"));
    QCOMPARE(shown, QStringLiteral("<none>"));
    c.Tillg.Open();
    QCOMPARE(shown, QStringLiteral("Bil"));
    QVERIFY(link.CanModify());
    c.Tillg.Next();
    QCOMPARE(shown, QStringLiteral("Båt"));

    // Typing: the link starts the edit, the value is written at the post.
    QVERIFY(link.Edit());
    // Starting the edit counts as one editing change; the post counts a second.
    QCOMPARE(c.Tillg.State(), dsEdit);
    QCOMPARE(editingChanges, 1);
    control = QStringLiteral("Segelbåt");
    // Modified marks the control as changed, so the Post calls OnUpdateData to write "Segelbåt"
    // before storing the row.
    link.Modified();
    c.Tillg.Post();
    QCOMPARE(c.Select(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 2")).toString(),
             QStringLiteral("Segelbåt"));
    QCOMPARE(editingChanges, 2);
    // The state changes seen were the open to browse, the edit, and the post back to browse.
    QCOMPARE(states, (QList<TDataSetState>{dsBrowse, dsEdit, dsBrowse}));

    // Reset brings back the field's value and nothing is written.
    link.Edit();
    control = QStringLiteral("fel");
    link.Modified();
    // Reset loads the field's value into the control again and clears its modified mark, so the
    // Post writes nothing.
    link.Reset();
    QCOMPARE(control, QStringLiteral("Segelbåt"));
    c.Tillg.Post();
    QVERIFY(!link.IsModified());

    // A field change names the field; a move names none.
    changedFields.clear();
    c.Tillg.Edit();
    c.TillgVarde->SetAsFloat(1);
    QCOMPARE(changedFields.last(), c.TillgVarde);
    c.Tillg.Prior();
    // A move reports no field.
    QCOMPARE(changedFields.last(), nullptr);

    // Disabled controls hear nothing until enabled again, nested.
    const QString before = shown;
    // DisableControls nests: the first EnableControls leaves the controls still off, and only the
    // second brings the display up to date with the last row.
    c.Tillg.DisableControls();
    c.Tillg.DisableControls();
    c.Tillg.Last();
    c.Tillg.EnableControls();
    QCOMPARE(shown, before);
    c.Tillg.EnableControls();
    QCOMPARE(shown, QStringLiteral("Segelbåt"));

    // A value that does not convert keeps the control's value for the next try.
    link.SetFieldName(QStringLiteral("Varde"));
    link.Edit();
    control = QStringLiteral("12a");
    link.Modified();
    // "12a" does not convert, so the Post throws while the dataset stays in edit and the link
    // stays modified with the control's text, ready for the next try.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Tillg.Post());
    QCOMPARE(c.Tillg.State(), dsEdit);
    QVERIFY(link.IsModified());
    control = QStringLiteral("12,5");
    // The corrected "12,5" is written by the Post that follows, without a new Modified call.
    c.Tillg.Post();
    QCOMPARE(c.Select(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 2")).toDouble(), 12.5);

    // Auto edit off: the link cannot start an edit.
    source.SetAutoEdit(false);
    // With AutoEdit off, or the link read-only, Edit returns false and the dataset stays in
    // browse.
    QVERIFY(!link.Edit());
    QCOMPARE(c.Tillg.State(), dsBrowse);
    source.SetAutoEdit(true);
    link.SetReadOnly(true);
    QVERIFY(!link.Edit());
    link.SetReadOnly(false);

    // Closing lets the control go of the field.
    c.Tillg.Close();
    QCOMPARE(link.Field(), nullptr);
    QCOMPARE(shown, QStringLiteral("<none>"));
}

// Runs with a QCoreApplication and no GUI; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
