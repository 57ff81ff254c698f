#include "documents/ordbehandlare.h"

#include "foundation/Settings.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Process.h"

#include <cmath>
#include <limits>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTextStream>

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

// ---- freedesktop associations ----

QString EnvOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QStringList SplitDirs(const QString& list)
{
    QStringList result;
    for (const QString& dir : list.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        result.append(dir);
    return result;
}

QString ConfigHome()
{
    return EnvOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

QString DataHome()
{
    return EnvOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QStringList ApplicationDirs()
{
    QStringList dirs{DataHome() + QStringLiteral("/applications")};
    for (const QString& dir :
         SplitDirs(EnvOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))))
        dirs.append(dir + QStringLiteral("/applications"));
    return dirs;
}

// The mimeapps.list files in the order in which they are consulted.
QStringList MimeAppsLists()
{
    QStringList desktops;
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops.append(d.toLower());
    QStringList configDirs{ConfigHome()};
    configDirs += SplitDirs(EnvOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")));
    QStringList files;
    for (const QString& dir : configDirs) {
        for (const QString& d : desktops)
            files.append(dir + QLatin1Char('/') + d + QStringLiteral("-mimeapps.list"));
        files.append(dir + QStringLiteral("/mimeapps.list"));
    }
    for (const QString& dir : ApplicationDirs())
        files.append(dir + QStringLiteral("/mimeapps.list"));
    return files;
}

// Key and value lines of one group of a desktop-entry style file.
QList<QPair<QString, QString>> ReadGroup(const QString& fileName, const QString& group)
{
    QList<QPair<QString, QString>> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return entries;
}

QString ValueOf(const QList<QPair<QString, QString>>& entries, const QString& key)
{
    for (const auto& entry : entries) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

// The file of an installed desktop entry; a "-" in the id may stand for a subfolder.
QString DesktopFile(const QString& id)
{
    for (const QString& dir : ApplicationDirs()) {
        QString rel = id;
        while (true) {
            const QString path = dir + QLatin1Char('/') + rel;
            if (QFileInfo(path).isFile())
                return path;
            const qsizetype dash = rel.indexOf(QLatin1Char('-'));
            if (dash < 0)
                break;
            rel[dash] = QLatin1Char('/');
        }
    }
    return {};
}

QStringList MimeTypesOf(const QString& ext)
{
    QString suffix = ext;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    QStringList names;
    if (suffix.isEmpty())
        return names;
    const QMimeDatabase db;
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("x.") + suffix);
    for (const QMimeType& type : types) {
        names.append(type.name());
        names += type.aliases();
    }
    if (suffix.compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0) {
        for (const char* n : {"application/rtf", "text/rtf"}) {
            if (!names.contains(QLatin1String(n)))
                names.append(QLatin1String(n));
        }
    }
    return names;
}

// The desktop entry of the default application for the extension: the first installed entry
// named under "Default Applications", else under "Added Associations".
QString AssociatedDesktopFile(const QString& ext)
{
    const QStringList types = MimeTypesOf(ext);
    const QStringList lists = MimeAppsLists();
    for (const char* group : {"Default Applications", "Added Associations"}) {
        for (const QString& list : lists) {
            const auto entries = ReadGroup(list, QLatin1String(group));
            for (const QString& type : types) {
                for (const QString& id : ValueOf(entries, type).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    const QString file = DesktopFile(id.trimmed());
                    if (!file.isEmpty())
                        return file;
                }
            }
        }
    }
    return {};
}

// Undoes the escapes of a desktop-entry string value.
QString UnescapeString(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            if (n == QLatin1Char('s'))
                out += QLatin1Char(' ');
            else if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else if (n == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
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
    assoc.DesktopFile = AssociatedDesktopFile(ext);
    if (assoc.DesktopFile.isEmpty())
        return assoc;
    const auto entries = ReadGroup(assoc.DesktopFile, QStringLiteral("Desktop Entry"));
    assoc.Exec = SplitExec(UnescapeString(ValueOf(entries, QStringLiteral("Exec"))));
    assoc.Name = ValueOf(entries, QStringLiteral("Name"));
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
