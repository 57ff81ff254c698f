// The data module on real case files: the sums when the tables open and change, the record counter,
// the values a new row starts with, the default call name, the stored rule, and the SQL helpers.
#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"

#include <QtTest>

namespace {

// A case file made as the case template is, with the statements of script run on it.
void MakeCase(const QString& path, const QStringList& script = {})
{
    // Builds the schema from CaseTables() and starts the counter at 0. A script that inserts rows
    // must raise the counter itself, as exampleRows does with SenasteID = 10, because
    // counterAcrossTables shows that new rows number from the counter plus one.
    TSqlDatabase db;
    db.Create(path);
    for (const TTableDef& t : CaseTables())
        for (const QString& sql : t.schemaSql())
            db.Execute(sql);
    db.Execute(QStringLiteral("INSERT INTO System VALUES (0, '2024-01-01', 1100)"));
    for (const QString& sql : script)
        db.Execute(sql);
}

// Assets and debts whose nets are 400 000 and -50 000 for party 1, 200 000 and 30 000 for party 2.
const QStringList exampleRows = {
    QStringLiteral("INSERT INTO Tillg VALUES (1, 1, 'Villa', 500000), (2, 1, 'Bil', 20000), "
                   "(3, 2, 'Stuga', 10000), (4, 3, 'Bostadsrätt', 250000), (5, 4, 'Båt', 40000)"),
    QStringLiteral("INSERT INTO Skuld VALUES (6, 1, 'Bolån', 120000), (7, 2, 'Lån', 60000), "
                   "(8, 3, 'Billån', 50000), (9, 4, 'Kort', 10000)"),
    QStringLiteral(
        "INSERT INTO Skf (ID, CivilID, Skiftrasalternativ, JamkningProcent) VALUES (10, 1, 2, 40)"),
    QStringLiteral("UPDATE System SET SenasteID = 10"),
};

// Opens the case tables as the main window does when it opens a case.
void OpenCase(TDM& dm, const QString& file)
{
    // The same seven tables as CloseCase. The sums read in sumsWhenTheCaseOpens are already in
    // place once this returns, with no further call.
    dm.ADOConnection->SetFileName(file);
    for (TDataSet* t :
         std::initializer_list<TDataSet*>{dm.TableAnt, dm.TableSkf, dm.TablePerson1, dm.TablePerson2,
                                          dm.TableSkuld, dm.TableSystem, dm.TableTillg})
        t->Open();
    dm.TableTillg->First();
}

// When all seven tables are closed, the connection is closed too, as sumsWhenTheCaseOpens checks.
// closedCaseCompacts compacts only after this has run.
void CloseCase(TDM& dm)
{
    for (TDataSet* t :
         std::initializer_list<TDataSet*>{dm.TableAnt, dm.TableSkf, dm.TablePerson1, dm.TablePerson2,
                                          dm.TableSkuld, dm.TableSystem, dm.TableTillg})
        t->Close();
}

// Reads through a TSqlDatabase of its own rather than through dm, so the result shows what reached
// the file and not an edit still pending in the data module.
QVariant Stored(const QString& file, const QString& sql)
{
    TSqlDatabase db;
    db.Open(file);
    return db.SelectValue(sql);
}

} // namespace

// Each test gets a new temporary folder holding Ekberg.skf and a new TDM from init, and cleanup
// tears both down, so no case file or counter carries over between tests.
class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sumsWhenTheCaseOpens();
    void sumsFollowPostsNotPendingEdits();
    void onlyTheFourClassesCount();
    void storedRule();
    void counterAcrossTables();
    void newRowWithoutCounter();
    void counterThatCannotBeStored();
    void classOfNewRow_data();
    void classOfNewRow();
    void firstWordOfName_data();
    void firstWordOfName();
    void tilltalFilledOnlyWhenEmpty();
    void addressBookWithoutCounterRow();
    void caseWithoutDeclaredColumn();
    void executeSql();
    void closedCaseCompacts();

private:
    QTemporaryDir* dir = nullptr;
    TDM* dm = nullptr;
    QString file;
};

void TestDataModule::init()
{
    dir = new QTemporaryDir;
    file = dir->filePath(QStringLiteral("Ekberg.skf"));
    dm = new TDM;
    // Constructing a TDM makes it the global DM. The check fails if another module is still
    // registered from an earlier test.
    QCOMPARE(DM, dm);
}

void TestDataModule::cleanup()
{
    // The module goes before the folder, while the files it used still exist. The check shows that
    // deleting it clears the global DM.
    delete dm;
    QVERIFY(!DM);
    delete dir;
}

void TestDataModule::sumsWhenTheCaseOpens()
{
    MakeCase(file, exampleRows);
    OpenCase(*dm, file);
    // ggTillgP1 is the class-1 assets, 500000 + 20000. eeSkuldP2 is the one class-4 debt.
    // SummaTillg and SummaSkuld add all five assets and all four debts.
    QCOMPARE(dm->GetSumma(ggTillgP1), 520000.0);
    QCOMPARE(dm->GetSumma(eeSkuldP2), 10000.0);
    QCOMPARE(dm->GetSumma(SummaTillg), 820000.0);
    QCOMPARE(dm->GetSumma(SummaSkuld), 240000.0);
    // ggSummaP1 is 520000 - 120000 = 400000. SummaGG adds the two marital nets, 400000 + 200000 =
    // 600000.
    QCOMPARE(dm->GetSumma(ggSummaP1), 400000.0);
    QCOMPARE(dm->GetSumma(eeSummaP1), -50000.0);
    QCOMPARE(dm->GetSumma(SummaGG), 600000.0);
    // The stored rule: adjustment by 40 percent.
    QCOMPARE(dm->GetSumma(SkaHaP1), 305000.0);
    // The two shares add up to 580000, the total of all four nets: 400000 - 50000 + 200000 +
    // 30000.
    QCOMPARE(dm->GetSumma(SkaHaP2), 275000.0);

    // The calculation page may show another rule before it is stored.
    dm->CalculateRegel(0, 0);
    // Rule 0 reverses the two shares without storing anything, and their total is still 580000.
    QCOMPARE(dm->GetSumma(SkaHaP1), 275000.0);
    QCOMPARE(dm->GetSumma(SkaHaP2), 305000.0);
    CloseCase(*dm);
    QVERIFY(!dm->ADOConnection->Connected());
    // The figures of the last case stay until the next one is opened.
    QCOMPARE(dm->GetSumma(SkaHaP2), 305000.0);
}

void TestDataModule::sumsFollowPostsNotPendingEdits()
{
    MakeCase(file, exampleRows);
    OpenCase(*dm, file);

    // A debt's amount reaches the sums when its row is posted.
    QVERIFY(dm->TableSkuld->Locate(QStringLiteral("ID"), {6}));
    dm->TableSkuld->Edit();
    // The edit is still pending here, so the sum keeps the stored 120000 until Post.
    dm->TableSkuldBelopp->SetAsFloat(20000);
    QCOMPARE(dm->GetSumma(ggSkuldP1), 120000.0);
    dm->TableSkuld->Post();
    QCOMPARE(dm->GetSumma(ggSkuldP1), 20000.0);
    // The net follows the posted debt: 520000 - 20000 = 500000.
    QCOMPARE(dm->GetSumma(ggSummaP1), 500000.0);

    // A changed asset value recomputes at once, from what is stored, and again when posted.
    QVERIFY(dm->TableTillg->Locate(QStringLiteral("ID"), {4}));
    dm->TableTillg->Edit();
    dm->TableTillgVarde->SetAsFloat(300000);
    QCOMPARE(dm->GetSumma(ggTillgP2), 250000.0);
    dm->TableTillg->Post();
    QCOMPARE(dm->GetSumma(ggTillgP2), 300000.0);

    // New rows and deletions alike.
    dm->SetSummaFilter(eeTillgP2);
    dm->TableTillg->Append();
    dm->TableTillgTillgang->SetAsString(QStringLiteral("Pension"));
    dm->TableTillgVarde->SetAsFloat(5000);
    dm->TableTillg->Post();
    QCOMPARE(dm->GetSumma(eeTillgP2), 45000.0);
    // Delete removes the current row, which is the one just posted, so the sum returns to 40000.
    dm->TableTillg->Delete();
    QCOMPARE(dm->GetSumma(eeTillgP2), 40000.0);
    // 820000 with asset 4 raised from 250000 to 300000. The appended and deleted row leaves
    // nothing behind.
    QCOMPARE(Stored(file, QStringLiteral("SELECT SUM(Varde) FROM Tillg")).toDouble(), 870000.0);
}

// Rows outside the four classes (a damaged or foreign file) count nowhere, not even in the totals; an
// empty amount adds nothing, and a negative one counts with its sign.
void TestDataModule::onlyTheFourClassesCount()
{
    MakeCase(file, {QStringLiteral("INSERT INTO Tillg VALUES (1, 1, 'Bil', 100), (2, 0, 'Noll', 1000), "
                                   "(3, 5, 'Fem', 2000), (4, NULL, 'Ingen', 4000), (5, 2, 'Tom', NULL), "
                                   "(6, 4, 'Negativ', -300)"),
                    QStringLiteral("INSERT INTO Skuld VALUES (7, 3, 'Lån', 50), (8, 6, 'Sex', 700), "
                                   "(9, NULL, 'Ingen', 800), (10, 1, 'Tillgodo', -20)")});
    OpenCase(*dm, file);
    // SummaTillg, the four asset classes, SummaSkuld, the four debt classes, the four nets, SummaGG.
    const double expected[] = {-200, 100, 0, 0, -300, 30, -20, 0, 50, 0, 120, 0, -50, -300, 70};
    // The loop indexes expected by the enum value, so SummaTillg must be 0 and the entries up to
    // SummaGG must follow the order given above.
    for (int s = SummaTillg; s <= SummaGG; ++s)
        QVERIFY2(dm->GetSumma(TSumma(s)) == expected[s],
                 qPrintable(QStringLiteral("entry %1: %2").arg(s).arg(dm->GetSumma(TSumma(s)))));
    // The shares add up to the four nets: 120 + 0 - 50 - 300 = -230.
    QCOMPARE(dm->GetSumma(SkaHaP1) + dm->GetSumma(SkaHaP2), -230.0);
}

void TestDataModule::storedRule()
{
    MakeCase(file, exampleRows);
    OpenCase(*dm, file);
    // SaveRightSide writes the rule into the Skf row, as the Stored read below confirms. CalcSumma
    // then computes by it: 350000 is party 1's own nets, 400000 - 50000.
    dm->SaveRightSide(1, 0);
    QCOMPARE(Stored(file, QStringLiteral("SELECT Skiftrasalternativ FROM Skf")).toInt(), 1);
    dm->CalcSumma();
    QCOMPARE(dm->GetSumma(SkaHaP1), 350000.0);

    // A rule the program never stores gives the nets unscaled and shares nothing out, even right
    // after another rule has been computed.
    dm->SaveRightSide(3, 40);
    dm->CalculateRegel(2, 40);
    dm->CalcSumma();
    QCOMPARE(dm->GetSumma(SummaNetto), 550000.0);
    // SummaNettoP1 is again 400000 - 50000, unscaled.
    QCOMPARE(dm->GetSumma(SummaNettoP1), 350000.0);
    for (TSumma s : {SkiftrasandelP1, SkiftrasandelP2, RestskuldP1, EnskildEgendomP2, SkaHaP1, SkaHaP2})
        QCOMPARE(dm->GetSumma(s), 0.0);

    // A new case without a case row computes by the main rule; no rows give zero everywhere.
    CloseCase(*dm);
    const QString empty = dir->filePath(QStringLiteral("Tom.skf"));
    MakeCase(empty);
    OpenCase(*dm, empty);
    // An empty case with no Skf row gives zero for every one of the SummaCount entries.
    for (int s = 0; s < SummaCount; ++s)
        QCOMPARE(dm->GetSumma(TSumma(s)), 0.0);
}

void TestDataModule::counterAcrossTables()
{
    MakeCase(file, exampleRows);
    OpenCase(*dm, file);
    dm->TablePerson1->Append();
    // The counter stood at 10, so the first new row takes 11, whatever its table.
    QCOMPARE(dm->TablePerson1ID->AsInteger(), 11);
    dm->TablePerson1->Post();
    dm->TableSkuld->Append();
    QCOMPARE(dm->TableSkuldID->AsInteger(), 12);
    dm->TableSkuld->Cancel();
    // The cancelled row used its number up.
    dm->TableAnt->Append();
    // 12 went to the cancelled debt, so the note gets 13. Field 0 is used because no named ID
    // field is shown for TableAnt.
    QCOMPARE(dm->TableAnt->Field(0)->AsInteger(), 13);
    dm->TableAnt->Post();
    // GetNextID hands out a number and consumes it, so the Skf row below gets 15 and not 14.
    QCOMPARE(GetNextID(), 14);
    dm->TableSkf->Append();
    QCOMPARE(dm->TableSkfID->AsInteger(), 15);
    // Betanketid starts as 0, not NULL.
    QCOMPARE(dm->TableSkfBetanketid->AsInteger(), 0);
    QVERIFY(!dm->TableSkfBetanketid->IsNull());
    dm->TableSkf->Cancel();
    // Cancelled numbers stay consumed, so the stored counter ends at 15. The counter is kept in
    // its one row, not added as new rows.
    QCOMPARE(Stored(file, QStringLiteral("SELECT SenasteID FROM System")).toInt(), 15);
    QCOMPARE(Stored(file, QStringLiteral("SELECT COUNT(*) FROM System")).toInt(), 1);
}

void TestDataModule::newRowWithoutCounter()
{
    MakeCase(file, exampleRows);
    OpenCase(*dm, file);
    // With TableSystem closed there is nothing to draw a number from. Append throws and leaves
    // Tillg browsing with the same row count.
    dm->TableSystem->Close();
    const int before = dm->TableTillg->RecordCount();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->TableTillg->Append());
    QCOMPARE(dm->TableTillg->State(), dsBrowse);
    QCOMPARE(dm->TableTillg->RecordCount(), before);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetNextID());

    // A counter table without its row gets one, and the first number is 1.
    CloseCase(*dm);
    // A counter table with no row. The first Append creates the row and numbers from 1.
    MakeCase(dir->filePath(QStringLiteral("Tom.skf")), {QStringLiteral("DELETE FROM System")});
    OpenCase(*dm, dir->filePath(QStringLiteral("Tom.skf")));
    dm->TablePerson2->Append();
    QCOMPARE(dm->TablePerson2ID->AsInteger(), 1);
}

void TestDataModule::counterThatCannotBeStored()
{
    // A write that fails as on a full disk.
    QStringList rows = exampleRows;
    // The trigger aborts every UPDATE of System, so storing the counter fails as a write on a full
    // disk would.
    rows << QStringLiteral(
        "CREATE TRIGGER Full BEFORE UPDATE ON System BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    MakeCase(file, rows);
    OpenCase(*dm, file);
    // The failed store surfaces as ESqliteError. Both tables return to browsing, and neither the
    // field nor the file moves past 10.
    QVERIFY_THROWS_EXCEPTION(ESqliteError, dm->TableTillg->Append());
    QCOMPARE(dm->TableTillg->State(), dsBrowse);
    QCOMPARE(dm->TableSystem->State(), dsBrowse);
    QCOMPARE(dm->TableSystem->Field(0)->AsInteger(), 10);
    QVERIFY_THROWS_EXCEPTION(ESqliteError, GetNextID());
    QCOMPARE(dm->TableSystem->Field(0)->AsInteger(), 10);
    QCOMPARE(Stored(file, QStringLiteral("SELECT SenasteID FROM System")).toInt(), 10);

    // A counter at the largest identifier has nothing left to give, and never wraps round.
    CloseCase(*dm);
    const QString full = dir->filePath(QStringLiteral("Full.skf"));
    // 2147483647 is the largest 32-bit signed integer. Append refuses with EDatabaseError, before
    // any write, instead of wrapping to a negative number.
    MakeCase(full, {QStringLiteral("UPDATE System SET SenasteID = 2147483647")});
    OpenCase(*dm, full);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->TableTillg->Append());
    QCOMPARE(dm->TableTillg->State(), dsBrowse);
    QCOMPARE(dm->TableSystem->State(), dsBrowse);
    QCOMPARE(Stored(full, QStringLiteral("SELECT SenasteID FROM System")).toLongLong(), 2147483647LL);
}

void TestDataModule::classOfNewRow_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("assetClass");
    QTest::addColumn<int>("debtClass");
    // For each filter, the class a new asset and a new debt take. An asset filter leaves debts at
    // class 1 and the reverse, and entries that name no class, such as SkaHaP1, give class 1 to
    // both.
    QTest::newRow("all assets") << int(SummaTillg) << 1 << 1;
    QTest::newRow("separate property of party 2") << int(eeTillgP2) << 4 << 1;
    QTest::newRow("marital property of party 1") << int(ggTillgP1) << 1 << 1;
    QTest::newRow("all debts") << int(SummaSkuld) << 1 << 1;
    QTest::newRow("debts, marital property of party 2") << int(ggSkuldP2) << 1 << 3;
    QTest::newRow("debts, separate property of party 2") << int(eeSkuldP2) << 1 << 4;
    QTest::newRow("a result entry") << int(SkaHaP1) << 1 << 1;
}

void TestDataModule::classOfNewRow()
{
    QFETCH(int, filter);
    QFETCH(int, assetClass);
    QFETCH(int, debtClass);
    // An empty case, so the only thing deciding the class is the filter.
    MakeCase(file);
    OpenCase(*dm, file);
    dm->SetSummaFilter(TSumma(filter));
    dm->TableTillg->Append();
    QCOMPARE(dm->TableTillgESlagID->AsInteger(), assetClass);
    dm->TableTillg->Cancel();
    dm->TableSkuld->Append();
    QCOMPARE(dm->TableSkuldESlagID->AsInteger(), debtClass);
    dm->TableSkuld->Cancel();
}

void TestDataModule::firstWordOfName_data()
{
    QTest::addColumn<QString>("namn");
    QTest::addColumn<QString>("tilltal");
    // The first word ends at a blank. Blanks around the name, and control characters such as the
    // tab and the CR LF in "\tÅsa\r\n", are trimmed. A tab inside the name does not break the
    // word, which is why "Per\tOla" stays joined.
    QTest::newRow("blanks around three words") << "  Anna Maria Berg "
                                               << "Anna";
    QTest::newRow("one word") << "Anna"
                              << "Anna";
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("control characters") << "\tÅsa\r\n"
                                        << "Åsa";
    QTest::newRow("a tab is not a word break") << "Per\tOla Berg"
                                               << "Per\tOla";
}

void TestDataModule::firstWordOfName()
{
    QFETCH(QString, namn);
    QFETCH(QString, tilltal);
    QCOMPARE(FirstWordOfName(namn), tilltal);
}

void TestDataModule::tilltalFilledOnlyWhenEmpty()
{
    MakeCase(file);
    OpenCase(*dm, file);
    dm->TablePerson1->Append();
    dm->TablePerson1Namn->SetAsString(QStringLiteral("  Anna Maria Berg "));
    // Tilltal is filled from Namn only while it is empty. Once it holds "Anna", a new name leaves
    // it alone.
    QCOMPARE(dm->TablePerson1Tilltal->AsString(), QStringLiteral("Anna"));
    dm->TablePerson1Namn->SetAsString(QStringLiteral("Karin Berg"));
    QCOMPARE(dm->TablePerson1Tilltal->AsString(), QStringLiteral("Anna"));
    dm->TablePerson1->Post();

    dm->TablePerson2->Append();
    dm->TablePerson2Namn->SetAsString(QStringLiteral("   "));
    // A name of blanks only has no first word, so Tilltal stays NULL, and the later name can still
    // fill it with "Per".
    QVERIFY(dm->TablePerson2Tilltal->IsNull());
    dm->TablePerson2Namn->SetAsString(QStringLiteral("Per Olof Lindqvist"));
    QCOMPARE(dm->TablePerson2Tilltal->AsString(), QStringLiteral("Per"));
    dm->TablePerson2->Post();
    QCOMPARE(Stored(file, QStringLiteral("SELECT Tilltal FROM Person2")).toString(), QStringLiteral("Per"));
}

void TestDataModule::addressBookWithoutCounterRow()
{
    const QString book = dir->filePath(QStringLiteral("Adress.was"));
    {
        TSqlDatabase db;
        // The address book gets its tables but no System row, so the first Append has to create
        // the counter row.
        db.Create(book);
        for (const TTableDef& t : AddressTables())
            for (const QString& sql : t.schemaSql())
                db.Execute(sql);
    }
    dm->ADOConnectionAdress->SetFileName(book);
    dm->TableAdress->Open();
    dm->TableAdressSystem->Open();
    dm->TableAdress->Append();
    // IDs 1 and then 2. The stored SenasteID of 2 below shows the counter row was created and
    // advanced.
    QCOMPARE(dm->TableAdressID->AsInteger(), 1);
    // The field is named Adress1, but the query below reads the column Adress.
    dm->TableAdressAdress1->SetAsString(QStringLiteral("Storgatan 1"));
    dm->TableAdress->Post();
    dm->TableAdress->Append();
    QCOMPARE(dm->TableAdressID->AsInteger(), 2);
    dm->TableAdress->Post();
    dm->TableAdress->Close();
    dm->TableAdressSystem->Close();
    // Closing both tables closes the address-book connection too.
    QVERIFY(!dm->ADOConnectionAdress->Connected());
    QCOMPARE(Stored(book, QStringLiteral("SELECT SenasteID FROM System")).toInt(), 2);
    QCOMPARE(Stored(book, QStringLiteral("SELECT Adress FROM Adress WHERE ID = 1")).toString(),
             QStringLiteral("Storgatan 1"));
}

void TestDataModule::caseWithoutDeclaredColumn()
{
    // Skf without BetanketidDatum, which no page edits.
    {
        TSqlDatabase db;
        db.Create(file);
        for (const TTableDef& t : CaseTables()) {
            // createSql alone is used here, and the blank after the comma must match the text that
            // createSql produces, or replace removes nothing.
            QString sql = t.createSql();
            if (t.name() == QLatin1String("Skf"))
                sql.replace(QStringLiteral("BetanketidDatum DATETIME, "), QString());
            db.Execute(sql);
        }
    }
    // The file's bytes before the failed open, so the comparison at the end can prove the open
    // wrote nothing.
    const QByteArray before = [this] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    dm->ADOConnection->SetFileName(file);
    dm->TableAnt->Open();
    QString message;
    try {
        // Opening an Skf table that lacks a declared column throws, and the message names the
        // column. The table stays inactive, and the column is not added to the file.
        dm->TableSkf->Open();
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    QVERIFY2(message.contains(QLatin1String("BetanketidDatum")), qPrintable(message));
    QVERIFY(!dm->TableSkf->Active());
    dm->TableAnt->Close();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestDataModule::executeSql()
{
    MakeCase(file, exampleRows);
    dm->ADOConnection->SetFileName(file);
    // ExecuteSQL returns the rows changed. The empty LottSkifte table gives 0, and the two class-1
    // assets give 2.
    QCOMPARE(ExecuteSQL(QStringLiteral("DELETE FROM LottSkifte")), 0);
    QCOMPARE(ExecuteSQL(QStringLiteral("UPDATE Tillg SET Varde = Varde + 1 WHERE ESlagID = 1")), 2);
    // An unknown table or a syntax error gives -1. Two statements in one call give -2, and nothing
    // runs, so Tillg keeps its 5 rows.
    QCOMPARE(ExecuteSQL(QStringLiteral("DELETE FROM Nosuchtable")), -1);
    QCOMPARE(ExecuteSQL(QStringLiteral("DELET FROM Tillg")), -1);
    // One statement per call: a second one is refused whole, and the first does not run either.
    QCOMPARE(ExecuteSQL(QStringLiteral("DELETE FROM Tillg; DELETE FROM Skuld")), -2);
    QCOMPARE(Stored(file, QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 5);
    // After each call the query and the connection are left closed again.
    QVERIFY(!dm->ADOQuery->Active());
    QVERIFY(!dm->ADOConnection->Connected());
    // 500000 + 20000, each raised by 1 above, makes 520002. A SUM over no rows comes back as 0.0,
    // and a bad column throws ESqliteError.
    QCOMPARE(dm->SQLSelect(QStringLiteral("SELECT SUM(Varde) FROM Tillg WHERE ESlagID = 1")), 520002.0);
    QCOMPARE(dm->SQLSelect(QStringLiteral("SELECT SUM(Varde) FROM Tillg WHERE ESlagID = 9")), 0.0);
    QVERIFY_THROWS_EXCEPTION(ESqliteError, dm->SQLSelect(QStringLiteral("SELECT nosuchcolumn FROM Tillg")));
    QVERIFY(!dm->ADOQuery->Active());

    // A case file that is gone is a database error of our own.
    dm->ADOConnection->SetFileName(dir->filePath(QStringLiteral("Borta.skf")));
    // A missing file gives -2 and is not created by the attempt.
    QCOMPARE(ExecuteSQL(QStringLiteral("DELETE FROM Tillg")), -2);
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("Borta.skf"))));
}

void TestDataModule::closedCaseCompacts()
{
    MakeCase(file, exampleRows);
    OpenCase(*dm, file);
    dm->TableTillg->Append();
    // No filter is set, and the new asset counts as class 1: ggTillgP1 becomes 520000 + 1 after
    // compaction.
    dm->TableTillgVarde->SetAsFloat(1);
    dm->TableTillg->Post();
    CloseCase(*dm);
    QVERIFY(!dm->ADOConnection->Connected());
    // Compaction runs only after CloseCase has closed the connection. The reopened case still has
    // all six rows and the posted value.
    QVERIFY(CompactCaseFile(file));
    OpenCase(*dm, file);
    QCOMPARE(dm->TableTillg->RecordCount(), 6);
    QCOMPARE(dm->GetSumma(ggTillgP1), 520001.0);
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
