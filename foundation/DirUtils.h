#pragma once

// The user's folders and the program's own template folder. Paths use "/" and, except for the
// program folder, never end in a separator.

#include <QString>

// The shell folder number of the user's documents folder.
constexpr int CSIDL_PERSONAL = 5;

// Sets Path to the shell folder with that number; leaves Path as it was when the folder is
// unknown. Only CSIDL_PERSONAL is known: the desktop's documents folder (the xdg user folder
// "DOCUMENTS", else "Documents" in the home folder).
void GetSpecialFolder(int CSIDL, QString& Path);

// Sets Path to the documents folder (created when missing) and, when SubDir is not empty, to the
// documents folder, "/" and SubDir, creating that folder with every missing level. When the
// documents folder is unknown or cannot be made, Path stays as the lookup left it and nothing
// else is created.
void GetMyDocumentsDir(const QString& SubDir, QString& Path);

// The folder "Mallar" beside the program file.
QString GetProgramMallarDir();

// The user data folder "Veltrano Skiftra" in the documents folder, created when missing.
QString GetUserDataDir();
