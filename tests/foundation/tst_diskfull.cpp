// Writes of the settings file and of copied files that fail part-way: the error is reported, the file
// that was there stays whole and nothing half-written is left beside it.

#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "tests/common/FileBytes.h"
#include "tests/common/FileModesEnforced.h"
#include "tests/common/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// The folder is made read-only while work runs, and as root its mode binds too.
template <typename F> void WithReadOnlyFolder(const QString& folder, F&& work)
{
    const QFile::Permissions before = QFile::permissions(folder);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        TFileModesEnforced enforced;
        work();
    }
    QFile::setPermissions(folder, before);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TstDiskFull : public QObject
{
    Q_OBJECT

private slots:
    void settingsWriteFails_data();
    void settingsWriteFails();
    void copyFails_data();
    void copyFails();
};

void TstDiskFull::settingsWriteFails_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("padding"); // the length of a long value in the file
    QTest::addColumn<int>("limit");
    // A file smaller than the write buffer is written in one go when it is committed.
    QTest::newRow("file size limit, small file") << "limit" << 1000 << 512;
    QTest::newRow("file size limit, large file") << "limit" << 20000 << 8192;
    QTest::newRow("read-only folder") << "folder" << 1000 << 0;
}

void TstDiskFull::settingsWriteFails()
{
    QFETCH(QString, failure);
    QFETCH(int, padding);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Skiftra.ini"));
    // A settings file larger than the limit: rewriting it cannot fit.
    const QByteArray before = "[Skiftra]\r\nTimtaxa=5\r\nDatabas=" + QByteArray(padding, 'd') + "\r\n";
    WriteAll(ini, before);
    TSettings settings(ini);
    QString error;
    auto write = [&] {
        try {
            settings.SetTimtaxa(6);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    };
    if (failure == QLatin1String("limit"))
        WithFileSizeLimit(rlim_t(limit), write);
    else
        WithReadOnlyFolder(dir.path(), write);
    QCOMPARE(error, QStringLiteral("Unable to write to ") + ini);
    QCOMPARE(ReadAll(ini), before);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("Skiftra.ini")});
    // Once there is room again the same object writes.
    settings.SetTimtaxa(7);
    QCOMPARE(settings.GetTimtaxa(), 7);
}

void TstDiskFull::copyFails_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("ifMissing");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    QTest::newRow("force dir, new target") << false << false << 200000 << 65536;
    QTest::newRow("force dir, target replaced") << true << false << 200000 << 65536;
    QTest::newRow("if missing") << false << true << 200000 << 65536;
    // Only the last, short piece of the file does not fit.
    QTest::newRow("last piece") << true << false << 70000 << 68000;
    QTest::newRow("small file") << false << true << 1000 << 512;
}

void TstDiskFull::copyFails()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, ifMissing);
    QFETCH(int, size);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("exempel.skf"));
    WriteAll(source, QByteArray(size, 's'));
    const QString folder = dir.filePath(QStringLiteral("ärenden"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/exempel.skf");
    if (targetExists)
        WriteAll(target, "gammalt");
    const QStringList before = Entries(folder);

    bool copied = true;
    WithFileSizeLimit(rlim_t(limit), [&] {
        copied = ifMissing ? CopyFileIfMissing(source, target) : CopyFileForceDir(source, target);
    });
    QVERIFY(!copied);
    QCOMPARE(Entries(folder), before);
    if (targetExists)
        QCOMPARE(ReadAll(target), QByteArray("gammalt"));
    // With room again the copy is made whole.
    QVERIFY(ifMissing ? CopyFileIfMissing(source, target) : CopyFileForceDir(source, target));
    QCOMPARE(ReadAll(target), ReadAll(source));
}

QTEST_GUILESS_MAIN(TstDiskFull)
#include "tst_diskfull.moc"
