#pragma once

// Every table of a case file, as the case template has them, for the helpers that make case files.

#include "casedb/Schema.h"
#include "platform/sql/Sql.h"

inline void CreateCaseTables(TSqlDatabase& db)
{
    for (const TTableDef& t : CaseTables())
        for (const QString& sql : t.schemaSql())
            db.Execute(sql);
}
