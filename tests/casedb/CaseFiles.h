#pragma once

// Case files for the tests of compaction and of a disk that fills up, and a look at what a folder
// holds afterwards.

#include "tests/casedb/CaseTables.h"
#include "tests/common/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

// A case file with every table and the given number of assets, of which all past the first keep are
// deleted again, so that compaction has free pages to drop.
inline void MakeCaseFile(const QString& path, int assets = 2000, int keep = 10)
{
    TSqlDatabase db;
    db.Create(path);
    db.ExecScript(QStringLiteral("BEGIN"));
    CreateCaseTables(db);
    db.Execute(QStringLiteral("INSERT INTO System VALUES (?, ?, ?)"),
               {assets, QStringLiteral("2024-01-01"), 1100});
    TSqlStatement insert(db, QStringLiteral("INSERT INTO Tillg VALUES (?, 1, ?, ?)"));
    for (int i = 1; i <= assets; ++i) {
        insert.BindAll(
            {i, QStringLiteral("Tillgång nummer %1 med en längre beskrivning").arg(i), i * 1000.5});
        insert.Execute();
        insert.Reset();
    }
    db.ExecScript(QStringLiteral("COMMIT"));
    if (keep < assets)
        db.Execute(QStringLiteral("DELETE FROM Tillg WHERE ID > ?"), {keep});
    db.Close();
}

inline QStringList Files(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
