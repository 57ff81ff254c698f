/*
 * Owns one TSqlDatabase and tracks the datasets attached to it. Open runs AfterConnect on each new
 * opening. Close asks every dataset to close before the file is closed. DataSetClosed lets the
 * file close by itself once no dataset is active, unless KeepConnection is set.
 */
#include "platform/data/Connection.h"

#include "platform/data/DataSet.h"

#include <algorithm>

TConnection::~TConnection()
{
    Close();
    // Datasets that outlive their connection must not reach back into it.
    const auto dataSets = FDataSets;
    for (TDataSet* dataSet : dataSets)
        dataSet->FConnection = nullptr;
}

void TConnection::SetFileName(const QString& fileName)
{
    if (fileName == FFileName)
        return;
    if (Connected())
        throw EDatabaseError(QStringLiteral("Anslutningen är öppen; filen kan inte bytas."),
                             dbeInvalidOperation);
    FFileName = fileName;
}

void TConnection::Open()
{
    if (Connected())
        return;
    if (FFileName.isEmpty())
        throw EDatabaseError(QStringLiteral("Ingen databasfil är angiven."), dbeFileNotFound);
    FDatabase.Open(FFileName);
    if (!AfterConnect)
        return;
    try {
        // A failing AfterConnect closes the file before rethrowing, so Connected() stays false and
        // the next Open runs the whole opening again.
        AfterConnect(FDatabase);
    } catch (...) {
        FDatabase.Close();
        throw;
    }
}

void TConnection::Close()
{
    // Walks a copy, since a dataset's ConnectionClosing may call back into the connection and
    // change FDataSets.
    const auto dataSets = FDataSets;
    for (TDataSet* dataSet : dataSets)
        dataSet->ConnectionClosing();
    FDatabase.Close();
}

TSqlDatabase& TConnection::Database()
{
    Open();
    return FDatabase;
}

int TConnection::ActiveDataSetCount() const
{
    return int(std::count_if(FDataSets.begin(), FDataSets.end(), [](TDataSet* d) { return d->Active(); }));
}

void TConnection::Attach(TDataSet* dataSet)
{
    // Attaching twice is harmless, because a dataset appears in the list at most once.
    if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end())
        FDataSets.push_back(dataSet);
}

void TConnection::Detach(TDataSet* dataSet)
{
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

void TConnection::DataSetClosed()
{
    // With two datasets open, closing one leaves a count of 1 and the file stays open; closing the
    // second brings the count to 0 and closes the file.
    if (!FKeepConnection && Connected() && ActiveDataSetCount() == 0)
        FDatabase.Close();
}
