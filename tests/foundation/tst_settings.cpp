/*
 * Tests of TSettings, the INI-file store of the program's options, and of the folder helpers built
 * around the user's documents folder. everyKey writes each key from the Keys table in seven stored
 * states and compares the getter's result with a value derived from the key's kind. The remaining
 * tests cover the exact file text the setters produce, hand-edited files, line breaks inside
 * values, a read-only file, and which folders get created and when. init gives every test a fresh
 * home folder through the environment, so the documents folder and any created folders start out
 * absent.
 */
#include "foundation/DirUtils.h"
#include "foundation/Settings.h"
#include "tests/common/FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// How everyKey turns a stored text into the expected value: Integer accepts 1, 2 and hex 0x1F;
// Boolean is true only for '1'; RunOnce is the reverse; Text is taken as stored; and Folder falls
// back to a folder under documents when the key is absent or empty.
enum class TKind
{
    Integer,
    Boolean,
    RunOnce,
    Text,
    Folder
};

// One row of the key table: the name in the [Skiftra] section, the kind, the default, and a getter
// that reads the key through TSettings.
struct TKey
{
    const char* Name;
    TKind Kind;
    QVariant Default; // for folders: the folder below the documents folder
    // The getter returns a QVariant so that a single comparison serves every kind.
    std::function<QVariant(const TSettings&)> Get;
};

const QList<TKey>& Keys()
{
    // Built once, on the first call. everyKey_data and everyKey index the same list, so its order
    // fixes which key each row number refers to.
    static const QList<TKey> keys = {
        {"Debug", TKind::Boolean, false,
         [](const TSettings& s) {
             return QVariant(s.GetDebug());
         }},
        {"Basbelopp", TKind::Integer, 42400,
         [](const TSettings& s) {
             return QVariant(s.GetBasbelopp());
         }},
        {"RunOnce", TKind::RunOnce, true,
         [](const TSettings& s) {
             return QVariant(s.GetRunOnce());
         }},
        {"Ordbehandlare", TKind::Integer, 0,
         [](const TSettings& s) {
             return QVariant(s.GetWordprocessor());
         }},
        {"AnnanOrdbehandlare", TKind::Text, "",
         [](const TSettings& s) {
             return QVariant(s.GetOther());
         }},
        {"MinaMallar", TKind::Folder, "Veltrano Skiftra/Mallar",
         [](const TSettings& s) {
             return QVariant(s.GetMinaMallar());
         }},
        {"Tmp", TKind::Folder, "Veltrano Skiftra/Tmp",
         [](const TSettings& s) {
             return QVariant(s.GetTmp());
         }},
        {"Databas", TKind::Folder, "Veltrano Skiftra",
         [](const TSettings& s) {
             return QVariant(s.GetDB());
         }},
        {"CenterDialog", TKind::Integer, 1,
         [](const TSettings& s) {
             return QVariant(s.GetDialogPos());
         }},
        {"EnterAsTab", TKind::Boolean, false,
         [](const TSettings& s) {
             return QVariant(s.GetEnterAsTab());
         }},
        {"ZoomDialog", TKind::Integer, 0,
         [](const TSettings& s) {
             return QVariant(s.GetZoomDlg());
         }},
        {"HeaderFooter", TKind::Boolean, false,
         [](const TSettings& s) {
             return QVariant(s.GetHeaderFooter());
         }},
        {"WordMall", TKind::Text, "Normal.dot",
         [](const TSettings& s) {
             return QVariant(s.GetWordMall());
         }},
        {"Timtaxa", TKind::Integer, 0,
         [](const TSettings& s) {
             return QVariant(s.GetTimtaxa());
         }},
        {"DocFont", TKind::Text, "",
         [](const TSettings& s) {
             return QVariant(s.GetDocFont());
         }},
        {"FloatFormat", TKind::Text, "#,##0",
         [](const TSettings& s) {
             return QVariant(s.GetFloatFormat());
         }},
        {"Italic", TKind::Integer, 0,
         [](const TSettings& s) {
             return QVariant(s.GetItalic());
         }},
        {"SparaFont", TKind::Text, "",
         [](const TSettings& s) {
             // Keys without a getter of their own are read by name through GetStringValue.
             return QVariant(s.GetStringValue("SparaFont"));
         }},
        {"SkiftraMall", TKind::Text, "",
         [](const TSettings& s) {
             return QVariant(s.GetStringValue("SkiftraMall"));
         }},
        {"PersondokumentMall", TKind::Text, "",
         [](const TSettings& s) {
             return QVariant(s.GetStringValue("PersondokumentMall"));
         }},
        {"AdressdokumentMall", TKind::Text, "",
         [](const TSettings& s) {
             return QVariant(s.GetStringValue("AdressdokumentMall"));
         }},
        {"SkiftraSos", TKind::Text, "",
         [](const TSettings& s) {
             return QVariant(s.GetStringValue("SkiftraSos"));
         }},
    };
    return keys;
}

// The stored states of a key: no file, key absent, and the texts below.
const char* const States[] = {"no file", "absent", "", "1", "2", "0x1F", "abc"};

} // namespace

class TstSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyKey_data();
    void everyKey();
    void setters();
    void runOnce();
    void lineBreakStaysInItsLine();
    void readOnlyFile();
    void storedFolders();
    void defaultFoldersCreated();
    void documentsFromUserDirs();
    void documentsCannotBeMade();
    void programFolders();

private:
    // Replaced in every init, which deletes the previous test's temporary home.
    std::unique_ptr<QTemporaryDir> home;
    QString documents; // where the desktop's documents folder lies
    QString iniPath;
};

// Every test runs in a home folder of its own, without a documents folder and without xdg user
// folders, so that the documents folder is the home's "Documents".
void TstSettings::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    // HOME and XDG_CONFIG_HOME are set before any folder lookup. XDG_DOCUMENTS_DIR is cleared so
    // that only a user-dirs file written by a test, not the outer environment, can move the
    // documents folder.
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(".config")));
    qunsetenv("XDG_DOCUMENTS_DIR");
    documents = home->filePath("Documents");
    iniPath = home->filePath("Skiftra.ini");
}

void TstSettings::everyKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("state");
    // Seven states for each key, with rows named key=state, for example Timtaxa=0x1F.
    for (int k = 0; k < Keys().size(); ++k) {
        for (const char* state : States)
            QTest::addRow("%s=%s", Keys().at(k).Name, state) << k << QString::fromLatin1(state);
    }
}

void TstSettings::everyKey()
{
    QFETCH(int, key);
    QFETCH(QString, state);
    const TKey& k = Keys().at(key);
    // Even 'absent' writes a file: the section holds another key, and the key itself appears only
    // under a different section, where it must not be read.
    if (state == "absent")
        WriteAll(iniPath, "[Skiftra]\nAndraNyckeln=5\n[Annan]\n" + QByteArray(k.Name) + "=1\n");
    else if (state != "no file")
        WriteAll(iniPath, "[Skiftra]\n" + QByteArray(k.Name) + "=" + state.toUtf8() + "\n");
    // True whenever the key's own line is in the file, even when its value is empty.
    const bool stored = state != "no file" && state != "absent";

    QVariant expected;
    switch (k.Kind) {
    // Any other text, empty and 'abc' included, gives the default; for example Basbelopp=abc reads
    // as 42400.
    case TKind::Integer: {
        const QMap<QString, int> read = {{"1", 1}, {"2", 2}, {"0x1F", 31}};
        expected = read.value(state, k.Default.toInt());
        break;
    }
    // Only '1' is true, whether the key is absent or stored.
    case TKind::Boolean:
        expected = state == "1";
        break;
    // True until the stored text is exactly '1'; a stored '2' still reads as true.
    case TKind::RunOnce:
        expected = state != "1";
        break;
    // A stored empty text is kept rather than replaced by the default; for example WordMall= reads
    // as empty, not as Normal.dot.
    case TKind::Text:
        expected = stored ? state : k.Default.toString();
        break;
    // An empty stored folder counts as absent; for example Tmp= gives the documents folder joined
    // with the table's default below it.
    case TKind::Folder:
        expected = stored && !state.isEmpty() ? state : documents + u'/' + k.Default.toString();
        break;
    }
    const TSettings settings(iniPath);
    QCOMPARE(k.Get(settings), expected);
    // Default folders are created when read, stored ones are not; for example Databas=abc leaves
    // no folder named abc.
    if (k.Kind == TKind::Folder)
        QCOMPARE(QFileInfo(expected.toString()).isDir(), !stored || state.isEmpty());
}

// Each setter writes the file at once. The expected text lists the keys in the order they were
// first set, under a [Skiftra] section made on the first write, with Boolean values stored as 1
// and 0.
void TstSettings::setters()
{
    TSettings s(iniPath);
    s.SetBasbelopp(45000);
    s.SetWordprocessor(2);
    s.SetOther("/usr/bin/ord behandlare");
    s.SetMinaMallar("/mallar/");
    s.SetTmp("/tmp/x");
    s.SetDB("relativ");
    s.SetDialogPos(2);
    s.SetEnterAsTab(true);
    s.SetZoomDlg(1);
    s.SetHeaderFooter(false);
    s.SetWordMall("");
    s.SetTimtaxa(-1);
    s.SetDocFont("Times New Roman");
    s.SetFloatFormat("#,##0.00");
    s.SetRunOnce();
    QCOMPARE(ReadAll(iniPath), "[Skiftra]\nBasbelopp=45000\nOrdbehandlare=2\n"
                               "AnnanOrdbehandlare=/usr/bin/ord behandlare\nMinaMallar=/mallar/\nTmp=/tmp/x\n"
                               "Databas=relativ\nCenterDialog=2\nEnterAsTab=1\nZoomDialog=1\nHeaderFooter=0\n"
                               "WordMall=\nTimtaxa=-1\nDocFont=Times New Roman\nFloatFormat=#,##0.00\n"
                               "RunOnce=1\n");
    QCOMPARE(s.GetBasbelopp(), 45000);
    QCOMPARE(s.GetOther(), "/usr/bin/ord behandlare");
    QCOMPARE(s.GetMinaMallar(), "/mallar/");
    QCOMPARE(s.GetDB(), "relativ");
    QVERIFY(s.GetEnterAsTab());
    QCOMPARE(s.GetWordMall(), ""); // present and empty: not "Normal.dot"
    QCOMPARE(s.GetFloatFormat(), "#,##0.00");
    // Setting a key again rewrites its existing line in place.
    s.SetEnterAsTab(false);
    QVERIFY(!s.GetEnterAsTab());
    QVERIFY(ReadAll(iniPath).contains("\nEnterAsTab=0\n"));

    // A file edited by hand, with lower-case names and other sections, is read and kept.
    WriteAll(iniPath, "; egen rad\n[annat]\nx=1\n[skiftra]\nenterastab=1\ntimtaxa=0x10\n");
    // The existing object picks up the file as it was changed under it, so values are not cached.
    // Names match regardless of case, and 0x10 reads as 16.
    QVERIFY(s.GetEnterAsTab());
    QCOMPARE(s.GetTimtaxa(), 16);
    s.SetTimtaxa(900);
    // Only the value changes; the comment, the other section and the key's lower-case spelling all
    // stay as they were.
    QCOMPARE(ReadAll(iniPath), "; egen rad\n[annat]\nx=1\n[skiftra]\nenterastab=1\ntimtaxa=900\n");
}

// A stored 2 still counts as not yet run. SetRunOnce takes no value; it stores 1, after which the
// getter returns false.
void TstSettings::runOnce()
{
    WriteAll(iniPath, "[Skiftra]\nRunOnce=2\n");
    TSettings s(iniPath);
    QVERIFY(s.GetRunOnce());
    s.SetRunOnce();
    QVERIFY(!s.GetRunOnce());
    QCOMPARE(ReadAll(iniPath), "[Skiftra]\nRunOnce=1\n");
}

// A line break in a value is stored as a blank, so it cannot start a new key line: 'prog\nDebug=1'
// reads back as 'prog Debug=1', and Debug stays off.
void TstSettings::lineBreakStaysInItsLine()
{
    TSettings s(iniPath);
    s.SetOther("prog\nDebug=1");
    s.SetDocFont("Arial\r\nItalic=1");
    QVERIFY(!s.GetDebug());
    QCOMPARE(s.GetItalic(), 0);
    QCOMPARE(s.GetOther(), "prog Debug=1");
}

// A failed write throws with the file path in its message and leaves the value read before it in
// place.
void TstSettings::readOnlyFile()
{
    WriteAll(iniPath, "[Skiftra]\nTimtaxa=5\n");
    QVERIFY(QFile::setPermissions(iniPath, QFile::ReadOwner));
    TSettings s(iniPath);
    QCOMPARE(s.GetTimtaxa(), 5);
    try {
        s.SetTimtaxa(6);
        QFAIL("no error");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), "Unable to write to " + iniPath);
    }
    QCOMPARE(s.GetTimtaxa(), 5);
}

// Stored folders come back exactly as stored and are never created.
void TstSettings::storedFolders()
{
    const QString missing = home->filePath("finns/inte");
    TSettings s(iniPath);
    s.SetDB(missing);
    s.SetTmp(missing + "/");
    QCOMPARE(s.GetDB(), missing);
    // A trailing slash is kept exactly as given.
    QCOMPARE(s.GetTmp(), missing + "/");
    QVERIFY(!QFileInfo::exists(home->filePath("finns")));
}

// A fresh account has no documents folder: the folders are made with every level.
void TstSettings::defaultFoldersCreated()
{
    QVERIFY(!QFileInfo::exists(documents));
    // Calling GetUserDataDir creates the documents folder and the subfolder below it.
    QCOMPARE(GetUserDataDir(), documents + "/Veltrano Skiftra");
    QVERIFY(QFileInfo(documents + "/Veltrano Skiftra").isDir());

    TSettings s(iniPath);
    QCOMPARE(s.GetTmp(), documents + "/Veltrano Skiftra/Tmp");
    QVERIFY(QFileInfo(s.GetTmp()).isDir());
    QCOMPARE(s.GetMinaMallar(), documents + "/Veltrano Skiftra/Mallar");
    QVERIFY(QFileInfo(s.GetMinaMallar()).isDir());
    // Databas defaults to the user data folder itself.
    QCOMPARE(s.GetDB(), GetUserDataDir());

    QString path;
    GetMyDocumentsDir(QString(), path);
    QCOMPARE(path, documents);

    // Settings can be stored in the folder made for them.
    TSettings inData(GetUserDataDir() + "/Skiftra.ini");
    inData.SetTimtaxa(750);
    QCOMPARE(inData.GetTimtaxa(), 750);

    // Unknown shell folders leave the path alone.
    path = "orörd";
    // Only CSIDL_PERSONAL is known; any other id leaves path as it was.
    GetSpecialFolder(CSIDL_PERSONAL + 1, path);
    QCOMPARE(path, "orörd");
    GetSpecialFolder(CSIDL_PERSONAL, path);
    QCOMPARE(path, documents);
}

// The desktop's own documents folder, as the xdg user folders name it, is the one used.
void TstSettings::documentsFromUserDirs()
{
    // The $HOME in the user-dirs line is expanded to the test's home, and the default Documents
    // folder is not created.
    QDir(home->path()).mkpath(".config");
    WriteAll(home->filePath(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokument\"\n");
    QCOMPARE(GetUserDataDir(), home->filePath("Dokument/Veltrano Skiftra"));
    QVERIFY(QFileInfo(home->filePath("Dokument/Veltrano Skiftra")).isDir());
    QVERIFY(!QFileInfo::exists(documents));
}

// When the documents folder cannot be made (here its parent is a file), the folder functions give
// the documents folder itself and create nothing; storing a setting then fails with its error.
void TstSettings::documentsCannotBeMade()
{
    // Everything below the file fil is impossible to create.
    WriteAll(home->filePath("fil"), "x");
    qputenv("HOME", QFile::encodeName(home->filePath("fil/hem")));
    const QString docs = home->filePath("fil/hem/Documents");
    QCOMPARE(GetUserDataDir(), docs);
    TSettings s(GetUserDataDir() + "/Skiftra.ini");
    // Tmp also falls back to the documents folder itself, without its subfolder.
    QCOMPARE(s.GetTmp(), docs);
    QVERIFY_THROWS_EXCEPTION(EIniFileException, s.SetTimtaxa(1));
}

void TstSettings::programFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    // The file names both keys to show that Mallar follows the program's folder and is not read
    // from the file.
    WriteAll(iniPath, "[Skiftra]\nMallar=/annan\nMinaMallar=/annan\n");
    TSettings s(iniPath);
    QCOMPARE(s.GetMallar(), program + "/Mallar");
    QCOMPARE(GetProgramMallarDir(), program + "/Mallar");
    QCOMPARE(s.GetExeDir(), QString());
    // ExeDir is empty until set, and it gains a trailing slash when set without one.
    s.SetExeDir(program + "/");
    QCOMPARE(s.GetExeDir(), program + "/");
    s.SetExeDir(program);
    QCOMPARE(s.GetExeDir(), program + "/");
    // ExeDir is not written to the file.
    QVERIFY(!ReadAll(iniPath).contains(program.toUtf8()));
}

// No widgets are needed, so a QCoreApplication is enough; applicationDirPath in programFolders
// needs one to exist.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
