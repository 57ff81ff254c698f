/*
 * Tests of TFormEx, a dialog base whose behaviour depends on two things: the Enter-as-Tab option
 * in the application settings, and the process-wide scale and placement chosen through
 * SetFormScale and SetFormPosition. The fixture creates one TSettings in a temporary folder and
 * publishes it as AppSettings for the whole run. init resets scale and placement before each test,
 * since both are global and would otherwise carry from one test to the next. Each test builds a
 * form, shows it through Show so that activation and focus have settled, and then sends keys or
 * measures geometry.
 */
#include "foundation/FormsEx.h"
#include "foundation/Settings.h"

#include <memory>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dialog as the program's windows are built: fields, a memo, an OK button on the window that
// was designed as the default one, and a panel with a button of its own.
class TTestForm : public TFormEx
{
public:
    // Built at a fixed 400 by 300 with a 10-point font, so the scale tests can predict every
    // scaled size. Exactly one of the two buttons gets the default flag, chosen by panelDefault,
    // so the tests can see which flag the form clears and which it keeps.
    explicit TTestForm(bool panelDefault = false)
    {
        resize(400, 300);
        QFont f = font();
        f.setPointSizeF(10);
        setFont(f);
        Edit1 = new QLineEdit(this);
        Edit2 = new QLineEdit(this);
        Memo = new QPlainTextEdit(this);
        OK = new QPushButton("OK", this);
        Panel = new QFrame(this);
        PanelButton = new QPushButton("Välj", Panel);
        auto* panelLayout = new QVBoxLayout(Panel);
        panelLayout->addWidget(PanelButton);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w :
             {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Memo),
              static_cast<QWidget*>(Panel), static_cast<QWidget*>(OK)})
            layout->addWidget(w);
        // A label placed by hand, and one with a font of its own.
        Placed = new QLabel("Etikett", this);
        // Fixed geometry outside any layout, which ScaleOfNewWindows expects to be scaled number
        // by number with rounding.
        Placed->setGeometry(10, 20, 100, 30);
        Small = new QLabel("liten", Panel);
        QFont small = Small->font();
        // A font size of its own rather than one inherited from the form, so scaling is checked on
        // it separately: at 125 the test expects 8 points to become 10.
        small.setPointSizeF(8);
        Small->setFont(small);
        panelLayout->addWidget(Small);
        if (panelDefault)
            PanelButton->setDefault(true);
        else
            OK->setDefault(true);
        // Only OK closes the dialog, so a spy on accepted counts the Enter presses that reached a
        // default button.
        connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    }

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo;
    QPushButton* OK;
    QFrame* Panel;
    QPushButton* PanelButton;
    QLabel* Placed;
    QLabel* Small;
};

} // namespace

class TestFormsEx : public QObject
{
    Q_OBJECT

    QTemporaryDir Data;
    // Owned by the fixture for the whole run while AppSettings points into it, so cleanupTestCase
    // clears that pointer before this object is destroyed.
    std::unique_ptr<TSettings> Settings;

    // Waits until the window is active and focus has reached the given widget; without this, key
    // clicks could arrive before focus settles and land elsewhere. A failed QVERIFY here returns
    // only from this helper, not from the calling test.
    static void Show(TFormEx& form, QWidget* focus)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focus);
    }

private slots:
    void initTestCase()
    {
        // The settings file lives inside Data and is removed together with the fixture.
        Settings = std::make_unique<TSettings>(Data.filePath("Skiftra.ini"));
        AppSettings = Settings.get();
    }
    void cleanupTestCase() { AppSettings = nullptr; }
    // Index 0 restores the start values the tests expect, 100 and poDefaultPosOnly, before every
    // test.
    void init()
    {
        SetFormScale(0);
        SetFormPosition(0);
    }

    void StartValues()
    {
        // Before any setter: the window system places new windows at their designed size.
        QCOMPARE(FormScale, 100);
        QCOMPARE(FormPosition, poDefaultPosOnly);
    }

    // With Enter-as-Tab on, Return and keypad Enter are expected to move focus like Tab, except
    // inside a memo, where Enter still breaks the line.
    void EnterMovesToTheNextFieldOutsideMemos()
    {
        Settings->SetEnterAsTab(true);
        TTestForm form;
        QSignalSpy accepted(&form, &QDialog::accepted);
        Show(form, form.Edit1);
        // Key preview follows the setting: it is on here and off in the test that runs with the
        // setting off.
        QVERIFY(form.GetKeyPreview());
        QVERIFY(!form.OK->isDefault());
        QVERIFY(!form.PanelButton->isDefault());

        QTest::keyClick(form.Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.Edit2);
        QTest::keyClick(form.Edit2, Qt::Key_Enter); // the keypad's Enter too
        QCOMPARE(QApplication::focusWidget(), form.Memo);
        QTest::keyClicks(form.Memo, "rad 1");
        QTest::keyClick(form.Memo, Qt::Key_Return);
        QTest::keyClicks(form.Memo, "rad 2");
        QCOMPARE(form.Memo->toPlainText(), QString("rad 1\nrad 2"));
        QCOMPARE(QApplication::focusWidget(), form.Memo);
        // Enter never presses the OK that was designed as default.
        form.OK->setFocus();
        QTest::keyClick(form.OK, Qt::Key_Return);
        QCOMPARE(accepted.size(), 0);
        QVERIFY(form.isVisible());

        // The key handling follows the setting at each key press.
        Settings->SetEnterAsTab(false);
        form.Edit1->setFocus();
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        QCOMPARE(accepted.size(), 0); // the cleared default flag stays cleared
    }

    // In the earlier test OK, a direct child of the form, had its flag cleared; this button sits
    // inside a child panel and keeps its own flag.
    void ButtonInsideAPanelKeepsItsDefaultFlag()
    {
        Settings->SetEnterAsTab(true);
        TTestForm form(true);
        Show(form, form.Edit1);
        QVERIFY(form.PanelButton->isDefault());
    }

    void WithEnterAsTabOffTheDefaultButtonAnswersEnter()
    {
        Settings->SetEnterAsTab(false);
        TTestForm form;
        QSignalSpy accepted(&form, &QDialog::accepted);
        Show(form, form.Edit1);
        QVERIFY(!form.GetKeyPreview());
        QVERIFY(form.OK->isDefault());
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        QCOMPARE(accepted.size(), 1);
    }

    // OnKeyDown sees each key before the focused field does, and setting key to 0 swallows it. The
    // Control key is left out so that the list holds only the two letter keys.
    void OwnKeyHandlerSeesKeysFirst()
    {
        Settings->SetEnterAsTab(true);
        TTestForm form;
        QList<int> keys;
        form.OnKeyDown = [&](int& key, Qt::KeyboardModifiers shift) {
            if (key != Qt::Key_Control)
                keys << key;
            if (key == Qt::Key_Q && shift == Qt::ControlModifier)
                key = 0;
        };
        Show(form, form.Edit1);
        QTest::keyClick(form.Edit1, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(form.Edit1, Qt::Key_A);
        QCOMPARE(keys, (QList<int>{Qt::Key_Q, Qt::Key_A})); // once each, not once per parent
        // Only 'a' reached the field, because Ctrl+Q was set to 0 in the handler.
        QCOMPARE(form.Edit1->text(), QString("a"));
    }

    void ScaleOfNewWindows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("scale");
        QTest::newRow("Normal") << 0 << 100;
        QTest::newRow("Stor") << 1 << 125;
        QTest::newRow("2") << 2 << 133;
        QTest::newRow("no choice") << -1 << 100;
        QTest::newRow("3") << 3 << 100;
    }
    // SetFormScale(1) runs first, so the rows with -1 and 3 show that an index outside 0 to 2
    // resets the scale to 100 instead of keeping 125. The window size uses truncating integer
    // arithmetic: at 133, 400 becomes 532 and 300 becomes 399.
    void ScaleOfNewWindows()
    {
        QFETCH(int, index);
        QFETCH(int, scale);
        Settings->SetEnterAsTab(false);
        SetFormScale(1);
        SetFormScale(index);
        QCOMPARE(FormScale, scale);
        TTestForm form;
        form.show();
        QCOMPARE(form.size(), QSize(400 * scale / 100, 300 * scale / 100));
        QCOMPARE(form.font().pointSizeF(), 10.0 * scale / 100);
        QCOMPARE(form.Edit1->font().pointSizeF(), 10.0 * scale / 100);
        QCOMPARE(form.Small->font().pointSizeF(), 8.0 * scale / 100);
        // Rounds half up, the way child geometry is expected to scale: at 133, 10 gives (1330 +
        // 50) / 100 = 13, and 30 gives (3990 + 50) / 100 = 40.
        auto scaled = [&](int v) {
            return (v * scale + 50) / 100;
        };
        QCOMPARE(form.Placed->geometry(), QRect(scaled(10), scaled(20), scaled(100), scaled(30)));
    }

    // A window built from layouts alone takes its size from them when first shown; scale and
    // placement start from that size, not from the size a window has before it is shown.
    void LayoutSizedWindow()
    {
        // A new form for each measurement, because scale reaches only windows made afterwards. The
        // fixed 200 by 100 label keeps the layout size below 400 by 300.
        auto make = []() {
            auto* form = new TFormEx;
            auto* layout = new QVBoxLayout(form);
            auto* box = new QLabel("Stor ruta");
            box->setFixedSize(200, 100);
            layout->addWidget(box);
            layout->addWidget(new QLineEdit);
            return std::unique_ptr<TFormEx>(form);
        };
        Settings->SetEnterAsTab(false);
        const auto plain = make();
        plain->show();
        const QSize designed = plain->size();
        // Because this size differs from TTestForm's 400 by 300, the checks below cannot pass on a
        // fixed designed size.
        QVERIFY(designed.width() < 400 && designed.height() < 300);

        SetFormScale(1);
        const auto large = make();
        large->show();
        QCOMPARE(large->size(),
                 QSize((designed.width() * 125 + 50) / 100, (designed.height() * 125 + 50) / 100));

        SetFormScale(0);
        SetFormPosition(1);
        const auto centred = make();
        centred->show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(centred->frameGeometry().center().x() - screen.center().x()) <= 4);
        QVERIFY(qAbs(centred->frameGeometry().center().y() - screen.center().y()) <= 4);
    }

    // Scale is fixed into a window when it is made. The open form keeps 500 by 375 (400 and 300 at
    // 125) when it is shown again after the setting drops back, while the next form comes out at
    // 400 by 300.
    void ScaleReachesOnlyWindowsMadeAfterwards()
    {
        SetFormScale(1);
        TTestForm open;
        open.show();
        SetFormScale(0);
        open.hide();
        open.show();
        QCOMPARE(open.size(), QSize(500, 375));
        TTestForm next;
        next.show();
        QCOMPARE(next.size(), QSize(400, 300));
    }

    // Unlike scale, an index outside 0 to 2 (here -1 and 7) leaves the previous placement
    // unchanged. Index 2 centres a new form on the main window, here one placed at 40,60.
    void Placement()
    {
        SetFormPosition(1);
        QCOMPARE(FormPosition, poScreenCenter);
        SetFormPosition(-1);
        QCOMPARE(FormPosition, poScreenCenter);
        SetFormPosition(7);
        QCOMPARE(FormPosition, poScreenCenter);
        TTestForm centred;
        centred.show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Within the window frame's margins, unknown before the window is first shown.
        QVERIFY(qAbs(centred.frameGeometry().center().x() - screen.center().x()) <= 4);
        QVERIFY(qAbs(centred.frameGeometry().center().y() - screen.center().y()) <= 4);
        SetFormPosition(2);
        QCOMPARE(FormPosition, poMainFormCenter);
        QMainWindow main;
        main.setGeometry(40, 60, 700, 500);
        main.show();
        TTestForm onMain;
        onMain.show();
        QVERIFY(qAbs(onMain.frameGeometry().center().x() - main.frameGeometry().center().x()) <= 4);
        QVERIFY(qAbs(onMain.frameGeometry().center().y() - main.frameGeometry().center().y()) <= 4);
        SetFormPosition(0);
        QCOMPARE(FormPosition, poDefaultPosOnly);
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(TestFormsEx)
#include "tst_formsex.moc"
