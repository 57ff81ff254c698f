#pragma once

#include <QString>

// The platform's own texts in Swedish: Qt's Swedish translation (qt_sv.qm, from the package
// qt6-translations-l10n) and, beneath it, the texts of Qt's dialogs and key names that it lacks.
// The program's own texts are Swedish already; this reaches what the toolkit shows by itself:
// the file dialogs' columns, places and messages, the boxes' standard buttons, the edits'
// context menus and the names of keys in the menus ("Ctrl+Ned").

// Installs both on the application, once; later calls do nothing. Returns whether Qt's own
// translation was found (without it the texts below still apply).
bool InstallSwedishTranslation();

// The Swedish text of a Qt text that Qt's own translation lacks, or an empty string.
QString SwedishPlatformText(const char* context, const char* sourceText);
