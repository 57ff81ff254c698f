// Builds the database files that lie beside the program: the new-case template "empty.was" and the
// address book "Adress.was", both from the one schema in casedb/Schema, and on request a sample case
// filled from an SQL script.
//
//   makedb <program folder> [--sample <script.sql> <case file name>]
//
// Each file is written under a temporary name and renamed into place only when complete, so a failed
// run never leaves a half-made template behind.
#include "casedb/Schema.h"

#include <cstdio>
#include <QFile>
#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

class TDb
{
public:
    explicit TDb(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            fail("cannot create " + name.toStdString());
    }
    ~TDb() { sqlite3_close(db); }
    TDb(const TDb&) = delete;
    TDb& operator=(const TDb&) = delete;

    void exec(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        char* message = nullptr;
        if (sqlite3_exec(db, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            throw std::runtime_error(why);
        }
    }

    void execBound(const char* sql, const QList<QVariant>& values)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail(sql);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.typeId() == QMetaType::Int)
                sqlite3_bind_int(stmt, i + 1, v.toInt());
            else
                sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(sql);
    }

private:
    [[noreturn]] void fail(const std::string& what)
    {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    }
    sqlite3* db = nullptr;
};

void CreateTables(TDb& db, const std::vector<TTableDef>& tables)
{
    for (const TTableDef& t : tables)
        for (const QString& sql : t.schemaSql())
            db.exec(sql);
}

// Writes one file through a temporary name; fill gets the open database.
template <typename F> void WriteDatabase(const QString& path, F fill)
{
    const QString tmp = path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    try {
        {
            TDb db(tmp);
            fill(db);
        }
        QFile::remove(path);
        if (!QFile::rename(tmp, path))
            throw std::runtime_error("cannot rename " + tmp.toStdString() + " to " + path.toStdString());
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

void FillEmptyCase(TDb& db)
{
    db.exec(QStringLiteral("BEGIN"));
    CreateTables(db, CaseTables());
    // The counter starts at 0; the version keeps a new case from being converted when it is opened.
    db.execBound("INSERT INTO System (SenasteID, KonvDatum, Version) VALUES (?, ?, ?)",
                 {0, QString::fromLatin1(CaseTemplateDate), CaseFileVersion});
    db.exec(QStringLiteral("COMMIT"));
}

void FillAddressBook(TDb& db)
{
    db.exec(QStringLiteral("BEGIN"));
    CreateTables(db, AddressTables());
    db.execBound("INSERT INTO System (SenasteID) VALUES (?)", {0});
    db.exec(QStringLiteral("COMMIT"));
}

QString ReadScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 5 && std::string(argv[2]) == "--sample")) {
        std::fprintf(stderr, "usage: makedb <program folder> [--sample <script.sql> <case file name>]\n");
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    try {
        WriteDatabase(dir + QStringLiteral("/empty.was"), FillEmptyCase);
        WriteDatabase(dir + QStringLiteral("/Adress.was"), FillAddressBook);
        if (argc == 5) {
            // The script runs on a fresh empty case, as if typed into a new case; it brings its own
            // transaction if it wants one, so it runs outside ours.
            const QString script = ReadScript(QFile::decodeName(argv[3]));
            WriteDatabase(dir + QLatin1Char('/') + QFile::decodeName(argv[4]), [&script](TDb& db) {
                FillEmptyCase(db);
                db.exec(script);
            });
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makedb: %s\n", e.what());
        return 1;
    }
    return 0;
}
