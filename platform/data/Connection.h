// The connection of datasets to one database file.
#pragma once

#include "platform/sql/Sql.h"

#include <QString>

#include <functional>
#include <vector>

class TDataSet;

class TConnection
{
public:
    TConnection() = default;
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // The database file. It can be changed only while the connection is closed.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& fileName);

    // False: the connection closes by itself as soon as none of its datasets is open any more,
    // and opening a dataset opens it again.
    bool KeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool value) { FKeepConnection = value; }

    // Opens the file as TSqlDatabase::Open does: an existing, writable database only. AfterConnect
    // then sees the database before any dataset reads it; what it raises closes the file again.
    void Open();
    std::function<void(TSqlDatabase&)> AfterConnect;
    // Closes every open dataset of the connection (pending edits are dropped), then the file.
    void Close();
    bool Connected() const { return FDatabase.IsOpen(); }
    void SetConnected(bool value) { value ? Open() : Close(); }

    // The open database; opens the connection first when it is closed.
    TSqlDatabase& Database();

    int DataSetCount() const { return int(FDataSets.size()); }
    int ActiveDataSetCount() const;

private:
    friend class TDataSet;
    friend class TQuery;
    void Attach(TDataSet* dataSet);
    void Detach(TDataSet* dataSet);
    // Called by a dataset after it has closed.
    void DataSetClosed();

    QString FFileName;
    bool FKeepConnection = false;
    TSqlDatabase FDatabase;
    std::vector<TDataSet*> FDataSets;
};
