// The case-file life cycle on real files: new, open, the version conversion, save as, close with
// compaction, the save question and the recent-files list.
#include "EditorFixture.h"
#include "WhenModal.h"

#include "controls/Numedit.h"
#include "editor/fBerakning.h"
#include "editor/fStart.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/sql/UseLock.h"
#include "tests/common/UseLockHold.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Builds the exact wording of the editor's message for a file that another window of the program
// holds. The in-use cases compare the whole text, so this must match the editor's message
// character for character; %1 takes the path exactly as the test passed it.
QString InUseText(const QString& file)
{
    return QStringLiteral("Filen \"%1\" är öppen i ett annat fönster av programmet och kan inte ersättas.")
        .arg(file);
}

} // namespace

// Each test slot gets a fresh main window, made in init and destroyed in cleanup. Fx supplies the
// data folder, the template and the file helpers, and TRecordingDialogs objects answer and record
// the window's dialogs.
class TestCaseFile : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    // Owned by the test and reset in cleanup, so every slot starts with a newly constructed window
    // rather than one left in some state by the slot before.
    std::unique_ptr<TFormMain> F;

    // Full path of a file in the fixture's data folder, taken from Fx.InData, so case files, the
    // recent-files list and the ini all land in one folder that init empties.
    QString Case(const QString& name) const { return Fx.InData(name); }
    // What the temporary-files folder holds: a conversion leaves nothing of its own there.
    QStringList TmpFiles() const { return TEditorFixture::Files(Fx.DataDir + QStringLiteral("/Tmp")); }

    // Reads the recent-files list as UTF-8 and splits it on CRLF. The final line break leaves an
    // empty last element, which is dropped. For example, "a\r\nb\r\n" splits into "a", "b" and "",
    // and gives "a" and "b".
    QStringList MruLines() const
    {
        const QByteArray data = TEditorFixture::Bytes(Case(QStringLiteral("Skiftra.mru")));
        QStringList lines = QString::fromUtf8(data).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // A new untitled case, or a named one opened from its file.
    void StartCase(bool untitled)
    {
        // An untitled case comes from New. A named case is first written as Ekberg.skf and then
        // opened by its path.
        if (untitled) {
            F->mNewClick();
        } else {
            TEditorFixture::MakeCase(Case(QStringLiteral("Ekberg.skf")));
            F->OpenDatabase(Case(QStringLiteral("Ekberg.skf")));
        }
    }
    // For each of the two party tables, appends a row if the table is empty and otherwise edits
    // its current row, then sets Namn and posts. The names therefore replace the current row's
    // names rather than adding rows.
    void SetNames(const QString& p1, const QString& p2)
    {
        // The structured binding copies each pair, but table is a pointer, so Append, Edit and
        // Post act on the data module's own tables.
        for (auto [table, name] : {std::pair{DM->TablePerson1, p1}, std::pair{DM->TablePerson2, p2}}) {
            if (table->IsEmpty())
                table->Append();
            else
                table->Edit();
            table->FieldByName(QStringLiteral("Namn"))->SetAsString(name);
            table->Post();
        }
    }

private slots:
    // Removes the data folder and the "annan" folder under the fixture root before the window is
    // made. Cases, the recent-files list, Tmp work files and the ini from an earlier slot then
    // cannot change this slot's result. Files elsewhere under the root are not removed here.
    void init()
    {
        QDir(Fx.DataDir).removeRecursively();
        QDir(Fx.Root.filePath(QStringLiteral("annan"))).removeRecursively();
        F = std::make_unique<TFormMain>();
    }
    // Destroys the window after each slot, including one that failed part-way with a case still
    // open.
    void cleanup() { F.reset(); }

    // Each row lists the case files present before New and the name New must pick. The last row
    // shows that the rule is the smallest unused number, not one past the highest: with only
    // Skiftra2.skf present, New takes Skiftra1.skf.
    void newCaseTakesSmallestFreeNumber_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tom mapp") << QStringList{} << QStringLiteral("Skiftra1.skf");
        QTest::newRow("1 och 2 finns")
            << QStringList{QStringLiteral("Skiftra1.skf"), QStringLiteral("Skiftra2.skf")}
            << QStringLiteral("Skiftra3.skf");
        QTest::newRow("bara 2 finns")
            << QStringList{QStringLiteral("Skiftra2.skf")} << QStringLiteral("Skiftra1.skf");
    }
    // New must open an untitled case under the expected name and show that name first in the
    // title. It must also switch to page 1 and show the tree without asking anything.
    void newCaseTakesSmallestFreeNumber()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        for (const QString& name : existing)
            TEditorFixture::MakeCase(Case(name));
        TRecordingDialogs dialogs;
        F->mNewClick();
        QVERIFY(F->IsDatabaseOpen());
        QVERIFY(F->IsUntitled());
        QCOMPARE(F->CaseFileName(), Case(expected));
        QCOMPARE(F->windowTitle(), expected + QStringLiteral(" - Veltrano Skiftra"));
        QCOMPARE(F->PageControl->currentIndex(), 1);
        QVERIFY(!F->TreeView->isHidden());
        // An empty call list means New shows no message and no file dialog on its way to the
        // untitled case.
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // A new case whose file cannot be opened stops at the failed open.
    void newCaseWithoutTemplateStops()
    {
        // mrOk answers any message for which nothing is queued, here the open error that the
        // missing template causes.
        TRecordingDialogs dialogs;
        dialogs.UnqueuedAnswer = mrOk;
        // The template is moved away only for the duration of New. It is put back on the very next
        // line, before any check, because a failing QVERIFY returns from the slot and would
        // otherwise leave the template missing for the slots that follow.
        QVERIFY(QFile::rename(Fx.Template(), Fx.Template() + QStringLiteral(".bort")));
        F->mNewClick();
        QVERIFY(QFile::rename(Fx.Template() + QStringLiteral(".bort"), Fx.Template()));
        // Exactly one message, and it is the open error. No second message, such as a save
        // question, follows it.
        QCOMPARE(dialogs.Messages().size(), 1);
        QVERIFY(dialogs.Messages()[0].Text.startsWith(OpenError));
        QVERIFY(!F->IsDatabaseOpen());
        QVERIFY(!F->IsUntitled());
        // The window falls back to its no-case state: the bare caption, the start page (index 0)
        // and a hidden tree.
        QCOMPARE(F->windowTitle(), QStringLiteral("Veltrano Skiftra"));
        QCOMPARE(F->PageControl->currentIndex(), 0);
        QVERIFY(F->TreeView->isHidden());
    }

    // The columns are the stored version, whether the ini sets Debug=1, the queued answer to the
    // conversion question (-1 when no question is expected) and whether the file comes out
    // converted. Version 1099 or an empty version converts silently and 1100 is left alone. With
    // Debug set, 1100 is asked about and converts only on OK.
    void versionDecidesConversion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("answer"); // to "Vill du konvertera databasen?"; -1: not asked
        QTest::addColumn<bool>("converted");
        QTest::newRow("1099") << 1099 << false << -1 << true;
        QTest::newRow("0 (tomt)") << 0 << false << -1 << true;
        QTest::newRow("1100") << 1100 << false << -1 << false;
        QTest::newRow("1100 Debug OK") << 1100 << true << int(mrOk) << true;
        QTest::newRow("1100 Debug Avbryt") << 1100 << true << int(mrCancel) << false;
    }
    // Opens a case written with the row's version and checks the question, the status text and the
    // conversion date written into the file.
    void versionDecidesConversion()
    {
        QFETCH(int, version);
        QFETCH(bool, debug);
        QFETCH(int, answer);
        QFETCH(bool, converted);
        const QString file = Case(QStringLiteral("Berg.skf"));
        // A version of 0 is written as NULL so that the empty case is the one tested. KonvDatum is
        // cleared so that a date found after closing can only come from this open's conversion.
        TEditorFixture::MakeCase(
            file, version ? QStringLiteral("UPDATE System SET Version=%1, KonvDatum=NULL").arg(version)
                          : QStringLiteral("UPDATE System SET Version=NULL, KonvDatum=NULL"));
        // Writes an ini with Debug=1 in its [Skiftra] section, with CRLF line ends, into the data
        // folder that init emptied.
        if (debug) {
            QFile ini(Fx.DataDir + QStringLiteral("/Skiftra.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Skiftra]\r\nDebug=1\r\n");
        }
        TRecordingDialogs dialogs;
        // The answer is queued only when the question is expected. An unexpected question would
        // then find no queued answer and show up in the message count.
        if (answer >= 0)
            dialogs.Answers.enqueue(answer);
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        // One message when the question is expected and none otherwise. The expected question must
        // carry OK and Cancel and the program's caption.
        QCOMPARE(dialogs.Messages().size(), answer >= 0 ? 1 : 0);
        if (answer >= 0) {
            QCOMPARE(dialogs.Messages()[0].Text, QStringLiteral("Vill du konvertera databasen?"));
            QCOMPARE(dialogs.Messages()[0].Buttons, int(mbOK | mbCancel));
            QCOMPARE(dialogs.Messages()[0].Caption, QStringLiteral("Veltrano Skiftra"));
        }
        // The status text names a finished conversion only when one ran. Otherwise it stays empty.
        QCOMPARE(F->StatusText(), converted ? QStringLiteral("Konvertering klar") : QString());
        // The window closes the case before the file is read through a separate connection, so the
        // check sees the file as the window left it.
        F->CloseDatabase();
        QCOMPARE(
            TEditorFixture::Value(file, QStringLiteral("SELECT KonvDatum IS NOT NULL FROM System")).toInt(),
            converted ? 1 : 0);
    }

    // An old file: fewer and other columns, rows without an identifier, values the new columns
    // refuse, a table the template lacks, a table missing altogether.
    void conversionCarriesRowsByColumnName()
    {
        // The old file has Tillg with a column the template lacks and a row with a NULL ID, Skf
        // with a non-numeric CivilID, Ant rebuilt with other columns and one row, and no Hus table
        // at all. A counter of 41 and version 1099 make the open convert it.
        const QString file = Case(QStringLiteral("Gammal.skf"));
        TEditorFixture::MakeCase(
            file,
            QStringLiteral(
                "DROP TABLE Tillg; CREATE TABLE Tillg (ID INTEGER, Tillgang VARCHAR(100), Gammal "
                "VARCHAR(10));"
                "INSERT INTO Tillg VALUES (7, 'Villa', 'x'), (NULL, 'Utan id', 'y'), (9, 'Båt', NULL);"
                "DROP TABLE Skf; CREATE TABLE Skf (ID INTEGER, CivilID VARCHAR(10), Tingsratt VARCHAR(50));"
                "INSERT INTO Skf VALUES (3, 'inte tal', 'Uppsala tingsrätt');"
                "DROP TABLE Ant; CREATE TABLE Ant (Nr INTEGER, Anteckningar TEXT); INSERT INTO Ant VALUES "
                "(4, 'bort');"
                "DROP TABLE Hus;"
                "INSERT INTO Person1 (ID, Namn) VALUES (1, 'Åsa Öberg');"
                "UPDATE System SET SenasteID=41, Version=1099, KonvDatum=NULL;"));
        // A case kept private stays private through the conversion and the compaction.
        const QFile::Permissions privateRights = QFile::ReadOwner | QFile::WriteOwner;
        // Owner-only read and write rights, checked again once the converted and compacted file is
        // in place.
        QVERIFY(QFile::setPermissions(file, privateRights));
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        // On failure the first message's text, if there is one, becomes the failure message, so a
        // refused open shows the editor's reason.
        QVERIFY2(F->IsDatabaseOpen(),
                 dialogs.Messages().isEmpty() ? "" : qPrintable(dialogs.Messages()[0].Text));
        F->CloseDatabase();

        // Reads one value from the closed case file through the fixture's own connection.
        auto v = [&](const char* sql) {
            return TEditorFixture::Value(file, QLatin1String(sql));
        };
        // Tillg rows are matched by column name. IDs 7 and 9 keep their Tillgang text, Varde
        // (absent in the old table) is null, and the row with a NULL ID is gone. ifnull makes the
        // nulls visible inside group_concat.
        QCOMPARE(
            v("SELECT group_concat(ID || ':' || Tillgang || ':' || ifnull(Varde,'null'), '|') FROM Tillg")
                .toString(),
            QStringLiteral("7:Villa:null|9:Båt:null"));
        // The column that only the old table had is not carried into the converted table.
        QCOMPARE(v("SELECT count(*) FROM pragma_table_info('Tillg') WHERE name='Gammal'").toInt(), 0);
        // CivilID's text "inte tal" does not come across and leaves the field null, while
        // Tingsratt in the same row keeps its value.
        QCOMPARE(v("SELECT ifnull(CivilID,'null') || ':' || Tingsratt FROM Skf").toString(),
                 QStringLiteral("null:Uppsala tingsrätt"));
        // Ant exists in the converted file but holds none of the old file's rows.
        QCOMPARE(v("SELECT count(*) FROM Ant").toInt(), 0);
        // Hus, missing from the old file, is present afterwards with the template's ten columns.
        QCOMPARE(v("SELECT count(*) FROM pragma_table_info('Hus')").toInt(), 10);
        // A party name with Swedish letters survives the conversion unchanged.
        QCOMPARE(v("SELECT Namn FROM Person1 WHERE ID=1").toString(), QStringLiteral("Åsa Öberg"));
        // The counter row keeps its value through the conversion.
        QCOMPARE(v("SELECT SenasteID FROM System").toInt(), 41);
        // The version is raised to 1100, which later opens treat as needing no conversion.
        QCOMPARE(v("SELECT Version FROM System").toInt(), 1100);
        // The first ten characters of KonvDatum are today's ISO date, e.g. a date such as
        // 2025-01-31 compared as text.
        QCOMPARE(v("SELECT substr(KonvDatum,1,10) FROM System").toString(),
                 QDate::currentDate().toString(Qt::ISODate));
        // The System table still has a single row, so the template's row was not kept beside the
        // converted one.
        QCOMPARE(v("SELECT count(*) FROM System").toInt(), 1);
        // The conversion leaves no work file in Tmp.
        QCOMPARE(TmpFiles(), QStringList());
        // Of the data folder's files, only the case itself has "Gammal" in its name: no backup or
        // work copy of the case is left beside it.
        QCOMPARE(TEditorFixture::Files(Fx.DataDir).filter(QStringLiteral("Gammal")),
                 QStringList{QStringLiteral("Gammal.skf")});
        // The User bits are masked out because Qt reports them for the current user, who here is
        // the owner, so they repeat the owner bits. What remains must equal the owner-only rights
        // set before opening.
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser), privateRights);
    }

    // The counter row is reached by position, whatever an older file calls its columns.
    void systemColumnsByPosition_data()
    {
        // A 1099 file is converted and a 1100 file is left as it is.
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("converted");
        QTest::newRow("1099") << 1099 << true;
        QTest::newRow("1100") << 1100 << false;
    }
    // System is rebuilt with its three columns under other names but in the same order. A
    // converted file must carry the counter 41 into the template's SenasteID, while an unconverted
    // file keeps its own column names, so the counter is read back from Senaste.
    void systemColumnsByPosition()
    {
        QFETCH(int, version);
        QFETCH(bool, converted);
        const QString file = Case(QStringLiteral("Ordning.skf"));
        TEditorFixture::MakeCase(
            file, QStringLiteral("DROP TABLE System; CREATE TABLE System (Senaste INTEGER, Datum DATETIME, "
                                 "Ver INTEGER); INSERT INTO System VALUES (41, NULL, %1);")
                      .arg(version));
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        F->CloseDatabase();
        // The counter is read by the name the file has after the open: the template's name when
        // converted, and the file's own name otherwise.
        const QString counter = converted ? QStringLiteral("SenasteID") : QStringLiteral("Senaste");
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT %1 FROM System").arg(counter)).toInt(),
                 41);
        if (converted)
            QVERIFY(TEditorFixture::Value(file, QStringLiteral("SELECT KonvDatum IS NOT NULL FROM System"))
                        .toBool());
    }

    // A conversion that fails leaves the old file exactly as it was.
    void failedConversionKeepsOriginal_data()
    {
        // The template is removed, overwritten with 4096 'x' bytes so that it is no database, or
        // built without its Tillg table.
        QTest::addColumn<QString>("breakage");
        QTest::newRow("mallen saknas") << QStringLiteral("template");
        QTest::newRow("mallen skadad") << QStringLiteral("garbage");
        QTest::newRow("tabell i mallen saknas") << QStringLiteral("table");
    }
    void failedConversionKeepsOriginal()
    {
        QFETCH(QString, breakage);
        const QString file = Case(QStringLiteral("Gammal.skf"));
        // Version 1000 lies below 1100, so opening this case starts a conversion, and the Tillg
        // row gives it data to carry.
        TEditorFixture::MakeCase(
            file, QStringLiteral("INSERT INTO Tillg (ID, Tillgang, Varde) VALUES (5, 'Bil', 1000);"
                                 "UPDATE System SET Version=1000;"));
        // The file's exact bytes before the open, compared afterwards to prove that the failed
        // conversion wrote nothing to it.
        const QByteArray before = TEditorFixture::Bytes(file);
        const QString saved = Fx.Template() + QStringLiteral(".orig");
        // The real template is moved aside to the .orig name, and each breakage is built under the
        // template's own name.
        QVERIFY(QFile::rename(Fx.Template(), saved));
        if (breakage == QLatin1String("garbage")) {
            QFile t(Fx.Template());
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write(QByteArray(4096, 'x'));
        } else if (breakage == QLatin1String("table")) {
            // Builds a template from the saved real one with Tillg dropped. The conversion then
            // fails part-way, at a table the template lacks, rather than at the start.
            TEditorFixture::MakeCase(Fx.Template(), QStringLiteral("DROP TABLE Tillg"), saved);
        }
        TRecordingDialogs dialogs;
        dialogs.UnqueuedAnswer = mrOk;
        F->OpenDatabase(file);
        // The broken template is removed and the real one restored directly after the open, before
        // any check, so a failing check does not leave later slots without a template.
        QFile::remove(Fx.Template());
        QVERIFY(QFile::rename(saved, Fx.Template()));

        // The failed conversion also fails the open, with a single message headed by the open
        // error.
        QVERIFY(!F->IsDatabaseOpen());
        QCOMPARE(dialogs.Messages().size(), 1);
        QVERIFY(dialogs.Messages()[0].Text.startsWith(OpenError));
        // A missing template is named, not taken for an empty one.
        if (breakage == QLatin1String("template"))
            QVERIFY2(dialogs.Messages()[0].Text.contains(Fx.Template()),
                     qPrintable(dialogs.Messages()[0].Text));
        // The case file is byte for byte what it was before the open.
        QCOMPARE(TEditorFixture::Bytes(file), before);
        QCOMPARE(TEditorFixture::Files(Fx.DataDir).filter(QStringLiteral("Gammal")),
                 QStringList{QStringLiteral("Gammal.skf")});
        // Neither a backup beside the case nor a work file in Tmp remains.
        QCOMPARE(TmpFiles(), QStringList());
    }

    // A file that cannot be opened is reported and left untouched: no compaction of it on closing.
    void openFailures_data()
    {
        // The file is absent, is a text file, or is a case whose Skf table lacks columns that the
        // other rows keep.
        QTest::addColumn<QString>("kind");
        QTest::newRow("finns inte") << QStringLiteral("missing");
        QTest::newRow("inte en databas") << QStringLiteral("garbage");
        QTest::newRow("kolumn saknas") << QStringLiteral("column");
    }
    void openFailures()
    {
        QFETCH(QString, kind);
        // The space in the name must survive the error path as well.
        const QString file = Case(QStringLiteral("Trasig fil.skf"));
        // The data folder is made first because init removed it and nothing else has created it in
        // this row.
        if (kind == QLatin1String("garbage")) {
            QDir().mkpath(Fx.DataDir);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Det här är ingen skiftra.\n");
        } else if (kind == QLatin1String("column")) {
            // Skf is rebuilt from a subset of its columns. A 100000-byte blob is then added and
            // dropped so the file holds free pages: a compaction of it would change its bytes,
            // which the later comparison would catch.
            TEditorFixture::MakeCase(file,
                                     QStringLiteral("CREATE TABLE S2 AS SELECT ID, CivilID, UnderAktenskap, "
                                                    "Skiftrasalternativ, JamkningProcent, GiftDatum, "
                                                    "AnsokanID, AnsokanDatum, Tingsratt, Malnummer, "
                                                    "Betanketid, BetanketidOrsakID, MakeDelgivenDatum, "
                                                    "FullfoljdTidigast, FullfoljdSenast, DomDatum FROM Skf; "
                                                    "DROP TABLE Skf; ALTER TABLE S2 RENAME TO Skf;"
                                                    "CREATE TABLE Skrap(x); INSERT INTO Skrap VALUES "
                                                    "(randomblob(100000)); DROP TABLE Skrap;"));
        }
        // The bytes before the open, compared after the close to show that neither the open nor
        // the close wrote to the file.
        const QByteArray before = TEditorFixture::Bytes(file);
        TRecordingDialogs dialogs;
        dialogs.UnqueuedAnswer = mrOk;
        F->OpenDatabase(file);
        QCOMPARE(dialogs.Messages().size(), 1);
        const QString text = dialogs.Messages()[0].Text;
        // The message must start with the open error and go on past it, so it gives a reason.
        QVERIFY2(text.startsWith(OpenError) && text.size() > OpenError.size(), qPrintable(text));
        // The error offers OK and Cancel.
        QCOMPARE(dialogs.Messages()[0].Buttons, int(mbOK | mbCancel));
        QVERIFY(!F->IsDatabaseOpen());
        // A failed open leaves no case name behind, and the window shows its no-case state.
        QCOMPARE(F->CaseFileName(), QString());
        QCOMPARE(F->windowTitle(), QStringLiteral("Veltrano Skiftra"));
        QCOMPARE(F->PageControl->currentIndex(), 0);
        QVERIFY(F->TreeView->isHidden());
        // Closing after the failed open must not compact or otherwise write the file it could not
        // open.
        F->mCloseClick();
        QCOMPARE(TEditorFixture::Bytes(file), before);
        // Compaction files carry a '~' in their names, so no name with one may appear in the data
        // folder.
        for (const QString& name : TEditorFixture::Files(Fx.DataDir))
            QVERIFY2(!name.contains(QLatin1Char('~')), qPrintable(name));
        // A file that could not be opened is not added to the recent-files list.
        QVERIFY(!MruLines().contains(file));
    }

    // Each conversion builds its case in a work file of its own: another conversion's work file
    // under the old shared name is neither replaced nor removed.
    void conversionKeepsOtherWorkFiles()
    {
        // The case's own Tillg row is Bil, and the foreign work file's row is Båt, so the
        // converted case shows whose rows it was built from.
        const QString file = Case(QStringLiteral("Gammal.skf"));
        TEditorFixture::MakeCase(file, QStringLiteral("INSERT INTO Tillg (ID, Tillgang) VALUES (5, 'Bil');"
                                                      "UPDATE System SET Version=1099, KonvDatum=NULL;"));
        // A work file under the shared name conv.tmp in Tmp, standing for another conversion's
        // work.
        const QString other = Fx.DataDir + QStringLiteral("/Tmp/conv.tmp");
        QDir().mkpath(QFileInfo(other).absolutePath());
        TEditorFixture::MakeCase(other, QStringLiteral("INSERT INTO Tillg (ID, Tillgang) VALUES (6, 'Båt')"));
        // Its bytes are kept to prove that the conversion neither rewrote nor replaced it.
        const QByteArray otherBytes = TEditorFixture::Bytes(other);
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(F->StatusText(), QStringLiteral("Konvertering klar"));
        F->CloseDatabase();
        // The foreign work file is unchanged and is still the only file in Tmp.
        QCOMPARE(TEditorFixture::Bytes(other), otherBytes);
        QCOMPARE(TmpFiles(), QStringList{QStringLiteral("conv.tmp")});
        // The converted case holds only its own row, Bil, not Båt from conv.tmp.
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT group_concat(Tillgang) FROM Tillg")),
                 QVariant(QStringLiteral("Bil")));
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT Version FROM System")).toInt(), 1100);
    }

    // A large older case converts with every row and value, showing its progress in a window of its
    // own while it runs; the window is gone when the case is open.
    void largeConversionShowsProgress()
    {
        // The case is large enough that the conversion shows its progress window.
        const QString file = Case(QStringLiteral("Stor.skf"));
        // 500 rows more than TFormMain::ConversionProgressRows, so the row count lies clearly past
        // that constant.
        const int rows = int(TFormMain::ConversionProgressRows) + 500;
        // The recursive CTE counts i from 1 to rows. Each i makes a Tillg row with ID 10 + i,
        // ESlagID 1 + i % 4, a numbered name and Varde i * 1.5; for i = 1 that is ID 11, ESlagID
        // 2, "Tillgång 1" and 1.5. The Skuld row's Belopp is text, and the counter starts at 5,
        // below every ID.
        QString sql =
            QStringLiteral("BEGIN; UPDATE System SET SenasteID=5, Version=1099, KonvDatum=NULL;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) "
                           "SELECT 10 + i, 1 + i % 4, 'Tillgång ' || i, i * 1.5 FROM n;"
                           "INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (9, 2, 'Lån', 'inget tal');"
                           "COMMIT;")
                .arg(rows);
        TEditorFixture::MakeCase(file, sql);
        // Every Tillg row, with all four values, concatenated before the conversion and compared
        // with the same string after it.
        const QString before =
            TEditorFixture::Value(file, QStringLiteral("SELECT group_concat(ID || ESlagID || "
                                                       "Tillgang || Varde) FROM Tillg"))
                .toString();
        QStringList seen;
        int maximum = 0;
        // A zero-interval timer fires only when the event loop runs, so during the open it samples
        // whatever progress dialogs are visible while the conversion processes events. Each label
        // is recorded once, with that dialog's maximum.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            for (auto* dialog : F->findChildren<QProgressDialog*>()) {
                if (dialog->isVisible() && !seen.contains(dialog->labelText())) {
                    seen << dialog->labelText();
                    maximum = dialog->maximum();
                }
            }
        });
        watch.start();
        TRecordingDialogs dialogs;
        // The conversion runs inside this call, and the timer is stopped as soon as the call
        // returns.
        F->OpenDatabase(file);
        watch.stop();
        QVERIFY2(F->IsDatabaseOpen(),
                 dialogs.Messages().isEmpty() ? "" : qPrintable(dialogs.Messages()[0].Text));
        // Exactly one progress window, with the conversion's label, was seen while the open ran.
        QCOMPARE(seen, QStringList{QStringLiteral("Konverterar databas...")});
        // The maximum reaches at least the number of Tillg rows plus one more.
        QVERIFY(maximum >= rows + 1);
        // No progress dialog is left visible once the case is open.
        for (auto* dialog : F->findChildren<QProgressDialog*>())
            QVERIFY(!dialog->isVisible());
        QCOMPARE(F->StatusText(), QStringLiteral("Konvertering klar"));
        F->CloseDatabase();
        QCOMPARE(
            TEditorFixture::Value(
                file, QStringLiteral("SELECT group_concat(ID || ESlagID || Tillgang || Varde) FROM Tillg"))
                .toString(),
            before);
        // A value its column does not take stays empty, as before; the row is kept.
        QCOMPARE(TEditorFixture::Value(
                     file, QStringLiteral("SELECT Skuld || ':' || ifnull(Belopp, 'null') FROM Skuld"))
                     .toString(),
                 QStringLiteral("Lån:null"));
        // The counter, which started at 5, is raised to the highest ID in use, 10 + rows.
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT SenasteID FROM System")).toInt(),
                 rows + 10);
        QCOMPARE(TmpFiles(), QStringList());
    }

    // The work files of conversions that were cut short (the program ended in the middle) go with
    // the next conversion; one that a running conversion holds, and one just made, stay.
    void conversionRemovesLeftWorkFiles()
    {
        // Slash-terminated, so the file names below can be appended directly.
        const QString tmp = Fx.DataDir + QStringLiteral("/Tmp/");
        // One hour back: the age given to the work files meant to look abandoned.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        // A work file with its journal, one that stays locked, and one left new. All but the new
        // one are back-dated.
        for (const char* name :
             {"conv-a1B2c3.tmp", "conv-a1B2c3.tmp-journal", "conv-Held01.tmp", "conv-Fresh1.tmp"}) {
            TEditorFixture::MakeCase(tmp + QLatin1String(name));
            if (QByteArray(name) != "conv-Fresh1.tmp") {
                QFile f(tmp + QLatin1String(name));
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
            }
        }
        // Holds a shared use lock on conv-Held01.tmp as a running conversion would. The descriptor
        // is closed only after the open.
        const int hold = HoldUseLock(tmp + QStringLiteral("conv-Held01.tmp"), LOCK_SH);
        QVERIFY(hold >= 0);
        const QString file = Case(QStringLiteral("Gammal.skf"));
        TEditorFixture::MakeCase(file, QStringLiteral("INSERT INTO Tillg (ID, Tillgang) VALUES (5, 'Bil');"
                                                      "UPDATE System SET Version=1099, KonvDatum=NULL;"));
        TRecordingDialogs dialogs;
        // This conversion's clean-up of old work files runs during the open, while the lock is
        // still held.
        F->OpenDatabase(file);
        ::close(hold);
        QVERIFY(F->IsDatabaseOpen());
        // Only the new file and the locked file remain. The unlocked, hour-old work file and its
        // journal are gone.
        QCOMPARE(TmpFiles(),
                 (QStringList{QStringLiteral("conv-Fresh1.tmp"), QStringLiteral("conv-Held01.tmp")}));
    }

    // An older case that another window of the program has open is not replaced by its conversion:
    // that window would go on writing into the replaced file. The open fails and says why; once the
    // other window has let go, the case converts.
    void conversionOfCaseOpenElsewhere()
    {
        // An old case with one Tillg row, so a conversion would replace its file.
        const QString file = Case(QStringLiteral("Delad.skf"));
        TEditorFixture::MakeCase(file, QStringLiteral("INSERT INTO Tillg (ID, Tillgang) VALUES (5, 'Bil');"
                                                      "UPDATE System SET Version=1099, KonvDatum=NULL;"));
        const QByteArray before = TEditorFixture::Bytes(file);
        // A shared use lock on the case itself, as another window holding it open would take.
        const int hold = HoldUseLock(file, LOCK_SH);
        QVERIFY(hold >= 0);
        TRecordingDialogs dialogs;
        dialogs.UnqueuedAnswer = mrOk;
        F->OpenDatabase(file);
        ::close(hold);
        QVERIFY(!F->IsDatabaseOpen());
        QCOMPARE(dialogs.Messages().size(), 1);
        // The message is the open error followed by the in-use wording, with no other text.
        QCOMPARE(dialogs.Messages()[0].Text, OpenError + InUseText(file));
        QCOMPARE(F->windowTitle(), QStringLiteral("Veltrano Skiftra"));
        QCOMPARE(F->PageControl->currentIndex(), 0);
        // The held case and Tmp are untouched by the refused conversion.
        QCOMPARE(TEditorFixture::Bytes(file), before);
        QCOMPARE(TmpFiles(), QStringList());

        // With the lock released, the same open converts the case.
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(F->StatusText(), QStringLiteral("Konvertering klar"));
        // The converted case, read through the data module, still has its row.
        QCOMPARE(DM->TableTillg->FieldByName(QStringLiteral("Tillgang"))->AsString(), QStringLiteral("Bil"));
    }

    // The columns are the answer to the "save changes?" question, the path the Save As dialog
    // returns (empty when the dialog is cancelled) and whether the close goes on. A box closed
    // without a button (mrNone) stops the close like Cancel.
    void saveQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosen"); // the Save As dialog's answer; empty: cancelled
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("Nej") << int(mrNo) << QString() << true;
        QTest::newRow("Avbryt") << int(mrCancel) << QString() << false;
        QTest::newRow("stängd ruta") << int(mrNone) << QString() << false;
        QTest::newRow("Ja, namn valt") << int(mrYes) << QStringLiteral("Ekberg.skf") << true;
        QTest::newRow("Ja, dialogen avbruten") << int(mrYes) << QString() << false;
    }
    // Closes an untitled case and checks the question and the state that each answer leaves.
    void saveQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(bool, goesOn);
        TRecordingDialogs dialogs;
        // The case's name is taken right after New, for the checks that follow.
        F->mNewClick();
        const QString untitled = F->CaseFileName();
        // The answer and any file name are queued before the close that asks for them.
        dialogs.Answers.enqueue(answer);
        if (!chosen.isEmpty())
            dialogs.FileAnswers.enqueue(Case(chosen));
        F->mCloseClick();
        // The question names the untitled file and offers Yes, No and Cancel as a confirmation.
        QCOMPARE(dialogs.Messages()[0].Text, QStringLiteral("Vill du spara ändringar i Skiftra1.skf?"));
        QCOMPARE(dialogs.Messages()[0].Buttons, int(mbYes | mbNo | mbCancel));
        QCOMPARE(dialogs.Messages()[0].Type, TMsgDlgType::Confirmation);
        // The case stays open exactly when the close does not go on.
        QCOMPARE(F->IsDatabaseOpen(), !goesOn);
        if (goesOn) {
            QCOMPARE(F->PageControl->currentIndex(), 0);
            // When the close goes on, the untitled file is no longer there: No discards it, and
            // Yes saves the case under the chosen name.
            QVERIFY(!QFile::exists(untitled));
        } else {
            // A stopped close leaves the case untitled under its first name.
            QVERIFY(F->IsUntitled());
            QCOMPARE(F->CaseFileName(), untitled);
        }
        if (!chosen.isEmpty())
            QVERIFY(QFile::exists(Case(chosen)));
    }

    // A rule or percentage chosen on the calculation page belongs to the case it was chosen in: the
    // next case opened keeps its own through its saves, whether the first case was discarded or
    // saved, and also when the percentage edit still held the focus and tidies its text on leaving.
    void ruleStaysWithItsCase_data()
    {
        // The columns say whether the first case is untitled, and whether a percentage is typed
        // into the edit so that the edit still holds the focus when the next case is opened.
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("typed"); // a percentage typed into the edit, which keeps the focus
        QTest::newRow("namnlös, kasseras, regel vald") << true << false;
        QTest::newRow("namnlös, kasseras, procent inskriven") << true << true;
        QTest::newRow("namngiven, sparas, procent inskriven") << false << true;
    }
    // Picks a rule in one case, opens another case, and checks which case the rule and percentage
    // end up in.
    void ruleStaysWithItsCase()
    {
        QFETCH(bool, untitled);
        QFETCH(bool, typed);
        // The other case has its own Skf row with rule 0 and percentage 0, which must survive.
        const QString other = Case(QStringLiteral("Annan.skf"));
        TEditorFixture::MakeCase(
            other, QStringLiteral("INSERT INTO Skf (ID, CivilID, UnderAktenskap, "
                                  "Skiftrasalternativ, JamkningProcent) VALUES (1, 1, 0, 0, 0)"));
        TRecordingDialogs dialogs;
        // The window must be shown and active so that the percentage edit can take and keep the
        // keyboard focus.
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        StartCase(untitled);
        const QString first = F->CaseFileName();
        // Selects the tree node at 13 and waits until the delayed tree change has run, so the
        // frame below belongs to the current selection.
        F->TreeView->setCurrentItem(F->NodeAt(13));
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
        // Null if the frame is not a TFrameBerakning, which the next check rules out.
        auto* calculation = dynamic_cast<TFrameBerakning*>(F->FrameBerakning1);
        QVERIFY(calculation);
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for user
        // choices, so the signal is emitted by hand as a user's choice would.
        calculation->ComboBoxRegel->setCurrentIndex(2);
        emit calculation->ComboBoxRegel->activated(2);
        // Ctrl+A selects what the edit holds, so the typed "045" replaces it.
        if (typed) {
            calculation->EditAndel->setFocus();
            QTRY_VERIFY(calculation->EditAndel->hasFocus());
            QTest::keyClick(calculation->EditAndel, Qt::Key_A, Qt::ControlModifier);
            // Leaving the edit shows the number as "45": the text changes without the user.
            QTest::keyClicks(calculation->EditAndel, QStringLiteral("045"));
        }
        // The calculation frame now holds an unsaved choice.
        QVERIFY(calculation->NeedsSaving());

        // The untitled first case is discarded with No. The named first case is given no queued
        // answer and is not expected to be asked about.
        if (untitled)
            dialogs.Answers.enqueue(mrNo);
        // The Open dialog returns the other case.
        dialogs.FileAnswers.enqueue(other);
        F->mOpenClick();
        // The other case is open when Open returns.
        QCOMPARE(F->CaseFileName(), other);
        F->mSaveClick();
        F->mCloseClick();
        const QString rule = QStringLiteral("SELECT Skiftrasalternativ || '/' || JamkningProcent FROM Skf");
        // Through its save and close, the other case keeps its own rule and percentage, 0/0.
        QCOMPARE(TEditorFixture::Value(other, rule).toString(), QStringLiteral("0/0"));
        if (!untitled)
            QCOMPARE(TEditorFixture::Value(first, rule).toString(), QStringLiteral("2/45"));
    }

    // An untitled case that another window of the program has opened meanwhile is that window's
    // work: discarding it here closes it but leaves the file.
    void discardedCaseOpenElsewhereStays()
    {
        // An untitled case whose file another window holds by its use lock.
        TRecordingDialogs dialogs;
        F->mNewClick();
        const QString untitled = F->CaseFileName();
        const int hold = HoldUseLock(untitled, LOCK_SH);
        QVERIFY(hold >= 0);
        // No discards the case, and the close goes on.
        dialogs.Answers.enqueue(mrNo);
        F->mCloseClick();
        ::close(hold);
        QVERIFY(!F->IsDatabaseOpen());
        // The case is closed here, but its file stays, because the other window still holds it.
        QVERIFY(QFile::exists(untitled));
    }

    // Saves an untitled case, then copies the named case with Save As, and checks the proposals,
    // files, list and title.
    void saveAs()
    {
        TRecordingDialogs dialogs;
        F->mNewClick();
        SetNames(QStringLiteral("Anna"), QStringLiteral("Per Berg"));
        dialogs.FileAnswers.enqueue(Case(QStringLiteral("Ekberg.skf")));
        // Save on an untitled case opens the save dialog, whose answer is queued above.
        F->mSaveClick();
        // The proposal is built from the parties' names.
        QCOMPARE(QFileInfo(dialogs.CallsOf(TRecordingDialogs::TKind::SaveFile)[0].Dir).fileName(),
                 QStringLiteral("Anna_Per_Berg"));
        // The case now has the chosen name, no longer untitled, and its untitled file is gone.
        QCOMPARE(F->CaseFileName(), Case(QStringLiteral("Ekberg.skf")));
        QVERIFY(!F->IsUntitled());
        QVERIFY(!QFile::exists(Case(QStringLiteral("Skiftra1.skf"))));
        // The newly named case heads the recent-files list.
        QCOMPARE(MruLines().first(), Case(QStringLiteral("Ekberg.skf")));
        // The data entered before saving is in the renamed case.
        QCOMPARE(DM->TablePerson1->FieldByName(QStringLiteral("Namn"))->AsString(), QStringLiteral("Anna"));

        // A named case is copied: both files remain.
        dialogs.FileAnswers.enqueue(Case(QStringLiteral("Berg.skf")));
        // For a named case the dialog proposes the current file's name.
        F->mSaveAsClick();
        QCOMPARE(QFileInfo(dialogs.CallsOf(TRecordingDialogs::TKind::SaveFile)[1].Dir).fileName(),
                 QStringLiteral("Ekberg.skf"));
        QCOMPARE(F->CaseFileName(), Case(QStringLiteral("Berg.skf")));
        QVERIFY(QFile::exists(Case(QStringLiteral("Ekberg.skf"))));
        // The copy heads the list, with the file it was copied from right after it.
        QCOMPARE(MruLines().mid(0, 2),
                 (QStringList{Case(QStringLiteral("Berg.skf")), Case(QStringLiteral("Ekberg.skf"))}));
        // The title follows the new name.
        QCOMPARE(F->windowTitle(), QStringLiteral("Berg.skf - Veltrano Skiftra"));
    }

    // Saving an untitled case under its own name.
    void saveAsOntoOwnName()
    {
        TRecordingDialogs dialogs;
        F->mNewClick();
        const QString name = F->CaseFileName();
        // The file's bytes before, to prove the file is not rewritten.
        const QByteArray before = TEditorFixture::Bytes(name);
        dialogs.FileAnswers.enqueue(name);
        // The case stops being untitled, stays open and keeps its name, and its file is neither
        // copied nor rewritten.
        F->mSaveAsClick();
        QVERIFY(!F->IsUntitled());
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(F->CaseFileName(), name);
        QCOMPARE(TEditorFixture::Bytes(name), before);
    }

    // Saving an untitled case under its own name still saves the edit in progress.
    void saveUnderOwnNamePostsPendingEdit()
    {
        // The Person1 row is appended and filled but not posted, so the edit is still in progress
        // when Save runs.
        TRecordingDialogs dialogs;
        F->mNewClick();
        const QString name = F->CaseFileName();
        DM->TablePerson1->Append();
        DM->TablePerson1->FieldByName(QStringLiteral("Namn"))->SetAsString(QStringLiteral("Anna"));
        dialogs.FileAnswers.enqueue(name);
        F->mSaveClick();
        QVERIFY(!F->IsUntitled());
        // The save posts the edit, leaving the table browsing, and the name reaches the file.
        QCOMPARE(DM->TablePerson1->State(), dsBrowse);
        QCOMPARE(TEditorFixture::Value(name, QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Anna"));
    }

    // The chosen file already exists with other data. The recording dialog's answer stands for the
    // agreement to replace it.
    void saveAsUntitledReplacesAgreedFile()
    {
        const QString other = Case(QStringLiteral("Annan.skf"));
        TEditorFixture::MakeCase(
            other, QStringLiteral("INSERT INTO Tillg (ID, Tillgang) VALUES (1, 'Annans villa')"));
        TRecordingDialogs dialogs;
        F->mNewClick();
        SetNames(QStringLiteral("Anna"), QStringLiteral("Per"));
        dialogs.FileAnswers.enqueue(other);
        F->mSaveAsClick();
        // The case takes the chosen name with its own names and none of the replaced file's
        // assets, and the untitled file is gone.
        QCOMPARE(F->CaseFileName(), other);
        QCOMPARE(DM->TablePerson1->FieldByName(QStringLiteral("Namn"))->AsString(), QStringLiteral("Anna"));
        QVERIFY(DM->TableTillg->IsEmpty());
        QVERIFY(!QFile::exists(Case(QStringLiteral("Skiftra1.skf"))));
    }

    // A Save As that cannot write the chosen file says so and keeps the case open as it was: it does
    // not open whatever lies under the chosen name.
    void saveAsFailureKeepsCase_data()
    {
        // The columns are whether the case is untitled, and what stands in the way: "folder" (the
        // chosen folder is a file), "readonly", "inuse" or "hardlink".
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QString>("target"); // "folder": the chosen folder is a file; "readonly"; "inuse"
        QTest::newRow("namnlös, mappen är en fil") << true << QStringLiteral("folder");
        QTest::newRow("namngiven, mappen är en fil") << false << QStringLiteral("folder");
        QTest::newRow("namngiven, skrivskyddad fil") << false << QStringLiteral("readonly");
        QTest::newRow("namnlös, skrivskyddad fil") << true << QStringLiteral("readonly");
        // A file open in another window of the program is not replaced under it.
        QTest::newRow("namnlös, öppen i annat fönster") << true << QStringLiteral("inuse");
        QTest::newRow("namngiven, öppen i annat fönster") << false << QStringLiteral("inuse");
        // A file of two names would be split: the other name would keep the old case.
        QTest::newRow("namnlös, fil med två namn") << true << QStringLiteral("hardlink");
        QTest::newRow("namngiven, fil med två namn") << false << QStringLiteral("hardlink");
    }
    // Attempts Save As onto a name that cannot take the case, and checks the message and that the
    // case and the chosen file are as before.
    void saveAsFailureKeepsCase()
    {
        QFETCH(bool, untitled);
        QFETCH(QString, target);
        TRecordingDialogs dialogs;
        StartCase(untitled);
        const QString original = F->CaseFileName();
        SetNames(QStringLiteral("Anna"), QStringLiteral("Per"));
        QString chosen;
        if (target == QLatin1String("folder")) {
            // An empty regular file named "fil", so a path through it as a folder cannot be
            // created.
            QFile file(Case(QStringLiteral("fil")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            chosen = Case(QStringLiteral("fil/Berg.skf"));
        } else {
            chosen = Case(QStringLiteral("Berg.skf"));
            // The chosen name already holds another case, whose row must survive the failure.
            TEditorFixture::MakeCase(chosen,
                                     QStringLiteral("INSERT INTO Person1 (ID, Namn) VALUES (1, 'Annan')"));
            if (target == QLatin1String("readonly"))
                QVERIFY(QFile::setPermissions(chosen, QFile::ReadOwner | QFile::ReadUser));
            // The root is not emptied by init, so a link left by an earlier row is removed before
            // a new one is made.
            QFile::remove(Fx.Root.filePath(QStringLiteral("Berg-kopia.skf")));
            // A second name for the same file, made with link(2), which returns 0 on success.
            if (target == QLatin1String("hardlink"))
                QCOMPARE(
                    ::link(QFile::encodeName(chosen).constData(),
                           QFile::encodeName(Fx.Root.filePath(QStringLiteral("Berg-kopia.skf"))).constData()),
                    0);
        }
        // A lock is held only in the "inuse" row. Otherwise -1, and the next check confirms that
        // the two agree.
        const int hold = target == QLatin1String("inuse") ? HoldUseLock(chosen, LOCK_SH) : -1;
        QCOMPARE(hold >= 0, target == QLatin1String("inuse"));
        const QByteArray before = TEditorFixture::Bytes(chosen);
        // The chosen path is queued as the Save As dialog's answer.
        dialogs.FileAnswers.enqueue(chosen);
        F->mSaveAsClick();
        // The lock is released right after Save As, before any check can return from the slot.
        if (hold >= 0)
            ::close(hold);
        // One error that names the chosen path. In the "inuse" row it is exactly the in-use
        // wording, with nothing put before it.
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Type, TMsgDlgType::Error);
        QVERIFY(dialogs.Messages()[0].Text.contains(chosen));
        if (target == QLatin1String("inuse"))
            QCOMPARE(dialogs.Messages()[0].Text, InUseText(chosen));
        // The case is still open under its first name and state, with the names entered before the
        // attempt.
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(F->CaseFileName(), original);
        QCOMPARE(F->IsUntitled(), untitled);
        QCOMPARE(DM->TablePerson1->FieldByName(QStringLiteral("Namn"))->AsString(), QStringLiteral("Anna"));
        // The chosen file, and in the "hardlink" row its second name, are byte for byte as before.
        QCOMPARE(TEditorFixture::Bytes(chosen), before);
        if (target == QLatin1String("hardlink"))
            QCOMPARE(TEditorFixture::Bytes(Fx.Root.filePath(QStringLiteral("Berg-kopia.skf"))), before);
        // Gives the owner write access again.
        QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Save As onto a symbolic link keeps the link: the file it points to takes the case.
    void saveAsOntoLinkKeepsIt_data()
    {
        // Untitled and named cases both take the path through the link.
        QTest::addColumn<bool>("untitled");
        QTest::newRow("namnlös") << true;
        QTest::newRow("namngiven") << false;
    }
    // Saves onto a name that is a symbolic link into the arkiv folder, then closes and checks the
    // link and the file it points to.
    void saveAsOntoLinkKeepsIt()
    {
        QFETCH(bool, untitled);
        TRecordingDialogs dialogs;
        StartCase(untitled);
        SetNames(QStringLiteral("Anna"), QStringLiteral("Per"));
        const QString target = Fx.Root.filePath(QStringLiteral("arkiv/Berg-original.skf"));
        TEditorFixture::MakeCase(target,
                                 QStringLiteral("INSERT INTO Person1 (ID, Namn) VALUES (1, 'Annan')"));
        const QString chosen = Case(QStringLiteral("Berg.skf"));
        // symlink(2) makes the chosen name point at the target and returns 0 on success.
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(chosen).constData()), 0);
        dialogs.FileAnswers.enqueue(chosen);
        F->mSaveAsClick();
        QCOMPARE(dialogs.Calls.size(), 1); // the name dialog only
        // The case keeps the link's name, not the target's.
        QCOMPARE(F->CaseFileName(), chosen);
        F->mCloseClick();
        // After the close, the name is still a link to the same target, and the target holds the
        // saved case with Anna.
        QVERIFY(QFileInfo(chosen).isSymLink());
        QCOMPARE(QFileInfo(chosen).symLinkTarget(), target);
        QCOMPARE(TEditorFixture::Value(target, QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Anna"));
    }

    // The columns are the two party names and the proposal's file name. Spaces and each of the
    // characters <>:"/\|?* become an underscore, and the two names are joined by one. For example,
    // "A<b>:\"c" becomes "A_b___c". With no names, or only "A", the file name is proposed instead,
    // while "Å" and "Ö" give the three-character "Å_Ö".
    void defaultCaseFileName_data()
    {
        QTest::addColumn<QString>("p1");
        QTest::addColumn<QString>("p2");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Anna och Per Berg")
            << QStringLiteral("Anna") << QStringLiteral("Per Berg") << QStringLiteral("Anna_Per_Berg");
        QTest::newRow("tecken") << QStringLiteral("A<b>:\"c") << QStringLiteral("d/e\\f|g?h*")
                                << QStringLiteral("A_b___c_d_e_f_g_h_");
        QTest::newRow("tomma") << QString() << QString() << QStringLiteral("Skiftra1.skf");
        QTest::newRow("kort") << QStringLiteral("A") << QString() << QStringLiteral("Skiftra1.skf");
        QTest::newRow("tre tecken") << QStringLiteral("Å") << QStringLiteral("Ö") << QStringLiteral("Å_Ö");
    }
    // Nothing is queued for the file dialog, so Save As is cancelled, but the proposal is still
    // recorded as the dialog's Dir.
    void defaultCaseFileName()
    {
        QFETCH(QString, p1);
        QFETCH(QString, p2);
        QFETCH(QString, expected);
        TRecordingDialogs dialogs;
        F->mNewClick();
        SetNames(p1, p2);
        F->mSaveAsClick(); // cancelled
        QCOMPARE(QFileInfo(dialogs.CallsOf(TRecordingDialogs::TKind::SaveFile)[0].Dir).fileName(), expected);
        QVERIFY(F->IsUntitled());
    }

    // In the real save dialog the proposal made of the parties' names takes the case file's
    // extension also when a name holds an initial: a point in it would count as an extension of its
    // own, and the case would be saved without ".skf", out of sight of the open dialog.
    void proposalWithInitialTakesExtension()
    {
        // No recording dialogs here: the real QFileDialog is used, and a name with a point in it
        // is set first.
        F->mNewClick();
        SetNames(QStringLiteral("Per G. Svensson"), QStringLiteral("Anna"));
        QString failure;
        // Accepts the file dialog as soon as it is shown modally, so the proposal is saved as it
        // stands. Any problem in reaching the dialog is written to failure.
        WhenModal<QFileDialog>([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "accept"); },
                               &failure);
        F->mSaveAsClick();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!F->IsUntitled());
        // The saved file has the case extension, and a file by that name exists.
        QCOMPARE(QFileInfo(F->CaseFileName()).suffix(), QStringLiteral("skf"));
        QVERIFY(QFile::exists(F->CaseFileName()));
    }

    // A new case has no party rows yet: the proposal is the file name.
    void defaultCaseFileNameWithoutParties()
    {
        // New has not added a party row.
        TRecordingDialogs dialogs;
        F->mNewClick();
        QVERIFY(DM->TablePerson1->IsEmpty());
        // With no party names, the proposal is the untitled file name.
        F->mSaveAsClick();
        QCOMPARE(QFileInfo(dialogs.CallsOf(TRecordingDialogs::TKind::SaveFile)[0].Dir).fileName(),
                 QStringLiteral("Skiftra1.skf"));
    }

    // Opens and closes six cases, then checks the list's order, its encoding, its length limit and
    // how it is shown and used.
    void recentFiles()
    {
        TRecordingDialogs dialogs;
        QStringList files;
        // The names carry a space and non-ASCII letters, to test the list's encoding.
        for (int i = 1; i <= 6; ++i) {
            files.append(Case(QStringLiteral("Fall %1 äö.skf").arg(i)));
            TEditorFixture::MakeCase(files.last());
        }
        // Each case is opened and closed in turn, so the newest comes last.
        for (const QString& file : files) {
            F->OpenDatabase(file);
            F->mCloseClick();
        }
        // Six opened: the oldest is gone, the newest heads the list.
        QCOMPARE(MruLines(), (QStringList{files[5], files[4], files[3], files[2], files[1]}));
        // The file ends with the UTF-8 bytes of the last name and a CRLF.
        QVERIFY(TEditorFixture::Bytes(Case(QStringLiteral("Skiftra.mru"))).endsWith("äö.skf\r\n"));

        // Reopening a listed case moves it to the top once.
        F->OpenDatabase(files[2]);
        // Reopening and closing files[2] moves it from third to first, and it appears only once.
        F->mCloseClick();
        QCOMPARE(MruLines(), (QStringList{files[2], files[5], files[4], files[3], files[1]}));

        // The start page and the File menu show the list.
        QCOMPARE(F->FrameStart1->StartLabel1->text(), QStringLiteral("Fall 3 äö.skf"));
        // The start label shows only the file name, and its tooltip holds the full path.
        QCOMPARE(F->FrameStart1->StartLabel1->toolTip(), files[2]);
        QCOMPARE(F->FrameStart1->StartLabel3->toolTip(), files[4]);
        // The File menu has one item per entry, five here.
        const QList<QAction*> items = F->RecentFileItems();
        QCOMPARE(items.size(), 5);
        // Menu texts are numbered from 1, followed by the file name.
        QCOMPARE(items[0]->text(), QStringLiteral("1 Fall 3 äö.skf"));
        QCOMPARE(items[4]->text(), QStringLiteral("5 Fall 2 äö.skf"));
        QCOMPARE(items[1]->statusTip(), files[5]);

        // A deleted file drops out at the next update; letter case makes another entry.
        QVERIFY(QFile::remove(files[5]));
        // The same name in capitals is a separate file and a separate entry, while the deleted
        // files[5] drops out.
        const QString upper = Case(QStringLiteral("FALL 3 ÄÖ.skf"));
        TEditorFixture::MakeCase(upper);
        F->OpenDatabase(upper);
        F->mCloseClick();
        // The upper-case name heads the list, which still has five entries.
        QCOMPARE(MruLines(), (QStringList{upper, files[2], files[4], files[3], files[1]}));

        // A recent-file item opens its case without a dialog.
        F->RecentFileItems()[2]->trigger();
        // The third menu item opens files[4] directly, and no Open dialog is recorded.
        QCOMPARE(F->CaseFileName(), files[4]);
        QCOMPARE(dialogs.CallsOf(TRecordingDialogs::TKind::OpenFile).size(), 0);
        F->mCloseClick();

        // With fewer entries the labels empty themselves.
        for (const QString& file : {upper, files[2], files[4], files[3]})
            QFile::remove(file);
        // A close with no case open comes before the next open.
        F->mCloseClick();
        // Opening files[1] updates the list, and with the other four files deleted only its entry
        // is left.
        F->OpenDatabase(files[1]);
        F->mCloseClick();
        // The second start label is blank and the menu has a single item.
        QCOMPARE(F->FrameStart1->StartLabel2->text(), QString());
        QCOMPARE(F->RecentFileItems().size(), 1);
    }

    // Closing with no case open leaves page 3 for the start page and asks nothing.
    void closeWithoutCase()
    {
        TRecordingDialogs dialogs;
        F->PageControl->setCurrentIndex(3);
        F->mCloseClick();
        QCOMPARE(F->PageControl->currentIndex(), 0);
        QCOMPARE(dialogs.Calls.size(), 0);
        // The bare caption shows that no case name is in the title.
        QCOMPARE(F->windowTitle(), QStringLiteral("Veltrano Skiftra"));
    }

    // Closing a case compacts its file, unless a leftover compaction file is in the way.
    void closeCompacts()
    {
        const QString file = Case(QStringLiteral("Ekberg.skf"));
        // Adding and dropping a 200000-byte blob leaves free pages, which SQLite keeps in the file
        // until it is compacted.
        TEditorFixture::MakeCase(
            file, QStringLiteral("CREATE TABLE Skrap(x); INSERT INTO Skrap VALUES (randomblob(200000));"
                                 "DROP TABLE Skrap;"));
        // The free-page count is above zero before the open, so a count of 0 after the close shows
        // a compaction.
        QVERIFY(TEditorFixture::Value(file, QStringLiteral("PRAGMA freelist_count")).toInt() > 0);
        F->OpenDatabase(file);
        F->mCloseClick();
        // The close compacted the file in place, and no compaction file is left beside it.
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        QCOMPARE(TEditorFixture::Files(Fx.DataDir).filter(QStringLiteral("Ekberg")),
                 QStringList{QStringLiteral("Ekberg.skf")});

        // A leftover compaction file blocks the compaction; the case still closes.
        TEditorFixture::MakeCase(
            file, QStringLiteral("CREATE TABLE Skrap(x); INSERT INTO Skrap VALUES (randomblob(200000));"
                                 "DROP TABLE Skrap;"));
        // A file under the compaction file's name, with four known bytes.
        QFile blocker(Case(QStringLiteral("Ekberg.~kf")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("kvar");
        blocker.close();
        F->OpenDatabase(file);
        F->mCloseClick();
        // The close still succeeds, but the file keeps its free pages and the blocker its bytes.
        QVERIFY(!F->IsDatabaseOpen());
        QVERIFY(TEditorFixture::Value(file, QStringLiteral("PRAGMA freelist_count")).toInt() > 0);
        QCOMPARE(TEditorFixture::Bytes(Case(QStringLiteral("Ekberg.~kf"))), QByteArray("kvar"));
    }

    // A counter below the identifiers in use, or none, is raised to the highest one when the case
    // opens: a new asset never takes the identifier of another, whose property valuation it would
    // then share. A counter above them stays.
    void counterRaisedWhenOpened_data()
    {
        // The columns are the counter stored in SenasteID and the ID the next new asset must get.
        // The IDs in use are 10 and 40 in Tillg and 41 in Skuld, so the highest is 41. A NULL, low
        // or text counter gives 41 + 1 = 42, while a counter of 500 gives 501.
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("next");
        QTest::newRow("tom räknare") << QStringLiteral("NULL") << 42;
        QTest::newRow("för låg räknare") << QStringLiteral("3") << 42;
        QTest::newRow("räknare som text") << QStringLiteral("'tre'") << 42;
        QTest::newRow("högre räknare") << QStringLiteral("500") << 501;
    }
    // Opens a case with a given counter, adds an asset and checks its ID and the counter written
    // back.
    void counterRaisedWhenOpened()
    {
        QFETCH(QString, counter);
        QFETCH(int, next);
        const QString file = Case(QStringLiteral("Räknare.skf"));
        // Hus row 40 refers to Tillg row 40, the row that must keep its ID to itself.
        TEditorFixture::MakeCase(
            file,
            QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (10, 1, 'Bil', 100), "
                           "(40, 1, 'Villa', 3000000); INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) "
                           "VALUES (41, 1, 'Lån', 900000); INSERT INTO Hus (TillgID, Namn, Varde) VALUES "
                           "(40, 'Uppsala Kåbo 1:2', 3000000); UPDATE System SET SenasteID = %1")
                .arg(counter));
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        // A new Tillg row is appended and posted, and it receives its ID on posting.
        DM->TableTillg->Append();
        DM->TableTillgTillgang->SetAsString(QStringLiteral("Båt"));
        DM->TableTillg->Post();
        QCOMPARE(DM->TableTillgID->AsInteger(), next);
        F->mCloseClick();
        // Neither the open nor the close shows a dialog.
        QCOMPARE(dialogs.Calls.size(), 0);
        // Only the old asset has ID 40.
        QCOMPARE(
            TEditorFixture::Value(file, QStringLiteral("SELECT count(*) FROM Tillg WHERE ID = 40")).toInt(),
            1);
        // After the close, the stored counter equals the ID just given out.
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT SenasteID FROM System")).toInt(), next);
    }

    // The program ended between the two moves of an older compaction: the case's name is gone, its
    // original under the backup name and the compacted copy under the temporary name. The recent-files
    // list keeps it, and opening it from there brings the whole case back and says so.
    void caseBroughtBackFromInterruptedCompaction_data()
    {
        // The columns are whether the original sits under the backup name, what lies under the
        // compaction name ("copy", "damaged" or nothing), and the name the case is brought back
        // from (empty when it cannot be).
        QTest::addColumn<bool>("backup");  // the original under "Exempel.~~f"
        QTest::addColumn<QString>("temp"); // under "Exempel.~kf": "copy", "damaged" or none
        QTest::addColumn<QString>("from"); // the name the case comes back from; empty: none
        QTest::newRow("original och kopia")
            << true << QStringLiteral("copy") << QStringLiteral("Exempel.~~f");
        QTest::newRow("bara kopian") << false << QStringLiteral("copy") << QStringLiteral("Exempel.~kf");
        QTest::newRow("original och skadad kopia")
            << true << QStringLiteral("damaged") << QStringLiteral("Exempel.~~f");
        QTest::newRow("bara en skadad kopia") << false << QStringLiteral("damaged") << QString();
    }
    // Builds the files left by an interrupted compaction and checks the start label, the recovery
    // message, the restored bytes and what is left in the folder.
    void caseBroughtBackFromInterruptedCompaction()
    {
        QFETCH(bool, backup);
        QFETCH(QString, temp);
        QFETCH(QString, from);
        // The sample case from the program folder is the starting point, so its known total can be
        // checked after recovery.
        const QString sample = QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf");
        const QString file = Case(QStringLiteral("Exempel.skf"));
        TEditorFixture::MakeCase(file, QString(), sample);
        const QByteArray original = TEditorFixture::Bytes(file);
        {
            // A connection of its own, scoped so it is closed before the copy's bytes are read.
            TSqlDatabase db;
            db.Open(file);
            // VACUUM INTO writes a compacted copy of the case under the compaction name.
            db.Execute(QStringLiteral("VACUUM INTO ?"), {Case(QStringLiteral("Exempel.~kf"))});
        }
        const QByteArray compacted = TEditorFixture::Bytes(Case(QStringLiteral("Exempel.~kf")));
        // A damaged copy is the first half of the compacted bytes.
        if (temp == QLatin1String("damaged"))
            WriteFile(Case(QStringLiteral("Exempel.~kf")), compacted.left(compacted.size() / 2));
        // With a backup, the original moves to the backup name. Without one it is deleted, so
        // nothing remains under the case's own name.
        if (backup)
            QVERIFY(QFile::rename(file, Case(QStringLiteral("Exempel.~~f"))));
        else
            QVERIFY(QFile::remove(file));
        // The leftover files, which the unrecoverable row must leave exactly as they are.
        const QStringList left = TEditorFixture::Files(Fx.DataDir).filter(QStringLiteral("Exempel"));
        // The recent-files list holds only this case, written as UTF-8 with CRLF, and the settings
        // are written after it.
        WriteFile(Case(QStringLiteral("Skiftra.mru")), file.toUtf8() + "\r\n");
        Fx.WriteSettings();

        TRecordingDialogs dialogs;
        dialogs.UnqueuedAnswer = mrOk;
        F->show();
        // The start label shows the case while it can be brought back, and stays empty when only a
        // damaged copy is left. QTRY waits for the label to be filled after show.
        QTRY_COMPARE(F->FrameStart1->StartLabel1->text(),
                     from.isEmpty() ? QString() : QStringLiteral("Exempel.skf"));
        // Nothing usable remains, so the open fails with a message about a file that does not
        // exist, and the leftovers stay untouched.
        if (from.isEmpty()) {
            F->OpenDatabase(file);
            QVERIFY(!F->IsDatabaseOpen());
            QCOMPARE(dialogs.Messages().size(), 1);
            QVERIFY2(dialogs.Messages()[0].Text.contains(QStringLiteral("finns inte")),
                     qPrintable(dialogs.Messages()[0].Text));
            QCOMPARE(TEditorFixture::Files(Fx.DataDir).filter(QStringLiteral("Exempel")), left);
            return;
        }
        // The File-menu action for the case. Triggering it opens the case from the list.
        QAction* recent = TEditorFixture::RecentFileAction(F.get(), file);
        QVERIFY(recent);
        recent->trigger();
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(dialogs.Messages().size(), 1);
        // A single message names both the case and the file it was restored from.
        QCOMPARE(dialogs.Messages()[0].Text,
                 QStringLiteral("Skiftraen \"%1\" stängdes inte färdigt förra gången. Den har återställts "
                                "från arbetskopian \"%2\".")
                     .arg(file, Case(from)));
        // The restored case gives the same GetSumma total as the intact sample gives in the crash
        // tests below.
        QCOMPARE(DM->GetSumma(ggTillgP2), 4131300.0);
        // Only the case's own name remains among the data folder's files containing "Exempel".
        QCOMPARE(TEditorFixture::Files(Fx.DataDir).filter(QStringLiteral("Exempel")),
                 QStringList{QStringLiteral("Exempel.skf")});
        // A restored backup is the original byte for byte, and a restored copy is the compacted
        // copy.
        QCOMPARE(TEditorFixture::Bytes(file), backup ? original : compacted);
        F->mCloseClick();
        // Closing the recovered case adds no message, and the case still heads the list.
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(MruLines().value(0), file);
    }

    // A process killed at any step of a close (its compaction), a conversion or a Save As leaves the
    // case whole under its name, and the window opens it with every row.
    void killedDuringFileOperation_data()
    {
        // The columns are the operation the child process runs and the step at which it ends
        // itself.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("step");
        QTest::newRow("stängning, kopian skriven")
            << QStringLiteral("close") << QStringLiteral("compact-copied");
        QTest::newRow("stängning, kopian på plats")
            << QStringLiteral("close") << QStringLiteral("compact-replaced");
        QTest::newRow("konvertering, kopian byggd")
            << QStringLiteral("convert") << QStringLiteral("convert-built");
        QTest::newRow("konvertering, kopian på plats")
            << QStringLiteral("convert") << QStringLiteral("convert-replaced");
        QTest::newRow("spara som, i stängningen")
            << QStringLiteral("saveas") << QStringLiteral("compact-copied");
        QTest::newRow("spara som, stängd") << QStringLiteral("saveas") << QStringLiteral("saveas-closed");
        QTest::newRow("spara som, skriven") << QStringLiteral("saveas") << QStringLiteral("saveas-written");
    }
    // Runs a child process that crashes at a chosen step of a file operation, then checks every
    // file name that holds the case and opens it.
    void killedDuringFileOperation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, step);
        const QString sample = QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf");
        const QString file = Case(QStringLiteral("Exempel.skf"));
        const QString target = Case(QStringLiteral("Berg.skf"));
        // Only the conversion run starts from version 1099, so that the child's open converts.
        TEditorFixture::MakeCase(file,
                                 operation == QLatin1String("convert")
                                     ? QStringLiteral("UPDATE System SET Version = 1099")
                                     : QString(),
                                 sample);
        // The number of Tillg rows before the child runs.
        const int assets = TEditorFixture::Value(file, QStringLiteral("SELECT count(*) FROM Tillg")).toInt();

        // The child's error output goes to this process, so its messages appear in the test log.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child receives the program folder, the operation, the step, the case and the Save As
        // name.
        child.start(QStringLiteral(SKIFTRA_CASECRASH), {Fx.ProgramFolder, operation, step, file, target});
        QVERIFY(child.waitForFinished(120000));
        // The child must end by crashing at its step, not by exiting.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // Every name that holds the case holds it whole: the one it had, and the one Save As gave it.
        for (const QString& name : {file, target}) {
            // The Save As name is checked only if the child got as far as creating it.
            if (name == target && !QFileInfo::exists(target))
                continue;
            // Both the integrity check and the row count are taken on a connection of the
            // fixture's own.
            QCOMPARE(TEditorFixture::Value(name, QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            const int rows =
                TEditorFixture::Value(name, QStringLiteral("SELECT count(*) FROM Tillg")).toInt();
            // The count may be one higher, for a row the child may have added before crashing.
            QVERIFY2(rows == assets || rows == assets + 1, qPrintable(name));
        }
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        // The case opens, and on failure the first message's text is shown.
        QVERIFY2(F->IsDatabaseOpen(), qPrintable(dialogs.Messages().value(0).Text));
        QCOMPARE(DM->GetSumma(ggTillgP2), 4131300.0);
        F->mCloseClick();
        // Neither the open nor the close asks anything or reports an error.
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // The same, killed at moments chosen at random while the case is edited and closed again and
    // again.
    void killedAtRandomMoments()
    {
        // The same sample case as the single-step crashes.
        const QString sample = QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf");
        const QString file = Case(QStringLiteral("Exempel.skf"));
        TEditorFixture::MakeCase(file, QString(), sample);
        // The rows the child adds are left out and the rest are ordered by ID, so the string
        // compares only the sample's own rows and does not depend on storage order.
        const QString sampleRows =
            QStringLiteral("SELECT group_concat(ID || ':' || Varde) FROM (SELECT * FROM Tillg "
                           "WHERE Tillgang <> 'Tillagd före kraschen' ORDER BY ID)");
        const QString rows = TEditorFixture::Value(file, sampleRows).toString();
        // Eight rounds, each with a new child working on the same file that the previous round
        // left.
        for (int round = 0; round < 8; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QStringLiteral(SKIFTRA_CASECRASH),
                        {Fx.ProgramFolder, QStringLiteral("loop"), QStringLiteral("-"), file});
            // The first output from the child is the sign that its loop is running.
            QVERIFY(child.waitForReadyRead(120000));
            // The kill moment is drawn from 0 to 399 ms after that output.
            const int moment = QRandomGenerator::global()->bounded(400);
            QThread::msleep(ulong(moment));
            // On Unix, QProcess::kill sends SIGKILL, so the child gets no chance to tidy up.
            child.kill();
            QVERIFY(child.waitForFinished(60000));
            // Round and moment go into each failure message, so a failing run can be traced to its
            // timing.
            const QString where = QStringLiteral("Runda %1, efter %2 ms").arg(round).arg(moment);
            // After every kill, the case exists under its name, passes the integrity check and
            // still holds the sample's rows unchanged.
            QVERIFY2(QFileInfo::exists(file), qPrintable(where));
            QVERIFY2(TEditorFixture::Value(file, QStringLiteral("PRAGMA integrity_check")).toString() ==
                         QLatin1String("ok"),
                     qPrintable(where));
            QVERIFY2(TEditorFixture::Value(file, sampleRows).toString() == rows, qPrintable(where));
            // A compaction stopped before its rename leaves its copy, which would block the next one.
            QFile::remove(Case(QStringLiteral("Exempel.~kf")));
        }
    }

    // Closing the window asks about an untitled case; Cancel keeps the window and the case.
    void closingWindowAsksForUntitled()
    {
        // An untitled case in a shown window, closed through the window itself rather than the
        // File menu.
        TRecordingDialogs dialogs;
        F->mNewClick();
        F->show();
        dialogs.Answers.enqueue(mrCancel);
        // Cancel makes close() return false, and the window, the case and the settings object all
        // remain.
        QVERIFY(!F->close());
        QVERIFY(F->isVisible());
        QVERIFY(F->IsDatabaseOpen());
        QVERIFY(AppSettings != nullptr);
        // With No, the window closes, the case is closed, AppSettings is cleared and the untitled
        // file is removed.
        dialogs.Answers.enqueue(mrNo);
        QVERIFY(F->close());
        QVERIFY(!F->IsDatabaseOpen());
        QVERIFY(AppSettings == nullptr);
        QVERIFY(!QFile::exists(Case(QStringLiteral("Skiftra1.skf"))));
    }

    // A command that arrives while an open repaints the window (a New or Open key pressed twice) is
    // not run: it would open another file under the first one's name.
    void commandDuringOpen_data()
    {
        // A second New, an Open, or a click on a recent-file label.
        QTest::addColumn<QString>("command");
        QTest::newRow("Ny") << QStringLiteral("new");
        QTest::newRow("Öppna") << QStringLiteral("open");
        QTest::newRow("senaste fil") << QStringLiteral("recent");
    }
    // Queues a second command behind an open and checks that it leaves the first open's case, name
    // and files as they were.
    void commandDuringOpen()
    {
        QFETCH(QString, command);
        const QString other = Case(QStringLiteral("Annan.skf"));
        TEditorFixture::MakeCase(other);
        TRecordingDialogs dialogs;
        dialogs.FileAnswers.enqueue(other);
        // The label's tooltip points at the other case, so a label click would open it.
        F->FrameStart1->StartLabel1->setToolTip(other);
        // Queued, so the command runs only when the event loop processes events: during New, which
        // repaints the window, or at the processEvents that follows.
        QMetaObject::invokeMethod(
            F.get(),
            [this, command] {
                if (command == QLatin1String("new"))
                    F->mNewClick();
                else if (command == QLatin1String("open"))
                    F->mOpenClick();
                else
                    F->FrameStart1StartLabelClick(F->FrameStart1->StartLabel1);
            },
            Qt::QueuedConnection);
        // The first command. The queued one gets its chance during this call or right after it.
        F->mNewClick();
        QCoreApplication::processEvents();
        const QString untitled = Case(QStringLiteral("Skiftra1.skf"));
        QVERIFY(F->IsDatabaseOpen());
        QVERIFY(F->IsUntitled());
        QCOMPARE(F->CaseFileName(), untitled);
        // The connection's file and the window's case name agree on the untitled file.
        QCOMPARE(DM->ADOConnection->FileName(), untitled);
        QCOMPARE(F->PageControl->currentIndex(), 1);
        // Only the other case and one untitled file exist: the queued command made no file of its
        // own and opened nothing.
        QCOMPARE(TEditorFixture::Files(Fx.DataDir).filter(QStringLiteral(".skf")),
                 (QStringList{QStringLiteral("Annan.skf"), QStringLiteral("Skiftra1.skf")}));
        // No message was shown either.
        QCOMPARE(dialogs.Messages().size(), 0);
    }

    // A close request that arrives while an open repaints the window waits until the open is done.
    void closeDuringOpen()
    {
        // Queues a close of the shown window behind the open.
        const QString file = Case(QStringLiteral("Ek.skf"));
        TEditorFixture::MakeCase(file);
        TRecordingDialogs dialogs;
        F->show();
        // Qt::QueuedConnection lets the close run only once events are processed, which may be
        // during the open.
        QMetaObject::invokeMethod(F.get(), &QWidget::close, Qt::QueuedConnection);
        F->OpenDatabase(file);
        // When the open returns, the case is open and the settings are still there: the close has
        // not cut in.
        QVERIFY(F->IsDatabaseOpen());
        QVERIFY(AppSettings != nullptr);
        // QTRY runs the event loop until the queued close has hidden the window.
        QTRY_VERIFY(!F->isVisible());
        // The window's close also closed the case, cleared AppSettings and put the case at the
        // head of the recent-files list.
        QVERIFY(!F->IsDatabaseOpen());
        QVERIFY(AppSettings == nullptr);
        QCOMPARE(MruLines().value(0), file);
    }

    // A save that fails on closing keeps the window open, with its settings and its case, when the
    // user does not choose to close without saving.
    void failedSaveOnClosingKeepsWindow()
    {
        // A case whose Person1 row can be opened and edited, but not updated once the trigger
        // below is in place.
        const QString file = Case(QStringLiteral("Låst.skf"));
        TEditorFixture::MakeCase(file, QStringLiteral("INSERT INTO Person1 (ID, Namn) VALUES (1, 'Anna');"));
        TRecordingDialogs dialogs;
        // OK answers the save error, and No answers the question whether to close without saving.
        dialogs.Answers << mrOk << mrNo;
        F->OpenDatabase(file);
        // Refused in a file that is opened; a write that fails later, as on a full disk.
        {
            // The trigger is added on a connection of its own after the window has opened the
            // file, so the refusal comes when the edit is written.
            TSqlDatabase db;
            db.Open(file);
            db.Execute(QStringLiteral("CREATE TRIGGER nej BEFORE UPDATE ON Person1 BEGIN "
                                      "SELECT RAISE(ABORT, 'skrivskyddad rad'); END"));
        }
        F->show();
        // An edit that is left pending, which the close will try to save.
        DM->TablePerson1->Edit();
        DM->TablePerson1->FieldByName(QStringLiteral("Namn"))->SetAsString(QStringLiteral("Annika"));
        // Because the close is refused, the window stays visible with its settings and case.
        QVERIFY(!F->close());
        QVERIFY(F->isVisible());
        QVERIFY(AppSettings != nullptr);
        QVERIFY(F->IsDatabaseOpen());
        // The error, then the question whether to close without saving, answered Nej.
        QCOMPARE(dialogs.Messages().size(), 2);
        // The first message carries the trigger's text, and the second asks a Yes/No question.
        QVERIFY(dialogs.Messages()[0].Text.contains(QStringLiteral("skrivskyddad rad")));
        QCOMPARE(dialogs.Messages()[1].Buttons, mbYes | mbNo);
        // The settings object still gives the program folder, with a trailing slash, as its
        // executable folder.
        QCOMPARE(AppSettings->GetExeDir(), Fx.ProgramFolder + QLatin1Char('/'));
        // Once the pending edit is cancelled, nothing is left to save, so the close goes through
        // and the settings are cleared.
        DM->TablePerson1->Cancel();
        QVERIFY(F->close());
        QVERIFY(AppSettings == nullptr);
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestCaseFile, with init
// and cleanup around each.
QTEST_MAIN(TestCaseFile)
#include "tst_casefile.moc"
