/*
 * Gives Qt's built-in widgets Swedish texts by adding two translators to the application. A static
 * table maps a Qt translation context and English source text to Swedish. SwedishPlatformText
 * searches that table, and TSwedishPlatformTexts is a QTranslator whose every lookup goes through
 * that search. InstallSwedishTranslation creates the table translator and, when it loads, Qt's own
 * Swedish catalogue, both owned by qApp. Its state lives in two function-local statics, so only
 * the first call made while a QApplication exists does any work.
 */
#include "platform/desktop/Translation.h"

#include <cstring>
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// One row of the table. Every member is a string literal, so the table is fixed at compile time
// and can be scanned whether or not an application exists yet.
struct TText
{
    // The context Qt passes with the text, such as "QFileDialog". The same English text under two
    // contexts needs two rows, as "Drive" has.
    const char* Context;
    // The English text exactly as Qt passes it, with its "&" accelerators, "%1" placeholders and
    // newlines, because it is matched with strcmp: "Cancel " or "cancel" would not match "Cancel".
    const char* Source;
    // UTF-8 text, decoded with QString::fromUtf8. It keeps the source's "%1" and "&" so Qt can
    // still fill in arguments and set accelerators on the Swedish text.
    const char* Swedish;
};

// Texts that Qt's widgets show by themselves and that its Swedish translation leaves in English.
// Where that translation has a text, it is the one used.
const TText PlatformTexts[] = {
    {"QAbstractFileIconProvider", "Drive", "Enhet"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "File Folder", "Filmapp"},
    {"QAbstractFileIconProvider", "Alias", "Alias"},
    {"QAbstractFileIconProvider", "Shortcut", "Genväg"},
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "Unknown", "Okänd"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QFileSystemModel", "My Computer", "Den här datorn"},
    {"QFileSystemModel", "Drive", "Enhet"},
    {"QFileSystemModel", "File Folder", "Filmapp"},
    {"QFileSystemModel", "Folder", "Mapp"},
    {"QFileSystemModel", "Directory", "Mapp"},
    {"QFileSystemModel", "Alias", "Alias"},
    {"QFileSystemModel", "Shortcut", "Genväg"},
    {"QFileSystemModel", "Unknown", "Okänd"},
    {"QFileSystemModel", "Name", "Namn"},
    {"QFileSystemModel", "Size", "Storlek"},
    {"QFileSystemModel", "Kind", "Sort"},
    {"QFileSystemModel", "Type", "Typ"},
    {"QFileSystemModel", "Date Modified", "Ändringsdatum"},
    {"QFileSystemModel", "%1 byte(s)", "%1 byte"},
    {"QFileSystemModel",
     "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no "
     "punctuation marks.",
     "<b>Namnet \"%1\" kan inte användas.</b><p>Försök med ett annat namn, med färre tecken eller utan "
     "skiljetecken."},
    {"QFileSystemModel", "Invalid filename", "Ogiltigt filnamn"},
    {"QFileSystemModel", "%1 TB", "%1 TB"},
    {"QFileSystemModel", "%1 GB", "%1 GB"},
    {"QFileSystemModel", "%1 MB", "%1 MB"},
    {"QFileSystemModel", "%1 KB", "%1 kB"},
    {"QFileSystemModel", "%1 bytes", "%1 byte"},
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "File &name:", "Fil&namn:"},
    {"QFileDialog", "Files of type:", "Filformat:"},
    {"QFileDialog", "Back", "Tillbaka"},
    {"QFileDialog", "Go back", "Gå tillbaka"},
    {"QFileDialog", "Alt+Left", "Alt+Vänsterpil"},
    {"QFileDialog", "Forward", "Framåt"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Alt+Right", "Alt+Högerpil"},
    {"QFileDialog", "Parent Directory", "Överordnad mapp"},
    {"QFileDialog", "Go to the parent directory", "Gå till den överordnade mappen"},
    {"QFileDialog", "Alt+Up", "Alt+Uppil"},
    {"QFileDialog", "Create New Folder", "Skapa ny mapp"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "List View", "Lista"},
    {"QFileDialog", "Change to list view mode", "Visa som lista"},
    {"QFileDialog", "Detail View", "Detaljer"},
    {"QFileDialog", "Change to detail view mode", "Visa med detaljer"},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "List of places and bookmarks", "Platser och bokmärken"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "&Rename", "&Byt namn"},
    {"QFileDialog", "&Delete", "&Ta bort"},
    {"QFileDialog", "Show &hidden files", "Visa &dolda filer"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "New Folder", "Ny mapp"},
    {"QFileDialog", "&Choose", "&Välj"},
    {"QFileDialog", "Remove", "Ta bort"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "All Files (*)", "Alla filer (*)"},
    {"QFileDialog", "Directories", "Mappar"},
    {"QFileDialog", "Directory:", "Mapp:"},
    {"QFileDialog", "&Open", "&Öppna"},
    {"QFileDialog", "&Save", "&Spara"},
    {"QFileDialog", "Open", "Öppna"},
    {"QFileDialog", "Save As", "Spara som"},
    {"QFileDialog", "Find Directory", "Sök mapp"},
    {"QFileDialog", "File not found", "Filen hittades inte"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFilen hittades inte.\nKontrollera att filnamnet är rätt."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nMappen hittades inte.\nKontrollera att mappens namn är rätt."},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     "%1 finns redan.\nVill du ersätta den?"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "\"%1\" är skrivskyddad.\nVill du ta bort den ändå?"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du verkligen ta bort \"%1\"?"},
    {"QFileDialog", "Could not delete directory.", "Mappen kunde inte tas bort."},
    {"QFileDialog", "Show ", "Visa "},
    {"QFileDialog", "Cancel", "Avbryt"},
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Spara"},
    {"QPlatformTheme", "Save All", "Spara alla"},
    {"QPlatformTheme", "Open", "Öppna"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "Yes to &All", "Ja till &alla"},
    {"QPlatformTheme", "&No", "&Nej"},
    {"QPlatformTheme", "N&o to All", "N&ej till alla"},
    {"QPlatformTheme", "Abort", "Avbryt"},
    {"QPlatformTheme", "Retry", "Försök igen"},
    {"QPlatformTheme", "Ignore", "Ignorera"},
    {"QPlatformTheme", "Close", "Stäng"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Discard", "Ignorera ändringar"},
    {"QPlatformTheme", "Help", "Hjälp"},
    {"QPlatformTheme", "Apply", "Verkställ"},
    {"QPlatformTheme", "Reset", "Återställ"},
    {"QPlatformTheme", "Restore Defaults", "Återställ standardvärden"},
    {"QPlatformTheme", "Don't Save", "Spara inte"},
    {"QPlatformTheme", "Close without Saving", "Stäng utan att spara"},
    {"QMessageBox", "Show Details...", "Visa detaljer..."},
    {"QMessageBox", "Hide Details...", "Dölj detaljer..."},
    {"QLineEdit", "&Undo", "&Ångra"},
    {"QLineEdit", "&Redo", "&Gör om"},
    {"QLineEdit", "Cu&t", "Klipp &ut"},
    {"QLineEdit", "&Copy", "&Kopiera"},
    {"QLineEdit", "&Paste", "Klistra &in"},
    {"QLineEdit", "Delete", "Ta bort"},
    {"QLineEdit", "Select All", "Markera allt"},
    {"QWidgetTextControl", "&Undo", "&Ångra"},
    {"QWidgetTextControl", "&Redo", "&Gör om"},
    {"QWidgetTextControl", "Cu&t", "Klipp &ut"},
    {"QWidgetTextControl", "&Copy", "&Kopiera"},
    {"QWidgetTextControl", "Copy &Link Location", "Kopiera &länkadress"},
    {"QWidgetTextControl", "&Paste", "Klistra &in"},
    {"QWidgetTextControl", "Delete", "Ta bort"},
    {"QWidgetTextControl", "Select All", "Markera allt"},
    {"QShortcut", "Ctrl", "Ctrl"},
    {"QShortcut", "Shift", "Skift"},
    {"QShortcut", "Alt", "Alt"},
    {"QShortcut", "Meta", "Meta"},
    {"QShortcut", "Up", "Upp"},
    {"QShortcut", "Down", "Ned"},
    {"QShortcut", "Left", "Vänster"},
    {"QShortcut", "Right", "Höger"},
    {"QShortcut", "Del", "Del"},
    {"QShortcut", "Delete", "Delete"},
    {"QShortcut", "Backspace", "Backsteg"},
    {"QShortcut", "Ins", "Ins"},
    {"QShortcut", "Home", "Home"},
    {"QShortcut", "End", "End"},
    {"QShortcut", "PgUp", "PgUp"},
    {"QShortcut", "PgDown", "PgDown"},
    {"QShortcut", "Return", "Retur"},
    {"QShortcut", "Enter", "Enter"},
    {"QShortcut", "Esc", "Esc"},
    {"QShortcut", "Tab", "Tabb"},
    {"QShortcut", "Space", "Mellanslag"},
    {"QShortcut", "F%1", "F%1"},
    {"QCalendarWidget", "Today", "Idag"},
    {"QCalendarWidget", "Week", "Vecka"},
};

// A translator with no file behind it. Each lookup goes to SwedishPlatformText, and an empty
// result lets Qt go on to the next installed translator or, when none answers, show the English
// source text.
class TSwedishPlatformTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // Disambiguation and n are dropped because a row holds one text per context and source. For
    // example, "%1 byte(s)" gets "%1 byte" for every count.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        (void)disambiguation;
        (void)n;
        return SwedishPlatformText(context, sourceText);
    }
    // A QTranslator that has loaded no file reports itself empty. This one never loads a file but
    // always has its table, so it says it is not empty.
    bool isEmpty() const override { return false; }
};

} // namespace

// A null context or source gives an empty string before strcmp is reached. Otherwise the rows are
// searched in order, and the first row whose context and source both match exactly wins:
// ("QFileDialog", "Cancel") gives "Avbryt", while ("QFileDialog", "cancel") finds nothing and
// gives an empty string.
QString SwedishPlatformText(const char* context, const char* sourceText)
{
    if (!context || !sourceText)
        return QString();
    for (const TText& text : PlatformTexts)
        if (std::strcmp(text.Context, context) == 0 && std::strcmp(text.Source, sourceText) == 0)
            return QString::fromUtf8(text.Swedish);
    return QString();
}

bool InstallSwedishTranslation()
{
    // installed marks that setup was done. found keeps whether Qt's catalogue loaded, so every
    // later call returns the first call's answer.
    static bool installed = false;
    static bool found = false;
    // Before a QApplication exists there is nothing to parent or install the translators on.
    // installed stays false in that case, so a later call made once the application exists still
    // installs them.
    if (installed || !qApp)
        return found;
    // Set before loading, so a catalogue that failed to load is not searched for again: later
    // calls just return false.
    installed = true;
    // The last translator installed is asked first: Qt's own before the texts that fill its gaps.
    QCoreApplication::installTranslator(new TSwedishPlatformTexts(qApp));
    // Parented to qApp so that both translators live as long as the application and are deleted
    // with it. The table translator stays installed even when this one is not.
    auto* qt = new QTranslator(qApp);
    // QTranslator::load with a base name adds the ".qm" suffix. This call therefore looks for
    // qt_sv.qm in the translation directory of the Qt installation the program runs against, and
    // returns false when the file is missing or cannot be read.
    found = qt->load(QStringLiteral("qt_sv"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Only a loaded catalogue is installed. Otherwise it is deleted here at once rather than left
    // to qApp, since nothing would ever use it.
    if (found)
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return found;
}
