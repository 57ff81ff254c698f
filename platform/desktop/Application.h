#pragma once

#include <exception>
#include <functional>
#include <QApplication>

// The program's application object. An exception that leaves an event handler is shown to the
// user in an error box captioned with the application title, and the program goes on with the
// next event; nothing is lost beyond the interrupted handler.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The title that boxes are captioned with (the application name).
    static QString Title();
    static void SetTitle(const QString& title);

    // Shows the message of the exception being handled (call inside a catch block), unless it
    // is a silent abort. Used by notify and by code that must not let an exception pass.
    static void HandleException();

    // Runs a handler of a control's signal: what it raises is shown as HandleException shows it,
    // there rather than after it has unwound through the toolkit's event handling.
    template <class F> static void Guarded(F&& handler)
    {
        try {
            handler();
        } catch (...) {
            HandleException();
        }
    }

    // A silent exception (an aborted operation) is swallowed without a box. The layers above
    // register their abort type here: SetSilentException([](const std::exception& e) {
    //     return dynamic_cast<const EAbort*>(&e) != nullptr; });
    using TSilentTest = std::function<bool(const std::exception&)>;
    static void SetSilentException(TSilentTest test);
};
