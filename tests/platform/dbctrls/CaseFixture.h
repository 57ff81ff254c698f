// A real case file for the tests of the data-aware controls: the case tables of the schema in a
// temporary folder, a few rows, and tables opened on it with the schema's field attributes. Beside
// it, the window such a test puts its controls in.
#pragma once

#include "casedb/fDataModule.h"
#include "casedb/Schema.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "platform/sql/Sql.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

class TCaseFixture
{
public:
    TCaseFixture()
    {
        FileName = Dir.filePath(QStringLiteral("Ekberg.skf"));
        TSqlDatabase db;
        db.Create(FileName);
        for (const TTableDef& table : CaseTables())
            db.ExecScript(table.createSql());
        db.Execute(QStringLiteral("INSERT INTO System VALUES (20, '2024-01-01', 1100)"));
        db.Execute(QStringLiteral("INSERT INTO Skf (ID, CivilID, UnderAktenskap, AnsokanID, Betanketid, "
                                  "BetanketidOrsakID, GiftDatum, AnsokanDatum) VALUES (1, 1, 0, NULL, 1, 2, "
                                  "'2001-06-15T14:30:00', NULL)"));
        db.Execute(QStringLiteral("INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (2, 'Anna Berg', 'Anna')"));
        db.Execute(QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                                  "(3, 1, 'Bil', 1000), (4, 2, 'Båt', 2500.5), (5, 3, 'Hus', 1250000)"));
        db.Close();
        Connection.SetFileName(FileName);
    }

    // A table of the case file with the schema's fields and their attributes, opened.
    std::unique_ptr<TTable> Open(const QString& tableName)
    {
        auto table = std::make_unique<TTable>(&Connection);
        table->SetTableName(tableName);
        DeclareFields(table.get(), CaseTable(tableName));
        table->Open();
        return table;
    }

    // A value as the file holds it, read on a connection of its own.
    QVariant FileValue(const QString& sql)
    {
        TSqlDatabase db;
        db.Open(FileName);
        const QVariant value = db.SelectValue(sql);
        db.Close();
        return value;
    }

    QTemporaryDir Dir;
    QString FileName;
    TConnection Connection;
};

// What each test function of a data-aware control starts from: Swedish formats, dialogs that record
// instead of showing, a fresh case file, a table of it under a data source, and a window whose
// widgets stand in a column. A test class derives from it beside QObject, calls setUp from init and
// tearDown from cleanup.
class TCaseWindowFixture
{
protected:
    // Makes the window, not shown yet; opens the table unless the name is empty.
    void setUp(const QString& tableName = QString())
    {
        AppFormatSettings = TFormatSettings::Swedish();
        dialogs = std::make_unique<TRecordingDialogs>();
        file = std::make_unique<TCaseFixture>();
        if (!tableName.isEmpty())
            openTable(tableName);
        window = new QWidget;
        layout = new QVBoxLayout(window);
    }

    // Opens a table of the case file, in place of the one before, and binds the data source to it.
    TTable* openTable(const QString& tableName)
    {
        table = file->Open(tableName);
        source = std::make_unique<TDataSource>(table.get());
        return table.get();
    }

    // Shows the window and waits until it is the active one; false when it never became active.
    bool showWindow()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // The controls go with the window, before the data source and the table they are bound to.
    void tearDown()
    {
        delete window;
        window = nullptr;
        layout = nullptr;
        source.reset();
        table.reset();
        file.reset();
        dialogs.reset();
    }

    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TCaseFixture> file;
    std::unique_ptr<TTable> table;
    std::unique_ptr<TDataSource> source;
    QWidget* window = nullptr;
    QVBoxLayout* layout = nullptr;
};
