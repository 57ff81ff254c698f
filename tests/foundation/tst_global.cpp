/*
 * Tests of the application-wide helpers: starting the help program through HelpExec with a context
 * found from the focused widget, message boxes seen through TRecordingDialogs, the two file-copy
 * helpers, and AppendPath. main creates a TApplication before the tests run, because initTestCase
 * expects the title, HelpExec and the locale-based format settings to be in place already. The
 * file tests write small files with chosen permissions through Write and read them back through
 * Read.
 */
#include "foundation/AppExec.h"
#include "foundation/Global.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "StandIn.h"
#include "tests/common/FileSizeLimit.h"

#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TestGlobal : public QObject
{
    Q_OBJECT

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // If the file cannot be opened, Read returns a marker that no expected content equals, so
        // the comparison fails visibly instead of matching an empty read.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Permissions are set only after the data is written and the file closed, so even a read-only
    // file gets its content. A failed QVERIFY leaves only this helper.
    static void Write(const QString& path, const QByteArray& data, QFile::Permissions permissions)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }
    // Readable by everyone and writable by no one; ReadWrite adds only the owner's write bit.
    static constexpr QFile::Permissions ReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    static constexpr QFile::Permissions ReadWrite = ReadOnly | QFile::WriteOwner;

private slots:
    // HelpExec is expected to exist already, made by the TApplication in main, with no parent
    // object.
    void initTestCase()
    {
        TApplication::SetTitle("Veltrano Skiftra");
        QVERIFY(HelpExec);
        QCOMPARE(HelpExec->GetApplication(), QString("QuarvHelp.exe"));
        QCOMPARE(HelpExec->GetWindowState(), wNormal);
        QCOMPARE(HelpExec->parent(), nullptr);
    }

    void FormatSettingsComeFromTheLocaleAtStart()
    {
        // The application object filled them from the locale it started in.
        const TFormatSettings locale = TFormatSettings::FromLocale(QLocale::system());
        QCOMPARE(AppFormatSettings.DecimalSeparator, locale.DecimalSeparator);
        QCOMPARE(AppFormatSettings.ThousandSeparator, locale.ThousandSeparator);
        QCOMPARE(AppFormatSettings.ShortDateFormat, locale.ShortDateFormat);
    }

    // The window's context, the context of a frame two levels above the focused edit, the context
    // asked for, and the context expected as the help program's second argument. A nonzero asked
    // value wins; otherwise the nearest nonzero context walking up from the focus is used, and 0
    // when there is none.
    void HelpContextIsFoundUpTheParents_data()
    {
        QTest::addColumn<int>("windowContext");
        QTest::addColumn<int>("frameContext");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("sent");
        QTest::newRow("window 26 through two parents with 0") << 26 << 0 << 0 << "26";
        QTest::newRow("nearest wins") << 26 << 12 << 0 << "12";
        QTest::newRow("none anywhere") << 0 << 0 << 0 << "0";
        QTest::newRow("asked for a context") << 26 << 0 << 301 << "301";
    }
    void HelpContextIsFoundUpTheParents()
    {
        QFETCH(int, windowContext);
        QFETCH(int, frameContext);
        QFETCH(int, asked);
        QFETCH(QString, sent);
        TStandInFolder folder;
        folder.UseAsProgramDir();
        // The help program must be present in the program folder, or nothing would be started to
        // receive the arguments.
        QVERIFY(folder.Place("QuarvHelp.exe"));

        QWidget owner; // a window's owner is not one of its parents
        // 99 never appears in any expected result, which shows that the lookup stops at the window
        // and does not continue to its owner.
        SetHelpContext(&owner, 99);
        QWidget window(&owner, Qt::Dialog);
        SetHelpContext(&window, windowContext);
        auto* frame = new QFrame(&window);
        SetHelpContext(frame, frameContext);
        auto* panel = new QFrame(frame);
        auto* edit = new QLineEdit(panel);
        new QVBoxLayout(frame);
        frame->layout()->addWidget(panel);
        new QVBoxLayout(panel);
        panel->layout()->addWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);

        ShowHelpTopic(asked);
        // The first argument is the help file in the program folder. The wait allows up to 10
        // seconds because the help program runs as a separate process.
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "arg"),
                                  (QStringList{folder.Dir + "/Skiftra.qhf", sent}), 10000);
    }

    // Rows on both sides of the limit: 3000 characters are cut to 2048, exactly 2048 pass whole,
    // and the answer queued in the recorder comes back unchanged as the result.
    void MessageOkCancelShowsAWarningOfAtMost2048Characters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("answer");
        QTest::newRow("3000, OK") << 3000 << int(mrOk);
        QTest::newRow("2048, Avbryt") << 2048 << int(mrCancel);
        QTest::newRow("short") << 5 << int(mrOk);
    }
    void MessageOkCancelShowsAWarningOfAtMost2048Characters()
    {
        QFETCH(int, length);
        QFETCH(int, answer);
        TRecordingDialogs dialogs;
        dialogs.Answers.enqueue(answer);
        QString text;
        // Cycling through a to z means that a cut at the wrong place is caught by the content, not
        // only by the length.
        for (int i = 0; i < length; ++i)
            text += QChar('a' + i % 26);
        QCOMPARE(MessageOkCancel(text), answer);
        QCOMPARE(dialogs.Messages().size(), 1);
        const auto call = dialogs.Messages()[0];
        QCOMPARE(call.Text, text.left(2048));
        QCOMPARE(call.Caption, QString("Veltrano Skiftra"));
        QCOMPARE(call.Type, TMsgDlgType::Warning);
        QCOMPARE(call.Buttons, int(mbOK | mbCancel));
    }

    // Three calls against two queued answers; the third call finds the queue empty, which also has
    // to count as no.
    void ConfirmDeleteRowIsTrueOnOkOnly()
    {
        TRecordingDialogs dialogs;
        dialogs.Answers << mrOk << mrCancel;
        QVERIFY(ConfirmDeleteRow());
        QVERIFY(!ConfirmDeleteRow());
        QVERIFY(!ConfirmDeleteRow()); // closed without an answer
        QCOMPARE(dialogs.Messages()[0].Text, QString("Är du säker på att du vill radera aktiv rad?"));
        QCOMPARE(dialogs.Messages()[0].Caption, QString("Veltrano Skiftra"));
        QCOMPARE(dialogs.Messages()[0].Type, TMsgDlgType::Confirmation);
        QCOMPARE(dialogs.Messages()[0].Buttons, int(mbOK | mbCancel));
    }

    // The global functions are called with :: because this slot has the same name.
    void CopyFileForceDir()
    {
        QTemporaryDir temp;
        const QString source = temp.filePath("källa.skf");
        Write(source, "nytt innehåll", ReadOnly); // a read-only source copies fine

        // Missing folders are made; the copy is read-only like its source.
        const QString deep = temp.filePath("ny mapp/under/mål.skf");
        QVERIFY(::CopyFileForceDir(source, deep));
        QCOMPARE(Read(deep), QByteArray("nytt innehåll"));
        // The copy has no owner write bit, so its permissions follow the read-only source.
        QVERIFY(!(QFile::permissions(deep) & QFile::WriteOwner));

        // An existing writable target is replaced whole.
        const QString existing = temp.filePath("finns.skf");
        Write(existing, QByteArray(100000, 'x'), ReadWrite);
        QVERIFY(::CopyFileForceDir(source, existing));
        QCOMPARE(Read(existing), QByteArray("nytt innehåll"));

        // A read-only target is left as it was.
        const QString locked = temp.filePath("låst.skf");
        Write(locked, "gammalt", ReadOnly);
        // The copy fails rather than overwrite a read-only target.
        QVERIFY(!::CopyFileForceDir(source, locked));
        QCOMPARE(Read(locked), QByteArray("gammalt"));

        // A name as long as the file system allows (Swedish letters take two bytes each).
        const QString longName = temp.filePath(QString(123, QChar(u'å')) + "x.skf");
        // 123 two-byte letters plus five ASCII characters make a name of 251 bytes in UTF-8.
        QVERIFY(::CopyFileForceDir(source, longName));
        QCOMPARE(Read(longName), QByteArray("nytt innehåll"));
        // Removed so that the final listing holds only the three files named there.
        QVERIFY(QFile::remove(longName));

        // A missing source leaves the target as it was, and no temporary copy behind.
        QVERIFY(!::CopyFileForceDir(temp.filePath("saknas.skf"), existing));
        QCOMPARE(Read(existing), QByteArray("nytt innehåll"));
        const QStringList left = QDir(temp.path()).entryList(QDir::Files | QDir::Hidden);
        // Any temporary file left by the failed copy would show up in this listing, since hidden
        // files are included.
        QCOMPARE(left, (QStringList{"finns.skf", "källa.skf", "låst.skf"}));
    }

    // A limit of 50000 bytes against a 200000-byte source stops the write of the copy part way.
    void CopyThatCannotBeWrittenWholeLeavesTheTargetAsItWas()
    {
        // A file-size limit stands in for a full disk: the write of the copy fails part way.
        QTemporaryDir temp;
        const QString source = temp.filePath("stor.skf");
        Write(source, QByteArray(200000, 's'), ReadWrite);
        const QString dest = temp.filePath("mål.skf");
        Write(dest, "gammalt", ReadWrite);
        bool copied = true;
        WithFileSizeLimit(50000, [&] { copied = ::CopyFileForceDir(source, dest); });
        QVERIFY(!copied);
        QCOMPARE(Read(dest), QByteArray("gammalt"));
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"mål.skf", "stor.skf"}));
    }

    // Unlike CopyFileForceDir, the copy is made writable for its owner, and an existing target is
    // never replaced, even a read-only one; in that case the result is false.
    void CopyFileIfMissing()
    {
        QTemporaryDir temp;
        const QString source = temp.filePath("exempel.skf");
        Write(source, "exempel", ReadOnly);

        // Missing: copied, and writable for its owner although the source is read-only.
        const QString dest = temp.filePath("Veltrano Skiftra/exempel.skf");
        QVERIFY(::CopyFileIfMissing(source, dest));
        QCOMPARE(Read(dest), QByteArray("exempel"));
        QVERIFY(QFile::permissions(dest) & QFile::WriteOwner);
        QVERIFY(QFile::permissions(dest) & QFile::ReadOwner);

        // Present, even read-only: untouched.
        Write(dest, "användarens", ReadOnly);
        QVERIFY(!::CopyFileIfMissing(source, dest));
        QCOMPARE(Read(dest), QByteArray("användarens"));
        // The user bits are masked off because they reflect who runs the test; what remains must
        // still equal the read-only set, which shows the permissions were left untouched.
        QCOMPARE(QFile::permissions(dest) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), ReadOnly);
    }

    // Exactly one slash joins folder and name, with no slash after an empty folder. Colon and
    // backslash have no special meaning, and an empty name leaves a trailing slash.
    void AppendPath_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("plain") << "/home/anna/Skiftra"
                               << "Skiftra1.skf"
                               << "/home/anna/Skiftra/Skiftra1.skf";
        QTest::newRow("trailing slash") << "/home/anna/Skiftra/"
                                        << "Skiftra1.skf"
                                        << "/home/anna/Skiftra/Skiftra1.skf";
        QTest::newRow("root") << "/"
                              << "a.skf"
                              << "/a.skf";
        QTest::newRow("empty folder") << ""
                                      << "a.skf"
                                      << "a.skf";
        QTest::newRow("colon is an ordinary character") << "/mnt/c:"
                                                        << "a.skf"
                                                        << "/mnt/c:/a.skf";
        QTest::newRow("backslash is an ordinary character") << "/tmp/x\\"
                                                            << "a.skf"
                                                            << "/tmp/x\\/a.skf";
        QTest::newRow("blanks and Swedish letters") << "/hem/Åsa Öberg"
                                                    << "ärende.skf"
                                                    << "/hem/Åsa Öberg/ärende.skf";
        QTest::newRow("empty name") << "/tmp"
                                    << ""
                                    << "/tmp/";
    }
    void AppendPath()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QFETCH(QString, result);
        QCOMPARE(::AppendPath(dir, name), result);
    }
};

int main(int argc, char** argv)
{
    // The TApplication must exist before the tests run, which is why main is written out here
    // instead of using QTEST_MAIN.
    TApplication app(argc, argv);
    TestGlobal test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_global.moc"
