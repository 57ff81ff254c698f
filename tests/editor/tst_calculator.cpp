// The calculator's hand-back on a real X server: the calculator stand-in, started by the main
// window as the calculator, posts "MivraMessage" and the clipboard's text lands in the focused edit.
#include "EditorFixture.h"

#include "foundation/AppExec.h"
#include "platform/desktop/NativeWindows.h"
#include "platform/desktop/RecordingDialogs.h"

#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

class TestCalculator : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    // No box is expected here: one would wait for a click that never comes, so each is recorded
    // and fails the test with its text instead.
    TRecordingDialogs Dialogs;
    std::unique_ptr<TFormMain> F;
    QString Calculator;

    QStringList Log() const
    {
        QFile f(Calculator + QStringLiteral(".log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Asks the stand-in to hand a value back and waits until it has posted; the caller waits for
    // the message to arrive.
    void HandBack(const QString& value)
    {
        QGuiApplication::clipboard()->setText(value);
        const qsizetype before = Log().filter(QStringLiteral("posted")).size();
        QFile post(Calculator + QStringLiteral(".post"));
        QVERIFY(post.open(QIODevice::WriteOnly));
        post.close();
        QTRY_VERIFY_WITH_TIMEOUT(Log().filter(QStringLiteral("posted")).size() > before, 10000);
    }

    void StartCalculator()
    {
        F->mCalkClick();
        QTRY_VERIFY_WITH_TIMEOUT(F->AppExecCalc->GetRunning(), 10000);
    }

private slots:
    void initTestCase()
    {
        if (!HasWindowSystem())
            QSKIP("needs an X server");
        Calculator = Fx.ProgramFolder + QStringLiteral("/Mivra.exe");
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_CALCULATOR_STANDIN), Calculator));
        QFile::setPermissions(Calculator, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The first-run work is done: no box comes up when the window shows.
        Fx.WriteSettings();
    }

    void init()
    {
        QFile::remove(Calculator + QStringLiteral(".log"));
        F = std::make_unique<TFormMain>();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
    }

    void cleanup()
    {
        F.reset();
        // The launcher asked the stand-in to close with the window.
        QTRY_VERIFY_WITH_TIMEOUT(Log().isEmpty() || Log().contains(QStringLiteral("close")), 10000);
        QStringList shown;
        for (const TRecordingDialogs::TCall& call : Dialogs.Calls)
            if (call.Kind != TRecordingDialogs::TKind::Beep)
                shown << call.Text;
        Dialogs.Calls.clear();
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    }

    void startsWithWindowHandle()
    {
        StartCalculator();
        const QStringList args = Log().filter(QStringLiteral("arg "));
        QCOMPARE(args, (QStringList{QStringLiteral("arg /T"), QStringLiteral("arg Skiftra"),
                                    QStringLiteral("arg /W"),
                                    QStringLiteral("arg ") + QString::number(F->winId())}));
        // A second start raises the running one.
        F->mCalkClick();
        QTest::qWait(300);
        QCOMPARE(Log().filter(QStringLiteral("start")).size(), 1);
    }

    void pastesIntoFocusedEdit()
    {
        auto* edit = new QLineEdit(F->PageControl->widget(1));
        F->PageControl->setCurrentIndex(1);
        edit->setText(QStringLiteral("Summa: "));
        edit->show();
        F->activateWindow();
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        StartCalculator();
        F->activateWindow();
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        HandBack(QStringLiteral("12 345,50"));
        QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("Summa: 12 345,50"), 10000);
    }

    void pastesIntoGridCellEditor()
    {
        auto* grid = new QTableView(F->PageControl->widget(3));
        auto* model = new QStandardItemModel(2, 2, grid);
        grid->setModel(model);
        grid->resize(300, 200);
        F->PageControl->setCurrentIndex(3);
        grid->show();
        StartCalculator();
        F->activateWindow();
        grid->setFocus();
        grid->setCurrentIndex(model->index(1, 1));
        grid->edit(model->index(1, 1));
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        HandBack(QStringLiteral("4711"));
        const auto focusedText = [] {
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return editor ? editor->text() : QStringLiteral("(no line editor has the focus)");
        };
        QTRY_COMPARE_WITH_TIMEOUT(focusedText(), QStringLiteral("4711"), 10000);
    }

    void pastesIntoModalDialog()
    {
        StartCalculator();
        QDialog dialog(F.get());
        auto* edit = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(edit);
        QString seen;
        QTimer::singleShot(0, &dialog, [&] {
            // The dialog closes whatever the checks below find: a failing one ends the test here
            // instead of leaving it waiting in the dialog.
            const auto close = qScopeGuard([&] { dialog.accept(); });
            edit->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), edit);
            HandBack(QStringLiteral("99"));
            QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("99"), 10000);
            seen = edit->text();
        });
        dialog.exec();
        QCOMPARE(seen, QStringLiteral("99"));
    }

    void nothingWithTreeFocused()
    {
        auto* edit = new QLineEdit(F->PageControl->widget(1));
        F->PageControl->setCurrentIndex(1);
        edit->show();
        F->TreeView->show();
        StartCalculator();
        F->activateWindow();
        F->TreeView->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), F->TreeView);
        HandBack(QStringLiteral("123"));
        // Nothing can be waited for: the message has had time to arrive.
        QTest::qWait(300);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(F->TreeView->topLevelItem(0)->text(0), QStringLiteral("Personuppgifter"));
    }

    // The message from anyone but the running calculator that this window started is dropped.
    void ignoredWithoutOurCalculator()
    {
        auto* edit = new QLineEdit(F->PageControl->widget(1));
        F->PageControl->setCurrentIndex(1);
        edit->show();
        F->activateWindow();
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QGuiApplication::clipboard()->setText(QStringLiteral("främmande"));
        QVERIFY(PostWindowMessage(TWindowId(F->winId()),
                                  RegisterWindowMessage(QStringLiteral("MivraMessage")), 0, 0));
        QTest::qWait(300);
        QCOMPARE(edit->text(), QString());

        // Nor once our calculator has ended.
        StartCalculator();
        F->AppExecCalc->PostMessage(WM_CLOSE, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!F->AppExecCalc->GetRunning(), 10000);
        F->activateWindow();
        edit->setFocus();
        QVERIFY(PostWindowMessage(TWindowId(F->winId()),
                                  RegisterWindowMessage(QStringLiteral("MivraMessage")), 0, 0));
        QTest::qWait(300);
        QCOMPARE(edit->text(), QString());
    }
};

QTEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
