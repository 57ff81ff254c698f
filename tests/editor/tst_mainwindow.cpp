// The main window's shell: menus, toolbar, hints and status text, the commands that need a case,
// the start page, the first-run routine and the command line.
#include "EditorFixture.h"

#include "editor/Fsplash.h"
#include "editor/fStart.h"
#include "editor/RunOnceUtils.h"
#include "foundation/Global.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/RecordingDialogs.h"
#include "tests/common/StandInLog.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QTreeWidget>

// QtTest fixture for the main window. QtTest calls init before and cleanup after every test
// function and every data row, so each case gets a fresh TFormMain. Fx supplies the folders the
// window reads and writes: DataDir, ProgramFolder and Root.
class TestMainWindow : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    // The window under test. Only init creates it and only cleanup destroys it, so no window state
    // leaks from one test or data row into the next.
    std::unique_ptr<TFormMain> F;

    // Searches every descendant of the window for a QAction with this object name and returns null
    // when none matches. menuItems checks for null before using the result.
    QAction* Item(const QString& name) const { return F->findChild<QAction*>(name); }

private slots:
    // The user data folder and the alternate case folder are deleted before the window is built.
    // Settings, recent-file lists and copied samples from an earlier row therefore never reach
    // this one.
    void init()
    {
        QDir(Fx.DataDir).removeRecursively();
        QDir(Fx.Root.filePath(QStringLiteral("annan"))).removeRecursively();
        F = std::make_unique<TFormMain>();
    }
    // The window is destroyed here, before the next init removes the folders it used.
    void cleanup() { F.reset(); }

    // Each row gives one action: its object name, its caption with the & mnemonic, its shortcut as
    // portable text, its help context and its status hint. An empty shortcut means none is set. A
    // help context of 0 matches both an explicit 0 and a missing property.
    void menuItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<int>("help");
        QTest::addColumn<QString>("hint");
        // The row tag is the object name, so a failing row names the action at fault.
        auto row = [](const char* n, const char* c, const char* k, int h, const char* t) {
            QTest::newRow(n) << QString::fromUtf8(n) << QString::fromUtf8(c) << QString::fromUtf8(k) << h
                             << QString::fromUtf8(t);
        };
        row("mNew", "&Ny...", "Ctrl+N", 1101, "Skapar en ny skiftra");
        row("mOpen", "&Öppna...", "Ctrl+O", 1102, "Öppnar en skiftra");
        row("mClose", "S&täng", "", 1103, "Stänger öppnad skiftra");
        row("mSave", "&Spara", "Ctrl+S", 1105, "Sparar aktiv skiftra");
        row("mSaveAs", "Spara so&m...", "", 1105, "Sparar aktiv skiftra med nytt namn.");
        row("mPrint", "Generera &dokument...", "Ctrl+P", 1107, "Genererar dokument.");
        row("mExit", "&Avsluta", "", 1109, "Avslutar programmet.");
        row("mUndo", "&Ångra", "Ctrl+Z", 0, "Ångra aktuell ändring.");
        row("mCut", "&Klipp ut", "Ctrl+X", 1201, "Klipper ut markeringen och placerar den i Urklipp.");
        row("mCopy", "K&opiera", "Ctrl+C", 1202, "Kopierar markeringen och placerar den i Urklipp.");
        row("mPaste", "K&listra in", "Ctrl+V", 1203, "Infogar innehållet i Urklipp.");
        row("mDel", "&Ta bort", "", 1204, "Raderar markeringen.");
        row("mRowAdd", "&Addera", "Ctrl+Q", 1206, "Lägger till en rad.");
        row("mRowDel", "Ra&dera", "Ctrl+W", 1207, "Tar bort en rad.");
        row("mRowEdit", "R&edigera", "Ctrl+E", 1208, "Sätter aktiv rad i editeringsläge.");
        // mRowSave has the same Ctrl+S as mSave. Each row checks only its own action, so this test
        // does not look at whether the two shortcuts conflict.
        row("mRowSave", "&Spara", "Ctrl+S", 1209, "Spara ändringar.");
        row("mRowUndo", "Ång&ra", "Ctrl+R", 1210, "Ångra ej sparade ändringar.");
        row("mRowNext", "Nästa", "Ctrl+Down", 0, "Gå till nästa rad i listan.");
        row("mRowPrev", "Föregående", "Ctrl+Up", 0, "Gå till föregående rad i listan.");
        row("mDate", "&Datum", "F5", 0, "Infogar dagens datum.");
        row("Adresser1", "A&dresser", "", 0, "Adressregister");
        row("mNote", "&Anteckningsblock", "", 1501, "Anteckningar till aktiv bouppteckning.");
        row("mTime", "&Tidredovisning", "", 0, "Tidredovisning av timmar och utlägg för åtgärder.");
        row("mCalc", "&Kalkylator", "Ctrl+K", 1503, "Aktiverar kalkylalorn.");
        row("mWord", "&Ordbehandlare", "", 0, "Aktiverar ordbehandlingsapplikation.");
        row("mMallar", "&Mallar", "", 0, "Hantering av mallar");
        row("mSettings", "&Inställningar", "", 0, "Programinställningar.");
        row("mHelpIndex", "&Hjälptext", "", 0, "Visar hjälp om Veltrano Skiftra.");
        row("mNyheter", "&Nyheter", "", 0, "Senaste nytt om programmet.");
        row("mSupport", "S&upport", "", 0, "Support via internet");
        row("mOm", "&Om", "", 0, "Visar programinformation och copyright-text.");
    }
    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(int, help);
        QFETCH(QString, hint);
        QAction* item = Item(name);
        QVERIFY2(item, qPrintable(name));
        QCOMPARE(item->text(), caption);
        // PortableText renders the sequence the same way on every platform and language, for
        // example "Ctrl+N". An empty sequence renders as "", which matches rows with no shortcut.
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        // HelpContext is a dynamic property. If the action lacks it, property() returns an invalid
        // QVariant and toInt gives 0.
        QCOMPARE(item->property("HelpContext").toInt(), help);
        QCOMPARE(item->statusTip(), hint);
    }

    // The menus and their order, separators included.
    void menuOrder()
    {
        // An entry that opens a submenu is listed by the submenu's object name, for example mRow
        // inside mEdit. Every other entry, separators included, is listed by the action's own
        // object name, for example N4.
        auto names = [](QMenu* menu) {
            QStringList result;
            for (QAction* a : menu->actions())
                result.append(a->menu() ? a->menu()->objectName() : a->objectName());
            return result;
        };
        QStringList bar;
        // The menu bar is compared by captions, because its entries are the menus' own actions and
        // are not named.
        for (QAction* a : F->menuBar()->actions())
            bar.append(a->text());
        QCOMPARE(bar, (QStringList{QStringLiteral("&Arkiv"), QStringLiteral("&Redigera"),
                                   QStringLiteral("&Verktyg"), QStringLiteral("&Hjälp")}));
        QCOMPARE(names(F->mFile),
                 QStringLiteral("mNew mOpen mClose mSave mSaveAs mMRU_Start mMRU_Stop mPrint MenuItem9 mExit")
                     .split(QLatin1Char(' ')));
        QCOMPARE(names(F->mEdit),
                 QStringLiteral("mUndo mCut mCopy mPaste mDel N4 mRow N3 mDate").split(QLatin1Char(' ')));
        QCOMPARE(names(F->mRow),
                 QStringLiteral("mRowAdd mRowDel mRowEdit mRowSave mRowUndo N5 mRowNext mRowPrev")
                     .split(QLatin1Char(' ')));
        QCOMPARE(names(F->mTools),
                 QStringLiteral("Adresser1 mNote mTime N1 mCalc mWord N16 mMallar mSettings")
                     .split(QLatin1Char(' ')));
        QCOMPARE(names(F->mHelp),
                 QStringLiteral("mHelpIndex mNyheter mSupport N10 mOm").split(QLatin1Char(' ')));
        // names() records mRow only by its object name, so its caption is checked separately here.
        QCOMPARE(F->mRow->title(), QStringLiteral("&Rad"));
    }

    // x is the expected left edge of the button. -1 marks the five navigator buttons. These sit
    // inside DBNavigator, so neither their position nor their hint duration is checked.
    void toolbar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("shortHint");
        QTest::addColumn<QString>("longHint");
        auto row = [](const char* tag, const char* n, int x, const char* s, const char* l) {
            QTest::newRow(tag) << QString::fromUtf8(n) << x << QString::fromUtf8(s) << QString::fromUtf8(l);
        };
        row("Ny", "SpeedButtonNew", 8, "Ny", "Skapar en ny boutredning.");
        row("Öppna", "SpeedButtonOpen", 30, "Öppna", "Öppnar en boutredning.");
        row("Spara", "SpeedButtonSave", 52, "Spara", "Sparar aktiv boutredning.");
        row("Dokument", "SpeedButtonDoc", 80, "Generera dokument",
            "Genererar dokument och aktivera ordbehandlaren.");
        row("Anteckning", "SpeedButtonNote", 229, "Anteckningsblock", "Aktiverer anteckningsblocket.");
        row("Kalkylator", "SpeedButtonMini", 258, "Kalkylator", "Aktiverar kalkylatorn.");
        row("Addera", "nbInsert", -1, "Addera", "Lägger till en rad i listan på aktuell sida");
        row("Radera", "nbDelete", -1, "Radera", "Tar bort en rad ur listan på aktuell sida");
        row("Redigera", "nbEdit", -1, "Redigera", "Ändra en rad i listan på aktuell sida");
        row("Spara rad", "nbPost", -1, "Spara", "Spara aktuella ändringar");
        row("Ångra", "nbCancel", -1, "Ångra", "Ångra ej sparade ändringar");
    }
    void toolbar()
    {
        QFETCH(QString, name);
        QFETCH(int, x);
        QFETCH(QString, shortHint);
        QFETCH(QString, longHint);
        // The navigator buttons are looked up through DBNavigator->Button by their TNavigateBtn
        // value. Every other name is found with findChild by object name.
        const QMap<QString, TNavigateBtn> navigator{{QStringLiteral("nbInsert"), nbInsert},
                                                    {QStringLiteral("nbDelete"), nbDelete},
                                                    {QStringLiteral("nbEdit"), nbEdit},
                                                    {QStringLiteral("nbPost"), nbPost},
                                                    {QStringLiteral("nbCancel"), nbCancel}};
        QToolButton* button = navigator.contains(name) ? F->DBNavigator->Button(navigator[name])
                                                       : F->findChild<QToolButton*>(name);
        QVERIFY(button);
        // Each toolbar button is 23 by 23 at y 2 inside the 27-pixel panel, which leaves 2 pixels
        // above and 2 below (27 - 23 = 4). The left edges follow the table, for example
        // SpeedButtonSave at 52.
        if (x >= 0) {
            QCOMPARE(button->geometry(), QRect(x, 2, 23, 23));
        }
        QCOMPARE(button->toolTip(), shortHint);
        QCOMPARE(button->statusTip(), longHint);
        // Here only the toolbar's own buttons are checked for the 2000 ms duration.
        // hintsOfEveryControl checks it for every hinted widget.
        if (x >= 0)
            QCOMPARE(button->toolTipDuration(), 2000);
        // These checks repeat on every row. The navigator is disabled because the fresh window has
        // no case open. It spans x 108 to 223, which puts it between SpeedButtonDoc (80 to 103)
        // and SpeedButtonNote at 229.
        QCOMPARE(F->PanelToolbar->height(), 27);
        QVERIFY(!F->DBNavigator->isEnabled());
        QCOMPARE(F->DBNavigator->geometry(), QRect(108, 2, 115, 23));
    }

    // The long hint of what the mouse is on is the status text; leaving empties it.
    void hintsReachStatusBar()
    {
        // QWidget sends this event on hover when the widget has a status tip. Sending it directly
        // checks that the window picks the text up as its status text.
        QStatusTipEvent tip(QStringLiteral("Sparar aktiv boutredning."));
        QApplication::sendEvent(F->SpeedButtonSave, &tip);
        QCOMPARE(F->StatusText(), QStringLiteral("Sparar aktiv boutredning."));
        // Qt sends an empty status tip when the mouse leaves, and the status text must then become
        // empty.
        QStatusTipEvent none((QString()));
        QApplication::sendEvent(F->SpeedButtonSave, &none);
        QCOMPARE(F->StatusText(), QString());
        // A highlighted menu item's hint arrives the same way.
        F->mSaveAs->showStatusText(F->menuBar());
        QCOMPARE(F->StatusText(), QStringLiteral("Sparar aktiv skiftra med nytt namn."));
        // Text set directly through SetStatusText reads back unchanged.
        F->SetStatusText(QStringLiteral("Välj civilstånd först!"));
        QCOMPARE(F->StatusText(), QStringLiteral("Välj civilstånd först!"));
        // So does the hint of a control in a dialog.
        QDialog dialog(F.get());
        // The line edit sits two levels down inside a separate top-level dialog owned by the
        // window, yet its hint must still become the main window's status text.
        auto* edit = new QLineEdit(new QWidget(&dialog));
        QStatusTipEvent inDialog(QStringLiteral("Namn på mottagaren."));
        QApplication::sendEvent(edit, &inDialog);
        QCOMPARE(F->StatusText(), QStringLiteral("Namn på mottagaren."));
    }

    void layout()
    {
        // The window has eight pages and opens on the first. The tree starts hidden but already
        // holds its seven top-level entries.
        QCOMPARE(F->PageControl->count(), 8);
        QCOMPARE(F->PageControl->currentIndex(), 0);
        QVERIFY(F->TreeView->isHidden());
        QCOMPARE(F->TreeView->topLevelItemCount(), 7);
        QCOMPARE(F->StatusPanel->width(), 500);
        QCOMPARE(F->windowTitle(), QStringLiteral("Veltrano Skiftra"));
        QCOMPARE(F->font().family(), QStringLiteral("Tahoma"));
        // The help context of page i is i itself.
        const int help[] = {0, 1, 2, 3, 4, 5, 6, 7};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(GetHelpContext(F->PageControl->widget(i)), help[i]);
        QCOMPARE(GetHelpContext(F->TreeView), 31);
        QCOMPARE(GetHelpContext(F->PanelToolbar), 30);

        // The client area, toolbar to status bar, below the menu bar.
        TRecordingDialogs dialogs;
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
        QCOMPARE(F->width(), 851);
        // The window height minus the menu bar height must be 552. The central widget plus the
        // status bar must fill exactly that height, so no other bar takes any space.
        QCOMPARE(F->height() - F->menuBar()->height(), 552);
        QCOMPARE(F->centralWidget()->height() + F->statusBar()->height(), 552);
        // The start page's buttons are flat buttons that never take the focus.
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        // Focus is checked before each of three Tab presses. This covers the initial focus and the
        // first two tab stops, and none of them may be inside FrameStart1. Where the third press
        // lands is not checked.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!F->FrameStart1->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(F.get(), Qt::Key_Tab);
        }
    }

    // The document, time-log and notes commands need a case: without one, one beep and nothing else.
    void caseCommandsBeepWithoutCase()
    {
        // Each command starts from an empty record and must produce exactly one recorded call, and
        // that call must be a beep.
        TRecordingDialogs dialogs;
        for (QAction* item : {F->mPrint, F->mTime, F->mNote}) {
            dialogs.Calls.clear();
            item->trigger();
            QCOMPARE(dialogs.Beeps(), 1);
            QCOMPARE(dialogs.Calls.size(), 1);
            // None of the three commands may leave a visible dialog among the top-level windows.
            const QWidgetList windows = QApplication::topLevelWidgets();
            QVERIFY(std::none_of(windows.begin(), windows.end(),
                                 [](QWidget* w) { return w->isVisible() && qobject_cast<QDialog*>(w); }));
        }
    }

    // The splash window stands, painted, while the program loads, and is gone once the loop runs.
    void splash()
    {
        // ShowSplash sets the global FormSplash. The QPointer lets the test see later when the
        // object has been deleted.
        ShowSplash();
        QPointer<TFormSplash> splash = FormSplash;
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(splash->size(), QSize(274, 205));
        // The splash is centred on the primary screen.
        QCOMPARE(splash->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
        QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash->AppLabelName->text(), QStringLiteral("Veltrano Skiftra"));
        QCOMPARE(splash->AppLabelName->height(), 30);
        QCOMPARE(splash->Panel1->height(), 44);
        // QRect::bottom() is top + height - 1, so the panel must start strictly below the image's
        // last pixel row.
        QVERIFY(splash->Panel1->y() > splash->SplashImage->geometry().bottom()); // at the bottom
        QVERIFY(!splash->SplashImage->pixmap().isNull());
        // ReleaseSplash clears the global and hides the window at once. Deletion is seen only once
        // the event loop runs, and QTRY_VERIFY processes events until the pointer becomes null
        // (the default limit is 5 seconds).
        ReleaseSplash();
        QVERIFY(FormSplash == nullptr);
        QVERIFY(!splash->isVisible());
        QTRY_VERIFY(splash.isNull());
    }

    // The start page's recent-file labels change colour under the mouse.
    void startLabelsHover()
    {
        TFrameStart* start = F->FrameStart1;
        // The hover handlers are called directly with the label as sender. Entering sets the text
        // colour to (166, 202, 240) and leaving sets it back to white.
        start->StartLabelMouseEnter(start->StartLabel2);
        QCOMPARE(start->StartLabel2->palette().color(QPalette::WindowText), QColor(166, 202, 240));
        start->StartLabelMouseLeave(start->StartLabel2);
        QCOMPARE(start->StartLabel2->palette().color(QPalette::WindowText), QColor(Qt::white));
        // Only labels answer.
        const QColor before = start->SpeedButton1->palette().color(QPalette::WindowText);
        // Passing a widget that is not a label must leave its palette untouched.
        start->StartLabelMouseEnter(start->SpeedButton1);
        QCOMPARE(start->SpeedButton1->palette().color(QPalette::WindowText), before);
        QCOMPARE(start->Label103->text(), QStringLiteral("Nyheter"));
        QCOMPARE(start->StartLabelHead->text(), QStringLiteral("Tidigare öppnade skiftraar"));
        QCOMPARE(start->SpeedButton1->text(), QStringLiteral("Öppna skiftra"));
        QCOMPARE(start->SpeedButton2->text(), QStringLiteral("Ny skiftra"));
    }

    // A recent-file label opens its case.
    void startLabelOpensCase()
    {
        // Opening and then closing a case makes it the first recent file. StartLabel1 shows only
        // the file name, not the path.
        const QString file = Fx.DataDir + QStringLiteral("/Berg och Ek.skf");
        TEditorFixture::MakeCase(file);
        F->OpenDatabase(file);
        F->mCloseClick();
        QCOMPARE(F->FrameStart1->StartLabel1->text(), QStringLiteral("Berg och Ek.skf"));
        TRecordingDialogs dialogs;
        // Only one case has been opened since init wiped the data folder, so the second label has
        // no file. Clicking it opens nothing and raises no dialog.
        F->FrameStart1StartLabelClick(F->FrameStart1->StartLabel2);
        QCOMPARE(dialogs.Calls.size(), 0);
        QVERIFY(!F->IsDatabaseOpen());
        // Opening through a label has the same effects as opening a case elsewhere in this file:
        // the title becomes "file name - program name", the window moves to page 1, and the tree
        // is shown.
        F->FrameStart1StartLabelClick(F->FrameStart1->StartLabel1);
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(F->CaseFileName(), file);
        QCOMPARE(F->windowTitle(), QStringLiteral("Berg och Ek.skf - Veltrano Skiftra"));
        QCOMPARE(F->PageControl->currentIndex(), 1);
        QVERIFY(!F->TreeView->isHidden());
    }

    // Every hint of the window hides after two seconds; a recent-file label's hint, its case's full
    // path, is also the status text while the mouse is on it.
    void hintsOfEveryControl()
    {
        const QString file = Fx.DataDir + QStringLiteral("/Berg.skf");
        TEditorFixture::MakeCase(file);
        F->OpenDatabase(file);
        F->mCloseClick();
        // A recent-file label's hint is the full path of its case.
        TStartLink* label = F->FrameStart1->StartLabel1;
        QCOMPARE(label->toolTip(), file);
        int hinted = 0;
        // Every descendant widget with a non-empty hint must hide that hint after 2000 ms. A
        // failure message gives the widget's name and its hint.
        for (QWidget* w : F->findChildren<QWidget*>()) {
            if (w->toolTip().isEmpty())
                continue;
            ++hinted;
            QVERIFY2(w->toolTipDuration() == 2000, qPrintable(w->objectName() + w->toolTip()));
        }
        // The check is ">=" so that other hinted widgets may be added without breaking the test.
        QVERIFY(hinted >= 12); // six toolbar buttons, five navigator buttons, one recent file
        // Entering the label puts its full path in the status text, and leaving empties it again.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(label, &enter);
        QCOMPARE(F->StatusText(), file);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QCOMPARE(F->StatusText(), QString());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // The program name in the first argument is skipped. No further arguments give an empty
        // name. Several arguments are joined with single spaces, which rebuilds a path that was
        // split at a blank: "/a/mitt" and "fall.skf" give "/a/mitt fall.skf".
        QTest::newRow("inga") << QStringList{QStringLiteral("Skiftra")} << QString();
        QTest::newRow("ett") << QStringList{QStringLiteral("Skiftra"), QStringLiteral("/a/b.skf")}
                             << QStringLiteral("/a/b.skf");
        QTest::newRow("blanksteg") << QStringList{QStringLiteral("Skiftra"), QStringLiteral("/a/mitt"),
                                                  QStringLiteral("fall.skf")}
                                   << QStringLiteral("/a/mitt fall.skf");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(CommandLineCaseName(arguments), expected);
    }

    void firstRun_data()
    {
        // When this value is empty, the settings file gets no RunOnce line at all.
        QTest::addColumn<QString>("runOnce"); // the stored value; empty: none
        QTest::addColumn<bool>("otherCaseFolder");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("samples"); // the program folder holds the two sample files
        // A missing RunOnce or RunOnce=2 lets the routine run. RunOnce=1 stops it. The
        // alternate-folder row sends copies to the "annan" folder. The last row has no sample
        // files in the program folder.
        QTest::newRow("första gången") << QString() << false << true << true;
        QTest::newRow("RunOnce 2") << QStringLiteral("2") << false << true << true;
        QTest::newRow("annan skiftramapp") << QString() << true << true << true;
        QTest::newRow("redan gjort") << QStringLiteral("1") << false << false << true;
        QTest::newRow("utan exempelfiler") << QString() << false << true << false;
    }
    void firstRun()
    {
        QFETCH(QString, runOnce);
        QFETCH(bool, otherCaseFolder);
        QFETCH(bool, runs);
        QFETCH(bool, samples);
        QFile sample(Fx.ProgramFolder + QStringLiteral("/exempel.skf"));
        const QString addressBook = Fx.ProgramFolder + QStringLiteral("/Adress.was");
        // With samples present, exempel.skf is written read-only so the test can check that the
        // copy is writable. Without samples, the address book is moved aside instead, so neither
        // sample exists.
        if (samples) {
            QVERIFY(sample.open(QIODevice::WriteOnly));
            sample.write("exempel");
            sample.close();
            QFile::setPermissions(sample.fileName(), QFile::ReadOwner);
        } else {
            QVERIFY(QFile::rename(addressBook, addressBook + QStringLiteral(".bak")));
        }
        // Cases go to the "annan" folder only when the settings file names it through Databas=.
        // Otherwise they go to the user data folder.
        const QString caseFolder = otherCaseFolder ? Fx.Root.filePath(QStringLiteral("annan")) : Fx.DataDir;
        QDir().mkpath(caseFolder);
        QDir().mkpath(Fx.DataDir);
        {
            // The settings file is written inside this scope so it is closed, and its CRLF lines
            // flushed, before FirstRunSetup reads it.
            QFile ini(Fx.DataDir + QStringLiteral("/Skiftra.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Skiftra]\r\n");
            if (!runOnce.isEmpty())
                ini.write("RunOnce=" + runOnce.toUtf8() + "\r\n");
            if (otherCaseFolder)
                ini.write("Databas=" + caseFolder.toUtf8() + "\r\n");
        }
        TRecordingDialogs dialogs;
        FirstRunSetup(F.get());
        // After any row, including RunOnce=2 and the rows that run, the stored flag reads false.
        QCOMPARE(AppSettings->GetRunOnce(), false);
        // The warning appears only when the routine runs and the system language is not Swedish,
        // so the expected message count depends on the machine running the test.
        const bool warns = runs && QLocale::system().language() != QLocale::Swedish;
        QCOMPARE(dialogs.Messages().size(), warns ? 1 : 0);
        if (warns) {
            // The message splits on CRLF into exactly five lines. The fourth line (index 3) is not
            // checked.
            const QStringList lines = dialogs.Messages()[0].Text.split(QStringLiteral("\r\n"));
            QCOMPARE(lines.size(), 5);
            QCOMPARE(lines[0], QStringLiteral("Svenska är inte valt som språk på skrivbordet! "));
            QCOMPARE(lines[1], QStringLiteral("För att ändra gör så här: "));
            // What this desktop offers: its language and region settings, or a Swedish locale.
            QVERIFY(lines[2].contains(QStringLiteral("\"Språk och region\"")));
            QVERIFY(lines[2].contains(QStringLiteral("LANG=sv_SE.UTF-8")));
            QVERIFY(lines[2].endsWith(QLatin1Char(' ')));
            QVERIFY(!dialogs.Messages()[0].Text.contains(QStringLiteral("Windows")));
            QVERIFY(!dialogs.Messages()[0].Text.contains(QStringLiteral("Kontrollpanel")));
            QCOMPARE(
                lines[4],
                QStringLiteral("Efter att du ändrat spåkinställning så måste du starta om Veltrano Skiftra"));
            // The message offers both OK and Cancel.
            QCOMPARE(dialogs.Messages()[0].Buttons, int(mbOK | mbCancel));
        }
        // Without samples, the address book is restored first. The case folder must then hold
        // nothing but the settings file written above.
        if (!samples) {
            // Nothing is copied, and nothing said about it.
            QVERIFY(QFile::rename(addressBook + QStringLiteral(".bak"), addressBook));
            QCOMPARE(TEditorFixture::Files(caseFolder), QStringList{QStringLiteral("Skiftra.ini")});
            return;
        }
        // Both copies exist exactly in the rows where the routine runs.
        QCOMPARE(QFile::exists(caseFolder + QStringLiteral("/exempel.skf")), runs);
        QCOMPARE(QFile::exists(caseFolder + QStringLiteral("/Adress.was")), runs);
        if (runs) {
            QCOMPARE(TEditorFixture::Bytes(caseFolder + QStringLiteral("/exempel.skf")),
                     QByteArray("exempel"));
            // The copy must be writable even though its source allows only reading.
            QVERIFY(QFileInfo(caseFolder + QStringLiteral("/exempel.skf")).isWritable());
        }
        // The address book is still the one in the user data folder.
        QCOMPARE(DM->ADOConnectionAdress->FileName(), Fx.DataDir + QStringLiteral("/Adress.was"));
        // Write permission is given back first, so the read-only sample can be removed.
        QFile::setPermissions(sample.fileName(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(sample.fileName());

        // Never again, even with the sample case gone.
        QFile::remove(caseFolder + QStringLiteral("/exempel.skf"));
        dialogs.Calls.clear();
        FirstRunSetup(F.get());
        QCOMPARE(dialogs.Calls.size(), 0);
        QVERIFY(!QFile::exists(caseFolder + QStringLiteral("/exempel.skf")));
    }

    // The commands that start companion programs, and what each receives.
    void companionCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("expected");
        // The news command receives the path of the news file. The word-processor command receives
        // one empty argument. The templates command receives no arguments at all, which is not the
        // same as one empty argument.
        QTest::newRow("Nyheter") << QStringLiteral("mNyheter") << QStringLiteral("Pennix.exe")
                                 << QStringList{Fx.ProgramFolder + QStringLiteral("/Nyheter.rtf")};
        QTest::newRow("Ordbehandlare")
            << QStringLiteral("mWord") << QStringLiteral("Pennix.exe") << QStringList{QString()};
        QTest::newRow("Mallar") << QStringLiteral("mMallar") << QStringLiteral("Tolvmall.exe")
                                << QStringList{};
    }
    void companionCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, program);
        QFETCH(QStringList, expected);
        const QString log = Fx.Root.filePath(QStringLiteral("companion.log"));
        // The old log is removed so that QTRY waits for the log written by this launch.
        QFile::remove(log);
        qputenv("SKIFTRA_STANDIN_LOG", log.toLocal8Bit());
        const QString path = Fx.ProgramFolder + QLatin1Char('/') + program;
        QFile::remove(path);
        // The recording program is copied under the companion's name and made executable. It
        // writes the arguments it receives to the log named by SKIFTRA_STANDIN_LOG.
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_RECORDARGS), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TRecordingDialogs dialogs;
        Item(command)->trigger();
        // The companion runs as a separate process, so the test polls until its log appears.
        QTRY_VERIFY(QFile::exists(log));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList args = StandInArgs(f.readAll());
        QCOMPARE(args, expected);
        // A launch that succeeds raises no dialog or message.
        QCOMPARE(dialogs.Calls.size(), 0);
        QFile::remove(path);
    }

    // F1 shows the help of the focused control, also while a menu is open.
    void helpKey()
    {
        const QString log = Fx.Root.filePath(QStringLiteral("help.log"));
        qputenv("SKIFTRA_STANDIN_LOG", log.toLocal8Bit());
        const QString viewer = Fx.ProgramFolder + QStringLiteral("/QuarvHelp.exe");
        QFile::remove(viewer);
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_RECORDARGS), viewer));
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto received = [&] {
            QStringList args;
            QFile f(log);
            if (f.open(QIODevice::ReadOnly)) {
                args = StandInArgs(f.readAll());
            }
            return args;
        };
        // The expected arguments are the help file path and 31, the tree's help context as checked
        // in layout.
        const QStringList expected{Fx.ProgramFolder + QStringLiteral("/Skiftra.qhf"), QStringLiteral("31")};

        TRecordingDialogs dialogs;
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        // The tree is hidden while no case is open, so it is shown here so that it can take the
        // focus.
        F->TreeView->show();
        F->TreeView->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), F->TreeView);
        QTest::keyClick(F->TreeView, Qt::Key_F1);
        QTRY_COMPARE(received(), expected);

        // The log is removed so that the second comparison sees only the call made while the menu
        // is open.
        QFile::remove(log);
        F->mFile->popup(QPoint(0, 0));
        QTRY_VERIFY(F->mFile->isVisible());
        // With mNew highlighted (help 1101), F1 must still send the focused tree's context 31.
        QTest::keyClick(F->mFile, Qt::Key_Down);
        QTest::keyClick(F->mFile, Qt::Key_F1);
        QTRY_COMPARE(received(), expected);
        F->mFile->hide();
        QFile::remove(viewer);
    }

    // Shown without a case on the command line: the start page lists the recent files.
    void showWithoutArguments()
    {
        // The recent-file list holds one existing case and one path that does not exist, separated
        // by CRLF.
        QDir().mkpath(Fx.DataDir);
        const QString file = Fx.DataDir + QStringLiteral("/Ek.skf");
        TEditorFixture::MakeCase(file);
        {
            QFile mru(Fx.DataDir + QStringLiteral("/Skiftra.mru"));
            QVERIFY(mru.open(QIODevice::WriteOnly));
            mru.write(file.toUtf8() + "\r\n/finns/inte.skf\r\n");
        }
        Fx.WriteSettings();
        TRecordingDialogs dialogs;
        F->show();
        // The start page fills after show(), so the test polls until the label is set.
        QTRY_COMPARE(F->FrameStart1->StartLabel1->text(), QStringLiteral("Ek.skf"));
        QVERIFY(!F->IsDatabaseOpen());
        // The missing path is left out of the display, so the second label stays empty, and no
        // case is opened automatically.
        QCOMPARE(F->FrameStart1->StartLabel2->text(), QString());
        // Only read and pruned for display: the file itself is as it was.
        QVERIFY(
            TEditorFixture::Bytes(Fx.DataDir + QStringLiteral("/Skiftra.mru")).contains("/finns/inte.skf"));
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // A settings file that cannot be written stops the first run with its error; the start goes on
    // and lists the recent files.
    void unwritableSettingsAtStart()
    {
        QDir().mkpath(Fx.DataDir);
        const QString file = Fx.DataDir + QStringLiteral("/Ek.skf");
        TEditorFixture::MakeCase(file);
        const QString ini = Fx.DataDir + QStringLiteral("/Skiftra.ini");
        {
            QFile mru(Fx.DataDir + QStringLiteral("/Skiftra.mru"));
            QVERIFY(mru.open(QIODevice::WriteOnly));
            mru.write(file.toUtf8() + "\r\n");
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Skiftra]\r\n");
        }
        // The settings file is made read-only before show(). The first run that show() starts must
        // report exactly one message naming the file, copy no sample, and still let the
        // recent-file label fill.
        QFile::setPermissions(ini, QFile::ReadOwner);
        TRecordingDialogs dialogs;
        F->show();
        QTRY_COMPARE(F->FrameStart1->StartLabel1->text(), QStringLiteral("Ek.skf"));
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Text, QStringLiteral("Unable to write to ") + ini);
        QVERIFY(!QFile::exists(Fx.DataDir + QStringLiteral("/exempel.skf")));
        // Write permission is given back before the test ends.
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
