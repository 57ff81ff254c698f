#include "platform/desktop/DefaultApplication.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

std::optional<TDesktopApplication> DefaultApplicationFor(const QString& MimeType)
{
    const QByteArray type = MimeType.toUtf8();
    // GIO skips entries whose program is missing and goes on to the next candidate.
    GAppInfo* info = g_app_info_get_default_for_type(type.constData(), FALSE);
    if (!info)
        return std::nullopt;
    std::optional<TDesktopApplication> result;
    if (G_IS_DESKTOP_APP_INFO(info)) {
        GDesktopAppInfo* desktop = G_DESKTOP_APP_INFO(info);
        gchar* exec = g_desktop_app_info_get_string(desktop, G_KEY_FILE_DESKTOP_KEY_EXEC);
        const char* file = g_desktop_app_info_get_filename(desktop);
        const char* name = g_app_info_get_name(info);
        if (exec && file) {
            result = TDesktopApplication{QString::fromUtf8(file), name ? QString::fromUtf8(name) : QString(),
                                         QString::fromUtf8(exec)};
        }
        g_free(exec);
    }
    g_object_unref(info);
    return result;
}
