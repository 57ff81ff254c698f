// The data module: the connections to the open case file, to the target of a version conversion and
// to the address book, the scratch query, the tables of the persons, the case row, the assets, the
// debts, the note and the counter, and those of the address book; the running record identifier and
// the division calculation over the assets and debts.
#pragma once

#include "casedb/Schema.h"
#include "casedb/Summa.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QString>
#include <vector>

class TDM
{
public:
    // The first data module made becomes DM, until it is destroyed.
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // The open case file (its file name is set by whoever opens the case), the target of a version
    // conversion, and the address book. None of them keeps its file open once its last dataset has
    // closed, so a closed case can be compacted, copied or moved.
    TConnection* ADOConnection;
    TConnection* ADOConnectionConv;
    TConnection* ADOConnectionAdress;

    // Scratch query on the case file, shared by SQLSelect, ExecuteSQL, the lot page and the merge
    // engine; each use sets its text and closes it again.
    TQuery* ADOQuery;

    TTable* TablePerson1;
    TTable* TablePerson2;
    TTable* TableSkf;
    TTable* TableTillg;
    TTable* TableSkuld;
    TTable* TableAnt;    // no declared fields: its columns become fields when it opens
    TTable* TableSystem; // likewise; the counter is its first column
    TTable* TableAdress;
    TTable* TableAdressSystem; // the address book's counter row, first column

    // The declared fields, named after table and column (the address column of Adress is
    // TableAdressAdress1).
    TField *TablePerson1ID, *TablePerson1Pnr, *TablePerson1Namn, *TablePerson1Tilltal, *TablePerson1Adress1,
        *TablePerson1Adress2, *TablePerson1Postnr, *TablePerson1Ort, *TablePerson1Folkbort,
        *TablePerson1Medborgarskap, *TablePerson1Tel, *TablePerson1Mobil, *TablePerson1Epost,
        *TablePerson1Extra;
    TField *TablePerson2ID, *TablePerson2Pnr, *TablePerson2Namn, *TablePerson2Tilltal, *TablePerson2Adress1,
        *TablePerson2Adress2, *TablePerson2Postnr, *TablePerson2Ort, *TablePerson2Folkbort,
        *TablePerson2Medborgarskap, *TablePerson2Tel, *TablePerson2Mobil, *TablePerson2Epost,
        *TablePerson2Extra;
    TField *TableSkfID, *TableSkfCivilID, *TableSkfUnderAktenskap, *TableSkfSkiftrasalternativ,
        *TableSkfJamkningProcent, *TableSkfGiftDatum, *TableSkfAnsokanID, *TableSkfAnsokanDatum,
        *TableSkfTingsratt, *TableSkfMalnummer, *TableSkfBetanketid, *TableSkfBetanketidDatum,
        *TableSkfBetanketidOrsakID, *TableSkfMakeDelgivenDatum, *TableSkfFullfoljdTidigast,
        *TableSkfFullfoljdSenast, *TableSkfDomDatum;
    TField *TableTillgID, *TableTillgESlagID, *TableTillgTillgang, *TableTillgVarde;
    TField *TableSkuldID, *TableSkuldESlagID, *TableSkuldSkuld, *TableSkuldBelopp;
    TField *TableAdressID, *TableAdressNamn, *TableAdressAdress1, *TableAdressPostnr, *TableAdressOrt;

    // The list the asset or debt page shows; decides the class of a new asset or debt row.
    TSumma SummaFilter() const { return FSummaFilter; }
    void SetSummaFilter(TSumma value) { FSummaFilter = value; }

    // Recomputes every sum from the posted rows of Tillg and Skuld and the division with the rule
    // stored in the case row.
    void CalcSumma();
    // Recomputes the division (entries 15 to 29) for the given rule and percentage, stored or not.
    void CalculateRegel(int Regel, int JamkningProcent);
    double GetSumma(TSumma sum) const;
    // Stores the rule in the case row and posts it.
    void SaveRightSide(int Regel, int JamkningProcent);
    // First column of the first row of one SELECT on the case file as a number; no row or NULL is 0.
    double SQLSelect(const QString& SQLstring);

    // Event handlers.
    void TablePerson1NewRecord(TDataSet* DataSet);
    void TablePerson2NewRecord(TDataSet* DataSet);
    void TableSkfNewRecord(TDataSet* DataSet);
    void TableTillgNewRecord(TDataSet* DataSet);
    void TableSkuldNewRecord(TDataSet* DataSet);
    void TableAntNewRecord(TDataSet* DataSet);
    void TableAdressNewRecord(TDataSet* DataSet);
    void TablePerson1NamnChange(TField* Sender);
    void TablePerson2NamnChange(TField* Sender);
    void TableTillgAfterOpen(TDataSet* DataSet);
    void TableTillgAfterPost(TDataSet* DataSet);
    void TableTillgAfterDelete(TDataSet* DataSet);
    void TableSkuldAfterOpen(TDataSet* DataSet);
    void TableSkuldAfterPost(TDataSet* DataSet);
    void TableSkuldAfterDelete(TDataSet* DataSet);
    void TableTillgVardeChange(TField* Sender);

private:
    friend int GetNextID();
    // The next record identifier of the open case.
    int NextID();

    TSumArray SumArray{};
    TSumma FSummaFilter = SummaTillg;
};

extern TDM* DM;

// Declares a dataset's fields from the schema of its table, with their labels, widths, formats,
// visibility and bounds; returns them in column order. The dataset must be closed.
std::vector<TField*> DeclareFields(TDataSet* DataSet, const TTableDef& Table);

// Takes the next value of a counter row: edit the row (a table without a row gets one), read its
// first column as an integer (empty is 0), add one, store and post, and return the new value. The
// number is used up even when the row that asked for it is cancelled.
int TakeNextID(TDataSet* CounterTable);

// The first word of a name: the text before the first blank, after leading and trailing blanks and
// control characters are removed.
QString FirstWordOfName(const QString& Namn);
