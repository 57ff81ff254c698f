#pragma once

// What the merge tests share: a case file made from the empty case template and changed by SQL,
// opened in the data module; a settings file of the test's own; the boxes recorded instead of
// shown; and templates written from plain lines.

#include "casedb/fDataModule.h"
#include "documents/FORD.h"
#include "foundation/Settings.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "platform/rtf/WPRichText.h"
#include "platform/sql/Sql.h"
#include "tests/common/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Two married parties, one asset and one debt of each class, and a pending joint application.
inline const QString BaseCaseSql = QStringLiteral(R"(
INSERT INTO Person1 (ID, Pnr, Namn, Tilltal, Adress1, Postnr, Ort) VALUES
  (1, '19800101-1234', 'Anna Åsa Berg', 'anna', 'Storgatan 1', '111 22', 'Stockholm');
INSERT INTO Person2 (ID, Pnr, Namn, Tilltal, Adress1, Postnr, Ort) VALUES
  (2, '19790202-4321', 'Örjan Berg', 'Örjan', 'Lillgatan 2', '222 33', 'Malmö');
INSERT INTO Skf (ID, CivilID, UnderAktenskap, Skiftrasalternativ, JamkningProcent, AnsokanID, Betanketid)
  VALUES (3, 1, 0, 0, 0, 1, 1);
)");

class TMergeFixture
{
public:
    QTemporaryDir Dir;
    TRecordingDialogs Dialogs;
    std::unique_ptr<TSettings> Settings;
    QString CaseFile;

    // Settings lines go into the [Skiftra] section of the test's own settings file.
    explicit TMergeFixture(const QString& sql = BaseCaseSql, const QStringList& settings = {},
                           const QString& from = QStringLiteral(SKIFTRA_PROGRAM_DIR "/empty.was"))
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Dialogs.UnqueuedAnswer = mrOk;
        QFile ini(Dir.filePath(QStringLiteral("Skiftra.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            QByteArray text =
                "[Skiftra]\r\nMinaMallar=" + Dir.filePath(QStringLiteral("mallar")).toUtf8() + "\r\n";
            for (const QString& line : settings)
                text += line.toUtf8() + "\r\n";
            ini.write(text);
            ini.close();
        }
        Settings = std::make_unique<TSettings>(Dir.filePath(QStringLiteral("Skiftra.ini")));
        AppSettings = Settings.get();
        if (!DM)
            DM = new TDM();
        CaseFile = Dir.filePath(QStringLiteral("case.skf"));
        QFile::copy(from, CaseFile);
        QFile::setPermissions(CaseFile, QFile::ReadOwner | QFile::WriteOwner);
        {
            TSqlDatabase db;
            db.Open(CaseFile);
            db.ExecScript(sql);
            db.Close();
        }
        DM->ADOConnection->SetFileName(CaseFile);
        for (TDataSet* t : {static_cast<TDataSet*>(DM->TablePerson1),
                            static_cast<TDataSet*>(DM->TablePerson2), static_cast<TDataSet*>(DM->TableSkf),
                            static_cast<TDataSet*>(DM->TableTillg), static_cast<TDataSet*>(DM->TableSkuld)})
            t->Open();
        DM->CalcSumma();
    }
    ~TMergeFixture()
    {
        DM->ADOConnection->Close();
        AppSettings = nullptr;
    }
    TMergeFixture(const TMergeFixture&) = delete;
    TMergeFixture& operator=(const TMergeFixture&) = delete;

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // The messages the engine showed.
    QStringList Messages() const
    {
        QStringList out;
        for (const auto& c : Dialogs.Calls)
            out << c.Text;
        return out;
    }
};

// An RTF template whose paragraphs are the given lines, in Arial 11.
inline QByteArray RtfFromLines(const QStringList& lines, const QByteArray& beforeBody = QByteArray())
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}" + beforeBody +
                     "\\pard\\plain\\f0\\fs22 ";
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\\par\r\n";
        for (const QChar c : lines[i]) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, char(u));
            else if (u < 128)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
        }
    }
    return out + "\\par}";
}

// The body of a written document as our reader reads it: one line per paragraph, table cells
// included, objects left out.
inline QString BodyText(const QString& file)
{
    TWPRichText r;
    r.LoadFromFile(file);
    QStringList lines;
    for (TRtfParagraph* p = r.RTFDataCollection()->Body()->FirstPar(); p; p = p->Next(true))
        if (p->ParagraphType() == wpIsSTDPar)
            lines << QString(p->Text()).remove(QChar(0xFFFC));
    return lines.join(QLatin1Char('\n'));
}
