/*
 * Exercises the SQL wrapper through Qt Test: each slot builds a database in a shared temporary
 * folder, drives TSqlDatabase and TSqlStatement through create, open, execute, bind and close, and
 * checks results, error codes and what is left on disk. Failed opens are checked to leave the
 * folder listing and the file's SHA-256 digest as they were before. The use-lock slots combine
 * TFileUseLock, FileIdentityOf and HoldUseLock with helper threads that let go of a held lock
 * after 300 ms, so an open has to wait for it. Each data-driven slot pairs a _data function that
 * adds rows with a slot that QFETCHes them.
 */
#include "platform/sql/Sql.h"
#include "tests/common/FileModesEnforced.h"
#include "tests/common/UseLockHold.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened, so a
// missing path or a folder gives the same digest before and after and still compares equal.
QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Creates a database at path with one table T holding the single row (1, 'a'). Several slots later
// read Namn back as 'a' to prove they reached this content. The connection closes when db leaves
// scope.
void MakeDatabase(const QString& path)
{
    TSqlDatabase db;
    db.Create(path);
    db.ExecScript(
        QStringLiteral("CREATE TABLE T (ID INTEGER, Namn VARCHAR(50)); INSERT INTO T VALUES (1, 'a');"));
}

// Lets go of a lock taken by HoldUseLock after a while, from another thread.
std::thread ReleaseLater(int fd)
{
    // fd is captured by value. The caller must join the returned thread before it is destroyed, or
    // std::terminate runs.
    return std::thread([fd] {
        // The 300 ms delay has to fall inside the open's wait, so the open first finds the lock
        // held and then finds it free.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(fd);
    });
}

} // namespace

class TestSql : public QObject
{
    Q_OBJECT

private slots:
    void openFailures_data();
    void openFailures();
    void openWorkingFile();
    void valuesRoundTrip();
    void oneStatementOnly_data();
    void oneStatementOnly();
    void errorsCarryCodes();
    void schemaCannotBeWrittenAround();
    void writableProvenWithoutChange();
    void closeReleasesFile();
    void useLockFollowsConnections();
    void openWaitsForCompaction();
    void openFollowsReplacedFile();
    void isoDates_data();
    void isoDates();

private:
    // One folder shared by every slot and removed with the test object. Slots use distinct file
    // names or subfolders. The rows of oneStatementOnly are the exception: they all reuse one.db.
    QTemporaryDir dir;
};

void TestSql::openFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    // Each row names how the file at the path is spoiled and the code that Open must raise. A
    // folder at the path counts as not found.
    QTest::newRow("missing file") << "missing" << int(dbeFileNotFound);
    QTest::newRow("not a database") << "text" << int(26 /* SQLITE_NOTADB */);
    QTest::newRow("read-only file") << "readonly" << int(dbeReadOnlyFile);
    // A format version SQLite reads but does not write: opened read-only without a word otherwise.
    QTest::newRow("newer write format") << "writeversion" << int(dbeReadOnlyFile);
    // Not damaged, only kept from the user: said so, not called damaged.
    QTest::newRow("no read permission") << "unreadable" << int(dbeNotReadable);
    QTest::newRow("a folder") << "folder" << int(dbeFileNotFound);
}

void TestSql::openFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    // Each data row gets its own subfolder named after its tag, so the listing compared at the end
    // holds only what this row made.
    const QString folder = dir.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("/Ekberg.skf");
    if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Twenty copies of one line give a file longer than the SQLite header, so the whole header
        // that SQLite reads is text.
        file.write(QByteArray("Detta är ingen databas, bara en textfil som är längre än ett sidhuvud.\n")
                       .repeated(20));
    } else if (kind == QLatin1String("readonly")) {
        MakeDatabase(path);
        // Read-only for owner and group: the file can still be opened, but it must be reported as
        // dbeReadOnlyFile.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (kind == QLatin1String("writeversion")) {
        MakeDatabase(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Byte 18 of the SQLite header is the file format write version. Writing 3 there, above
        // what SQLite writes, leaves the file readable but not writable.
        QVERIFY(file.seek(18));
        QCOMPARE(file.write("\x03", 1), qint64(1));
    } else if (kind == QLatin1String("unreadable")) {
        MakeDatabase(path);
        // Write permission only for the owner: the file exists but cannot be read, and this must
        // be reported as not readable rather than damaged.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("folder")) {
        path = folder + QStringLiteral("/sub.skf");
        QVERIFY(QDir().mkpath(path));
    }
    // Hidden entries are included, so a stray -journal, -wal or -shm file left by the failed open
    // would show up in the comparison.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QByteArray digest = FileDigest(path);

    TSqlDatabase db;
    bool raised = false;
    {
        // Only the Open call runs under TFileModesEnforced. The checks below run after it has gone
        // out of scope.
        TFileModesEnforced enforced;
        try {
            db.Open(path);
        } catch (const EDatabaseError& e) {
            raised = true;
            QCOMPARE(e.Code(), code);
            // Whatever the code, the message must contain the full path.
            QVERIFY2(e.Message().contains(path), qPrintable(e.Message()));
        }
    }
    QVERIFY(raised);
    QVERIFY(!db.IsOpen());
    // The failed open may neither add a file beside the database nor change one of its bytes.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(FileDigest(path), digest);
}

void TestSql::openWorkingFile()
{
    const QString path = dir.filePath(QStringLiteral("wal.skf"));
    {
        TSqlDatabase db;
        db.Create(path);
        // Switches the new file to WAL, so the later Open meets a file in that mode.
        db.ExecScript(QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE T (ID INTEGER);"));
    }
    TSqlDatabase db;
    db.Open(path);
    QVERIFY(db.IsOpen());
    // After Open the journal mode reads back as delete, so Open turns WAL off for files it opens.
    QCOMPARE(db.SelectValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    QCOMPARE(db.Execute(QStringLiteral("INSERT INTO T VALUES (?)"), {7}), 1);
    db.Close();
    // With delete mode and the connection closed, no -wal file is left beside the database.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void TestSql::valuesRoundTrip()
{
    TSqlDatabase db;
    db.Create(dir.filePath(QStringLiteral("values.db")));
    db.ExecScript(QStringLiteral("CREATE TABLE V (I INTEGER, D DOUBLE, T VARCHAR(30), B BLOB, DT DATETIME)"));
    // Three rows. The first has typed values, including a string with quotes and a semicolon and a
    // blob holding a zero byte. The second has four nulls beside a date-time. The third has a
    // bool, a double, and empty text and blob.
    const QVariantList rows[] = {
        {qlonglong(42), 1234.5, QStringLiteral("Åker ' \"; DROP TABLE V"), QByteArray("\0\1", 2),
         QDate(2024, 3, 5)},
        {QVariant(), QVariant(), QVariant(), QVariant(), QDateTime(QDate(2024, 3, 5), QTime(13, 45))},
        {true, 0.1, QString(), QByteArray(), QVariant()},
    };
    for (const QVariantList& row : rows)
        QCOMPARE(db.Execute(QStringLiteral("INSERT INTO V VALUES (?, ?, ?, ?, ?)"), row), 1);

    TSqlStatement select(db, QStringLiteral("SELECT I, D, T, B, DT FROM V ORDER BY rowid"));
    QCOMPARE(select.ColumnCount(), 5);
    QCOMPARE(select.ColumnDeclType(2), QStringLiteral("VARCHAR(30)"));
    QVERIFY(select.Step());
    QCOMPARE(select.ColumnValue(0), QVariant(qlonglong(42)));
    QCOMPARE(select.ColumnValue(1), QVariant(1234.5));
    QCOMPARE(select.ColumnValue(2), QVariant(QStringLiteral("Åker ' \"; DROP TABLE V")));
    QCOMPARE(select.ColumnValue(3), QVariant(QByteArray("\0\1", 2)));
    // A QDate is stored as ISO text, so it reads back as the string 2024-03-05, not as a date.
    QCOMPARE(select.ColumnValue(4), QVariant(QStringLiteral("2024-03-05")));
    QVERIFY(select.Step());
    for (int c = 0; c < 4; ++c)
        QVERIFY(!select.ColumnValue(c).isValid());
    // A QDateTime reads back as text with a T separator and seconds: 13:45 on that day becomes
    // 2024-03-05T13:45:00.
    QCOMPARE(select.ColumnValue(4), QVariant(QStringLiteral("2024-03-05T13:45:00")));
    QVERIFY(select.Step());
    // true was stored as the integer 1.
    QCOMPARE(select.ColumnValue(0), QVariant(qlonglong(1)));
    QVERIFY(!select.Step());
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT count(*) FROM V")), QVariant(qlonglong(3)));

    TSqlStatement wrongCount(db, QStringLiteral("SELECT ? + ?"));
    // Binding one value to a statement with two placeholders throws, instead of leaving the second
    // placeholder null.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, wrongCount.BindAll({1}));
}

void TestSql::oneStatementOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one") << "DELETE FROM T" << true;
    // Trailing semicolons and line or block comments after the single statement still count as one
    // statement.
    QTest::newRow("semicolon and comment") << "DELETE FROM T; -- done\n /* end */ ;" << true;
    QTest::newRow("two") << "DELETE FROM T; DROP TABLE T" << false;
    // A comment between two statements does not hide the second one.
    QTest::newRow("two after comment") << "DELETE FROM T; /* x */ DROP TABLE T;" << false;
}

void TestSql::oneStatementOnly()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    TSqlDatabase db;
    db.Create(dir.filePath(QStringLiteral("one.db")));
    // IF NOT EXISTS is needed because every data row reuses one.db and adds another row. That is
    // why the counts below use >= rather than ==.
    db.ExecScript(QStringLiteral("CREATE TABLE IF NOT EXISTS T (ID INTEGER); INSERT INTO T VALUES (1);"));
    if (accepted) {
        QVERIFY(db.Execute(sql) >= 1);
    } else {
        try {
            db.Execute(sql);
            QFAIL("a second statement was accepted");
        } catch (const ESqliteError&) {
            QFAIL("a second statement is not an SQLite error");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Code(), int(dbeMultipleStatements));
        }
        // Nothing in the rejected text ran: had its DELETE gone through, the count would be zero.
        QVERIFY(db.SelectValue(QStringLiteral("SELECT count(*) FROM T")).toInt() >= 1);
    }
}

void TestSql::errorsCarryCodes()
{
    TSqlDatabase db;
    db.Create(dir.filePath(QStringLiteral("codes.db")));
    db.ExecScript(QStringLiteral("CREATE TABLE U (ID INTEGER UNIQUE)"));
    db.Execute(QStringLiteral("INSERT INTO U VALUES (1)"));
    try {
        db.Execute(QStringLiteral("INSERT INTO U VALUES (1)"));
        QFAIL("no error");
    } catch (const ESqliteError& e) {
        // Both the primary and the extended SQLite code reach the exception.
        QCOMPARE(e.Code(), 19 /* SQLITE_CONSTRAINT */);
        QCOMPARE(e.ExtendedCode(), 2067 /* SQLITE_CONSTRAINT_UNIQUE */);
    }
    try {
        db.Execute(QStringLiteral("SELEKT 1"));
        QFAIL("no error");
    } catch (const EDatabaseError& e) {
        // The syntax error is caught as EDatabaseError but is an ESqliteError, and what() contains
        // the rejected SQL.
        QVERIFY(dynamic_cast<const ESqliteError*>(&e));
        QCOMPARE(e.Code(), 1 /* SQLITE_ERROR */);
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("SELEKT")));
    }
}

// Files come from others: the schema cannot be rewritten behind SQLite's back, and functions named in
// a file's schema are not trusted.
void TestSql::schemaCannotBeWrittenAround()
{
    const QString path = dir.filePath(QStringLiteral("defensive.skf"));
    MakeDatabase(path);
    TSqlDatabase db;
    db.Open(path);
    int defensive = -1, trusted = -1;
    // Passing -1 only queries the setting and writes its current value into the out parameter.
    sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
    QCOMPARE(defensive, 1);
    QCOMPARE(trusted, 0);
    // Even with writable_schema on, defensive mode makes the direct update of sqlite_master fail.
    db.ExecScript(QStringLiteral("PRAGMA writable_schema = ON"));
    QVERIFY_THROWS_EXCEPTION(
        ESqliteError, db.Execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE T (x)'")));
    db.Close();
    // Reopening shows the schema is intact: T still has Namn with its row.
    db.Open(path);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT Namn FROM T")), QVariant(QStringLiteral("a")));
}

// A change is proven writable by making one and rolling it back: the file keeps every byte; a folder
// where the journal cannot be made is refused as read-only, naming the file and the folder.
void TestSql::writableProvenWithoutChange()
{
    const QString folder = dir.filePath(QStringLiteral("skyddad"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Ekberg.skf");
    MakeDatabase(path);
    const QByteArray digest = FileDigest(path);
    TSqlDatabase db;
    db.Open(path);
    // On a writable file, CheckWritable leaves the digest and the folder listing unchanged, with
    // no journal left behind.
    db.CheckWritable();
    QCOMPARE(FileDigest(path), digest);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Ekberg.skf")});

    // Owner read and search only: the file can still be opened, but no journal can be created in
    // the folder.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        TFileModesEnforced enforced;
        try {
            db.CheckWritable();
            QFAIL("a read-only folder passed");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Code(), int(dbeReadOnlyFile));
            QVERIFY2(e.Message().contains(path) && e.Message().contains(folder), qPrintable(e.Message()));
        }
        // The connection is left as it was: it still reads.
        QCOMPARE(db.SelectValue(QStringLiteral("SELECT Namn FROM T")), QVariant(QStringLiteral("a")));
    }
    // Write permission is restored so the temporary folder can be removed with the test object.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(FileDigest(path), digest);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Ekberg.skf")});
}

void TestSql::closeReleasesFile()
{
    const QString path = dir.filePath(QStringLiteral("move.skf"));
    MakeDatabase(path);
    TSqlDatabase db;
    db.Open(path);
    // This statement is left in the middle of its result when Close runs.
    TSqlStatement pending(db, QStringLiteral("SELECT ID FROM T"));
    QVERIFY(pending.Step());
    db.Close();
    // Close invalidates statements still open on the connection. Stepping one then throws instead
    // of reaching a closed handle.
    QVERIFY(!pending.IsValid());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, pending.Step());
    const QString moved = dir.filePath(QStringLiteral("moved.skf"));
    // After the rename, the same object opens the file under its new name and reads the original
    // row.
    QVERIFY(QFile::rename(path, moved));
    db.Open(moved);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT Namn FROM T")), QVariant(QStringLiteral("a")));
}

void TestSql::useLockFollowsConnections()
{
    const QString path = dir.filePath(QStringLiteral("inuse.skf"));
    MakeDatabase(path);
    // The identity is taken once, before any connection. TryAcquireExclusive on it succeeds only
    // when no connection marks that file.
    TFileIdentity identity;
    QVERIFY(FileIdentityOf(path, identity));
    TFileUseLock compaction;
    {
        TSqlDatabase first;
        TSqlDatabase second;
        first.Open(path);
        second.Open(path);
        // An exclusive lock is refused while either connection is open. It succeeds only once both
        // have closed at the end of the scope.
        QVERIFY(!compaction.TryAcquireExclusive(identity));
        first.Close();
        QVERIFY(!compaction.TryAcquireExclusive(identity));
    }
    QVERIFY(compaction.TryAcquireExclusive(identity));

    // The holder's own connection only counts on the lock; nobody else gets it meanwhile.
    TSqlDatabase own;
    own.Open(path);
    TFileUseLock other;
    QVERIFY(!other.TryAcquireExclusive(identity));
    own.Close();
    // Closing own does not free the file for others, because compaction still holds its lock.
    QVERIFY(!other.TryAcquireExclusive(identity));
    compaction.Release();
    QVERIFY(other.TryAcquireExclusive(identity));
    other.Release();

    // Neither a failed open nor a created file leaves the file marked.
    const QString junk = dir.filePath(QStringLiteral("junk.skf"));
    {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    TFileIdentity junkIdentity;
    QVERIFY(FileIdentityOf(junk, junkIdentity));
    TSqlDatabase failed;
    // Opening a non-database fails, and the file must not be left marked afterwards.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, failed.Open(junk));
    QVERIFY(compaction.TryAcquireExclusive(junkIdentity));
    compaction.Release();
    TSqlDatabase created;
    created.Create(path);
    // Though the created connection is still open, an exclusive lock on the identity taken earlier
    // succeeds, so Create does not mark it.
    QVERIFY(compaction.TryAcquireExclusive(identity));
}

void TestSql::openWaitsForCompaction()
{
    const QString path = dir.filePath(QStringLiteral("busy.skf"));
    MakeDatabase(path);

    // Held past the wait: the open gives up with its own error and leaves nothing open.
    int fd = HoldUseLock(path, LOCK_EX);
    QVERIFY(fd >= 0);
    TSqlDatabase db;
    try {
        db.Open(path);
        QFAIL("opened a file held by a compaction");
    } catch (const EDatabaseError& e) {
        // A lock held past the wait gives dbeFileInUse, and the message names the path.
        QCOMPARE(e.Code(), int(dbeFileInUse));
        QVERIFY(e.Message().contains(path));
    }
    QVERIFY(!db.IsOpen());
    ::close(fd);

    // Let go during the wait: the open goes on.
    fd = HoldUseLock(path, LOCK_EX);
    QVERIFY(fd >= 0);
    std::thread release = ReleaseLater(fd);
    // Open blocks while the lock is held and goes on once the thread closes fd after 300 ms.
    db.Open(path);
    release.join();
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT Namn FROM T")), QVariant(QStringLiteral("a")));
    // Once the open has succeeded the file is marked in use, so a new exclusive lock is refused
    // with -1.
    QCOMPARE(HoldUseLock(path, LOCK_EX), -1);
}

void TestSql::openFollowsReplacedFile()
{
    // A compaction elsewhere puts its copy under the name while this open waits for it; the
    // connection must end up on, and mark, the file that is under the name now.
    const QString path = dir.filePath(QStringLiteral("replaced.skf"));
    // The copy is given the value 'b' below, so reading 'b' later proves the connection reached
    // the copy and not the old file.
    const QString copy = dir.filePath(QStringLiteral("replaced.~kf"));
    // The replaced file is moved aside rather than deleted: a deleted file's inode may go at once to a
    // file of another test process, whose connection would then hold the lock named after it.
    const QString aside = dir.filePath(QStringLiteral("replaced.old"));
    MakeDatabase(path);
    MakeDatabase(copy);
    {
        TSqlDatabase db;
        db.Open(copy);
        db.Execute(QStringLiteral("UPDATE T SET Namn = 'b'"));
    }
    TFileIdentity old;
    QVERIFY(FileIdentityOf(path, old));
    // The lock is taken through the old file, which the thread later moves away from the name.
    const int fd = HoldUseLock(path, LOCK_EX);
    QVERIFY(fd >= 0);
    std::thread compaction([fd, copy, path, aside] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The old file is moved aside and the copy renamed into place before the lock is freed, so
        // when the open gets the lock, the name points at another file.
        QFile::rename(path, aside);
        QFile::rename(copy, path);
        ::close(fd);
    });
    TSqlDatabase db;
    db.Open(path);
    compaction.join();
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT Namn FROM T")), QVariant(QStringLiteral("b")));
    TFileIdentity current;
    QVERIFY(FileIdentityOf(path, current));
    // The name now refers to a different file. The open's connection must mark that file and leave
    // the old identity free.
    QVERIFY(current != old);
    TFileUseLock lock;
    QVERIFY(!lock.TryAcquireExclusive(current));
    QVERIFY(lock.TryAcquireExclusive(old));
}

void TestSql::isoDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    // A bare date parses as midnight.
    QTest::newRow("date") << "2024-03-05" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("date and time") << "2024-03-05T13:45:00" << QDateTime(QDate(2024, 3, 5), QTime(13, 45));
    QTest::newRow("blank separator") << "2024-03-05 13:45:00" << QDateTime(QDate(2024, 3, 5), QTime(13, 45));
    // February 30 does not exist, so parsing gives an invalid QDateTime, just like non-date text.
    QTest::newRow("not a date") << "2024-02-30" << QDateTime();
    QTest::newRow("text") << "igår" << QDateTime();
}

void TestSql::isoDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    QCOMPARE(IsoTextToDateTime(text), value);
    // The round trip is checked only for valid values written with T. The blank-separator row
    // parses, but would format back with a T.
    if (value.isValid() && !text.contains(QLatin1Char(' ')))
        QCOMPARE(DateTimeToIsoText(value), text);
}

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
