#pragma once

// The desktop's default application for a kind of file, found as the desktop itself finds it:
// through GLib's GIO, which reads every mimeapps.list (the user's, the desktop-specific ones, the
// system's and the distribution's), honours removed associations and falls back to the
// applications' mimeinfo.cache, so that what "xdg-mime query default" names is what we start.

#include <optional>
#include <QString>

struct TDesktopApplication
{
    QString DesktopFile; // full path of the application's desktop entry
    QString Name;        // its name in the user's language
    QString Exec;        // its Exec line, with the string escapes of the entry undone
};

// The default application for MimeType ("application/rtf"), or nullopt when the desktop names
// none that is installed and can run.
std::optional<TDesktopApplication> DefaultApplicationFor(const QString& MimeType);
