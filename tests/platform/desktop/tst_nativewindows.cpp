/*
 * Checks the desktop window helpers against a live window system: registered message numbers,
 * finding this process's window, posting messages to it and watching them come back through a
 * filter, and a window going away. Each test shows a QWidget and waits until it is exposed before
 * taking its id. Messages are posted rather than delivered at once, so the checks wait with the
 * QTRY_ macros while the event loop runs. main builds a TApplication, so an exception thrown by a
 * receiver reaches that application's handler.
 */
#include "platform/desktop/Application.h"
#include "platform/desktop/NativeWindows.h"
#include "platform/desktop/RecordingDialogs.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <stdexcept>
#include <unistd.h>

// Registered messages between windows of the display, here our own.
class TestNativeWindows : public QObject
{
    Q_OBJECT

private slots:
    // If initTestCase fails, QtTest skips every test below, so the run stops here rather than
    // failing in each test.
    void initTestCase() { QVERIFY(HasWindowSystem()); }

    void RegisteredNamesGiveOneMessageEach()
    {
        const quint32 a = RegisterWindowMessage("MivraMessage");
        // Zero is the failure value, as the empty name below shows, so a real registration must be
        // non-zero.
        QVERIFY(a != 0);
        // The same name gives the same number each time, and another name gives another number.
        QCOMPARE(RegisterWindowMessage("MivraMessage"), a);
        QVERIFY(RegisterWindowMessage("QuarvHelp") != a);
        QCOMPARE(RegisterWindowMessage(QString()), 0u);
    }

    void OwnWindowIsFoundAndReceivesTheMessage()
    {
        QWidget window;
        window.setWindowTitle("mottagare");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const TWindowId id = TWindowId(window.winId());
        QCOMPARE(FindProcessWindow(getpid()), id);
        QVERIFY(IsWindow(id));
        // A pid that owns no window gives 0.
        QCOMPARE(FindProcessWindow(0x7ffffff0), 0u);

        const quint32 message = RegisterWindowMessage("MivraMessage");
        TWindowMessageFilter filter(message);
        // This filter watches a different message, so it shows whether a filter passes only its
        // own number.
        TWindowMessageFilter other(RegisterWindowMessage("QuarvHelp"));
        QSignalSpy spy(&filter, &TWindowMessageFilter::Received);
        QSignalSpy otherSpy(&other, &TWindowMessageFilter::Received);
        // The two arguments come back in the signal with their types: 4464 as unsigned and -7 as
        // signed.
        QVERIFY(PostWindowMessage(id, message, 4464, -7));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<TWindowId>(), id);
        QCOMPARE(spy[0][1].value<quint32>(), 4464u);
        QCOMPARE(spy[0][2].value<qint32>(), -7);
        // The wait gives a wrongly routed message time to arrive before the silence of the other
        // filter is checked.
        QTest::qWait(50);
        QCOMPARE(otherSpy.size(), 0);
    }

    void FailingReceiverReachesTheApplicationsHandler()
    {
        // Records the dialogs that would be shown, so the error text can be read instead of a box
        // blocking the test.
        TRecordingDialogs dialogs;
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const quint32 message = RegisterWindowMessage("MivraMessage");
        TWindowMessageFilter filter(message);
        // The exception leaves the slot during event delivery, and the test expects exactly one
        // recorded message that carries its text.
        connect(&filter, &TWindowMessageFilter::Received, this,
                []() { throw std::runtime_error("Urklippet är tomt"); });
        QVERIFY(PostWindowMessage(TWindowId(window.winId()), message, 0, 0));
        QTRY_COMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Text, QString("Urklippet är tomt"));
    }

    void CloseRequestArrivesAsDeleteWindow()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A close request posted to the window must hide it, as a user closing it would.
        QVERIFY(PostWindowMessage(TWindowId(window.winId()), WM_CLOSE, 0, 0));
        QTRY_VERIFY(!window.isVisible());
    }

    void GoneWindowIsNoWindow()
    {
        TWindowId id = 0;
        {
            QWidget window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The id is kept past the end of the scope, after the widget and its native window are
            // destroyed.
            id = TWindowId(window.winId());
            QVERIFY(IsWindow(id));
        }
        // The check retries until the window system no longer knows the id.
        QTRY_VERIFY(!IsWindow(id));
        // Id 0 is never a window.
        QVERIFY(!IsWindow(0));
    }
};

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestNativeWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_nativewindows.moc"
