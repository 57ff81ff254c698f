// Golden folders: each holds a template, the case data as SQL and the text LibreOffice prints from
// the merged document. A folder may add merge.ini: [merge] the template's place (its folder names
// the header and footer key), addressees of a letter series, extra and check boxes, the message
// the merge must show; [settings] lines of the settings file; [files] golden files to put in place.
// [merge] casefile names a case file of the program folder to start from (the empty case
// template unless given), programtemplate one of the program's own templates to merge instead of
// the folder's, checkboxes the number of check boxes LibreOffice must find. Set
// SKIFTRA_UPDATE_GOLDEN=1 to write the expected text of a folder that has none.
// A folder that starts from the empty case template gets the parties and the case row of base.sql
// first; its own case.sql, where it has one, adds to them or changes them.

#include "tests/common/OfficeConvert.h"
#include "tests/documents/MergeFixture.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString GoldenDir = QStringLiteral(SKIFTRA_TEST_SOURCE_DIR "/golden");

QString ReadUtf8(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The printed text of an RTF file as LibreOffice lays it out: pages apart, each line trimmed with
// its blanks run together, empty lines left out.
QString OfficeText(const QTemporaryDir& dir, const QString& rtf)
{
    const QString pdf = OfficeConvert(dir.path(), rtf, QStringLiteral("pdf"));
    if (pdf.isEmpty())
        return QStringLiteral("(LibreOffice gav ingen PDF)");
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    t.waitForFinished(60000);
    const QString raw = QString::fromUtf8(t.readAllStandardOutput());
    QStringList pages;
    for (const QString& page : raw.split(QLatin1Char('\f'))) {
        QStringList lines;
        for (QString line : page.split(QLatin1Char('\n'))) {
            line = line.simplified();
            if (!line.isEmpty())
                lines << line;
        }
        if (!lines.isEmpty())
            pages << lines.join(QLatin1Char('\n'));
    }
    return pages.join(QStringLiteral("\n--- ny sida ---\n")) + QLatin1Char('\n');
}

} // namespace

class TestMergeGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("LibreOffice or pdftotext is not installed");
    }

    void golden_data()
    {
        QTest::addColumn<QString>("folder");
        for (const QString& name : QDir(GoldenDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            QTest::newRow(qPrintable(name)) << GoldenDir + QLatin1Char('/') + name;
    }

    void golden()
    {
        QFETCH(QString, folder);
        QSettings ini(folder + QStringLiteral("/merge.ini"), QSettings::IniFormat);
        QStringList settings;
        ini.beginGroup(QStringLiteral("settings"));
        for (const QString& key : ini.childKeys())
            settings << key + QLatin1Char('=') + ini.value(key).toString();
        ini.endGroup();

        // A folder may start from the sample case, and merge one of the program's own templates.
        const QString start =
            ini.value(QStringLiteral("merge/casefile"), QStringLiteral("empty.was")).toString();
        const QString base = ini.contains(QStringLiteral("merge/casefile"))
                                 ? QString()
                                 : ReadUtf8(GoldenDir + QStringLiteral("/base.sql"));
        TMergeFixture fx(base + ReadUtf8(folder + QStringLiteral("/case.sql")), settings,
                         QStringLiteral(SKIFTRA_PROGRAM_DIR "/") + start);
        ini.beginGroup(QStringLiteral("files"));
        for (const QString& key : ini.childKeys()) {
            const QString to = fx.Path(ini.value(key).toString());
            QDir().mkpath(QFileInfo(to).absolutePath());
            QVERIFY(QFile::copy(folder + QLatin1Char('/') + key, to));
        }
        ini.endGroup();

        ini.beginGroup(QStringLiteral("merge"));
        const QString templ = fx.Path(QStringLiteral("program/") +
                                      ini.value(QStringLiteral("template"), "Skiftra/Mall.rtf").toString());
        QDir().mkpath(QFileInfo(templ).absolutePath());
        const QString own = ini.value(QStringLiteral("programtemplate")).toString();
        QVERIFY(QFile::copy(own.isEmpty() ? folder + QStringLiteral("/mall.rtf")
                                          : QStringLiteral(SKIFTRA_PROGRAM_DIR "/Mallar/") + own,
                            templ));
        std::vector<TAddress> addresses;
        for (int i = 1; ini.contains(QStringLiteral("address%1").arg(i)); ++i) {
            const QStringList parts = ini.value(QStringLiteral("address%1").arg(i)).toString().split('|');
            TAddress a;
            a.FN = parts.value(0);
            a.FA1 = parts.value(1);
            a.FA2 = parts.value(2);
            a.FP = parts.value(3);
            a.FO = parts.value(4);
            addresses.push_back(a);
        }
        const QString doc = fx.Path(QStringLiteral("Dokument.rtf"));
        {
            TFormOrd ord;
            if (addresses.empty()) {
                ord.CreateDocFromTemplate(doc, templ);
            } else {
                TAddressList list;
                for (const TAddress& a : addresses)
                    list.push_back(&a);
                ord.CreateLetterFromTemplate(doc, templ, list,
                                             ini.value(QStringLiteral("extra")).toInt() == 1,
                                             ini.value(QStringLiteral("checkbox")).toInt() == 1);
            }
        }
        const QString message = ini.value(QStringLiteral("message")).toString();
        QCOMPARE(fx.Messages(), message.isEmpty() ? QStringList() : QStringList{message});
        ini.endGroup();

        const QString actual = OfficeText(fx.Dir, doc);
        const QString expectedFile = folder + QStringLiteral("/expected.txt");
        if (!QFile::exists(expectedFile) && qEnvironmentVariableIsSet("SKIFTRA_UPDATE_GOLDEN")) {
            QFile f(expectedFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(actual.toUtf8());
        }
        QCOMPARE(actual, ReadUtf8(expectedFile));

        // The check boxes as LibreOffice reads them (their names it does not keep).
        const int boxes = ini.value(QStringLiteral("merge/checkboxes"), -1).toInt();
        if (boxes >= 0) {
            const QString flat = ReadUtf8(OfficeConvert(fx.Dir.path(), doc, QStringLiteral("fodt")));
            QCOMPARE(int(flat.count(QStringLiteral("field.FORMCHECKBOX"))), boxes);
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestMergeGolden t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mergegolden.moc"
