/*
 * Checks the empty answers of each native window helper when no display is reachable: 0 from
 * registering and finding, and false from IsWindow, RestoreWindow and PostWindowMessage. A widget
 * is still shown so that IsWindow gets a real id to reject.
 */
#include "platform/desktop/NativeWindows.h"

#include <QTest>
#include <QWidget>
#include <unistd.h>

// Without an X server nothing is found, posted or received, and nothing fails either.
class TestNoWindowSystem : public QObject
{
    Q_OBJECT

private slots:
    void NothingIsFound()
    {
        QWidget window;
        window.show();
        QVERIFY(!HasWindowSystem());
        QCOMPARE(RegisterWindowMessage("QuarvHelp"), 0u);
        QCOMPARE(FindProcessWindow(getpid()), 0u);
        QVERIFY(!IsWindow(TWindowId(window.winId())));
        QVERIFY(!RestoreWindow(1));
        // It returns nothing; the test only needs it to come back.
        BringWindowToTop(1);
        QVERIFY(!PostWindowMessage(1, WM_CLOSE, 0, 0));
        TWindowMessageFilter filter(0);
        QCOMPARE(filter.Message(), 0u);
    }
};

QTEST_MAIN(TestNoWindowSystem)
#include "tst_nowindowsystem.moc"
