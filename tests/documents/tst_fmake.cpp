// The document dialog over real template folders (the user's and the program's), a real case file
// and address book, and stand-in word processors: the companion one in the program folder, and
// the desktop's program for RTF files in a temporary desktop configuration.
#include "MergeFixture.h"

#include "documents/Fmake.h"
#include "documents/ordbehandlare.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Process.h"
#include "tests/common/DesktopRtfProgram.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/StandInLog.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

const QString StandIn = QStringLiteral(SKIFTRA_BINARY_DIR "/tests/documents/recordargs");

// The first argument the desktop's RTF program is started with, so that a test can tell it from
// the companion word processor.
const QString RtfAppMark = QStringLiteral("rtfapp");

// The names every subfolder of both template folders gets in the listing test.
const QStringList UserNames{QStringLiteral("Avtal.rtf"), QStringLiteral("Mitt Sidhuvud.rtf"),
                            QStringLiteral("Översikt.rtf"), QStringLiteral("anteckning.txt"),
                            QStringLiteral(".dold.rtf")};
const QStringList ProgramNames{QStringLiteral("AVTAL.rtf"), QStringLiteral("SIDHUVUD.rtf"),
                               QStringLiteral("Kallelse.rtf"), QStringLiteral("Zeta.RTF")};
const QStringList SubFolders{QStringLiteral("Skiftra"), QStringLiteral("Persondokument"),
                             QStringLiteral("Adressdokument")};

// Prints the addressee's fields, one a line.
const QStringList LetterLines{QStringLiteral("[A1]"), QStringLiteral("[A2]"), QStringLiteral("[A3]"),
                              QStringLiteral("[A4]"), QStringLiteral("[A5]"), QStringLiteral("slut")};

class TFailingWordServer : public TOleServer
{
public:
    std::shared_ptr<TOleObject> CreateOleObject(const QString&) override
    {
        throw EOleError(QStringLiteral("Ordbehandlaren kunde inte startas."));
    }
};

QStringList Texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList SelectedTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    }
    return out;
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMake : public QObject
{
    Q_OBJECT

    QTemporaryDir Root;
    QString LogFile;

    // The case, the settings (the user template folder "mallar" in the fixture's folder, the
    // temporary-files folder "tmp", the desktop's RTF program as the chosen word processor), the
    // program folder with the companion stand-in, and an address book holding the given rows.
    std::unique_ptr<TMergeFixture> Fixture(const QString& sql = BaseCaseSql, const QStringList& settings = {},
                                           const QStringList& book = {})
    {
        auto fx =
            std::make_unique<TMergeFixture>(sql, QStringList{QStringLiteral("Ordbehandlare=1")} + settings);
        const QString program = fx->Path(QStringLiteral("program"));
        QDir().mkpath(program);
        SetProgramDir(program);
        AppSettings->SetExeDir(program);
        AppSettings->SetTmp(fx->Path(QStringLiteral("tmp")));
        QDir().mkpath(fx->Path(QStringLiteral("tmp")));
        const QString pennix = program + QStringLiteral("/Pennix.exe");
        QFile::copy(StandIn, pennix);
        QFile::setPermissions(pennix, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString bookFile = fx->Path(QStringLiteral("Adress.was"));
        QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/Adress.was"), bookFile);
        QFile::setPermissions(bookFile, QFile::ReadOwner | QFile::WriteOwner);
        if (!book.isEmpty()) {
            TSqlDatabase db;
            db.Open(bookFile);
            int id = 1;
            for (const QString& row : book) {
                const QStringList f = row.split(QLatin1Char('|'));
                db.Execute(QStringLiteral(
                               "INSERT INTO Adress (ID, Namn, Adress, Postnr, Ort) VALUES (?, ?, ?, ?, ?)"),
                           {id++, f.value(0), f.value(1), f.value(2), f.value(3)});
            }
            db.Close();
        }
        DM->ADOConnectionAdress->SetFileName(bookFile);
        QFile::remove(LogFile);
        return fx;
    }

    static std::unique_ptr<TFormMake> Dialog()
    {
        auto dialog = std::make_unique<TFormMake>();
        dialog->show();
        return dialog;
    }

    // Shows a page as the user does, by a click on its tab.
    static void ShowPage(TFormMake* dialog, int index)
    {
        QTabBar* bar = dialog->PageControl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(dialog->PageControl->currentIndex(), index);
    }

    static void Generate(TFormMake* dialog) { QTest::mouseClick(dialog->ButtonMake, Qt::LeftButton); }

    // The arguments of the started stand-in, or nullopt when none was started within the time.
    std::optional<QStringList> Received(int waitMs = 10000) { return WaitForStandInArgs(LogFile, waitMs); }

    static void WriteTemplates(const QString& folder, const QStringList& names, const QByteArray& body)
    {
        for (const QString& sub : SubFolders) {
            for (const QString& name : names)
                WriteFile(folder + QLatin1Char('/') + sub + QLatin1Char('/') + name, body);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Root.isValid());
        QVERIFY(QFile::exists(StandIn));
        LogFile = Root.filePath(QStringLiteral("args.log"));
        qputenv("SKIFTRA_STANDIN_LOG", LogFile.toLocal8Bit());
        MakeDesktopRtfProgram(Root.path(), StandIn, RtfAppMark);
    }

    void cleanup()
    {
        SetOleServer(nullptr);
        SetProgramDir(QString());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A user template hides a program template whose name differs only in letter case; header and
    // footer files, other extensions, hidden files and folders are not offered; the lists are in
    // Swedish order and each path stays beside its name.
    void listsTemplatesOfBothFolders()
    {
        auto fx = Fixture();
        const QByteArray body = RtfFromLines({QStringLiteral("mall")});
        WriteTemplates(fx->Path(QStringLiteral("mallar")), UserNames, body);
        WriteTemplates(fx->Path(QStringLiteral("program/Mallar")), ProgramNames, body);
        QDir().mkpath(fx->Path(QStringLiteral("mallar/Skiftra/mapp.rtf")));
        auto dialog = Dialog();
        for (int page = 0; page < 3; ++page) {
            ShowPage(dialog.get(), page);
            const QString sub = SubFolders[page];
            const QStringList expected{QStringLiteral("Avtal"), QStringLiteral("Kallelse"),
                                       QStringLiteral("Zeta"), QStringLiteral("Översikt")};
            const QStringList paths{fx->Path(QStringLiteral("mallar/%1/Avtal.rtf").arg(sub)),
                                    fx->Path(QStringLiteral("program/Mallar/%1/Kallelse.rtf").arg(sub)),
                                    fx->Path(QStringLiteral("program/Mallar/%1/Zeta.RTF").arg(sub)),
                                    fx->Path(QStringLiteral("mallar/%1/Översikt.rtf").arg(sub))};
            const QListWidget* list = page == 0   ? dialog->ListBoxDoc
                                      : page == 1 ? dialog->ListBoxPerson
                                                  : dialog->ListBoxAddress;
            const QStringList& listed = page == 0   ? dialog->DocPaths()
                                        : page == 1 ? dialog->PersonPaths()
                                                    : dialog->AddressPaths();
            QCOMPARE(Texts(list), expected);
            QCOMPARE(listed, paths);
        }
    }

    void preselection_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const char* keys[] = {"SkiftraMall", "PersondokumentMall", "AdressdokumentMall"};
        for (int page = 0; page < 3; ++page) {
            QTest::addRow("%s med annan skiftläge", keys[page])
                << page << QStringLiteral("kallelse.RTF") << QStringLiteral("Kallelse");
            QTest::addRow("%s saknas", keys[page]) << page << QString() << QStringLiteral("Avtal");
        }
        QTest::newRow("fyra tecken") << 0 << QStringLiteral("Zeta") << QStringLiteral("Avtal");
        QTest::newRow("okänd mall") << 0 << QStringLiteral("Okänd.rtf") << QStringLiteral("Avtal");
        QTest::newRow("annan ändelse") << 0 << QStringLiteral("ZETA.doc") << QStringLiteral("Zeta");
        QTest::newRow("svenska bokstäver")
            << 0 << QStringLiteral("ÖVERSIKT.rtf") << QStringLiteral("Översikt");
    }

    // The key of each page names its template by file name; anything else takes the first.
    void preselection()
    {
        QFETCH(int, page);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const char* keys[] = {"SkiftraMall", "PersondokumentMall", "AdressdokumentMall"};
        QStringList settings;
        if (!value.isEmpty())
            settings << QLatin1String(keys[page]) + QLatin1Char('=') + value;
        auto fx = Fixture(BaseCaseSql, settings);
        const QByteArray body = RtfFromLines({QStringLiteral("mall")});
        WriteTemplates(fx->Path(QStringLiteral("mallar")),
                       {QStringLiteral("Avtal.rtf"), QStringLiteral("Zeta.rtf")}, body);
        WriteTemplates(fx->Path(QStringLiteral("program/Mallar")),
                       {QStringLiteral("Kallelse.rtf"), QStringLiteral("Översikt.rtf")}, body);
        auto dialog = Dialog();
        ShowPage(dialog.get(), page);
        const QListWidget* list = page == 0   ? dialog->ListBoxDoc
                                  : page == 1 ? dialog->ListBoxPerson
                                              : dialog->ListBoxAddress;
        QCOMPARE(list->currentItem() ? list->currentItem()->text() : QString(), expected);
        QCOMPARE(SelectedTexts(list), QStringList{expected});
    }

    void persons_data()
    {
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("letter");
        QTest::newRow("båda, i tabellernas ordning")
            << QStringLiteral("Örjan Berg") << QStringLiteral("Anna Berg")
            << QStringList{QStringLiteral("Örjan Berg"), QStringLiteral("Anna Berg")}
            << QStringLiteral("Örjan Berg\nStorgatan 1\nc/o Lind\n111 22\nStockholm\nslut");
        QTest::newRow("en med ett tecken")
            << QStringLiteral("Ö") << QStringLiteral("Al") << QStringList{QStringLiteral("Al")}
            << QStringLiteral("Al\nLillgatan 2\n222 33\nMalmö\nslut");
        QTest::newRow("ett och inget tecken")
            << QStringLiteral("A") << QString() << QStringList{QStringLiteral("Allmän")}
            << QStringLiteral("Allmän\nslut");
        // One character outside the basic plane is still one character.
        QTest::newRow("ett tecken utanför BMP")
            << QString::fromUcs4(U"\U0001D504") << QStringLiteral("B")
            << QStringList{QStringLiteral("Allmän")} << QStringLiteral("Allmän\nslut");
    }

    // The persons of the case with at least two characters in their names, else "Allmän"; the
    // first is preselected and a letter goes to it.
    void persons()
    {
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(QStringList, listed);
        QFETCH(QString, letter);
        const QString sql =
            QStringLiteral(
                "INSERT INTO Person1 (ID, Namn, Adress1, Adress2, Postnr, Ort) VALUES (1, '%1', "
                "'Storgatan 1', 'c/o Lind', '111 22', 'Stockholm');"
                "INSERT INTO Person2 (ID, Namn, Adress1, Postnr, Ort) VALUES (2, '%2', 'Lillgatan 2', "
                "'222 33', 'Malmö');")
                .arg(name1, name2);
        auto fx = Fixture(sql);
        WriteFile(fx->Path(QStringLiteral("mallar/Persondokument/Brev.rtf")), RtfFromLines(LetterLines));
        auto dialog = Dialog();
        ShowPage(dialog.get(), 1);
        QVERIFY(dialog->ButtonSelectAll->isVisible());
        QCOMPARE(Texts(dialog->ListBoxNames), listed);
        QCOMPARE(dialog->ListBoxNames->currentRow(), 0);
        QCOMPARE(SelectedTexts(dialog->ListBoxNames), QStringList{listed.first()});
        Generate(dialog.get());
        const auto args = Received();
        QVERIFY(args.has_value());
        QCOMPARE(*args, (QStringList{RtfAppMark, dialog->OutputFile()}));
        QCOMPARE(BodyText(dialog->OutputFile()), letter);
        QVERIFY(fx->Messages().isEmpty());
    }

    // The address book's entries in Swedish order, those of fewer than two characters left out, the
    // first preselected; "&Markera alla" makes one letter for each, in the list's order.
    void addressBook()
    {
        auto fx = Fixture(BaseCaseSql, {},
                          {QStringLiteral("Östen Ek|Byvägen 3|333 44|Ystad"),
                           QStringLiteral("bertil Åberg|Torget 1||Visby"), QStringLiteral("B|Gränd 1|1|X"),
                           QStringLiteral("Anna Lind|Kajen 2|555 66|Luleå")});
        WriteFile(fx->Path(QStringLiteral("mallar/Adressdokument/Brev.rtf")),
                  RtfFromLines({QStringLiteral("[A1], [A2], [A3][A4] [A5]")}));
        auto dialog = Dialog();
        QVERIFY(!dialog->ButtonSelectAll->isVisible());
        ShowPage(dialog.get(), 2);
        QVERIFY(dialog->ButtonSelectAll->isVisible());
        const QStringList sorted{QStringLiteral("Anna Lind"), QStringLiteral("bertil Åberg"),
                                 QStringLiteral("Östen Ek")};
        QCOMPARE(Texts(dialog->ListBoxAddresses), sorted);
        QCOMPARE(SelectedTexts(dialog->ListBoxAddresses), QStringList{QStringLiteral("Anna Lind")});
        // The book is not kept open.
        QVERIFY(!DM->ADOConnectionAdress->Connected());

        Generate(dialog.get());
        QVERIFY(Received().has_value());
        QCOMPARE(BodyText(dialog->OutputFile()), QStringLiteral("Anna Lind, Kajen 2, 555 66 Luleå"));

        QTest::mouseClick(dialog->ButtonSelectAll, Qt::LeftButton);
        QCOMPARE(SelectedTexts(dialog->ListBoxAddresses), sorted);
        Generate(dialog.get());
        QVERIFY(Received().has_value());
        QCOMPARE(BodyText(dialog->OutputFile()), QStringLiteral("Anna Lind, Kajen 2, 555 66 Luleå\n"
                                                                "bertil Åberg, Torget 1,  Visby\n"
                                                                "Östen Ek, Byvägen 3, 333 44 Ystad"));

        // With entries on the page but none highlighted, a series without letters is still handed off.
        dialog->ListBoxAddresses->clearSelection();
        QVERIFY(dialog->ListBoxAddresses->currentRow() >= 0);
        Generate(dialog.get());
        QVERIFY(Received().has_value());
        QCOMPARE(BodyText(dialog->OutputFile()), QString());
    }

    void emptyAddressBookGivesGeneralEntry()
    {
        auto fx = Fixture(BaseCaseSql, {}, {QStringLiteral("X|Gatan 1|1|Y")});
        auto dialog = Dialog();
        ShowPage(dialog.get(), 2);
        QCOMPARE(Texts(dialog->ListBoxAddresses), QStringList{QStringLiteral("Allmän")});
        QCOMPARE(SelectedTexts(dialog->ListBoxAddresses), QStringList{QStringLiteral("Allmän")});
        // A page without templates makes nothing.
        Generate(dialog.get());
        QVERIFY(!Received(500).has_value());
        QVERIFY(fx->Messages().isEmpty());
    }

    // The three page tabs stand whole beside each other, whichever page is shown.
    void pageTabsShowWhole()
    {
        auto fx = Fixture();
        auto dialog = Dialog();
        const QTabBar* bar = dialog->PageControl->tabBar();
        for (int page : {0, 2, 1}) {
            ShowPage(dialog.get(), page);
            QVERIFY2(bar->tabRect(0).left() >= 0 && bar->tabRect(2).right() < bar->width(),
                     qPrintable(QStringLiteral("%1..%2 of %3")
                                    .arg(bar->tabRect(0).left())
                                    .arg(bar->tabRect(2).right())
                                    .arg(bar->width())));
        }
    }

    // Names and addresses with characters outside Windows-1252, from the case's persons and from the
    // address book, come out whole in the document.
    void unicodeNamesReachDocument()
    {
        const QString person = QStringLiteral("Łukasz Żółć");
        const QString personCity = QStringLiteral("Łódź");
        const QString entry = QStringLiteral("Nguyễn Thị Ánh");
        const QString entryStreet = QStringLiteral("Phố Huế 12 ☎");
        auto fx = Fixture(QStringLiteral("INSERT INTO Person1 (ID, Namn, Adress1, Postnr, Ort) VALUES "
                                         "(1, '%1', 'ul. Śląska 3', '90-001', '%2');")
                              .arg(person, personCity),
                          {}, {entry + QLatin1Char('|') + entryStreet + QStringLiteral("|100 00|Hà Nội")});
        const QByteArray letter =
            RtfFromLines({QStringLiteral("[A1]"), QStringLiteral("[A2]"), QStringLiteral("[A5]")});
        WriteFile(fx->Path(QStringLiteral("mallar/Persondokument/Brev.rtf")), letter);
        WriteFile(fx->Path(QStringLiteral("mallar/Adressdokument/Brev.rtf")), letter);
        auto dialog = Dialog();
        ShowPage(dialog.get(), 1);
        QCOMPARE(Texts(dialog->ListBoxNames), QStringList{person});
        Generate(dialog.get());
        QVERIFY(Received().has_value());
        QCOMPARE(BodyText(dialog->OutputFile()), person + QStringLiteral("\nul. Śląska 3\n") + personCity);
        ShowPage(dialog.get(), 2);
        QCOMPARE(Texts(dialog->ListBoxAddresses), QStringList{entry});
        Generate(dialog.get());
        QVERIFY(Received().has_value());
        QCOMPARE(BodyText(dialog->OutputFile()),
                 entry + QLatin1Char('\n') + entryStreet + QStringLiteral("\nHà Nội"));
        // Written as Unicode, not as question marks in the document's code page.
        QVERIFY(!Bytes(dialog->OutputFile()).contains("Nguy?n"));
        QVERIFY(fx->Messages().isEmpty());
    }

    void flags_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("handOff"); // the arguments after the file; "rtfapp" for the desktop's
        QTest::addColumn<bool>("extra");
        QTest::addColumn<bool>("checkBox");
        const QString plain = QStringLiteral("mallar");
        QTest::newRow("etikett") << plain << QStringLiteral("Etiketter.rtf")
                                 << QStringList{QStringLiteral("/l")} << false << false;
        QTest::newRow("etikett och _x")
            << plain << QStringLiteral("ETIKETT_X.rtf") << QStringList{QStringLiteral("/l")} << false << true;
        QTest::newRow("noextra") << plain << QStringLiteral("Brev NoExtra.rtf") << QStringList{RtfAppMark}
                                 << false << false;
        QTest::newRow("noextra och _x")
            << plain << QStringLiteral("Brev noextra_x.rtf") << QStringList{} << false << true;
        QTest::newRow("_x") << plain << QStringLiteral("Kryss_X.rtf") << QStringList{} << true << true;
        QTest::newRow("inget") << plain << QStringLiteral("Brev.rtf") << QStringList{RtfAppMark} << true
                               << false;
        QTest::newRow("mapp med _x") << QStringLiteral("mallar_x") << QStringLiteral("Brev.rtf")
                                     << QStringList{} << true << true;
        QTest::newRow("mapp med etikett") << QStringLiteral("etikett mallar") << QStringLiteral("Brev.rtf")
                                          << QStringList{QStringLiteral("/l")} << false << false;
    }

    // The template's whole path decides the header and formatting, the check boxes and which word
    // processor gets the letters.
    void flags()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QStringList, handOff);
        QFETCH(bool, extra);
        QFETCH(bool, checkBox);
        auto fx = Fixture(BaseCaseSql, {QStringLiteral("DocFont=Courier New")});
        AppSettings->SetMinaMallar(fx->Path(folder));
        WriteFile(fx->Path(folder + QStringLiteral("/Adressdokument/") + file),
                  RtfFromLines({QStringLiteral("[A1] ") + QChar(0x00A8) + QStringLiteral(" ja")}));
        auto dialog = Dialog();
        ShowPage(dialog.get(), 2);
        Generate(dialog.get());
        const auto args = Received();
        QVERIFY(args.has_value());
        QStringList expected{dialog->OutputFile()};
        if (handOff == QStringList{RtfAppMark})
            expected.prepend(RtfAppMark);
        else
            expected += handOff;
        QCOMPARE(*args, expected);
        const QByteArray doc = Bytes(dialog->OutputFile());
        QCOMPARE(doc.contains("Courier New"), extra);
        QCOMPARE(doc.contains("FORMCHECKBOX"), checkBox);
        QVERIFY(BodyText(dialog->OutputFile()).startsWith(QStringLiteral("Allmän")));
    }

    // A hand-off that fails is reported by the application's error box; the hourglass goes and the
    // next "&Generera" makes and hands off the document.
    void failedHandOffLeavesDialogWorking()
    {
        auto fx = Fixture();
        WriteFile(fx->Path(QStringLiteral("mallar/Skiftra/Avtal.rtf")),
                  RtfFromLines({QStringLiteral("[1.3]")}));
        auto dialog = Dialog();
        TFailingWordServer failing;
        SetOleServer(&failing);
        Generate(dialog.get());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(fx->Messages(), QStringList{QStringLiteral("Ordbehandlaren kunde inte startas.")});
        QVERIFY(!Received(300).has_value());
        QVERIFY(dialog->isVisible());

        SetOleServer(nullptr);
        QFile::remove(dialog->OutputFile());
        Generate(dialog.get());
        const auto args = Received();
        QVERIFY(args.has_value());
        QCOMPARE(*args, (QStringList{RtfAppMark, dialog->OutputFile()}));
        QCOMPARE(BodyText(dialog->OutputFile()), QStringLiteral("Anna Åsa Berg"));
    }

    // A template the case cannot fill: the engine's message, the document still handed off, the
    // hourglass gone, and the next template made at once.
    void failedMergeLeavesDialogWorking()
    {
        auto fx = Fixture();
        WriteFile(fx->Path(QStringLiteral("mallar/Skiftra/Avtal.rtf")),
                  RtfFromLines({QStringLiteral("[1.3]")}));
        const QString broken = fx->Path(QStringLiteral("mallar/Skiftra/Brutet.rtf"));
        WriteFile(broken, RtfFromLines({QStringLiteral("[99.1]")}));
        auto dialog = Dialog();
        QCOMPARE(Texts(dialog->ListBoxDoc), (QStringList{QStringLiteral("Avtal"), QStringLiteral("Brutet")}));
        QTest::mouseClick(dialog->ListBoxDoc->viewport(), Qt::LeftButton, {},
                          dialog->ListBoxDoc->visualItemRect(dialog->ListBoxDoc->item(1)).center());
        QCOMPARE(SelectedTexts(dialog->ListBoxDoc), QStringList{QStringLiteral("Brutet")});
        Generate(dialog.get());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(fx->Messages().contains(MsgTemplateStage));
        QVERIFY(Received().has_value());

        QTest::mouseClick(dialog->ListBoxDoc->viewport(), Qt::LeftButton, {},
                          dialog->ListBoxDoc->visualItemRect(dialog->ListBoxDoc->item(0)).center());
        Generate(dialog.get());
        QVERIFY(Received().has_value());
        QCOMPARE(BodyText(dialog->OutputFile()), QStringLiteral("Anna Åsa Berg"));
    }

    // A document that cannot be saved (the disk is full) is reported and not handed off: the word
    // processor would otherwise open the document made before it, of another template or case.
    void unsavedDocumentIsNotHandedOff_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("folder");
        QTest::newRow("dokument") << 0 << QStringLiteral("Skiftra");
        QTest::newRow("brevserie") << 2 << QStringLiteral("Adressdokument");
    }

    void unsavedDocumentIsNotHandedOff()
    {
        QFETCH(int, page);
        QFETCH(QString, folder);
        auto fx = Fixture();
        const QString dir = fx->Path(QStringLiteral("mallar/") + folder + QLatin1Char('/'));
        WriteFile(dir + QStringLiteral("Avtal.rtf"), RtfFromLines({QStringLiteral("[1.3]")}));
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("Rad %1 med [2.3]").arg(i);
        WriteFile(dir + QStringLiteral("Stor.rtf"), RtfFromLines(lines));
        auto dialog = Dialog();
        ShowPage(dialog.get(), page);
        QListWidget* templates = page == 0 ? dialog->ListBoxDoc : dialog->ListBoxAddress;
        Generate(dialog.get());
        QVERIFY(Received().has_value());
        const QByteArray before = Bytes(dialog->OutputFile());
        QVERIFY(!before.isEmpty());

        QTest::mouseClick(templates->viewport(), Qt::LeftButton, {},
                          templates->visualItemRect(templates->item(1)).center());
        QCOMPARE(SelectedTexts(templates), QStringList{QStringLiteral("Stor")});
        WithFileSizeLimit(before.size() + 200, [&] { Generate(dialog.get()); });
        QCOMPARE(fx->Messages(), QStringList{MsgSaveStage});
        QVERIFY(!Received(1000).has_value());
        QCOMPARE(Bytes(dialog->OutputFile()), before);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A damaged address book is reported once; the page keeps its templates, lists no entries and
    // makes nothing.
    void damagedAddressBook()
    {
        auto fx = Fixture();
        WriteFile(fx->Path(QStringLiteral("mallar/Adressdokument/Brev.rtf")),
                  RtfFromLines({QStringLiteral("[A1]")}));
        WriteFile(DM->ADOConnectionAdress->FileName(), QByteArray(4096, 'x'));
        auto dialog = Dialog();
        ShowPage(dialog.get(), 2);
        QCOMPARE(fx->Messages().size(), 1);
        QVERIFY(fx->Messages().first().contains(QStringLiteral("Adress.was")));
        QCOMPARE(Texts(dialog->ListBoxAddress), QStringList{QStringLiteral("Brev")});
        QCOMPARE(dialog->ListBoxAddresses->count(), 0);
        Generate(dialog.get());
        QVERIFY(!Received(500).has_value());
        ShowPage(dialog.get(), 0);
        ShowPage(dialog.get(), 2);
        QCOMPARE(fx->Messages().size(), 1);
        QVERIFY(!QApplication::overrideCursor());
    }
};

int main(int argc, char** argv)
{
    // The program's own application object: an exception that leaves a handler becomes its error box.
    TApplication app(argc, argv);
    TestMake test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fmake.moc"
