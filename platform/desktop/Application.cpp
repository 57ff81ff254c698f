/*
 * An application object whose event dispatch runs inside a try block. An exception leaving any
 * handler goes to HandleException, which rethrows it to sort it. A std::exception that passes the
 * registered silent test is dropped; any other shows its what() text in an error box, and a
 * non-standard exception shows a fixed Swedish message. The silent test lives in a function-local
 * static that SetSilentException replaces.
 */
#include "platform/desktop/Application.h"

#include "platform/desktop/Dialogs.h"

namespace {

TApplication::TSilentTest& SilentTest()
{
    static TApplication::TSilentTest test;
    return test;
}

void ShowError(const QString& message)
{
    Dialogs().MessageDlg(QApplication::activeWindow(), TApplication::Title(), message, TMsgDlgType::Error,
                         mbOK);
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    // An event whose handler threw counts as not handled.
    return false;
}

QString TApplication::Title()
{
    return QCoreApplication::applicationName();
}

void TApplication::SetTitle(const QString& title)
{
    QCoreApplication::setApplicationName(title);
}

void TApplication::HandleException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        if (SilentTest() && SilentTest()(e))
            return;
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Ett okänt fel uppstod."));
    }
}

void TApplication::SetSilentException(TSilentTest test)
{
    SilentTest() = std::move(test);
}
