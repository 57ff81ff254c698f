/*
 * Maps each setting onto one key of one section through the owned TIniFile. Integer and text reads
 * pass a default of their own, used when the key is absent. Booleans are stored as integers in
 * which only 1 counts as true. Folder getters fall back on GetMyDocumentsDir with a fixed
 * subfolder when the stored text is empty. Setters write through the same helpers, while ExeDir
 * lives only in memory and GetMallar defers to GetProgramMallarDir.
 */
#include "foundation/Settings.h"

#include "foundation/DirUtils.h"

// Null until the main window makes the settings object, so code that runs before then must not
// read through it.
TSettings* AppSettings = nullptr;

namespace {

// Every key lives in this one section, and GetStringValue reads only here as well.
const QString Section = QStringLiteral("Skiftra");

} // namespace

TSettings::TSettings(const QString& FileName) : Ini(std::make_unique<TIniFile>(FileName)) {}

TSettings::~TSettings() = default;

int TSettings::ReadInteger(const char* Ident, int Default) const
{
    return Ini->ReadInteger(Section, QLatin1String(Ident), Default);
}

// Any stored value other than 1 reads as false: a missing key, 0 and 2 all give false, and the
// boolean setters write only 1 or 0.
bool TSettings::ReadBool(const char* Ident) const
{
    return ReadInteger(Ident, 0) == 1;
}

QString TSettings::ReadString(const char* Ident, const QString& Default) const
{
    return Ini->ReadString(Section, QLatin1String(Ident), Default);
}

// An empty stored text and a missing key are treated alike. With Tmp unset, for example, the
// result is the folder GetMyDocumentsDir gives for "Veltrano Skiftra/Tmp".
QString TSettings::ReadFolder(const char* Ident, const QString& SubDir) const
{
    const QString stored = ReadString(Ident, QString());
    if (!stored.isEmpty())
        return stored;
    QString path;
    GetMyDocumentsDir(SubDir, path);
    return path;
}

void TSettings::WriteInteger(const char* Ident, int Value)
{
    Ini->WriteInteger(Section, QLatin1String(Ident), Value);
}

void TSettings::WriteString(const char* Ident, const QString& Value)
{
    Ini->WriteString(Section, QLatin1String(Ident), Value);
}

bool TSettings::GetDebug() const
{
    return ReadBool("Debug");
}

int TSettings::GetBasbelopp() const
{
    return ReadInteger("Basbelopp", 42400);
}

void TSettings::SetBasbelopp(int Value)
{
    WriteInteger("Basbelopp", Value);
}

// The test is inverted: a missing key reads as 0, so a new settings file reports the first-run
// work as due until SetRunOnce stores 1.
bool TSettings::GetRunOnce() const
{
    return ReadInteger("RunOnce", 0) != 1;
}

void TSettings::SetRunOnce()
{
    WriteInteger("RunOnce", 1);
}

int TSettings::GetWordprocessor() const
{
    return ReadInteger("Ordbehandlare", 0);
}

void TSettings::SetWordprocessor(int Value)
{
    WriteInteger("Ordbehandlare", Value);
}

QString TSettings::GetOther() const
{
    return ReadString("AnnanOrdbehandlare", QString());
}

void TSettings::SetOther(const QString& Value)
{
    WriteString("AnnanOrdbehandlare", Value);
}

QString TSettings::GetMinaMallar() const
{
    return ReadFolder("MinaMallar", QStringLiteral("Veltrano Skiftra/Mallar"));
}

void TSettings::SetMinaMallar(const QString& Value)
{
    WriteString("MinaMallar", Value);
}

QString TSettings::GetTmp() const
{
    return ReadFolder("Tmp", QStringLiteral("Veltrano Skiftra/Tmp"));
}

void TSettings::SetTmp(const QString& Value)
{
    WriteString("Tmp", Value);
}

QString TSettings::GetDB() const
{
    return ReadFolder("Databas", QStringLiteral("Veltrano Skiftra"));
}

void TSettings::SetDB(const QString& Value)
{
    WriteString("Databas", Value);
}

// A missing key gives 1, so dialogs are centred on the screen until a value is stored.
int TSettings::GetDialogPos() const
{
    return ReadInteger("CenterDialog", 1);
}

void TSettings::SetDialogPos(int Value)
{
    WriteInteger("CenterDialog", Value);
}

bool TSettings::GetEnterAsTab() const
{
    return ReadBool("EnterAsTab");
}

void TSettings::SetEnterAsTab(bool Value)
{
    WriteInteger("EnterAsTab", Value ? 1 : 0);
}

int TSettings::GetZoomDlg() const
{
    return ReadInteger("ZoomDialog", 0);
}

void TSettings::SetZoomDlg(int Value)
{
    WriteInteger("ZoomDialog", Value);
}

bool TSettings::GetHeaderFooter() const
{
    return ReadBool("HeaderFooter");
}

void TSettings::SetHeaderFooter(bool Value)
{
    WriteInteger("HeaderFooter", Value ? 1 : 0);
}

QString TSettings::GetWordMall() const
{
    return ReadString("WordMall", QStringLiteral("Normal.dot"));
}

void TSettings::SetWordMall(const QString& Value)
{
    WriteString("WordMall", Value);
}

int TSettings::GetTimtaxa() const
{
    return ReadInteger("Timtaxa", 0);
}

void TSettings::SetTimtaxa(int Value)
{
    WriteInteger("Timtaxa", Value);
}

QString TSettings::GetDocFont() const
{
    return ReadString("DocFont", QString());
}

void TSettings::SetDocFont(const QString& Value)
{
    WriteString("DocFont", Value);
}

QString TSettings::GetFloatFormat() const
{
    return ReadString("FloatFormat", QStringLiteral("#,##0"));
}

void TSettings::SetFloatFormat(const QString& Value)
{
    WriteString("FloatFormat", Value);
}

int TSettings::GetItalic() const
{
    return ReadInteger("Italic", 0);
}

// Takes the key as a QString rather than a literal, so keys built at run time can be read; an
// absent key gives an empty text.
QString TSettings::GetStringValue(const QString& Ident) const
{
    return Ini->ReadString(Section, Ident, QString());
}

// For example, "C:/Prog" becomes "C:/Prog/" and "C:/Prog/" is kept as it is, while an empty S
// stays empty with no "/" added.
void TSettings::SetExeDir(const QString& S)
{
    // Callers append file names to it directly.
    ExeDir = S.isEmpty() || S.endsWith(u'/') ? S : S + u'/';
}

QString TSettings::GetExeDir() const
{
    return ExeDir;
}

// Read from no key of the file, so SetExeDir and the stored settings have no effect on it.
QString TSettings::GetMallar() const
{
    return GetProgramMallarDir();
}
