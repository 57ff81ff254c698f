// Damaged input through the main window's real operations: a case file that cannot be read is
// reported and left byte for byte as it was, odd values in a readable one are shown, a damaged
// recent-files list or settings file does not stop the program, and a good case opens afterwards.
#include "EditorFixture.h"

#include "casedb/GlobalDB.h"

#include "editor/fStart.h"
#include "editor/RunOnceUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/desktop/RecordingDialogs.h"
#include "tests/common/FileBytes.h"
#include "tests/common/FileModesEnforced.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QTreeWidget>
#include <sys/stat.h>
#include <unistd.h>

class TestDamagedInput : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TFormMain> F;

    QString Case(const QString& name) const { return Fx.InData(name); }

    // Every page of the tree is shown and painted once, so that each bound control reads what the file
    // holds.
    void VisitPages()
    {
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < F->TreeView->topLevelItemCount(); ++i)
            items.append(F->TreeView->topLevelItem(i));
        while (!items.isEmpty()) {
            QTreeWidgetItem* item = items.takeFirst();
            for (int i = 0; i < item->childCount(); ++i)
                items.append(item->child(i));
            F->TreeView->setCurrentItem(item);
            F->TreeViewChange(item);
            QApplication::processEvents();
            // Painted too: formatting a value is where an odd one would fail.
            F->PageControl->currentWidget()->grab();
        }
    }

    // The program goes on: a good case opens, shows its pages and closes.
    void GoodCaseOpens()
    {
        const QString good = Case(QStringLiteral("Frisk.skf"));
        TEditorFixture::MakeCase(good, QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) "
                                                      "VALUES (5, 1, 'Villa', 1000)"));
        TRecordingDialogs dialogs;
        F->OpenDatabase(good);
        QVERIFY2(F->IsDatabaseOpen(),
                 dialogs.Messages().isEmpty() ? "" : qPrintable(dialogs.Messages()[0].Text));
        QCOMPARE(DM->GetSumma(ggTillgP1), 1000.0);
        VisitPages();
        F->mCloseClick();
        QVERIFY(!F->IsDatabaseOpen());
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // Enough rows of one table that it fills the last pages of the file.
    static QString FillTable(const QString& table)
    {
        if (table == QLatin1String("Tid"))
            return QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000) "
                "INSERT INTO Tid (ID, Datum, Atgard, Minuter) SELECT 100+i, '2020-01-01', "
                "printf('Samtal %04d med en lång beskrivning', i), i FROM n");
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000) "
                              "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) SELECT 100+i, 1, "
                              "printf('Sak %04d med en lång beskrivning', i), i FROM n");
    }

    // Overwrites one page near the end of the file, among the rows FillTable wrote last.
    static void DamagePageNearEnd(const QString& file)
    {
        QByteArray data = TEditorFixture::Bytes(file);
        const int pageSize = (uchar(data[16]) << 8) | uchar(data[17]);
        QVERIFY(pageSize >= 512);
        const qsizetype pages = data.size() / pageSize;
        QVERIFY(pages > 20);
        const qsizetype target = pages - 10;
        for (qsizetype i = 0; i < pageSize; ++i)
            data[target * pageSize + i] = char((i * 37 + 11) & 0xff);
        WriteFile(file, data);
    }

    // An open that must fail: one clear error, the start page, and the file exactly as it was (a FIFO
    // is only looked at, never read: that would wait for a writer). Returns the error's text.
    QString ExpectOpenFails(const QString& file)
    {
        const bool fifo = QFileInfo(file).exists() && !QFileInfo(file).isFile() && !QFileInfo(file).isDir();
        const QByteArray before = fifo ? QByteArray() : TEditorFixture::Bytes(file);
        const QStringList filesBefore = TEditorFixture::Files(Fx.DataDir);
        TRecordingDialogs dialogs;
        dialogs.UnqueuedAnswer = mrOk;
        F->OpenDatabase(file);
        [&] {
            QCOMPARE(dialogs.Messages().size(), 1);
            const QString text = dialogs.Messages()[0].Text;
            QVERIFY2(text.startsWith(OpenError) && text.size() > OpenError.size(), qPrintable(text));
            QVERIFY(!F->IsDatabaseOpen());
            QCOMPARE(F->CaseFileName(), QString());
            QCOMPARE(F->windowTitle(), QStringLiteral("Veltrano Skiftra"));
            QCOMPARE(F->PageControl->currentIndex(), 0);
            QVERIFY(F->TreeView->isHidden());
            F->mCloseClick();
            if (!fifo)
                QCOMPARE(TEditorFixture::Bytes(file), before);
            QCOMPARE(TEditorFixture::Files(Fx.DataDir), filesBefore);
            QVERIFY(!TEditorFixture::Bytes(Case(QStringLiteral("Skiftra.mru"))).contains(file.toUtf8()));
        }();
        return dialogs.Messages().value(0).Text;
    }

private slots:
    void init()
    {
        QDir(Fx.DataDir).removeRecursively();
        F = std::make_unique<TFormMain>();
    }
    void cleanup() { F.reset(); }

    // Files that are no readable case: cut short, a header with nothing behind it, nothing at all,
    // a folder under the name.
    void unreadableCaseFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("halva filen") << QStringLiteral("half");
        QTest::newRow("100 byte") << QStringLiteral("100");
        QTest::newRow("huvud och nollor") << QStringLiteral("zeros");
        QTest::newRow("tom fil") << QStringLiteral("empty");
        QTest::newRow("mapp") << QStringLiteral("folder");
    }
    void unreadableCaseFile()
    {
        QFETCH(QString, kind);
        const QString file = Case(QStringLiteral("Skadad.skf"));
        const QString source = Case(QStringLiteral("Källa.was"));
        TEditorFixture::MakeCase(source, QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) "
                                                        "VALUES (5, 1, 'Villa', 1000)"));
        const QByteArray whole = TEditorFixture::Bytes(source);
        QFile::remove(source);
        QVERIFY(whole.size() > 4096);
        if (kind == QLatin1String("half"))
            WriteFile(file, whole.left(whole.size() / 2));
        else if (kind == QLatin1String("100"))
            WriteFile(file, whole.left(100));
        else if (kind == QLatin1String("zeros"))
            WriteFile(file, whole.left(100) + QByteArray(whole.size() - 100, '\0'));
        else if (kind == QLatin1String("empty"))
            WriteFile(file, QByteArray());
        else
            QVERIFY(QDir().mkpath(file));
        ExpectOpenFails(file);
        if (QTest::currentTestFailed())
            return;
        if (kind == QLatin1String("folder"))
            QVERIFY(QFileInfo(file).isDir());
        GoodCaseOpens();
    }

    // A page in the middle of the asset table overwritten: the open may get as far as the tables,
    // but reading them fails, and that is reported with the file left as it was.
    void garbagePageInTheMiddle()
    {
        const QString file = Case(QStringLiteral("Sida.skf"));
        TEditorFixture::MakeCase(file, FillTable(QStringLiteral("Tillg")));
        DamagePageNearEnd(file);
        ExpectOpenFails(file);
        if (QTest::currentTestFailed())
            return;
        GoodCaseOpens();
    }

    // The same damage in a table the open does not read: the whole file is checked when it is opened,
    // so the case is refused rather than opened with part of it unreadable, and left as it was.
    void garbagePageOutsideTheOpen()
    {
        const QString file = Case(QStringLiteral("Tidlogg.skf"));
        TEditorFixture::MakeCase(file, FillTable(QStringLiteral("Tid")));
        DamagePageNearEnd(file);
        ExpectOpenFails(file);
        if (QTest::currentTestFailed())
            return;
        GoodCaseOpens();
    }

    // An older file is converted into a copy that replaces it: a damaged table of it must stop the
    // conversion rather than be left out of the copy.
    void garbagePageInOlderFile()
    {
        const QString file = Case(QStringLiteral("Gammal.skf"));
        TEditorFixture::MakeCase(file,
                                 FillTable(QStringLiteral("Tillg")) +
                                     QStringLiteral("; UPDATE System SET Version=1099, KonvDatum=NULL"));
        DamagePageNearEnd(file);
        ExpectOpenFails(file);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(TEditorFixture::Files(Fx.DataDir + QStringLiteral("/Tmp")), QStringList());
        GoodCaseOpens();
    }

    // Copies of the sample case, damaged as copies, links and odd files damage them. Each is either
    // refused with one message naming it and left byte for byte as it was, or opened with the sample's
    // own sums and closed with every row kept.
    void damagedSampleCase_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("refusal"); // what the message says; empty: the case opens
        const QString damaged = QStringLiteral("är skadad");
        const QString noCaseFile = QStringLiteral("är ingen skiftrafil");
        QTest::newRow("kapad till hälften") << QStringLiteral("cut half") << damaged;
        QTest::newRow("kapad inne i sista sidan") << QStringLiteral("cut last page") << damaged;
        QTest::newRow("kapad vid sista sidans början") << QStringLiteral("cut page boundary") << damaged;
        QTest::newRow("nollad indexsida") << QStringLiteral("zeroed index") << damaged;
        QTest::newRow("vänt sidhuvud") << QStringLiteral("flipped header") << damaged;
        // Damage that SQLite's quick check passes: the sums, read from the index, would disagree
        // with the lists, read from the table.
        QTest::newRow("en bit vänd i indexsidan") << QStringLiteral("flipped index bit") << damaged;
        QTest::newRow("en bit vänd i ett belopp") << QStringLiteral("flipped amount bit") << damaged;
        QTest::newRow("kapad en byte") << QStringLiteral("cut one byte") << damaged;
        QTest::newRow("tom System-tabell") << QStringLiteral("empty System") << QString();
        QTest::newRow("nyare version")
            << QStringLiteral("future version") << QStringLiteral("nyare version av programmet");
        // A format SQLite reads but does not write: every edit would fail.
        QTest::newRow("nyare skrivformat i huvudet")
            << QStringLiteral("write version") << QStringLiteral("är skrivskyddad");
        QTest::newRow("borttagen kolumn")
            << QStringLiteral("dropped column") << QStringLiteral("tabellen Tillg saknar fältet Tillgang");
        QTest::newRow("symbolisk länk") << QStringLiteral("symlink") << QString();
        QTest::newRow("hård länk") << QStringLiteral("hard link") << QString();
        // Converted through the link: the file the link points to takes the converted case.
        QTest::newRow("symbolisk länk, äldre version") << QStringLiteral("symlink old") << QString();
        QTest::newRow("hård länk, äldre version") << QStringLiteral("hard link old") << QString();
        QTest::newRow("mapp") << QStringLiteral("folder") << noCaseFile;
        QTest::newRow("FIFO") << QStringLiteral("fifo") << noCaseFile;
    }
    void damagedSampleCase()
    {
        QFETCH(QString, damage);
        QFETCH(QString, refusal);
        const QString sample = QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf");
        const QByteArray whole = TEditorFixture::Bytes(sample);
        const int pageSize = (uchar(whole[16]) << 8) | uchar(whole[17]);
        QVERIFY(whole.size() >= 8 * pageSize);
        const QString rows =
            QStringLiteral("SELECT (SELECT count(*) || ':' || total(Varde) FROM Tillg) || '/' || "
                           "(SELECT count(*) || ':' || total(Belopp) FROM Skuld)");
        const QString sampleRows = TEditorFixture::Value(sample, rows).toString();
        const double sampleSum = TEditorFixture::Value(sample, QStringLiteral("SELECT total(Varde) FROM "
                                                                              "Tillg WHERE ESlagID = 1"))
                                     .toDouble();
        const qint64 highestID =
            TEditorFixture::Value(sample, QStringLiteral("SELECT max(ID) FROM Skuld")).toLongLong();

        const QString file = Case(QStringLiteral("Exempel.skf"));
        QString target = file; // where the case's bytes are: the file a link points to
        QByteArray data = whole;
        auto page = [&](int number) {
            return qsizetype(number - 1) * pageSize;
        };
        if (damage == QLatin1String("cut half")) {
            data.truncate(data.size() / 2);
        } else if (damage == QLatin1String("cut last page")) {
            data.truncate(data.size() - pageSize / 2);
        } else if (damage == QLatin1String("cut page boundary")) {
            data.truncate(data.size() - pageSize);
        } else if (damage == QLatin1String("cut one byte")) {
            data.chop(1);
        } else if (damage == QLatin1String("write version")) {
            data[18] = 3;
        } else if (damage == QLatin1String("zeroed index") || damage == QLatin1String("flipped header") ||
                   damage.startsWith(QLatin1String("flipped"))) {
            // The root page of the asset table's index, and of the asset table itself.
            const QString name =
                damage == QLatin1String("zeroed index") || damage.contains(QLatin1String("index"))
                    ? QStringLiteral("TillgESlagID")
                    : QStringLiteral("Tillg");
            const int root =
                TEditorFixture::Value(
                    sample, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(name))
                    .toInt();
            QVERIFY(root > 1);
            if (damage == QLatin1String("zeroed index"))
                data.replace(page(root), pageSize, QByteArray(pageSize, '\0'));
            else if (damage.endsWith(QLatin1String(" bit")))
                // The page's last byte belongs to its last row: the index's copy of an amount, or
                // the amount in the table.
                data[page(root) + pageSize - 1] =
                    char(uchar(data[page(root) + pageSize - 1]) ^
                         (damage.contains(QLatin1String("index")) ? 0x80 : 0x01));
            else
                for (int i = 0; i < 8; ++i)
                    data[page(root) + i] = char(~uchar(data[page(root) + i]));
        }
        if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (damage == QLatin1String("fifo")) {
            QDir().mkpath(Fx.DataDir);
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (damage.startsWith(QLatin1String("symlink")) ||
                   damage.startsWith(QLatin1String("hard link"))) {
            target = Fx.Root.filePath(QStringLiteral("arkiv/Exempel-original.skf"));
            WriteFile(target, data);
            if (damage.endsWith(QLatin1String(" old")))
                TEditorFixture::MakeCase(target, QStringLiteral("UPDATE System SET Version = 1099"), sample);
            QDir().mkpath(Fx.DataDir);
            const QByteArray from = QFile::encodeName(target), to = QFile::encodeName(file);
            QCOMPARE(damage.startsWith(QLatin1String("symlink")) ? ::symlink(from.constData(), to.constData())
                                                                 : ::link(from.constData(), to.constData()),
                     0);
        } else {
            WriteFile(file, data);
            if (damage == QLatin1String("empty System"))
                TEditorFixture::MakeCase(file, QStringLiteral("DELETE FROM System"), sample);
            else if (damage == QLatin1String("future version"))
                TEditorFixture::MakeCase(file, QStringLiteral("UPDATE System SET Version = 9999"), sample);
            else if (damage == QLatin1String("dropped column"))
                TEditorFixture::MakeCase(file, QStringLiteral("ALTER TABLE Tillg DROP COLUMN Tillgang"),
                                         sample);
        }

        if (damage.endsWith(QLatin1String(" bit")) || damage == QLatin1String("cut one byte"))
            QCOMPARE(TEditorFixture::Value(file, QStringLiteral("PRAGMA quick_check")).toString(),
                     QStringLiteral("ok"));
        if (!refusal.isEmpty()) {
            const QString text = ExpectOpenFails(file);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(text.contains(refusal), qPrintable(text));
            QVERIFY2(text.contains(QLatin1Char('"') + file + QLatin1Char('"')), qPrintable(text));
            if (damage == QLatin1String("future version"))
                QVERIFY2(text.contains(QLatin1String("9999")) && text.contains(QLatin1String("1100")),
                         qPrintable(text));
            QCOMPARE(QFileInfo(file).isDir(), damage == QLatin1String("folder"));
            GoodCaseOpens();
            return;
        }
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY2(F->IsDatabaseOpen(), qPrintable(dialogs.Messages().value(0).Text));
        QCOMPARE(dialogs.Calls.size(), 0);
        QCOMPARE(DM->GetSumma(ggTillgP1), sampleSum);
        if (damage == QLatin1String("empty System")) {
            // The converted case counts on from the highest identifier its rows hold.
            QCOMPARE(qint64(GetNextID()), highestID + 1);
        }
        F->mCloseClick();
        QCOMPARE(dialogs.Calls.size(), 0);
        QCOMPARE(TEditorFixture::Value(file, rows).toString(), sampleRows);
        if (damage.startsWith(QLatin1String("symlink"))) {
            QVERIFY(QFileInfo(file).isSymLink());
            QCOMPARE(QFileInfo(file).symLinkTarget(), target);
        }
        if (damage.endsWith(QLatin1String(" old")))
            QCOMPARE(TEditorFixture::Value(target, QStringLiteral("SELECT Version FROM System")).toInt(),
                     1100);
        if (damage == QLatin1String("hard link")) // not compacted
            QCOMPARE(TEditorFixture::Bytes(file), whole);
        if (damage.startsWith(QLatin1String("hard link"))) {
            // The two names still share one file.
            QVERIFY(!QFileInfo(file).isSymLink());
            struct stat a, b;
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &a), 0);
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &b), 0);
            QCOMPARE(a.st_ino, b.st_ino);
        }
        for (const QString& name :
             TEditorFixture::Files(Fx.DataDir) + TEditorFixture::Files(QFileInfo(target).absolutePath()))
            QVERIFY2(!name.contains(QLatin1Char('~')), qPrintable(name));
    }

    // Values of the wrong kind in a readable file: it opens, every page shows, the sums take what is
    // numeric, and closing keeps the rows.
    void oddValuesOpen_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<double>("sum"); // of the assets of party 1 in the marital property
        QTest::newRow("text i CivilID")
            << QStringLiteral("INSERT INTO Skf (ID, CivilID) VALUES (1, 'gift'); INSERT INTO Tillg (ID, "
                              "ESlagID, Tillgang, Varde) VALUES "
                              "(10, 1, 'Bil', 700)")
            << 700.0;
        QTest::newRow("enormt tal") << QStringLiteral(
                                           "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                                           "(10, 1, 'Bil', 1e300), (11, 1, 'Båt', 1e300)")
                                    << 2e300;
        QTest::newRow("stora heltal")
            << QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                              "(10, 1, 'Bil', 9223372036854775807), (11, 1, 'Båt', 9223372036854775807)")
            << 2 * 9223372036854775807.0;
        QTest::newRow("oändlig summa")
            << QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                              "(10, 1, 'Bil', 1e308), (11, 1, 'Båt', 1e308)")
            << qInf();
        QTest::newRow("blob i Tillgang")
            << QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                              "(10, 1, X'00FF00', 12), (11, 1, 'Båt', 200)")
            << 212.0;
        QTest::newRow("Person1 ID 2^40")
            << QStringLiteral("INSERT INTO Person1 (ID, Namn) VALUES (1099511627776, 'Åsa'); "
                              "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                              "(10, 1, 'Bil', 100)")
            << 100.0;
        QTest::newRow("enormt CivilID")
            << QStringLiteral("INSERT INTO Skf (ID, CivilID, UnderAktenskap) VALUES "
                              "(1, 1e20, 1099511627776); INSERT INTO Tillg (ID, "
                              "ESlagID, Tillgang, Varde) VALUES (10, 1, 'Bil', 100)")
            << 100.0;
        QTest::newRow("ID NULL") << QStringLiteral(
                                        "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                                        "(NULL, 1, 'Bil', 300); INSERT INTO Skf (ID) VALUES (NULL); "
                                        "INSERT INTO Person1 (ID, Namn) VALUES (NULL, 'Åsa')")
                                 << 300.0;
        QTest::newRow("ID 2^40") << QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                                                   "(1099511627776, 1, 'Bil', 400); INSERT INTO Skf (ID) "
                                                   "VALUES (1099511627776)")
                                 << 400.0;
    }
    void oddValuesOpen()
    {
        QFETCH(QString, sql);
        QFETCH(double, sum);
        const QString file = Case(QStringLiteral("Udda.skf"));
        TEditorFixture::MakeCase(file, sql);
        const QString rowsBefore =
            TEditorFixture::Value(file, QStringLiteral("SELECT group_concat(quote(ID) || "
                                                       "quote(Varde), '|') FROM Tillg"))
                .toString();
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY2(F->IsDatabaseOpen(),
                 dialogs.Messages().isEmpty() ? "" : qPrintable(dialogs.Messages()[0].Text));
        QCOMPARE(DM->GetSumma(ggTillgP1), sum);
        VisitPages();
        F->mCloseClick();
        QCOMPARE(dialogs.Calls.size(), 0);
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT group_concat(quote(ID) || quote(Varde), "
                                                            "'|') FROM Tillg"))
                     .toString(),
                 rowsBefore);
        GoodCaseOpens();
    }

    // Amounts and property classes that the program never stores: the sums would read them as SQL
    // does (the text "3 850 000,50" as 3, a class 5 nowhere) while the lists show them as they stand.
    // The case is refused as damaged, naming the table, and left as it was.
    void valuesTheProgramDoesNotStore_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        const QString asset =
            QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (10, %1, "
                           "'Villa', %2), (11, 1, 'Bil', 5000)");
        QTest::newRow("text i Varde")
            << asset.arg(QStringLiteral("1"), QStringLiteral("'3 850 000,50'")) << QStringLiteral("Tillg");
        QTest::newRow("blob i Varde")
            << asset.arg(QStringLiteral("1"), QStringLiteral("X'3132'")) << QStringLiteral("Tillg");
        QTest::newRow("slag 5") << asset.arg(QStringLiteral("5"), QStringLiteral("1000"))
                                << QStringLiteral("Tillg");
        QTest::newRow("slag 0") << asset.arg(QStringLiteral("0"), QStringLiteral("1000"))
                                << QStringLiteral("Tillg");
        QTest::newRow("slag 1,5") << asset.arg(QStringLiteral("1.5"), QStringLiteral("1000"))
                                  << QStringLiteral("Tillg");
        QTest::newRow("slag som text")
            << asset.arg(QStringLiteral("'gg'"), QStringLiteral("1000")) << QStringLiteral("Tillg");
        // An older file is converted into a copy first: the copy is checked before it replaces the case.
        QTest::newRow("slag 7 i äldre fil") << asset.arg(QStringLiteral("7"), QStringLiteral("1000")) +
                                                   QStringLiteral("; UPDATE System SET Version = 1099")
                                            << QStringLiteral("Tillg");
        QTest::newRow("text i en skulds Belopp")
            << QStringLiteral(
                   "INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (20, 3, 'Lån', '12 000')")
            << QStringLiteral("Skuld");
        QTest::newRow("text i en lottrads Belopp")
            << QStringLiteral("INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES "
                              "(30, 10, 1, 0, 'Villa', 'mycket')")
            << QStringLiteral("LottSkifte");
    }
    void valuesTheProgramDoesNotStore()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        const QString file = Case(QStringLiteral("Belopp.skf"));
        TEditorFixture::MakeCase(file, sql);
        const QString text = ExpectOpenFails(file);
        QVERIFY2(
            text.contains(DamagedCaseFileText(file, QStringLiteral("tabellen %1 har").arg(table)).chopped(1)),
            qPrintable(text));
    }

    // A case file is outside input: what its schema holds that would run statements of its own, or
    // tables that are not a case's, refuse it before anything reads or writes it. The planted trigger
    // that set every debt to 0 on the first asset edit never runs.
    void schemaOfAnotherShape_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("says");
        const QString debts =
            QStringLiteral("INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (20, 1, 'Lån', "
                           "90000); ");
        QTest::newRow("utlösare") << debts + QStringLiteral("CREATE TRIGGER Noll AFTER UPDATE ON Tillg BEGIN "
                                                            "UPDATE Skuld SET Belopp = 0; END")
                                  << QStringLiteral("utlösaren (trigger) Noll");
        QTest::newRow("utlösare i äldre fil")
            << debts + QStringLiteral("UPDATE System SET Version = 1099; CREATE TRIGGER Noll AFTER INSERT ON "
                                      "Tillg BEGIN UPDATE Skuld SET Belopp = 0; END")
            << QStringLiteral("utlösaren (trigger) Noll");
        QTest::newRow("vy") << QStringLiteral("CREATE VIEW Summor AS SELECT sum(Varde) FROM Tillg")
                            << QStringLiteral("vyn Summor");
        QTest::newRow("virtuell tabell") << QStringLiteral("CREATE VIRTUAL TABLE Sok USING rtree(id, a, b)")
                                         << QStringLiteral("virtuella tabellen Sok");
        QTest::newRow("främmande tabell")
            << QStringLiteral("CREATE TABLE Annat (x)") << QStringLiteral("tabellen Annat, som inte hör dit");
        QTest::newRow("extra kolumn") << QStringLiteral("ALTER TABLE Skuld ADD COLUMN Ranta DOUBLE")
                                      << QStringLiteral("tabellen Skuld har fältet Ranta");
        QTest::newRow("annan typ")
            << QStringLiteral("DROP TABLE Skuld; CREATE TABLE Skuld (ID INTEGER, ESlagID INTEGER, Skuld "
                              "VARCHAR(100), Belopp TEXT)")
            << QStringLiteral("fältet Belopp i tabellen Skuld har typen TEXT");
        QTest::newRow("villkor i tabellen")
            << QStringLiteral("DROP TABLE Skuld; CREATE TABLE Skuld (ID INTEGER, ESlagID INTEGER, Skuld "
                              "VARCHAR(100), Belopp DOUBLE CHECK (Belopp < 0))")
            << QStringLiteral("tabellen Skuld är inte uppbyggd som programmets egen");
        QTest::newRow("främmande index")
            << QStringLiteral("CREATE INDEX Eget ON Tillg (Tillgang)") << QStringLiteral("indexet Eget");
        QTest::newRow("saknad tabell")
            << QStringLiteral("DROP TABLE Hus") << QStringLiteral("tabellen Hus saknas");
    }
    void schemaOfAnotherShape()
    {
        QFETCH(QString, sql);
        QFETCH(QString, says);
        const QString file = Case(QStringLiteral("Planterad.skf"));
        TEditorFixture::MakeCase(file,
                                 QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                                                "(10, 1, 'Villa', 1000); ") +
                                     sql);
        const QString text = ExpectOpenFails(file);
        QVERIFY2(text.contains(QStringLiteral("\"%1\" är ingen skiftrafil").arg(file)) && text.contains(says),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Filen har inte ändrats.")), qPrintable(text));
        GoodCaseOpens();
    }

    // A case where no change could be saved is refused at the open, as a read-only file is; one the
    // user may not read is said to be so, not to be damaged.
    void caseThatCannotBeWrittenOrRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("skrivskyddad fil") << QStringLiteral("file") << QStringLiteral("är skrivskyddad");
        QTest::newRow("skrivskyddad mapp") << QStringLiteral("folder") << QStringLiteral("är skrivskyddad");
        QTest::newRow("ingen läsrätt") << QStringLiteral("unreadable") << QStringLiteral("kan inte läsas");
    }
    void caseThatCannotBeWrittenOrRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString folder = Case(QStringLiteral("skyddad"));
        const QString file = folder + QStringLiteral("/Låst.skf");
        TEditorFixture::MakeCase(file,
                                 QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES "
                                                "(10, 1, 'Villa', 1000)"));
        const QByteArray before = TEditorFixture::Bytes(file);
        const QFile::Permissions mode = QFile::permissions(file);
        if (kind == QLatin1String("file"))
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        else
            QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
        QString text;
        {
            // As root, file modes stop nothing.
            TFileModesEnforced enforced;
            text = ExpectOpenFails(file);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file, mode);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(text.contains(QLatin1Char('"') + file + QLatin1Char('"')) && text.contains(says),
                 qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("skadad")), qPrintable(text));
        QCOMPARE(TEditorFixture::Bytes(file), before);
        QCOMPARE(TEditorFixture::Files(folder), QStringList{QStringLiteral("Låst.skf")});
        GoodCaseOpens();
    }

    // Text where the division reads a whole number reads as the default, as an empty value does:
    // the case opens and computes by the main rule, and the file keeps the text until a rule is
    // saved over it.
    void textInDivisionRule_data()
    {
        QTest::addColumn<QString>("values"); // Skiftrasalternativ, JamkningProcent
        QTest::newRow("text i regeln") << QStringLiteral("'jämkning', 40");
        QTest::newRow("text i procenten") << QStringLiteral("2, 'hälften'");
        QTest::newRow("tom text i procenten") << QStringLiteral("2, ''");
    }
    void textInDivisionRule()
    {
        QFETCH(QString, values);
        const QString file = Case(QStringLiteral("Regel.skf"));
        TEditorFixture::MakeCase(
            file, QStringLiteral("INSERT INTO Skf (ID, Skiftrasalternativ, JamkningProcent) VALUES (1, %1);"
                                 "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (5, 1, 'Villa', "
                                 "600000), (6, 2, 'Bil', 100000);")
                      .arg(values));
        const QString stored =
            QStringLiteral("SELECT quote(Skiftrasalternativ) || quote(JamkningProcent) FROM Skf");
        const QVariant before = TEditorFixture::Value(file, stored);
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY2(F->IsDatabaseOpen(),
                 dialogs.Messages().isEmpty() ? "" : qPrintable(dialogs.Messages()[0].Text));
        QList<double> opened, mainRule;
        for (int i = 0; i < 30; ++i)
            opened.append(DM->GetSumma(TSumma(i)));
        DM->CalculateRegel(0, 0);
        for (int i = 0; i < 30; ++i)
            mainRule.append(DM->GetSumma(TSumma(i)));
        QCOMPARE(opened, mainRule);
        QCOMPARE(DM->GetSumma(SkiftrasandelP1), 300000.0);
        VisitPages();
        // The calculation page computes by the same rule: what it showed is what a document prints.
        QList<double> shown;
        for (int i = 0; i < 30; ++i)
            shown.append(DM->GetSumma(TSumma(i)));
        QCOMPARE(shown, mainRule);
        F->mCloseClick();
        QCOMPARE(dialogs.Calls.size(), 0);
        QCOMPARE(TEditorFixture::Value(file, stored), before);
    }

    // An older file whose conversion has no usable folder for its work copy: reported, and the case
    // file as it was.
    void conversionWithoutTemporaryFolder()
    {
        const QString file = Case(QStringLiteral("Gammal.skf"));
        TEditorFixture::MakeCase(file, QStringLiteral("UPDATE System SET Version=1099"));
        const QString blocker = Fx.Root.filePath(QStringLiteral("enfil"));
        WriteFile(blocker, "ingen mapp");
        WriteFile(Case(QStringLiteral("Skiftra.ini")),
                  "[Skiftra]\r\nRunOnce=1\r\nTmp=" + blocker.toUtf8() + "\r\n");
        ExpectOpenFails(file);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(TEditorFixture::Bytes(blocker), QByteArray("ingen mapp"));
        WriteFile(Case(QStringLiteral("Skiftra.ini")), "[Skiftra]\r\nRunOnce=1\r\n");
        GoodCaseOpens();
    }

    // A counter table without its row reads as version 0: the file is converted and opens.
    void systemTableWithoutRow()
    {
        const QString file = Case(QStringLiteral("Utan rad.skf"));
        TEditorFixture::MakeCase(file, QStringLiteral("DELETE FROM System; INSERT INTO Tillg (ID, ESlagID, "
                                                      "Tillgang, Varde) VALUES (10, 1, 'Bil', 600)"));
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(DM->GetSumma(ggTillgP1), 600.0);
        F->mCloseClick();
        QCOMPARE(dialogs.Calls.size(), 0);
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT count(*) FROM System")).toInt(), 1);
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT Varde FROM Tillg WHERE ID=10")).toInt(),
                 600);
        GoodCaseOpens();
    }

    // A name with blanks, quotes and Swedish letters goes through opening, the recent-files list and
    // opening again from the File menu.
    void oddFileName()
    {
        const QString file = Case(QStringLiteral("Åsa's \"nya\" skiftra, Ö ä.skf"));
        TEditorFixture::MakeCase(file);
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(F->windowTitle(), QStringLiteral("Åsa's \"nya\" skiftra, Ö ä.skf - Veltrano Skiftra"));
        F->mCloseClick();
        QCOMPARE(F->FrameStart1->StartLabel1->text(), QStringLiteral("Åsa's \"nya\" skiftra, Ö ä.skf"));
        QAction* recent = TEditorFixture::RecentFileAction(F.get(), file);
        QVERIFY(recent);
        recent->trigger();
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(F->CaseFileName(), file);
        F->mCloseClick();
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // A damaged recent-files list: shown from what can be used, and replaced by a sound one on the
    // next open.
    void damagedRecentFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // %1 and %2: two existing case files
        QTest::addColumn<QStringList>("shown");  // the start page's first labels after showing
        QTest::newRow("ogiltig UTF-8")
            << QByteArray("/x/\xff\xfe\xc3.skf\r\n%1\r\n") << QStringList{QStringLiteral("A.skf")};
        QTest::newRow("10 MB rad") << QByteArray("/") + QByteArray(10 << 20, 'a') + "\r\n%1\r\n%2\r\n"
                                   << QStringList{QStringLiteral("A.skf"), QStringLiteral("B.skf")};
        QTest::newRow("NUL") << QByteArrayLiteral("%1\0/y.skf\r\n%2\r\n\0\0\r\n")
                             << QStringList{QStringLiteral("B.skf")};
        QTest::newRow("fler än fem rader")
            << QByteArray("%1\r\n%2\r\n%1\r\n%2\r\n%1\r\n%2\r\n%1\r\n")
            << QStringList{QStringLiteral("A.skf"), QStringLiteral("B.skf"), QStringLiteral("A.skf")};
        QTest::newRow("bara CR") << QByteArray("%1\r%2\r")
                                 << QStringList{QStringLiteral("A.skf"), QStringLiteral("B.skf")};
    }
    void damagedRecentFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, shown);
        const QString a = Case(QStringLiteral("A.skf")), b = Case(QStringLiteral("B.skf"));
        TEditorFixture::MakeCase(a);
        TEditorFixture::MakeCase(b);
        content.replace("%1", a.toUtf8()).replace("%2", b.toUtf8());
        const QString mru = Case(QStringLiteral("Skiftra.mru"));
        WriteFile(mru, content);
        WriteFile(Case(QStringLiteral("Skiftra.ini")), "[Skiftra]\r\nRunOnce=1\r\n");
        TRecordingDialogs dialogs;
        F->show();
        QTRY_COMPARE(F->FrameStart1->StartLabel1->text(), shown.value(0));
        QCOMPARE(F->FrameStart1->StartLabel2->text(), shown.value(1));
        QCOMPARE(F->FrameStart1->StartLabel3->text(), shown.value(2));
        // Showing only reads the list.
        QCOMPARE(TEditorFixture::Bytes(mru), content);

        GoodCaseOpens();
        const QByteArray written = TEditorFixture::Bytes(mru);
        QVERIFY(written.startsWith(Case(QStringLiteral("Frisk.skf")).toUtf8() + "\r\n"));
        QVERIFY(written.endsWith("\r\n"));
        QVERIFY(!written.contains('\0'));
        QVERIFY(written.size() < 4096);
        const QStringList lines =
            QString::fromUtf8(written).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            QVERIFY2(QFileInfo::exists(line), qPrintable(line));
        QCOMPARE(F->FrameStart1->StartLabel1->text(), QStringLiteral("Frisk.skf"));
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // A damaged settings file: the program starts, the first run writes its mark without losing the
    // lines it does not understand, and cases open and are created in a usable folder.
    void damagedSettings_data()
    {
        QTest::addColumn<QByteArray>("content"); // %R: a scratch folder of the test's own
        QTest::addColumn<bool>("opens");         // whether a new case can be made where it points
        QTest::newRow("ogiltig UTF-8") << QByteArray("[Skiftra]\r\nDatabas=%R/\xff\xfe\xc3\r\n") << true;
        QTest::newRow("nyckel utan =") << QByteArray("[Skiftra]\r\nDatabas\r\nRunOnce\r\nTmp\r\n") << true;
        // Only the first 2048 characters of a value are read: the cut name is no usable folder.
        QTest::newRow("100 KB värde") << QByteArray("[Skiftra]\r\nDatabas=%R/") + QByteArray(100 << 10, 'd') +
                                             "\r\nTmp=%R/" + QByteArray(100 << 10, 't') + "\r\n"
                                      << false;
        QTest::newRow("rubrik utan ]") << QByteArray("[Skiftra\r\nDatabas=%R/annan\r\n") << true;
    }
    void damagedSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        const QString scratch = Fx.Root.filePath(QStringLiteral("annat"));
        QDir(scratch).removeRecursively();
        content.replace("%R", scratch.toUtf8());
        const QString ini = Case(QStringLiteral("Skiftra.ini"));
        WriteFile(ini, content);
        TRecordingDialogs dialogs;
        dialogs.UnqueuedAnswer = mrOk;
        FirstRunSetup(F.get());
        QCOMPARE(AppSettings->GetRunOnce(), false);
        // Whatever was in the file is still there beside the mark.
        const QByteArray after = TEditorFixture::Bytes(ini);
        for (const QByteArray& line : content.split('\n'))
            QVERIFY2(after.contains(line.trimmed()), line.left(60).constData());

        dialogs.Calls.clear();
        F->mNewClick();
        QCOMPARE(F->IsDatabaseOpen(), opens);
        if (opens) {
            QCOMPARE(dialogs.Calls.size(), 0);
            QVERIFY(QFileInfo::exists(F->CaseFileName()));
            F->SaveDatabase();
            F->CloseDatabase();
        } else {
            QCOMPARE(dialogs.Messages().size(), 1);
            QVERIFY(dialogs.Messages()[0].Text.startsWith(OpenError));
            QVERIFY(!F->IsUntitled());
            QCOMPARE(F->PageControl->currentIndex(), 0);
        }
        QCOMPARE(TEditorFixture::Bytes(ini), after);
        QDir(scratch).removeRecursively();
        // Back to a usable folder, the program goes on.
        WriteFile(ini, "[Skiftra]\r\nRunOnce=1\r\n");
        GoodCaseOpens();
    }
};

QTEST_MAIN(TestDamagedInput)
#include "tst_damagedinput.moc"
