#include "documents/ordbehandlare.h"

#include "foundation/Settings.h"
#include "platform/desktop/DefaultApplication.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Process.h"

#include <cmath>
#include <limits>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

const QString PennixExe = QStringLiteral("Pennix.exe");

// Word's versions up to 11 are driven through Word.Basic; from 12 on a document goes to the
// program associated with RTF files. The desktop's RTF application takes that later role.
const int DesktopWordVersion = 16;

class TDesktopWordApplication : public TOleObject
{
public:
    QVariant GetProperty(const QString& Name) override
    {
        if (Name.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0)
            return DesktopWordVersion;
        throw EOleError(QStringLiteral("Okänt namn: %1").arg(Name));
    }
    QVariant Call(const QString& Method, const QVariantList&) override
    {
        if (Method.compare(QLatin1String("Quit"), Qt::CaseInsensitive) == 0)
            return {};
        throw EOleError(QStringLiteral("Okänt namn: %1").arg(Method));
    }
};

class TDesktopOleServer : public TOleServer
{
public:
    std::shared_ptr<TOleObject> CreateOleObject(const QString& ProgId) override
    {
        if (ProgId.compare(QLatin1String("Word.Application"), Qt::CaseInsensitive) == 0)
            return std::make_shared<TDesktopWordApplication>();
        throw EOleError(QStringLiteral("Ogiltig klassträng: %1").arg(ProgId));
    }
};

TDesktopOleServer DesktopOleServer;
TOleServer* CurrentOleServer = nullptr;

// The kept Word.Basic object, and whether it answered the last time it was asked to show Word.
std::shared_ptr<TOleObject> WordBasic;
bool WordStarted = false;

void ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString WordprocessorSettingsMissing()
{
    return QStringLiteral("Kontrollera inställningar för ordbehandlare.");
}

// ---- The desktop's association ----

// The MIME type of files with the extension Ext (".rtf").
QString MimeTypeOf(const QString& ext)
{
    QString suffix = ext;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    if (suffix.isEmpty())
        return {};
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
        return type.name();
    // Without a MIME database on the machine RTF files still have their registered type.
    if (suffix.compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("application/rtf");
    return {};
}

// Splits an Exec line into its arguments by the desktop-entry quoting rules. Each argument
// remembers whether it was quoted: field codes count only in unquoted arguments.
struct TExecArg
{
    QString Text;
    bool Quoted = false;
};

QList<TExecArg> SplitExec(const QString& exec)
{
    QList<TExecArg> args;
    TExecArg cur;
    bool inArg = false, inQuote = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuote) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                cur.Text += exec[++i];
            } else if (c == QLatin1Char('"')) {
                inQuote = false;
            } else {
                cur.Text += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuote = inArg = cur.Quoted = true;
        } else if (c.isSpace()) {
            if (inArg)
                args.append(cur);
            cur = TExecArg();
            inArg = false;
        } else {
            cur.Text += c;
            inArg = true;
        }
    }
    if (inArg)
        args.append(cur);
    return args;
}

struct TAssociation
{
    QString DesktopFile;
    QList<TExecArg> Exec;
    QString Name;
};

TAssociation FindAssociation(const QString& ext)
{
    TAssociation assoc;
    const QString type = MimeTypeOf(ext);
    if (type.isEmpty())
        return assoc;
    const std::optional<TDesktopApplication> app = DefaultApplicationFor(type);
    if (!app)
        return assoc;
    assoc.DesktopFile = app->DesktopFile;
    assoc.Exec = SplitExec(app->Exec);
    assoc.Name = app->Name;
    return assoc;
}

bool IsFileCode(const TExecArg& arg)
{
    static const QStringList codes{QStringLiteral("%f"), QStringLiteral("%F"), QStringLiteral("%u"),
                                   QStringLiteral("%U")};
    return !arg.Quoted && codes.contains(arg.Text);
}

// Expands the field codes of one argument other than the file codes.
QString ExpandCodes(const QString& text, const TAssociation& assoc)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar code = text[++i];
            if (code == QLatin1Char('%'))
                out += QLatin1Char('%');
            else if (code == QLatin1Char('c'))
                out += assoc.Name;
            else if (code == QLatin1Char('k'))
                out += assoc.DesktopFile;
            // Every other code (%i without an icon, the deprecated ones) expands to nothing.
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// ---- Errors and automation -----------------------------------------------------------------

EOleError::EOleError(const QString& message) : std::runtime_error(message.toStdString()) {}
EVariantError::EVariantError(const QString& message) : std::runtime_error(message.toStdString()) {}

TOleServer& OleServer()
{
    return CurrentOleServer ? *CurrentOleServer : DesktopOleServer;
}

void SetOleServer(TOleServer* Server)
{
    CurrentOleServer = Server;
    WordBasic.reset();
    WordStarted = false;
}

int VariantToInteger(const QVariant& Value)
{
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return Value.toInt();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // A wider integer converts when it fits.
        if (Value.toULongLong() <= quint64(std::numeric_limits<int>::max()))
            return int(Value.toULongLong());
        break;
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = Value.toLongLong();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = Value.toDouble();
        if (std::isfinite(d) && std::abs(d) < 2147483647.0)
            return int(std::nearbyint(d));
        break;
    }
    case QMetaType::QString: {
        const QString text = Value.toString().trimmed();
        bool ok = false;
        const int i = text.toInt(&ok);
        if (ok)
            return i;
        const double d = QLocale::system().toDouble(text, &ok);
        if (ok && std::isfinite(d) && std::abs(d) < 2147483647.0)
            return int(std::nearbyint(d));
        break;
    }
    default:
        break;
    }
    throw EVariantError(
        QStringLiteral("Värdet \"%1\" kan inte omvandlas till ett heltal.").arg(Value.toString()));
}

// ---- Starting programs -----------------------------------------------------------------------

bool StartProgram(const QString& Program, const QStringList& Arguments)
{
    // Our own child, left to run on its own; it is collected once it ends.
    const qint64 pid = SpawnProgram(Program, Arguments);
    if (pid != 0)
        ReleaseChild(pid);
    ProcessMessages();
    return pid != 0;
}

// ---- The hand-off --------------------------------------------------------------------------

namespace {

// Starts the companion word processor on FileName with Switches or, where it is not in the program
// folder (it is a separate program), the desktop's program for RTF files on FileName alone, the
// switches being the companion's own; false when neither is there.
bool StartPennix(const QString& FileName, const QStringList& Switches)
{
    const QString pennix = AppSettings->GetExeDir() + PennixExe;
    if (!QFileInfo(pennix).isFile())
        return OpenInRtfApplication(FileName);
    StartProgram(pennix, QStringList{FileName} + Switches);
    return true;
}

} // namespace

bool OpenInRtfApplication(const QString& FileName)
{
    QString exe;
    GetAssociatedExe(QStringLiteral(".rtf"), exe);
    if (exe.isEmpty() || !QFileInfo(exe).isFile())
        return false;
    StartProgram(exe, GetAssociatedArguments(QStringLiteral(".rtf"), FileName));
    return true;
}

void OpenInWordProcessor(const QString& FileName)
{
    const int choice = AppSettings->GetWordprocessor();
    if (choice == 1) {
        OpenInWord(FileName);
        return;
    }
    if (choice == 0 && StartPennix(FileName, {}))
        return;
    const QString other = AppSettings->GetOther();
    if (choice != 0 && !other.isEmpty() && QFileInfo(other).isFile()) {
        // The file goes over as one argument; an empty name still passes one (empty) argument,
        // which starts the program without a document.
        StartProgram(other, {FileName});
        return;
    }
    Dialogs().MessageDlg(nullptr, QString(), WordprocessorSettingsMissing(), TMsgDlgType::Information, mbOK);
}

void OpenInPennix(const QString& FileName, const QString& Params)
{
    StartPennix(FileName, Params.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void OpenInWord(const QString& FileName)
{
    if (GetWordVersion() > 11) {
        OpenInRtfApplication(FileName);
        return;
    }
    if (!StartWordBasic())
        return;
    if (!WordFileNew(AppSettings->GetWordMall()))
        return;
    WordInsertFile(FileName);
}

int GetWordVersion()
{
    std::shared_ptr<TOleObject> word = OleServer().CreateOleObject(QStringLiteral("Word.Application"));
    const int version = VariantToInteger(word->GetProperty(QStringLiteral("version")));
    word->Call(QStringLiteral("Quit"));
    return version;
}

void GetAssociatedExe(const QString& Ext, QString& Exe)
{
    const TAssociation assoc = FindAssociation(Ext);
    if (assoc.Exec.isEmpty())
        return;
    const QString program = assoc.Exec.first().Text;
    if (QDir::isAbsolutePath(program)) {
        Exe = program;
        return;
    }
    // A bare program name is looked up on the search path, as the desktop itself does.
    const QString found = QStandardPaths::findExecutable(program);
    Exe = found.isEmpty() ? program : found;
}

QStringList GetAssociatedArguments(const QString& Ext, const QString& FileName)
{
    const TAssociation assoc = FindAssociation(Ext);
    QStringList args;
    bool fileGiven = false;
    for (qsizetype i = 1; i < assoc.Exec.size(); ++i) {
        const TExecArg& arg = assoc.Exec[i];
        if (IsFileCode(arg)) {
            if (!fileGiven && !FileName.isEmpty())
                args.append(FileName);
            fileGiven = true;
        } else if (arg.Text == QLatin1String("%i") && !arg.Quoted) {
            // No icon is passed.
        } else {
            args.append(ExpandCodes(arg.Text, assoc));
        }
    }
    // An entry without a file code still gets the document.
    if (!fileGiven && !FileName.isEmpty())
        args.append(FileName);
    return args;
}

bool StartWordBasic()
{
    bool result = true;
    ProcessMessages();
    try {
        if (!WordStarted)
            WordBasic = OleServer().CreateOleObject(QStringLiteral("Word.Basic"));
        try {
            if (!WordBasic)
                throw EOleError(QStringLiteral("Word.Basic saknas"));
            WordBasic->Call(QStringLiteral("AppShow"));
        } catch (const std::exception&) {
            // The kept object no longer answers (Word was closed by the user): make a new one.
            WordBasic = OleServer().CreateOleObject(QStringLiteral("Word.Basic"));
            WordBasic->Call(QStringLiteral("AppShow"));
        }
    } catch (const std::exception&) {
        result = false;
    }
    ProcessMessages();
    WordStarted = result;
    if (!result)
        Dialogs().MessageDlg(nullptr, QStringLiteral("Veltrano Skiftra"),
                             QStringLiteral("Fel vid uppstart av Word"), TMsgDlgType::Error, mbOK);
    return result;
}

namespace {

// Runs a Word command under its Swedish name, and under its English name when that fails;
// a beep when both fail.
bool WordCommand(const QString& swedish, const QString& english, const QString& argument)
{
    ProcessMessages();
    bool ok = false;
    try {
        WordBasic->Call(swedish, {argument});
        ok = true;
    } catch (const std::exception&) {
        try {
            WordBasic->Call(english, {argument});
            ok = true;
        } catch (const std::exception&) {
            Dialogs().Beep();
        }
    }
    ProcessMessages();
    return ok;
}

} // namespace

bool WordFileNew(const QString& Template)
{
    if (!WordStarted || !WordBasic)
        return false;
    return WordCommand(QStringLiteral("ArkivNytt"), QStringLiteral("FileNew"), Template);
}

bool WordInsertFile(const QString& FileName)
{
    if (FileName.isEmpty())
        return true;
    if (!WordStarted || !WordBasic)
        return false;
    return WordCommand(QStringLiteral("InfogaDokument"), QStringLiteral("InsertFile"), FileName);
}
