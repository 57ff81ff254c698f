/*
 * Builds the data module: three connections, the scratch query, the case and address tables, their
 * declared fields from the schema, and the handlers that number new rows and keep the sums
 * current. New case rows take their identifier from the System counter through NextID and
 * TakeNextID, while new addresses use the address book's own counter. Each open, post or delete in
 * Tillg or Skuld, and each change of an asset value, runs CalcSumma. CalcSumma reads the class
 * totals by SQL through the shared ADOQuery, then fills SumArray through CalcClassSums and
 * CalculateRegel, using the rule stored in the case row.
 */
#include "casedb/fDataModule.h"

#include "casedb/GlobalDB.h"

#include <limits>
#include <QChar>

TDM* DM = nullptr;

namespace {

TFieldType FieldType(TColumnType type)
{
    switch (type) {
    case TColumnType::Integer:
        return ftInteger;
    case TColumnType::Text:
        return ftString;
    case TColumnType::Double:
        return ftFloat;
    case TColumnType::DateTime:
        return ftDateTime;
    case TColumnType::Memo:
        return ftMemo;
    }
    // Reached only for a value outside the enumeration.
    return ftUnknown;
}

TField* Field(TDataSet* table, const char* name)
{
    return table->FieldByName(QString::fromLatin1(name));
}

// Fills an empty Tilltal with the first word of the new Namn; a Tilltal that holds a name is the
// user's and stays.
void FillTilltal(TField* namn, TField* tilltal)
{
    if (!tilltal->AsString().isEmpty())
        return;
    // A name of only blanks gives an empty word and leaves Tilltal empty.
    const QString word = FirstWordOfName(namn->AsString());
    if (!word.isEmpty())
        tilltal->SetAsString(word);
}

} // namespace

// Label and width are set only when the schema gives them. Formats, visibility and bounds are
// always set, and an absent format becomes an empty QString.
std::vector<TField*> DeclareFields(TDataSet* DataSet, const TTableDef& Table)
{
    std::vector<TField*> fields;
    for (const TColumnDef& c : Table.Columns) {
        TField* f = DataSet->AddField(c.name(), FieldType(c.Type), c.Size);
        if (c.Label)
            f->SetDisplayLabel(c.label());
        if (c.DisplayWidth > 0)
            f->SetDisplayWidth(c.DisplayWidth);
        f->SetDisplayFormat(c.displayFormat());
        f->SetEditFormat(c.editFormat());
        f->SetVisible(c.Visible);
        f->SetMinValue(c.MinValue);
        f->SetMaxValue(c.MaxValue);
        fields.push_back(f);
    }
    return fields;
}

int TakeNextID(TDataSet* CounterTable)
{
    // Edit runs before the try: if it fails there is nothing to cancel, and the error passes
    // straight on.
    CounterTable->Edit();
    try {
        TField* counter = CounterTable->Field(0);
        const int last = counter->AsInteger();
        // The identifiers are 32-bit columns: past the largest one there is no number left to give,
        // and wrapping round would hand out numbers already in use.
        if (last == std::numeric_limits<qint32>::max())
            throw EDatabaseError(QStringLiteral("Räknaren för nya poster har nått sitt största värde."),
                                 dbeInvalidValue);
        // A counter at 41 is stored as 42, and 42 is returned.
        const int id = last + 1;
        counter->SetAsInteger(id);
        // Posting before returning makes the number stored before any row uses it.
        CounterTable->Post();
        return id;
    } catch (...) {
        // A counter that could not be stored is not left half-edited, where the next caller would
        // count on from a number that was never stored.
        if (CounterTable->State() == dsEdit || CounterTable->State() == dsInsert)
            CounterTable->Cancel();
        throw;
    }
}

QString FirstWordOfName(const QString& Namn)
{
    // Blanks and control characters alike are trimmed, as typed or pasted names may carry either.
    qsizetype begin = 0;
    qsizetype end = Namn.size();
    while (begin < end && Namn.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && Namn.at(end - 1).unicode() <= ' ')
        --end;
    const QString trimmed = Namn.mid(begin, end - begin);
    // Only the space character splits the trimmed name: " Anna Maria " gives "Anna", but a tab
    // between two words does not split them.
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    return blank < 0 ? trimmed : trimmed.left(blank);
}

TDM::TDM()
{
    // Only the first module becomes DM; a later one works on its own tables without becoming the
    // global one.
    if (!DM)
        DM = this;

    ADOConnection = new TConnection;
    ADOConnectionConv = new TConnection;
    ADOConnectionAdress = new TConnection;
    for (TConnection* c : {ADOConnection, ADOConnectionConv, ADOConnectionAdress})
        c->SetKeepConnection(false);
    // The address book is shared and may come from elsewhere: whichever window opens it, it is
    // checked whole, and its counter raised above the addresses it holds, before anything reads it.
    ADOConnectionAdress->AfterConnect = [this](TSqlDatabase& db) {
        CheckAddressBook(db, ADOConnectionAdress->FileName());
    };

    // ADOQuery runs on the case file, so SQLSelect and CalcSumma read the open case and never the
    // address book.
    ADOQuery = new TQuery(ADOConnection);
    ADOQuery->SetName(QStringLiteral("ADOQuery"));

    auto table = [](TConnection* connection, const char* component, const char* tableName) {
        TTable* t = new TTable(connection);
        t->SetName(QString::fromLatin1(component));
        t->SetTableName(QString::fromLatin1(tableName));
        return t;
    };
    TablePerson1 = table(ADOConnection, "TablePerson1", "Person1");
    TablePerson2 = table(ADOConnection, "TablePerson2", "Person2");
    TableSkf = table(ADOConnection, "TableSkf", "Skf");
    TableTillg = table(ADOConnection, "TableTillg", "Tillg");
    TableSkuld = table(ADOConnection, "TableSkuld", "Skuld");
    TableAnt = table(ADOConnection, "TableAnt", "Ant");
    TableSystem = table(ADOConnection, "TableSystem", "System");
    TableAdress = table(ADOConnectionAdress, "TableAdress", "Adress");
    TableAdressSystem = table(ADOConnectionAdress, "TableAdressSystem", "System");

    // Only these five case tables and Adress get declared fields. CaseTable finds each schema by
    // the table name set just above. Ant, System and the address book's System get their fields
    // when they open, which is why their first column is reached by position.
    for (TTable* t : {TablePerson1, TablePerson2, TableSkf, TableTillg, TableSkuld})
        DeclareFields(t, CaseTable(t->TableName()));
    DeclareFields(TableAdress, AddressTable(u"Adress"));

    // TablePerson1
    TablePerson1ID = Field(TablePerson1, "ID");
    TablePerson1Pnr = Field(TablePerson1, "Pnr");
    TablePerson1Namn = Field(TablePerson1, "Namn");
    TablePerson1Tilltal = Field(TablePerson1, "Tilltal");
    TablePerson1Adress1 = Field(TablePerson1, "Adress1");
    TablePerson1Adress2 = Field(TablePerson1, "Adress2");
    TablePerson1Postnr = Field(TablePerson1, "Postnr");
    TablePerson1Ort = Field(TablePerson1, "Ort");
    TablePerson1Folkbort = Field(TablePerson1, "Folkbort");
    TablePerson1Medborgarskap = Field(TablePerson1, "Medborgarskap");
    TablePerson1Tel = Field(TablePerson1, "Tel");
    TablePerson1Mobil = Field(TablePerson1, "Mobil");
    TablePerson1Epost = Field(TablePerson1, "Epost");
    TablePerson1Extra = Field(TablePerson1, "Extra");
    // TablePerson2
    TablePerson2ID = Field(TablePerson2, "ID");
    TablePerson2Pnr = Field(TablePerson2, "Pnr");
    TablePerson2Namn = Field(TablePerson2, "Namn");
    TablePerson2Tilltal = Field(TablePerson2, "Tilltal");
    TablePerson2Adress1 = Field(TablePerson2, "Adress1");
    TablePerson2Adress2 = Field(TablePerson2, "Adress2");
    TablePerson2Postnr = Field(TablePerson2, "Postnr");
    TablePerson2Ort = Field(TablePerson2, "Ort");
    TablePerson2Folkbort = Field(TablePerson2, "Folkbort");
    TablePerson2Medborgarskap = Field(TablePerson2, "Medborgarskap");
    TablePerson2Tel = Field(TablePerson2, "Tel");
    TablePerson2Mobil = Field(TablePerson2, "Mobil");
    TablePerson2Epost = Field(TablePerson2, "Epost");
    TablePerson2Extra = Field(TablePerson2, "Extra");
    // TableSkf
    TableSkfID = Field(TableSkf, "ID");
    TableSkfCivilID = Field(TableSkf, "CivilID");
    TableSkfUnderAktenskap = Field(TableSkf, "UnderAktenskap");
    TableSkfSkiftrasalternativ = Field(TableSkf, "Skiftrasalternativ");
    TableSkfJamkningProcent = Field(TableSkf, "JamkningProcent");
    TableSkfGiftDatum = Field(TableSkf, "GiftDatum");
    TableSkfAnsokanID = Field(TableSkf, "AnsokanID");
    TableSkfAnsokanDatum = Field(TableSkf, "AnsokanDatum");
    TableSkfTingsratt = Field(TableSkf, "Tingsratt");
    TableSkfMalnummer = Field(TableSkf, "Malnummer");
    TableSkfBetanketid = Field(TableSkf, "Betanketid");
    TableSkfBetanketidDatum = Field(TableSkf, "BetanketidDatum");
    TableSkfBetanketidOrsakID = Field(TableSkf, "BetanketidOrsakID");
    TableSkfMakeDelgivenDatum = Field(TableSkf, "MakeDelgivenDatum");
    TableSkfFullfoljdTidigast = Field(TableSkf, "FullfoljdTidigast");
    TableSkfFullfoljdSenast = Field(TableSkf, "FullfoljdSenast");
    TableSkfDomDatum = Field(TableSkf, "DomDatum");
    // TableTillg
    TableTillgID = Field(TableTillg, "ID");
    TableTillgESlagID = Field(TableTillg, "ESlagID");
    TableTillgTillgang = Field(TableTillg, "Tillgang");
    TableTillgVarde = Field(TableTillg, "Varde");
    // TableSkuld
    TableSkuldID = Field(TableSkuld, "ID");
    TableSkuldESlagID = Field(TableSkuld, "ESlagID");
    TableSkuldSkuld = Field(TableSkuld, "Skuld");
    TableSkuldBelopp = Field(TableSkuld, "Belopp");
    // TableAdress
    TableAdressID = Field(TableAdress, "ID");
    TableAdressNamn = Field(TableAdress, "Namn");
    TableAdressAdress1 = Field(TableAdress, "Adress");
    TableAdressPostnr = Field(TableAdress, "Postnr");
    TableAdressOrt = Field(TableAdress, "Ort");

    // The handlers are wired last, once every field pointer they use has been taken.
    TablePerson1->OnNewRecord = [this](TDataSet* d) {
        TablePerson1NewRecord(d);
    };
    TablePerson2->OnNewRecord = [this](TDataSet* d) {
        TablePerson2NewRecord(d);
    };
    TableSkf->OnNewRecord = [this](TDataSet* d) {
        TableSkfNewRecord(d);
    };
    TableTillg->OnNewRecord = [this](TDataSet* d) {
        TableTillgNewRecord(d);
    };
    TableSkuld->OnNewRecord = [this](TDataSet* d) {
        TableSkuldNewRecord(d);
    };
    TableAnt->OnNewRecord = [this](TDataSet* d) {
        TableAntNewRecord(d);
    };
    TableAdress->OnNewRecord = [this](TDataSet* d) {
        TableAdressNewRecord(d);
    };
    TablePerson1Namn->OnChange = [this](TField* f) {
        TablePerson1NamnChange(f);
    };
    TablePerson2Namn->OnChange = [this](TField* f) {
        TablePerson2NamnChange(f);
    };
    // Opening, posting or deleting in Tillg or Skuld recomputes the sums, so the array follows the
    // rows in the file.
    TableTillg->AfterOpen = [this](TDataSet* d) {
        TableTillgAfterOpen(d);
    };
    TableTillg->AfterPost = [this](TDataSet* d) {
        TableTillgAfterPost(d);
    };
    TableTillg->AfterDelete = [this](TDataSet* d) {
        TableTillgAfterDelete(d);
    };
    TableSkuld->AfterOpen = [this](TDataSet* d) {
        TableSkuldAfterOpen(d);
    };
    TableSkuld->AfterPost = [this](TDataSet* d) {
        TableSkuldAfterPost(d);
    };
    TableSkuld->AfterDelete = [this](TDataSet* d) {
        TableSkuldAfterDelete(d);
    };
    // CalcSumma reads the file by SQL, so a changed but unposted Varde does not enter the sums
    // until the row is posted.
    TableTillgVarde->OnChange = [this](TField* f) {
        TableTillgVardeChange(f);
    };
}

TDM::~TDM()
{
    // Datasets are deleted before the connections they run on: the address tables first, ADOQuery
    // last.
    for (TDataSet* d :
         std::initializer_list<TDataSet*>{TableAdressSystem, TableAdress, TableSystem, TableAnt, TableSkuld,
                                          TableTillg, TableSkf, TablePerson2, TablePerson1, ADOQuery})
        delete d;
    delete ADOConnectionAdress;
    delete ADOConnectionConv;
    delete ADOConnection;
    if (DM == this)
        DM = nullptr;
}

int TDM::NextID()
{
    return TakeNextID(TableSystem);
}

void TDM::CalcSumma()
{
    // Cleared whole first, so every entry that the queries and calculations do not write starts at
    // 0.
    SumArray.fill(0);
    // Entries 1-4 hold asset sums for ESlagID 1-4. Entries 6-9 hold debt sums for ESlagID 1-4,
    // hence n - 5. A class without rows sums to NULL, which counts as 0.
    for (int n = 1; n <= 4; ++n)
        SumArray[n] = SQLSelect(QStringLiteral("SELECT SUM(Varde) FROM Tillg WHERE ESlagID = %1").arg(n));
    for (int n = 6; n <= 9; ++n)
        SumArray[n] =
            SQLSelect(QStringLiteral("SELECT SUM(Belopp) FROM Skuld WHERE ESlagID = %1").arg(n - 5));
    CalcClassSums(SumArray);
    // An empty column, or no case row at all, reads as 0: a new case computes by the main rule. So
    // does a value that is no whole number (text in an older or hand-edited file): the case opens,
    // and the value stays in the file until a rule is saved over it.
    auto stored = [](TField* field) {
        try {
            return field->AsInteger();
        } catch (const EDatabaseError& e) {
            // Only an unreadable value is taken as 0; any other database error passes on to the
            // caller.
            if (e.Code() != dbeInvalidValue)
                throw;
            return 0;
        }
    };
    // The rule is read from the current record of the case row.
    CalculateRegel(stored(TableSkfSkiftrasalternativ), stored(TableSkfJamkningProcent));
}

void TDM::CalculateRegel(int Regel, int JamkningProcent)
{
    ::CalculateRegel(SumArray, Regel, JamkningProcent);
}

double TDM::GetSumma(TSumma sum) const
{
    // at() throws std::out_of_range for a value outside 0-29.
    return SumArray.at(size_t(sum));
}

void TDM::SaveRightSide(int Regel, int JamkningProcent)
{
    // No handler is wired to posts of TableSkf here, so storing a rule does not by itself
    // recompute SumArray.
    TableSkf->Edit();
    TableSkfSkiftrasalternativ->SetAsInteger(Regel);
    TableSkfJamkningProcent->SetAsInteger(JamkningProcent);
    TableSkf->Post();
}

double TDM::SQLSelect(const QString& SQLstring)
{
    // Closing and clearing the parameters first matters because other users of the shared query
    // may have left it open or with parameters.
    ADOQuery->Close();
    ADOQuery->SetParams({});
    ADOQuery->SetSQL(SQLstring);
    try {
        ADOQuery->Open();
        const double value = ADOQuery->IsEmpty() ? 0 : ADOQuery->Field(0)->AsFloat();
        ADOQuery->Close();
        return value;
    } catch (...) {
        // Closed on failure too, so the next user of the shared query finds it closed.
        ADOQuery->Close();
        throw;
    }
}

void TDM::TablePerson1NewRecord(TDataSet*)
{
    // Every case table row draws from the one System counter, so identifiers are unique across
    // Person1, Person2, Skf, Tillg, Skuld and Ant.
    TablePerson1ID->SetAsInteger(NextID());
}

void TDM::TablePerson2NewRecord(TDataSet*)
{
    TablePerson2ID->SetAsInteger(NextID());
}

void TDM::TableSkfNewRecord(TDataSet*)
{
    TableSkfID->SetAsInteger(NextID());
    // A new case row starts with Betanketid 0 rather than empty.
    TableSkfBetanketid->SetAsInteger(0);
}

void TDM::TableTillgNewRecord(TDataSet*)
{
    TableTillgID->SetAsInteger(NextID());
    const int filter = FSummaFilter;
    // A new asset takes the class of the list shown when that list is one of the asset classes
    // 1-4, and class 1 otherwise. For example, eeTillgP1 (2) gives ESlagID 2, and SummaTillg gives
    // 1.
    TableTillgESlagID->SetAsInteger(filter >= ggTillgP1 && filter <= eeTillgP2 ? filter : 1);
}

void TDM::TableSkuldNewRecord(TDataSet*)
{
    TableSkuldID->SetAsInteger(NextID());
    const int filter = FSummaFilter;
    // Debt classes are entries 6-9 but are stored as ESlagID 1-4: ggSkuldP2 (8) gives 3.
    TableSkuldESlagID->SetAsInteger(filter >= ggSkuldP1 && filter <= eeSkuldP2 ? filter - 5 : 1);
}

void TDM::TableAntNewRecord(TDataSet*)
{
    // Ant has no declared fields, so its identifier is written through its first column.
    TableAnt->Field(0)->SetAsInteger(NextID());
}

void TDM::TableAdressNewRecord(TDataSet*)
{
    // Addresses count from the address book's own counter, not from the counter of the open case.
    TableAdressID->SetAsInteger(TakeNextID(TableAdressSystem));
}

void TDM::TablePerson1NamnChange(TField*)
{
    FillTilltal(TablePerson1Namn, TablePerson1Tilltal);
}

void TDM::TablePerson2NamnChange(TField*)
{
    FillTilltal(TablePerson2Namn, TablePerson2Tilltal);
}

void TDM::TableTillgAfterOpen(TDataSet*)
{
    CalcSumma();
}

void TDM::TableTillgAfterPost(TDataSet*)
{
    CalcSumma();
}

void TDM::TableTillgAfterDelete(TDataSet*)
{
    CalcSumma();
}

void TDM::TableSkuldAfterOpen(TDataSet*)
{
    CalcSumma();
}

void TDM::TableSkuldAfterPost(TDataSet*)
{
    CalcSumma();
}

void TDM::TableSkuldAfterDelete(TDataSet*)
{
    CalcSumma();
}

void TDM::TableTillgVardeChange(TField*)
{
    CalcSumma();
}
