#pragma once

// Small services that windows of every part of the program share: help by context number through
// the companion help viewer, the shared warning and deletion boxes, file copying into the user's
// folders and joining a folder with a name.

#include <QString>

class QWidget;
class TAppExec;

// The launcher of the help viewer "QuarvHelp.exe": made when the application object is made,
// before any window, and released with it, which asks a viewer that still runs to close.
extern TAppExec* HelpExec;

// The registered message "QuarvHelp" that carries the next context number to a running viewer;
// the main window registers it when it is created.
extern quint32 HelpMessage;

// The help context of a widget: a number kept in the widget's property "HelpContext", 0 for none.
void SetHelpContext(QWidget* widget, int context);
int GetHelpContext(const QWidget* widget);

// Shows help for Context; 0 stands for the focused control, or the nearest window part around it
// that has a help context. A running viewer is sent the number, otherwise the viewer is started
// with the help file and the number.
void ShowHelpTopic(int Context);

// Warning box captioned with the application title, buttons OK and Avbryt; at most the first 2048
// characters of Text are shown. Returns 1 for OK, 2 for Avbryt.
int MessageOkCancel(const QString& Text);

// Asks "Är du säker på att du vill radera aktiv rad?"; true when OK was pressed.
bool ConfirmDeleteRow();

// The file a name stands for: the name itself, or, when it is a symbolic link to an existing file,
// that file's own full name. Replacing a file by renaming another onto it must rename onto this
// name, or the link itself is replaced and the file it points to goes on apart from it.
QString FileBehindLinks(const QString& Name);

// Copies Source to Dest, creating Dest's folder when needed and replacing Dest. The copy is written
// beside Dest and renamed over it, so a copy that fails part way leaves Dest as it was; a Dest
// that is not writable is left alone. A Dest that is a symbolic link keeps it: the file it points to
// is replaced. Returns whether Dest now holds the copy.
bool CopyFileForceDir(const QString& Source, const QString& Dest);

// Copies Source to Dest only when Dest does not exist; the copy is writable for its owner even
// when Source is read-only. Returns whether a copy was made.
bool CopyFileIfMissing(const QString& Source, const QString& Dest);

// Dir and Name joined with exactly one "/" between them (none is added when Dir ends in one);
// an empty Dir gives Name.
QString AppendPath(const QString& Dir, const QString& Name);
