// A document written on a disk that fills up: short and long documents alike raise an error and
// leave the earlier file whole, with nothing beside it.
#include "platform/rtf/RtfWriter.h"
#include "platform/rtf/WPRichText.h"
#include "tests/common/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstDiskFull : public QObject
{
    Q_OBJECT

private slots:
    void documentCannotBeWritten_data();
    void documentCannotBeWritten();
};

void TstDiskFull::documentCannotBeWritten_data()
{
    QTest::addColumn<int>("length"); // of the document's text
    QTest::addColumn<int>("limit");
    // A short document is written from the write buffer only when the file is committed.
    QTest::newRow("short document") << 2000 << 1024;
    QTest::newRow("long document") << 200000 << 4096;
    // Written a piece at a time as it is made: the disk fills up after the first pieces.
    QTest::newRow("document of several pieces") << 3000000 << 1500000;
}

void TstDiskFull::documentCannotBeWritten()
{
    QFETCH(int, length);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.rtf"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("{\\rtf1 gammalt}");
    }
    TWPRichText editor;
    editor.RTFDataCollection()->Body()->AppendPar()->Insert(0, QString(length, QLatin1Char('x')),
                                                            TCharAttr());

    QString error;
    WithFileSizeLimit(rlim_t(limit), [&] {
        try {
            editor.SaveToFile(file);
        } catch (const ERtfError& e) {
            error = QString::fromUtf8(e.what());
        }
    });

    QVERIFY2(error.startsWith(QStringLiteral("Filen %1 kan inte skrivas: ").arg(file)), qPrintable(error));
    QVERIFY2(!error.endsWith(QStringLiteral("Unknown error")), qPrintable(error));
    QFile back(file);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("{\\rtf1 gammalt}"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.rtf")});
}

QTEST_GUILESS_MAIN(TstDiskFull)
#include "tst_diskfull.moc"
