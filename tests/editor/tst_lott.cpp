// The lot page on real case files, driven through the main window as the user drives it: the
// transfer, allocation and release with the buttons, a double click and Space, division, settlement,
// removal, changed texts, restart and the overview, each checked against the rows stored in the file;
// and a failure in the middle of each command, which leaves the lots as they were.
#include "EditorFixture.h"

#include "casedb/GlobalDB.h"
#include "controls/Numedit.h"
#include "editor/fLott.h"
#include "editor/fLottDivide.h"
#include "editor/fLottLosen.h"
#include "editor/fLottOver.h"
#include "editor/KeyDispatch.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

#include <functional>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString Persons =
    QStringLiteral("INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
                   "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, 'Anders Lind', 'Anders');"
                   "UPDATE System SET SenasteID = 1000;");

QString Asset(int id, int eslag, const QString& name, const QString& value)
{
    return QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (%1, %2, '%3', %4);")
        .arg(id)
        .arg(eslag)
        .arg(name, value);
}
QString Debt(int id, int eslag, const QString& name, const QString& value)
{
    return QStringLiteral("INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (%1, %2, '%3', %4);")
        .arg(id)
        .arg(eslag)
        .arg(name, value);
}

QString Money(const QVariant& v)
{
    return QString::number(v.isNull() ? 0.0 : v.toDouble(), 'f', 2);
}

// The message boxes recorded, and whether the busy cursor still showed over the last one.
class TCursorDialogs : public TRecordingDialogs
{
public:
    bool BusyAtLastMessage = false;
    int MessageDlg(QWidget* parent, const QString& caption, const QString& text, TMsgDlgType type,
                   int buttons, int defaultButton = 0) override
    {
        BusyAtLastMessage = QApplication::overrideCursor() != nullptr;
        return TRecordingDialogs::MessageDlg(parent, caption, text, type, buttons, defaultButton);
    }
};

} // namespace

class TestLott : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TCursorDialogs> Dialogs;
    std::unique_ptr<TFormMain> F;
    QString File;
    QPointer<QTimer> Waiting;

    TFrameLott* L() const { return F->FrameLott1; }
    TDataSet* Lots() const { return L()->TableLottArvingar; }
    TDataSet* Rows() const { return L()->TableLottSkifte; }

    // The case made from the template and sql, opened, with the lot page shown.
    void openCase(const QString& sql)
    {
        File = Fx.DataDir + QStringLiteral("/Lind.skf");
        TEditorFixture::MakeCase(File, Persons + sql);
        F->OpenDatabase(File);
        QVERIFY(F->IsDatabaseOpen());
        F->TreeView->setCurrentItem(F->NodeAt(14));
        QTRY_COMPARE(F->PageControl->currentWidget(), F->TabSheet12);
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
    }

    // A lot as "ID name share allotted cash" and an allocation row as "ID/link/type/lot/name/amount",
    // from the values of its columns in that order, wherever they are read.
    static QString lotLine(const std::function<QVariant(int)>& column)
    {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(column(0).toInt())
            .arg(column(1).toString(), Money(column(2)), Money(column(3)), Money(column(4)));
    }
    static QString rowLine(const std::function<QVariant(int)>& column)
    {
        return QStringLiteral("%1/%2/%3/%4/%5/%6")
            .arg(column(0).toInt())
            .arg(column(1).toInt())
            .arg(column(2).toInt())
            .arg(column(3).toInt())
            .arg(column(4).toString(), Money(column(5)));
    }

    using TLineOf = QString (*)(const std::function<QVariant(int)>&);

    // Lines of the file's rows that the query selects, or of the rows a page's table holds.
    QStringList fileLines(const QString& sql, TLineOf line) const
    {
        QStringList lines;
        TSqlDatabase db;
        db.Open(File);
        TSqlStatement q(db, sql);
        while (q.Step())
            lines << line([&](int c) { return q.ColumnValue(c); });
        return lines;
    }
    static QStringList shownLines(TDataSet* table, TLineOf line)
    {
        QStringList lines;
        for (int i = 0; i < table->RecordCount(); ++i)
            lines << line([&](int c) { return table->RowValue(i, c); });
        return lines;
    }

    // The lots and the allocation rows as the file holds them.
    QStringList fileLots() const
    {
        return fileLines(
            QStringLiteral("SELECT ID, Namn, Andel, Tilldelas, Kontanter FROM LottArvingar ORDER BY rowid"),
            lotLine);
    }
    QStringList fileRows() const
    {
        return fileLines(
            QStringLiteral(
                "SELECT ID, LinkID, Typ, LottArvingarID, Namn, Belopp FROM LottSkifte ORDER BY ID"),
            rowLine);
    }
    // The same, as the page's tables hold them.
    QStringList shownLots() const { return shownLines(Lots(), lotLine); }
    QStringList shownRows() const { return shownLines(Rows(), rowLine); }

    // The enabled command buttons: c connect, d disconnect, v divide, l settlement, x remove, t text.
    QString enabledButtons() const
    {
        QString s;
        const QList<QPair<QWidget*, char>> buttons = {{L()->ButtonConnect, 'c'}, {L()->ButtonDisconnect, 'd'},
                                                      {L()->ButtonDivide, 'v'},  {L()->ButtonLosen, 'l'},
                                                      {L()->ButtonDelete, 'x'},  {L()->ButtonText, 't'}};
        for (const auto& b : buttons) {
            if (b.first->isEnabled())
                s += QLatin1Char(b.second);
        }
        return s;
    }

    // Runs action on the modal dialog that the next command opens. Whatever the action does, the
    // dialog is closed afterwards, so a failed check inside it cannot leave the test waiting.
    void whenModal(std::function<void(QDialog*)> action)
    {
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [timer, action] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            action(modal);
            if (modal->isVisible())
                modal->reject();
        });
        timer->start();
        Waiting = timer;
    }
    // After the command: a dialog that never opened is no longer waited for.
    void noLongerWaiting()
    {
        if (Waiting)
            delete Waiting;
    }

    static int rowOf(TDataSet* table, int field, const QVariant& value)
    {
        for (int i = 0; i < table->RecordCount(); ++i) {
            if (table->RowValue(i, field) == value)
                return i;
        }
        return -1;
    }
    static void clickRow(TDBGrid* grid, int row, bool twice = false)
    {
        QVERIFY(row >= 0);
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QVERIFY(r.isValid());
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    static void click(QAbstractButton* button, const QString& step)
    {
        QVERIFY2(button->isEnabled(), qPrintable(step + QStringLiteral(": the button is disabled")));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // One step of a scenario:
    //   T              the transfer (or restart) button
    //   lot:N          click the lot of party N
    //   row:Text       click the first allocation row with that text
    //   alloc, free    the two arrow buttons
    //   dbl, space     double click on, or Space in, the current allocation row
    //   divide:N       divide into N parts, accepting the proposed amounts
    //   divide:N=a,b   the same with the amounts typed into the lines
    //   settle         settle with the proposed amount
    //   settle:Amount  settle with the amount typed
    //   settle:-       settle with the proposed amount, entered and left untouched first
    //   divide:N=-     divide into N parts, the proposed amounts entered and left untouched first
    //   remove         the remove button
    //   text:Text      change the row's text
    void step(const QString& s)
    {
        const QString arg = s.section(QLatin1Char(':'), 1);
        if (s == QLatin1String("T")) {
            click(L()->ButtonTransfer, s);
        } else if (s.startsWith(QLatin1String("lot:"))) {
            clickRow(L()->DBGridArvingar, rowOf(Lots(), 0, arg.toInt()));
            QCOMPARE(Lots()->FieldByName(QStringLiteral("ID"))->AsInteger(), arg.toInt());
        } else if (s.startsWith(QLatin1String("row:"))) {
            clickRow(L()->DBGridSkifte, rowOf(Rows(), 4, arg));
            QCOMPARE(Rows()->FieldByName(QStringLiteral("Namn"))->AsString(), arg);
        } else if (s == QLatin1String("alloc")) {
            click(L()->ButtonConnect, s);
        } else if (s == QLatin1String("free")) {
            click(L()->ButtonDisconnect, s);
        } else if (s == QLatin1String("dbl")) {
            clickRow(L()->DBGridSkifte, Rows()->RecNo() - 1, true);
        } else if (s == QLatin1String("space")) {
            L()->DBGridSkifte->setFocus();
            QTest::keyClick(L()->DBGridSkifte, Qt::Key_Space);
        } else if (s.startsWith(QLatin1String("divide:"))) {
            whenModal([arg](QDialog* dialog) {
                auto* d = qobject_cast<TFormLottDivide*>(dialog);
                QVERIFY(d);
                d->Edit1->setText(arg.section(QLatin1Char('='), 0, 0));
                QTest::mouseClick(d->ButtonDivide, Qt::LeftButton);
                if (arg.section(QLatin1Char('='), 1) == QLatin1String("-")) {
                    // The first amount clicked, entered with F2 and left by Tab, which enters the
                    // next one, left by the click on OK; nothing typed.
                    QTRY_VERIFY((d->activateWindow(), QApplication::activeWindow() == d));
                    const QRect cell = d->DivideList->visualItemRect(d->DivideList->item(1, 1));
                    QTest::mouseClick(d->DivideList->viewport(), Qt::LeftButton, {}, cell.center());
                    QCOMPARE(d->DivideList->currentItem(), d->DivideList->item(1, 1));
                    QTest::keyClick(d->DivideList, Qt::Key_F2);
                    QTRY_VERIFY(d->DivideList->viewport()->findChild<QLineEdit*>());
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QVERIFY(d->ButtonOK->isEnabled());
                    QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
                    return;
                }
                const QStringList amounts =
                    arg.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
                for (int i = 0; i < amounts.size(); ++i) {
                    QTableWidgetItem* item = d->DivideList->item(i + 1, 1);
                    d->DivideList->setCurrentItem(item);
                    d->DivideList->editItem(item);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    auto* editor = d->DivideList->viewport()->findChild<QLineEdit*>();
                    QVERIFY(editor);
                    editor->selectAll();
                    QTest::keyClicks(editor, amounts[i]);
                    QTest::keyClick(editor, Qt::Key_Return);
                    QCoreApplication::processEvents();
                }
                QVERIFY(d->ButtonOK->isEnabled());
                QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
            });
            click(L()->ButtonDivide, s);
            noLongerWaiting();
        } else if (s == QLatin1String("settle") || s.startsWith(QLatin1String("settle:"))) {
            whenModal([arg](QDialog* dialog) {
                auto* d = qobject_cast<TFormLosen*>(dialog);
                QVERIFY(d);
                if (arg.isEmpty()) {
                    QTest::keyClick(d->ButtonOK, Qt::Key_Return);
                    return;
                }
                if (arg == QLatin1String("-")) {
                    // The amount entered by a click and left by a click on the next field; nothing
                    // typed.
                    QTRY_VERIFY((d->activateWindow(), QApplication::activeWindow() == d));
                    QTest::mouseClick(d->EditValue, Qt::LeftButton);
                    QTRY_VERIFY(d->EditValue->hasFocus());
                    QTest::mouseClick(d->EditGivare, Qt::LeftButton);
                    QTRY_VERIFY(d->EditGivare->hasFocus());
                    QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
                    return;
                }
                // Typing goes where the focus is: the dialog must be the active window first, and
                // the main window may take its activation back from the click that opened it.
                QTRY_VERIFY((d->activateWindow(), QApplication::activeWindow() == d));
                QTest::mouseClick(d->EditValue, Qt::LeftButton);
                QVERIFY(d->EditValue->hasFocus());
                d->EditValue->selectAll();
                QTest::keyClicks(d->EditValue, arg);
                QTest::keyClick(d->EditValue, Qt::Key_Return);
            });
            click(L()->ButtonLosen, s);
            noLongerWaiting();
        } else if (s == QLatin1String("remove")) {
            click(L()->ButtonDelete, s);
        } else if (s.startsWith(QLatin1String("text:"))) {
            Dialogs->InputAnswers.enqueue(arg);
            click(L()->ButtonText, s);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + s));
        }
    }
    void run(const QString& steps)
    {
        for (const QString& s : steps.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
            step(s);
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void initTestCase()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Dialogs = std::make_unique<TCursorDialogs>();
    }
    void init()
    {
        QDir(Fx.DataDir).removeRecursively();
        Fx.WriteSettings();
        F = std::make_unique<TFormMain>();
        F->resize(1000, 600);
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        Dialogs->Calls.clear();
        Dialogs->InputAnswers.clear();
    }
    void cleanup()
    {
        noLongerWaiting();
        F.reset();
        QCOMPARE(Dialogs->Messages().size(), 0);
    }
    void cleanupTestCase() { Dialogs.reset(); }

    // Each scenario ends with the lots and rows stored in the file, the same rows in the page's
    // tables, and the buttons that the current lot and row allow.
    void scenario_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("lots");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("buttons");

        // Andel 550,30 each; the lot of party 2 holds 900. Summed as doubles, the settled lot of party 1
        // comes to a little more than its share.
        const QString withOre =
            Asset(101, 1, "Bil", "300.70") + Debt(201, 1, "Lån", "100.10") + Asset(102, 3, "Hus", "900");
        const QStringList transferred = {"1001/101/1/1/Bil/300.70", "1002/201/3/1/Lån/-100.10",
                                         "1003/102/1/2/Hus/900.00"};
        const QStringList transferredLots = {"1 Karin Lind 550.30 200.60 0.00",
                                             "2 Anders Lind 550.30 900.00 0.00"};
        // Andel 100 each, each lot holding its own 100.
        const QString even = Asset(101, 1, "Bil", "100") + Asset(102, 3, "Båt", "100");

        QTest::newRow("empty case") << QString() << "T"
                                    << QStringList{"1 Karin Lind 0.00 0.00 0.00",
                                                   "2 Anders Lind 0.00 0.00 0.00"}
                                    << QStringList{} << "";
        QTest::newRow("right after a transfer") << withOre << "T" << transferredLots << transferred << "dt";
        // Classes 1 and 2 are party 1's, 3 and 4 party 2's, for debts as for assets. Andel: 180 of
        // the common 360 besides each party's separate 180 and 360.
        QTest::newRow("every class to its owner's lot")
            << Asset(101, 1, "Bil", "100") + Asset(102, 2, "Arv", "200") + Asset(103, 3, "Båt", "300") +
                   Asset(104, 4, "Aktier", "400") + Debt(201, 1, "Lån", "10") + Debt(202, 2, "Kort", "20") +
                   Debt(203, 3, "Bolån", "30") + Debt(204, 4, "Skuld", "40")
            << "T" << QStringList{"1 Karin Lind 360.00 270.00 0.00", "2 Anders Lind 540.00 630.00 0.00"}
            << QStringList{"1001/101/1/1/Bil/100.00",   "1002/102/1/1/Arv/200.00",
                           "1003/201/3/1/Lån/-10.00",   "1004/202/3/1/Kort/-20.00",
                           "1005/103/1/2/Båt/300.00",   "1006/104/1/2/Aktier/400.00",
                           "1007/203/3/2/Bolån/-30.00", "1008/204/3/2/Skuld/-40.00"}
            << "t";
        QTest::newRow("f 1: unallocated 100, no lot above its share")
            << even << "T; lot:1; row:Bil; free"
            << QStringList{"1 Karin Lind 100.00 0.00 100.00", "2 Anders Lind 100.00 100.00 0.00"}
            << QStringList{"1001/101/1/0/Bil/100.00", "1002/102/1/2/Båt/100.00"} << "cvt";
        QTest::newRow("f 2/3: U 100, O 50")
            << Asset(101, 1, "Bil", "100") + Asset(102, 3, "Båt", "200") << "T; lot:1; row:Bil; free"
            << QStringList{"1 Karin Lind 150.00 0.00 100.00", "2 Anders Lind 150.00 200.00 0.00"}
            << QStringList{"1001/101/1/0/Bil/100.00", "1002/102/1/2/Båt/200.00"} << "cvt";
        QTest::newRow("f 0: unallocated debt outweighs")
            << even + Debt(201, 3, "Lån", "50") << "T; lot:2; row:Lån; free"
            << QStringList{"1 Karin Lind 75.00 100.00 0.00", "2 Anders Lind 75.00 100.00 0.00"}
            << QStringList{"1001/101/1/1/Bil/100.00", "1002/102/1/2/Båt/100.00", "1003/201/3/0/Lån/-50.00"}
            << "cvlt";
        QTest::newRow("red lot settled with the proposal")
            << withOre << "T; lot:2; settle; lot:1"
            << QStringList{"1 Karin Lind 550.30 550.30 0.00", "2 Anders Lind 550.30 550.30 0.00"}
            << transferred + QStringList{"1004/1004/7/2/Betalar till Karin Lind/-349.70",
                                         "1005/1004/8/1/Betalning från Anders Lind/349.70"}
            << "dt";
        QTest::newRow("settled with an amount typed")
            << withOre << "T; lot:2; settle:100,50"
            << QStringList{"1 Karin Lind 550.30 301.10 0.00", "2 Anders Lind 550.30 799.50 0.00"}
            << transferred + QStringList{"1004/1004/7/2/Betalar till Karin Lind/-100.50",
                                         "1005/1004/8/1/Betalning från Anders Lind/100.50"}
            << "lt";
        // Any amount is taken, also 0 or a negative one, which turns the payment round.
        QTest::newRow("settled with 0")
            << withOre << "T; lot:2; settle:0" << transferredLots
            << transferred + QStringList{"1004/1004/7/2/Betalar till Karin Lind/0.00",
                                         "1005/1004/8/1/Betalning från Anders Lind/0.00"}
            << "lt";
        QTest::newRow("settled with a negative amount")
            << withOre << "T; lot:2; settle:-50"
            << QStringList{"1 Karin Lind 550.30 150.60 0.00", "2 Anders Lind 550.30 950.00 0.00"}
            << transferred + QStringList{"1004/1004/7/2/Betalar till Karin Lind/50.00",
                                         "1005/1004/8/1/Betalning från Anders Lind/-50.00"}
            << "lt";
        // Andel 150 000,50 each: the proposal, and every part, keep their fraction however the
        // amounts were shown while entered.
        QTest::newRow("settled with the amount entered untouched")
            << Asset(101, 1, "Bil", "300001") + Asset(102, 3, "Båt", "0") << "T; lot:1; settle:-; lot:1"
            << QStringList{"1 Karin Lind 150000.50 150000.50 0.00", "2 Anders Lind 150000.50 150000.50 0.00"}
            << QStringList{"1001/101/1/1/Bil/300001.00", "1002/102/1/2/Båt/0.00",
                           "1003/1003/7/1/Betalar till Anders Lind/-150000.50",
                           "1004/1003/8/2/Betalning från Karin Lind/150000.50"}
            << "dt";
        QTest::newRow("divided with the amounts entered untouched")
            << Asset(101, 1, "Bil", "150000.5") << "T; lot:1; row:Bil; free; divide:2=-"
            << QStringList{"1 Karin Lind 75000.25 0.00 75000.25", "2 Anders Lind 75000.25 0.00 75000.25"}
            << QStringList{"1002/101/2/0/Bil/75000.00", "1003/101/2/0/Bil/75000.50"} << "cvxt";
        // Each line shows 617 284, a krona more than half: the parts still make up the whole.
        QTest::newRow("odd amount divided with the amounts entered untouched")
            << Asset(101, 1, "Bil", "1234567") << "T; lot:1; row:Bil; free; divide:2=-"
            << QStringList{"1 Karin Lind 617283.50 0.00 617283.50", "2 Anders Lind 617283.50 0.00 617283.50"}
            << QStringList{"1002/101/2/0/Bil/617284.00", "1003/101/2/0/Bil/617283.00"} << "cvxt";
        QTest::newRow("settlement removed by its received row")
            << withOre << "T; lot:2; settle; row:Betalning från Anders Lind; remove" << transferredLots
            << transferred << "lt";
        QTest::newRow("settlement removed by its paid row")
            << withOre << "T; lot:2; settle; row:Betalar till Karin Lind; remove" << transferredLots
            << transferred << "lt";
        const QString loan = Asset(101, 1, "Bil", "20000") + Debt(201, 1, "Lån", "9000");
        const QStringList loanLots = {"1 Karin Lind 5500.00 20000.00 0.00",
                                      "2 Anders Lind 5500.00 0.00 0.00"};
        QTest::newRow("debt of 9 000 divided in 3")
            << loan << "T; lot:1; row:Lån; free; divide:3" << loanLots
            << QStringList{"1001/101/1/1/Bil/20000.00", "1003/201/4/0/Lån/-3000.00",
                           "1004/201/4/0/Lån/-3000.00", "1005/201/4/0/Lån/-3000.00"}
            << "cvlxt";
        QTest::newRow("debt of 9 000 divided in 3, one part removed")
            << loan << "T; lot:1; row:Lån; free; divide:3; row:Lån; remove" << loanLots
            << QStringList{"1001/101/1/1/Bil/20000.00", "1006/201/3/0/Lån/-9000.00"} << "cvlt";
        const QString car = Asset(101, 1, "Bil", "1000");
        const QStringList carFreeLots = {"1 Karin Lind 500.00 0.00 500.00",
                                         "2 Anders Lind 500.00 0.00 500.00"};
        QTest::newRow("a part divided again keeps its kind")
            << car << "T; lot:1; row:Bil; free; divide:2; row:Bil; divide:2" << carFreeLots
            << QStringList{"1003/101/2/0/Bil/500.00", "1004/101/2/0/Bil/250.00", "1005/101/2/0/Bil/250.00"}
            << "cvxt";
        QTest::newRow("divided with the amounts typed")
            << car << "T; lot:1; row:Bil; free; divide:3=500,300,200" << carFreeLots
            << QStringList{"1002/101/2/0/Bil/500.00", "1003/101/2/0/Bil/300.00", "1004/101/2/0/Bil/200.00"}
            << "cvxt";
        QTest::newRow("divided in 3 with the shares proposed")
            << car << "T; lot:1; row:Bil; free; divide:3" << carFreeLots
            << QStringList{"1002/101/2/0/Bil/333.00", "1003/101/2/0/Bil/333.00", "1004/101/2/0/Bil/334.00"}
            << "cvxt";
        QTest::newRow("allocate and release by Space and double click")
            << even << "T; lot:1; row:Bil; space; lot:2; row:Bil; dbl; lot:1; row:Båt; space; dbl"
            << QStringList{"1 Karin Lind 100.00 0.00 0.00", "2 Anders Lind 100.00 200.00 0.00"}
            << QStringList{"1001/101/1/2/Bil/100.00", "1002/102/1/2/Båt/100.00"} << "t";
        QTest::newRow("restart discards texts, divisions and settlements")
            << car << "T; row:Bil; text:Personbil; lot:1; row:Personbil; free; divide:2; lot:2; T"
            << QStringList{"1 Karin Lind 500.00 1000.00 0.00", "2 Anders Lind 500.00 0.00 0.00"}
            << QStringList{"1004/101/1/1/Bil/1000.00"} << "dlt";
        QTest::newRow("an empty text")
            << even << "T; row:Bil; text:"
            << QStringList{"1 Karin Lind 100.00 100.00 0.00", "2 Anders Lind 100.00 100.00 0.00"}
            << QStringList{"1001/101/1/1//100.00", "1002/102/1/2/Båt/100.00"} << "dt";
    }
    void scenario()
    {
        QFETCH(QString, sql);
        QFETCH(QString, steps);
        QFETCH(QStringList, lots);
        QFETCH(QStringList, rows);
        QFETCH(QString, buttons);
        openCase(sql);
        QCOMPARE(L()->ButtonTransfer->text(), QStringLiteral("&Överför"));
        QCOMPARE(enabledButtons(), QString());
        run(steps);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fileLots(), lots);
        QCOMPARE(fileRows(), rows);
        QCOMPARE(shownLots(), lots);
        QStringList shown = shownRows();
        shown.sort();
        QStringList stored = rows;
        stored.sort();
        QCOMPARE(shown, stored);
        QCOMPARE(enabledButtons(), buttons);
        QCOMPARE(L()->ButtonTransfer->text(), QStringLiteral("&Omstart"));
        // The counter has handed out every identifier the rows hold, and the data module counts on
        // from the number the file holds.
        const int counter =
            TEditorFixture::Value(File, QStringLiteral("SELECT SenasteID FROM System")).toInt();
        QVERIFY(counter >=
                TEditorFixture::Value(File, QStringLiteral("SELECT MAX(ID) FROM LottSkifte")).toInt());
        QCOMPARE(GetNextID(), counter + 1);
    }

    // The allocation list is sorted by kind, then by text in Swedish order without regard to case.
    void swedishOrder()
    {
        openCase(Asset(101, 1, "Ödla", "1") + Asset(102, 2, "äpple", "1") + Asset(103, 3, "Åker", "1") +
                 Asset(104, 4, "zebra", "1") + Asset(105, 1, "Apa", "1") + Debt(201, 1, "Öl", "1") +
                 Debt(202, 3, "bank", "1"));
        run(QStringLiteral("T"));
        QStringList texts;
        for (int i = 0; i < Rows()->RecordCount(); ++i)
            texts << Rows()->RowValue(i, 4).toString();
        QCOMPARE(texts, (QStringList{"Apa", "zebra", "Åker", "äpple", "Ödla", "bank", "Öl"}));
    }

    // The overview walks the lots in table order and each lot's rows in list order; with no lots the
    // window is empty.
    void overviewFromPage()
    {
        openCase(Asset(101, 1, "Bil", "1000") + Asset(102, 3, "Båt", "600") + Debt(201, 3, "Lån", "100"));
        QString text;
        whenModal([&text](QDialog* dialog) {
            auto* over = qobject_cast<TFormLottOver*>(dialog);
            QVERIFY(over);
            text = over->Memo->toPlainText();
        });
        QTest::mouseClick(L()->ButtonOver, Qt::LeftButton);
        noLongerWaiting();
        QCOMPARE(text, QString());

        run(QStringLiteral("T; lot:1; row:Bil; free"));
        whenModal(
            [&text](QDialog* dialog) { text = qobject_cast<TFormLottOver*>(dialog)->Memo->toPlainText(); });
        QTest::mouseClick(L()->ButtonOver, Qt::LeftButton);
        noLongerWaiting();
        // Andel 750 each; with the Bil of 1 000 unallocated and no lot above its share, each lot's cash
        // share is its whole shortfall.
        const QString expected =
            QStringLiteral("Karin Lind\n"
                           "   Kontanter                                                 750,00 kr\n"
                           "                                                      ----------------\n"
                           "                                                             750,00 kr\n"
                           "\n"
                           "Anders Lind\n"
                           "   Båt                                                       600,00 kr\n"
                           "   Lån                                                      -100,00 kr\n"
                           "   Kontanter                                                 250,00 kr\n"
                           "                                                      ----------------\n"
                           "                                                             750,00 kr\n");
        QCOMPARE(text, expected);
        // The current rows stay where they were.
        QCOMPARE(Lots()->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        QCOMPARE(Rows()->FieldByName(QStringLiteral("Namn"))->AsString(), QStringLiteral("Bil"));
    }

    // Cancelled dialogs write nothing; the grids delete nothing; F6 moves from the lots to the rows.
    void nothingBehindThePagesBack()
    {
        openCase(Asset(101, 1, "Bil", "1000") + Asset(102, 3, "Båt", "600"));
        run(QStringLiteral("T; lot:1; row:Bil"));
        const QStringList lots = fileLots();
        const QStringList rows = fileRows();

        whenModal([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QTest::mouseClick(L()->ButtonLosen, Qt::LeftButton);
        noLongerWaiting();
        Dialogs->InputAnswers.enqueue(std::nullopt);
        QTest::mouseClick(L()->ButtonText, Qt::LeftButton);
        run(QStringLiteral("free"));
        const QStringList released = fileRows();
        whenModal([](QDialog* dialog) {
            auto* d = qobject_cast<TFormLottDivide*>(dialog);
            QTest::mouseClick(d->ButtonDivide, Qt::LeftButton);
            QTest::mouseClick(d->ButtonCancel, Qt::LeftButton);
        });
        QTest::mouseClick(L()->ButtonDivide, Qt::LeftButton);
        noLongerWaiting();
        QCOMPARE(fileRows(), released);
        run(QStringLiteral("alloc"));
        QCOMPARE(fileLots(), lots);
        QCOMPARE(fileRows(), rows);

        for (TDBGrid* grid : {L()->DBGridArvingar, L()->DBGridSkifte}) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            QTest::keyClick(grid, Qt::Key_Delete);
        }
        QCOMPARE(fileLots(), lots);
        QCOMPARE(fileRows(), rows);
        QCOMPARE(Rows()->RecordCount(), 2);

        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        L()->DBGridArvingar->setFocus();
        QCOMPARE(QApplication::focusWidget(), L()->DBGridArvingar);
        QTest::keyClick(L()->DBGridArvingar, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), L()->DBGridSkifte);
    }

    // The lots are part of the case: closed, compacted and opened again with it.
    void lotsTravelWithTheCase()
    {
        openCase(Asset(101, 1, "Bil", "1000") + Asset(102, 3, "Båt", "600"));
        run(QStringLiteral("T; lot:1; row:Bil; free"));
        const QStringList lots = fileLots();
        const QStringList rows = fileRows();
        F->mCloseClick();
        QVERIFY(!F->IsDatabaseOpen());
        QVERIFY(!Lots()->Active());
        QVERIFY(!Rows()->Active());
        QVERIFY(!QFile::exists(File + QStringLiteral("-journal")));
        QCOMPARE(fileLots(), lots);
        QCOMPARE(fileRows(), rows);
        F->OpenDatabase(File);
        F->TreeView->setCurrentItem(F->NodeAt(14));
        QTRY_COMPARE(F->PageControl->currentWidget(), F->TabSheet12);
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
        QCOMPARE(shownLots(), lots);
        QCOMPARE(Rows()->RecordCount(), 2);
        QCOMPARE(L()->ButtonTransfer->text(), QStringLiteral("&Omstart"));
        QCOMPARE(enabledButtons(), QStringLiteral("cvt"));
    }

    // A lot above its share shows its allocated sum in red; rows of the current lot are shaded, rows
    // of the other lot grey.
    void colours()
    {
        openCase(Asset(101, 1, "Bil", "1000") + Asset(102, 3, "Båt", "600"));
        run(QStringLiteral("T; lot:2"));
        auto count = [](const QImage& image, const QRect& rect, auto test) {
            int n = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x)
                    n += test(QColor(image.pixel(x, y))) ? 1 : 0;
            }
            return n;
        };
        auto red = [](const QColor& c) {
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        TDBGrid* lots = L()->DBGridArvingar;
        const QImage lotImage = lots->viewport()->grab().toImage();
        const QColor base = lots->palette().color(QPalette::Base);
        QCOMPARE(QColor(lotImage.pixel(2, lots->visualRect(lots->model()->index(0, 0)).center().y())), base);
        QVERIFY(QColor(lotImage.pixel(2, lots->visualRect(lots->model()->index(1, 0)).center().y())) != base);
        const int tilldelas = 2;
        QVERIFY(count(lotImage, lots->visualRect(lots->model()->index(0, tilldelas)), red) > 0);
        QCOMPARE(count(lotImage, lots->visualRect(lots->model()->index(1, tilldelas)), red), 0);

        TDBGrid* rows = L()->DBGridSkifte;
        const QImage rowImage = rows->viewport()->grab().toImage();
        const QRect own = rows->visualRect(rows->model()->index(rowOf(Rows(), 4, QStringLiteral("Båt")), 0));
        const QRect other =
            rows->visualRect(rows->model()->index(rowOf(Rows(), 4, QStringLiteral("Bil")), 0));
        QVERIFY(QColor(rowImage.pixel(own.left() + 2, own.center().y())) != base);
        QCOMPARE(QColor(rowImage.pixel(other.left() + 2, other.center().y())), base);
        auto grey = [](const QColor& c) {
            return c.red() == c.green() && c.green() == c.blue() && c.red() > 90 && c.red() < 170;
        };
        QVERIFY(count(rowImage, other, grey) > 0);
    }

    // A failure in the middle of a command rolls the whole command back: the file and the page show
    // the lots as they were, and the user is told what failed.
    void failureLeavesLots_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        const QString refuse = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'nekad av testet'); END");
        QTest::newRow("restart whose delete fails") << "T"
                                                    << "BEFORE DELETE ON LottSkifte" + refuse << "T"
                                                    << "Överföringen till lotterna kunde inte sparas i "
                                                       "Lind.skf: nekad av testet. Lotterna är oförändrade.";
        QTest::newRow("first transfer whose second row fails")
            << ""
            << "BEFORE INSERT ON LottSkifte WHEN NEW.LinkID = 102" + refuse << "T"
            << "Överföringen till lotterna kunde inte sparas i Lind.skf: nekad av testet. Lotterna är "
               "oförändrade.";
        QTest::newRow("allocation refused") << "T; lot:1; row:Bil; free"
                                            << "BEFORE UPDATE ON LottSkifte" + refuse << "alloc"
                                            << "Tilldelningen kunde inte sparas i Lind.skf: nekad av testet. "
                                               "Lotterna är oförändrade.";
        QTest::newRow("release whose recalculation fails")
            << "T; lot:1; row:Bil"
            << "BEFORE UPDATE ON LottArvingar" + refuse << "free"
            << "Borttagningen av tilldelningen kunde inte sparas i Lind.skf: nekad av testet. Lotterna är "
               "oförändrade.";
        QTest::newRow("divide whose second part fails")
            << "T; lot:1; row:Bil; free"
            << "BEFORE INSERT ON LottSkifte WHEN (SELECT COUNT(*) FROM LottSkifte WHERE Typ = 2) = 1" + refuse
            << "divide:2"
            << "Delningen kunde inte sparas i Lind.skf: nekad av testet. Lotterna är oförändrade.";
        QTest::newRow("divide whose counter fails")
            << "T; lot:1; row:Bil; free"
            << "BEFORE UPDATE ON System" + refuse << "divide:2"
            << "Delningen kunde inte sparas i Lind.skf: nekad av testet. Lotterna är oförändrade.";
        QTest::newRow("settlement whose received row fails")
            << "T; lot:1"
            << "BEFORE INSERT ON LottSkifte WHEN NEW.Typ = 8" + refuse << "settle"
            << "Skiftraslikviden kunde inte sparas i Lind.skf: nekad av testet. Lotterna är oförändrade.";
        QTest::newRow("removal whose whole row fails")
            << "T; lot:1; row:Bil; free; divide:2; row:Bil"
            << "BEFORE INSERT ON LottSkifte WHEN NEW.Typ = 1" + refuse << "remove"
            << "Borttagningen kunde inte sparas i Lind.skf: nekad av testet. Lotterna är oförändrade.";
        QTest::newRow("text refused")
            << "T; row:Bil"
            << "BEFORE UPDATE OF Namn ON LottSkifte" + refuse << "text:Personbil"
            << "Den ändrade texten kunde inte sparas i Lind.skf: nekad av testet. Lotterna "
               "är oförändrade.";
    }
    void failureLeavesLots()
    {
        QFETCH(QString, before);
        QFETCH(QString, trigger);
        QFETCH(QString, command);
        QFETCH(QString, message);
        // Andel 800 each; the lot of party 1 holds 1 000.
        openCase(Asset(101, 1, "Bil", "1000") + Asset(102, 3, "Båt", "600"));
        run(before);
        if (QTest::currentTestFailed())
            return;
        {
            TSqlDatabase db;
            db.Open(File);
            db.Execute(QStringLiteral("CREATE TRIGGER Nej ") + trigger);
        }
        const QStringList lots = fileLots();
        const QStringList rows = fileRows();
        const QVariant counter = TEditorFixture::Value(File, QStringLiteral("SELECT SenasteID FROM System"));
        const QString buttons = enabledButtons();
        step(command);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Dialogs->Messages().size(), 1);
        // The database's own sentence names the file and ends with the trigger's reason.
        const QString expected = QString(message).replace(
            QStringLiteral("nekad av testet."),
            QStringLiteral(
                "En ändring i filen \"%1\" bryter mot en regel i databasen. (SQLite: nekad av testet).")
                .arg(File));
        QCOMPARE(Dialogs->Messages()[0].Text, expected);
        QCOMPARE(Dialogs->Messages()[0].Type, TMsgDlgType::Error);
        // The box waits for the user: no busy cursor over it.
        QVERIFY(!Dialogs->BusyAtLastMessage);
        Dialogs->Calls.clear();
        QCOMPARE(fileLots(), lots);
        QCOMPARE(fileRows(), rows);
        QCOMPARE(TEditorFixture::Value(File, QStringLiteral("SELECT SenasteID FROM System")), counter);
        QCOMPARE(shownLots(), lots);
        QStringList shown = shownRows();
        shown.sort();
        QStringList stored = rows;
        stored.sort();
        QCOMPARE(shown, stored);
        QCOMPARE(enabledButtons(), buttons);
        QVERIFY(!QApplication::overrideCursor());

        // Once the file takes it again, the same command goes through, with the next free numbers.
        {
            TSqlDatabase db;
            db.Open(File);
            db.Execute(QStringLiteral("DROP TRIGGER Nej"));
        }
        step(command);
        QCOMPARE(Dialogs->Messages().size(), 0);
        QVERIFY(fileLots() != lots || fileRows() != rows);
    }
};

QTEST_MAIN(TestLott)
#include "tst_lott.moc"
