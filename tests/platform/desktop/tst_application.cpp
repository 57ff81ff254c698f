/*
 * Checks that an exception thrown out of an event handler is caught by the application object,
 * shown through the dialogs, and does not stop the event loop. A std::exception is shown with its
 * own text under the title set in initTestCase. Anything that is not a std::exception gets a fixed
 * message instead. An exception that the silent predicate accepts shows nothing. Each test creates
 * a TRecordingDialogs, which stands in for the real dialogs while it exists, so the messages are
 * recorded and no box opens.
 */
#include "platform/desktop/Application.h"
#include "platform/desktop/RecordingDialogs.h"

#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// A type of its own, so that the silent predicate in SilentAbortShowsNothing can pick it out with
// dynamic_cast and let every other exception through.
struct TAbortForTest : std::exception
{
    const char* what() const noexcept override { return "aborted"; }
};

// A receiver whose event handler throws: an abort, or something that is no std::exception.
struct TThrower : QObject
{
    bool Abort = false;
    int Runs = 0;
    // Only QEvent::User throws; every other event goes to QObject::event, so the object still
    // works normally for Qt. With Abort false it throws an int, which derives from no
    // std::exception.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++Runs;
        if (Abort)
            throw TAbortForTest();
        throw 42;
    }
};

} // namespace

// An exception thrown by a handler reaches the application object, which shows it and goes on.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // This title is the caption that every shown error message is expected to carry.
    void initTestCase() { TApplication::SetTitle("Veltrano Skiftra"); }

    void EscapedExceptionIsShownAndTheProgramGoesOn()
    {
        TRecordingDialogs dialogs;
        int runs = 0;
        auto handler = [&]() {
            ++runs;
            throw std::runtime_error("Fältet får inte vara tomt");
        };
        // The handler runs from the event loop with this as its context, so its exception passes
        // through the application's handling and not the test's; QTRY waits for the loop to run
        // it.
        QTimer::singleShot(0, this, handler);
        QTRY_COMPARE(runs, 1);
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Caption, QString("Veltrano Skiftra"));
        QCOMPARE(dialogs.Messages()[0].Text, QString("Fältet får inte vara tomt"));
        QCOMPARE(dialogs.Messages()[0].Type, TMsgDlgType::Error);
        QCOMPARE(dialogs.Messages()[0].Buttons, int(mbOK));
        // The next event is handled as usual.
        QTimer::singleShot(0, this, handler);
        QTRY_COMPARE(runs, 2);
        QCOMPARE(dialogs.Messages().size(), 2);
    }

    void SilentAbortShowsNothing()
    {
        TRecordingDialogs dialogs;
        // The predicate returns true only for TAbortForTest, so the later int exception is still
        // shown.
        TApplication::SetSilentException(
            [](const std::exception& e) { return dynamic_cast<const TAbortForTest*>(&e) != nullptr; });
        TThrower thrower;
        thrower.Abort = true;
        QEvent event(QEvent::User);
        // sendEvent delivers at once, so Runs is already 1 when the next line checks it.
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(thrower.Runs, 1);
        QCOMPARE(dialogs.Calls.size(), 0);
        thrower.Abort = false;
        // postEvent queues the event, and the loop delivers it; the int it throws has no text, so
        // the fixed unknown-error message is shown.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(thrower.Runs, 2);
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Text, QString("Ett okänt fel uppstod."));
        // The predicate is application-wide, so it is reset here for any test that runs after this
        // one.
        TApplication::SetSilentException(nullptr);
    }
};

// A TApplication is built here instead of using QTEST_MAIN, because only the application object
// catches handler exceptions; QTEST_MAIN would create a plain QApplication.
int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
