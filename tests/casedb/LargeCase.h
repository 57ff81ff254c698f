// A large case file for the benchmarks: two parties, a case row, a note and 10,000 assets and
// 10,000 debts (or as many as asked) spread over the four classes, the counter after the last.
#pragma once

#include "tests/casedb/CaseTables.h"

#include <QFile>
#include <QRandomGenerator>

inline constexpr int LargeCaseRows = 10000;

// A fresh, writable copy of the program folder's empty case template under the name to.
inline void CopyEmptyCaseTemplate(const QString& programDir, const QString& to)
{
    QFile::remove(to);
    QFile::copy(programDir + QStringLiteral("/empty.was"), to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

inline void MakeLargeCase(const QString& path, int rows = LargeCaseRows)
{
    TSqlDatabase db;
    db.Create(path);
    db.ExecScript(QStringLiteral("BEGIN"));
    CreateCaseTables(db);
    QRandomGenerator rng(20240305);
    int id = 0;
    db.Execute(
        QStringLiteral("INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (?, 'Karin Lindqvist', 'Karin')"),
        {++id});
    db.Execute(
        QStringLiteral("INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (?, 'Anders Lindqvist', 'Anders')"),
        {++id});
    db.Execute(QStringLiteral("INSERT INTO Skf (ID, CivilID, Skiftrasalternativ, JamkningProcent, GiftDatum) "
                              "VALUES (?, 1, 2, 40, '2004-06-19')"),
               {++id});
    db.Execute(QStringLiteral("INSERT INTO Ant VALUES (?, 'Anteckning')"), {++id});
    TSqlStatement asset(db, QStringLiteral("INSERT INTO Tillg VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        asset.BindAll({++id, rng.bounded(1, 5), QStringLiteral("Tillgång %1, inventarier och lösöre").arg(i),
                       rng.bounded(1, 5000000) / 2.0});
        asset.Execute();
        asset.Reset();
    }
    TSqlStatement debt(db, QStringLiteral("INSERT INTO Skuld VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        debt.BindAll({++id, rng.bounded(1, 5), QStringLiteral("Skuld %1, lån och krediter").arg(i),
                      rng.bounded(1, 2000000) / 2.0});
        debt.Execute();
        debt.Reset();
    }
    db.Execute(QStringLiteral("INSERT INTO System VALUES (?, '2024-01-01', 1100)"), {id});
    db.ExecScript(QStringLiteral("COMMIT"));
}
