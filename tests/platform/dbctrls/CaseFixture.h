// A real case file for the tests of the data-aware controls: the case tables of the schema in a
// temporary folder, a few rows, and tables opened on it with the schema's field attributes.
#pragma once

#include "casedb/Schema.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/sql/Sql.h"

#include <QTemporaryDir>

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
        for (const TColumnDef& column : CaseTable(tableName).Columns) {
            TField* field = table->AddField(column.name(), FieldType(column.Type), column.Size);
            field->SetDisplayLabel(column.label());
            if (column.DisplayWidth > 0)
                field->SetDisplayWidth(column.DisplayWidth);
            field->SetDisplayFormat(column.displayFormat());
            field->SetEditFormat(column.editFormat());
            field->SetVisible(column.Visible);
            field->SetMinValue(column.MinValue);
            field->SetMaxValue(column.MaxValue);
        }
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

    static TFieldType FieldType(TColumnType type)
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
        return ftUnknown;
    }

    QTemporaryDir Dir;
    QString FileName;
    TConnection Connection;
};
