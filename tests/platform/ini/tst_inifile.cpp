#include "platform/format/Cp1252.h"
#include "platform/ini/IniFile.h"
#include "tests/common/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// A hand-edited file: a comment, lower-case names, blanks around "=", another section, Windows
// line ends and no line end on the last line.
const QByteArray HandEdited = "; inställningar\r\n"
                              "[andra]\r\n"
                              "Timtaxa=99\r\n"
                              "\r\n"
                              "[skiftra]\r\n"
                              "timtaxa = 0x1F\r\n"
                              "; kommentar mitt i\r\n"
                              "FloatFormat=#,##0\r\n"
                              "Tmp= /home/a b;c\\d \r\n"
                              "utan likhetstecken\r\n"
                              "Timtaxa=7\r\n"
                              "\r\n"
                              "[Sist]\r\n"
                              "x=1";

} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readMissingFile();
    void readHandEdited();
    void readInteger_data();
    void readInteger();
    void readLongValue();
    void writeCreatesFileAndSection();
    void writePreservesOtherLines();
    void writeLineBreak();
    void writeReadOnly();
    void writeRefusesBadNames();
    void writeKeepsMode();
    void writeThroughLink();
    void noCaching();
    void oldCodePage();
    void oldCodePageAtLineEnd_data();
    void oldCodePageAtLineEnd();
    void oldCodePageMixedRoundTrip();
    void carriageReturnEndsFile_data();
    void carriageReturnEndsFile();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void TstIniFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath("Skiftra.ini");
}

void TstIniFile::readMissingFile()
{
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString("Skiftra", "WordMall", "Normal.dot"), "Normal.dot");
    QCOMPARE(ini.ReadInteger("Skiftra", "Basbelopp", 42400), 42400);
    QVERIFY(!QFile::exists(path));
}

void TstIniFile::readHandEdited()
{
    WriteAll(path, HandEdited);
    const TIniFile ini(path);
    QCOMPARE(ini.ReadInteger("Skiftra", "Timtaxa", 0), 31); // first match, any case
    QCOMPARE(ini.ReadInteger("ANDRA", "TIMTAXA", 0), 99);
    QCOMPARE(ini.ReadString("Skiftra", "FloatFormat", ""), "#,##0");
    QCOMPARE(ini.ReadString("Skiftra", "Tmp", ""), "/home/a b;c\\d");
    QCOMPARE(ini.ReadString("Skiftra", "utan likhetstecken", "def"), "def");
    QCOMPARE(ini.ReadString("Skiftra", "x", "def"), "def"); // other section
    QCOMPARE(ini.ReadString("sist", "X", "def"), "1");
    QCOMPARE(ini.ReadString("Saknas", "Timtaxa", "def"), "def");
}

void TstIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << QByteArray("2") << 2;
    QTest::newRow("signed") << QByteArray("-5") << -5;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("blanks") << QByteArray("  7 ") << 7;
    QTest::newRow("hex") << QByteArray("0x1F") << 31;
    QTest::newRow("hex upper") << QByteArray("0X1f") << 31;
    QTest::newRow("hex 32 bits") << QByteArray("0xFFFFFFFF") << -1;
    QTest::newRow("int min") << QByteArray("-2147483648") << int(0x80000000);
    // No whole number: the default, 1234.
    QTest::newRow("letters") << QByteArray("abc") << 1234;
    QTest::newRow("empty") << QByteArray("") << 1234;
    QTest::newRow("0x alone") << QByteArray("0x") << 1234;
    QTest::newRow("hex bad digit") << QByteArray("0x1G") << 1234;
    QTest::newRow("hex sign") << QByteArray("0x-1") << 1234;
    QTest::newRow("hex too wide") << QByteArray("0x100000000") << 1234;
    QTest::newRow("dollar") << QByteArray("$1F") << 1234;
    QTest::newRow("fraction") << QByteArray("1.5") << 1234;
    QTest::newRow("inner blank") << QByteArray("1 2") << 1234;
    QTest::newRow("too large") << QByteArray("2147483648") << 1234;
    QTest::newRow("sign alone") << QByteArray("-") << 1234;
}

void TstIniFile::readInteger()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    WriteAll(path, "[Skiftra]\nTimtaxa=" + stored + "\n");
    QCOMPARE(TIniFile(path).ReadInteger("Skiftra", "Timtaxa", 1234), expected);
}

void TstIniFile::readLongValue()
{
    WriteAll(path, "[S]\nK=" + QByteArray(3000, 'a') + "\n");
    QCOMPARE(TIniFile(path).ReadString("S", "K", "").size(), 2047);
}

void TstIniFile::writeCreatesFileAndSection()
{
    TIniFile ini(path);
    ini.WriteString("Skiftra", "FloatFormat", "#,##0.00");
    ini.WriteInteger("Skiftra", "Timtaxa", -12);
    ini.WriteString("Annan", "A", "b=c");
    QCOMPARE(ReadAll(path), "[Skiftra]\nFloatFormat=#,##0.00\nTimtaxa=-12\n\n[Annan]\nA=b=c\n");
    QCOMPARE(ini.ReadString("skiftra", "floatformat", ""), "#,##0.00");
    QCOMPARE(ini.ReadInteger("Skiftra", "Timtaxa", 0), -12);
    QCOMPARE(ini.ReadString("Annan", "A", ""), "b=c");
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"Skiftra.ini"});
}

void TstIniFile::writePreservesOtherLines()
{
    WriteAll(path, HandEdited);
    TIniFile ini(path);
    ini.WriteInteger("Skiftra", "TIMTAXA", 500); // replaces the first match, spelt as in the file
    ini.WriteString("Skiftra", "DocFont", "Arial");
    ini.WriteString("Sist", "y", "2");
    const QByteArray expected = "; inställningar\r\n"
                                "[andra]\r\n"
                                "Timtaxa=99\r\n"
                                "\r\n"
                                "[skiftra]\r\n"
                                "timtaxa=500\r\n"
                                "; kommentar mitt i\r\n"
                                "FloatFormat=#,##0\r\n"
                                "Tmp= /home/a b;c\\d \r\n"
                                "utan likhetstecken\r\n"
                                "Timtaxa=7\r\n"
                                "DocFont=Arial\r\n"
                                "\r\n"
                                "[Sist]\r\n"
                                "x=1\r\n"
                                "y=2\r\n";
    QCOMPARE(ReadAll(path), expected);
}

// A value never writes more than its own line.
void TstIniFile::writeLineBreak()
{
    TIniFile ini(path);
    ini.WriteString("Skiftra", "AnnanOrdbehandlare", "prog\nDebug=1\r\n[Annan]\rx=1");
    QCOMPARE(ini.ReadString("Skiftra", "Debug", "none"), "none");
    QCOMPARE(ini.ReadString("Annan", "x", "none"), "none");
    QCOMPARE(ini.ReadString("Skiftra", "AnnanOrdbehandlare", ""), "prog Debug=1  [Annan] x=1");
    QCOMPARE(ReadAll(path).count('\n'), 2);
}

void TstIniFile::writeReadOnly()
{
    WriteAll(path, "[Skiftra]\nTimtaxa=1\n");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    TIniFile ini(path);
    try {
        ini.WriteInteger("Skiftra", "Timtaxa", 2);
        QFAIL("no error");
    } catch (const EIniFileException& e) {
        QCOMPARE(QString::fromUtf8(e.what()), "Unable to write to " + path);
        QCOMPARE(e.FileName(), path);
    }
    QCOMPARE(ReadAll(path), "[Skiftra]\nTimtaxa=1\n");

    // A folder that does not exist.
    TIniFile nowhere(dir->filePath("saknas/Skiftra.ini"));
    QVERIFY_THROWS_EXCEPTION(EIniFileException, nowhere.WriteString("Skiftra", "A", "b"));
    QVERIFY(!QFile::exists(dir->filePath("saknas")));
}

void TstIniFile::writeRefusesBadNames()
{
    TIniFile ini(path);
    for (const auto& [section, key] : {std::pair<QString, QString>{"Skiftra", "a=b"},
                                       {"Skiftra", "a\nb"},
                                       {"Skiftra", ""},
                                       {"Skiftra", ";a"},
                                       {"Skift]ra", "a"},
                                       {"", "a"},
                                       {"S\nT", "a"}}) {
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString(section, key, "v"));
    }
    QVERIFY(!QFile::exists(path));
}

void TstIniFile::writeKeepsMode()
{
    WriteAll(path, "[Skiftra]\n");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    TIniFile(path).WriteString("Skiftra", "A", "1");
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
}

// A settings file kept elsewhere behind a link stays a link; the file it names is written.
void TstIniFile::writeThroughLink()
{
    const QString target = dir->filePath("verklig.ini");
    WriteAll(target, "[Skiftra]\nA=1\n");
    QVERIFY(QFile::link(target, path));
    TIniFile(path).WriteString("Skiftra", "A", "2");
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(ReadAll(target), "[Skiftra]\nA=2\n");
}

void TstIniFile::noCaching()
{
    TIniFile ini(path);
    ini.WriteString("Skiftra", "A", "1");
    WriteAll(path, "[Skiftra]\nA=2\n");
    QCOMPARE(ini.ReadString("Skiftra", "A", ""), "2");
    QFile::remove(path);
    QCOMPARE(ini.ReadString("Skiftra", "A", "gone"), "gone");
}

// A file in the old code page reads without loss and stays in it while the values fit.
void TstIniFile::oldCodePage()
{
    QByteArray latin;
    QVERIFY(EncodeWindows1252(QStringLiteral("[Skiftra]\r\nNamn=Åsa Öberg\r\n"), latin));
    WriteAll(path, latin);
    TIniFile ini(path);
    QCOMPARE(ini.ReadString("Skiftra", "Namn", ""), QStringLiteral("Åsa Öberg"));

    ini.WriteString("Skiftra", "Valuta", QStringLiteral("€"));
    QByteArray expected;
    QVERIFY(EncodeWindows1252(QStringLiteral("[Skiftra]\r\nNamn=Åsa Öberg\r\nValuta=€\r\n"), expected));
    QCOMPARE(ReadAll(path), expected);

    // A value outside the code page turns the whole file into UTF-8.
    ini.WriteString("Skiftra", "Annat", QStringLiteral("ā"));
    QCOMPARE(ReadAll(path),
             QStringLiteral("[Skiftra]\r\nNamn=Åsa Öberg\r\nValuta=€\r\nAnnat=ā\r\n").toUtf8());
    QCOMPARE(ini.ReadString("Skiftra", "Namn", ""), QStringLiteral("Åsa Öberg"));

    // One line in the old code page leaves the UTF-8 lines readable.
    WriteAll(path, "[Skiftra]\nA=\xC5sa\nB=" + QStringLiteral("Åsa").toUtf8() + "\n");
    QCOMPARE(ini.ReadString("Skiftra", "A", ""), QStringLiteral("Åsa"));
    QCOMPARE(ini.ReadString("Skiftra", "B", ""), QStringLiteral("Åsa"));
}

// A value whose last character is one byte of the old code page is a lead byte of UTF-8 with
// nothing after it; it must read as that character, with or without a line end after it, and so
// must the other sequences that are not whole UTF-8.
void TstIniFile::oldCodePageAtLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the value as the file holds it
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("eol");
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char16_t* text;
    } cases[] = {
        {"å", "/home/u/Ume\xE5", u"/home/u/Umeå"},
        {"ä", "J\xE4mtl\xE4", u"Jämtlä"},
        {"é", "Andr\xE9", u"André"},
        {"Å", "A\xC5", u"AÅ"},
        {"Ä", "\xC4", u"Ä"},
        {"Ö", "B\xD6", u"BÖ"},
        {"lead of three bytes", "x\xE9\xA9", u"xé©"},
        {"lead of four bytes", "\xF0\x9F", u"ðŸ"},
        {"overlong", "\xC0\xAF", u"À¯"},
        {"surrogate", "\xED\xA0\x80", u"í\u00A0€"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"ô\u0090€€"},
        {"stray continuation", "\xA9 1998", u"© 1998"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        QTest::addRow("%s, no line end", c.name) << c.bytes << text << QByteArray();
        QTest::addRow("%s, LF", c.name) << c.bytes << text << QByteArray("\n");
        QTest::addRow("%s, CRLF", c.name) << c.bytes << text << QByteArray("\r\n");
    }
}

void TstIniFile::oldCodePageAtLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(QByteArray, eol);
    WriteAll(path, "[Skiftra]" + (eol.isEmpty() ? QByteArray("\n") : eol) + "Databas=" + bytes + eol);
    TIniFile ini(path);
    QCOMPARE(ini.ReadString("Skiftra", "Databas", ""), expected);
}

// A file of the Windows edition with a few lines already in UTF-8: every write keeps every value,
// and a text whose old-code-page bytes would read as other UTF-8 characters comes back as written.
void TstIniFile::oldCodePageMixedRoundTrip()
{
    const QByteArray file = "[Skiftra]\r\n"
                            "Databas=/home/u/Ume\xE5\r\n"
                            "Tmp=" +
                            QStringLiteral("/tmp/Göteborg").toUtf8() +
                            "\r\n"
                            "MinaMallar=/mallar/\xC5\xC4\xD6";
    WriteAll(path, file);
    TIniFile ini(path);
    const QList<QPair<QString, QString>> values = {{"Databas", QStringLiteral("/home/u/Umeå")},
                                                   {"Tmp", QStringLiteral("/tmp/Göteborg")},
                                                   {"MinaMallar", QStringLiteral("/mallar/ÅÄÖ")}};
    for (const auto& [key, value] : values)
        QCOMPARE(ini.ReadString("Skiftra", key, ""), value);

    // Each value written back as read, as the settings dialog's OK does.
    for (const auto& [key, value] : values)
        ini.WriteString("Skiftra", key, value);
    for (const auto& [key, value] : values)
        QCOMPARE(ini.ReadString("Skiftra", key, ""), value);
    // The file stays in the old code page, with the UTF-8 line made in it as well.
    QByteArray expected;
    QVERIFY(EncodeWindows1252(
        QStringLiteral(
            "[Skiftra]\r\nDatabas=/home/u/Umeå\r\nTmp=/tmp/Göteborg\r\nMinaMallar=/mallar/ÅÄÖ\r\n"),
        expected));
    QCOMPARE(ReadAll(path), expected);

    ini.WriteString("Skiftra", "Annan", QStringLiteral("Ã¥"));
    QCOMPARE(ini.ReadString("Skiftra", "Annan", ""), QStringLiteral("Ã¥"));
    QCOMPARE(ini.ReadString("Skiftra", "Databas", ""), QStringLiteral("/home/u/Umeå"));
}

// A file whose last line ends in a lone carriage return: the line break a write adds after it must
// not change what that line says, nor lose the key written.
void TstIniFile::carriageReturnEndsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("tmp"); // Tmp as read before and after the write
    QTest::newRow("section line") << QByteArray("[Skiftra\r") << QString();
    QTest::newRow("key line") << QByteArray("[Skiftra]\nTmp=/tmp/a\r") << QStringLiteral("/tmp/a");
    QTest::newRow("other section") << QByteArray("[Annan]\nTmp=/tmp/b\r") << QString();
}

void TstIniFile::carriageReturnEndsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, tmp);
    WriteAll(path, file);
    TIniFile ini(path);
    QCOMPARE(ini.ReadString("Skiftra", "Tmp", ""), tmp);
    ini.WriteString("Skiftra", "Databas", "/srv/fall");
    QCOMPARE(ini.ReadString("Skiftra", "Databas", ""), QStringLiteral("/srv/fall"));
    QCOMPARE(ini.ReadString("Skiftra", "Tmp", ""), tmp);
    ini.WriteString("Skiftra", "Tmp", "/srv/tmp");
    QCOMPARE(ini.ReadString("Skiftra", "Tmp", ""), QStringLiteral("/srv/tmp"));
    QCOMPARE(ini.ReadString("Skiftra", "Databas", ""), QStringLiteral("/srv/fall"));
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
