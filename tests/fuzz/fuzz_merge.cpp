// Merges any bytes as a template with the sample case into a saved document, as the document
// dialog does. A template that cannot be read is reported with a box; a document that is written
// must read again as RTF.

#include "FuzzApp.h"

#include "documents/FORD.h"
#include "foundation/Settings.h"
#include "platform/rtf/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzHome();
        AppSettings = new TSettings(FuzzFile(QStringLiteral("Skiftra.ini")));
        AppSettings->SetExeDir(QStringLiteral(SKIFTRA_PROGRAM_DIR "/"));
        const QString sample = FuzzFile(QStringLiteral("exempel.skf"));
        if (!QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"), sample))
            abort();
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
        DM->ADOConnection->SetFileName(sample);
        for (TDataSet* table : {DM->TablePerson1, DM->TablePerson2, DM->TableSkf, DM->TableTillg,
                                DM->TableSkuld, DM->TableAnt, DM->TableSystem})
            table->Open();
        DM->CalcSumma();
        return true;
    }();
    (void)ready;
    const QString templ = FuzzFile(QStringLiteral("Mallar/mall.rtf"));
    const QString doc = FuzzFile(QStringLiteral("Tmp/tmp.rtf"));
    WriteInput(templ, data, size);
    QFile::remove(doc);
    FuzzBoxes->Calls.clear();
    bool saved = false;
    {
        TFormOrd ord;
        saved = ord.CreateDocFromTemplate(doc, templ);
    }
    if (saved) {
        QFile written(doc);
        if (!written.open(QIODevice::ReadOnly))
            __builtin_trap();
        TRtfDocument again;
        try {
            TRtfReader().Read(written.readAll(), again);
        } catch (const ERtfError&) {
            __builtin_trap();
        }
    }
    return 0;
}
