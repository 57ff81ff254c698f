// A new user's first session in the real main window on a copy of the sample case, driven with
// the keys and clicks a user makes: dates refused and emptied, the tree's clicks, the start page's
// hints, closing a case that cannot be written, and the fields' look.
#include "EditorFixture.h"
#include "WhenModal.h"

#include "controls/DBEditDateTimePicker.h"
#include "editor/fArendeuppgifter.h"
#include "editor/fStart.h"
#include "foundation/AppExec.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/desktop/Translation.h"
#include "platform/format/Format.h"
#include "tests/common/FileBytes.h"
#include "tests/common/FileModesEnforced.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/StandInLog.h"

#include <optional>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

class TestFirstSession : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TRecordingDialogs> Dialogs;
    std::unique_ptr<TFormMain> F;
    QString File;

    // The window shown, as the program shows it at start; activate also gives it the keyboard
    // as a user's first click would.
    void makeWindow(bool activate = true)
    {
        F.reset();
        Fx.WriteSettings();
        F = std::make_unique<TFormMain>();
        F->show();
        if (!activate) {
            QVERIFY(QTest::qWaitForWindowExposed(F.get()));
            return;
        }
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
    }

    // A copy of the sample case, opened in the window.
    void openSample()
    {
        File = Fx.InData(QStringLiteral("exempel.skf"));
        TEditorFixture::MakeCase(File, QString(), QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
        F->OpenDatabase(File);
        QVERIFY(F->IsDatabaseOpen());
        QTRY_COMPARE(F->PageControl->currentIndex(), 1);
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
    }
    // The stand-in that records its arguments, placed as the program at path.
    static void placeStandIn(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_RECORDARGS), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QVariant fileValue(const QString& sql) const { return TEditorFixture::Value(File, sql); }

    // A click on a node's text, as the user makes it.
    void clickNode(int index)
    {
        QTreeWidgetItem* node = F->NodeAt(index);
        QVERIFY(node);
        const QRect r = F->TreeView->visualItemRect(node);
        QVERIFY(r.isValid());
        QTest::mouseClick(F->TreeView->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
    }
    static void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(k), m);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& call : Dialogs->Messages())
            texts << call.Text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        // As the program starts: the toolkit's texts in Swedish too.
        QVERIFY(InstallSwedishTranslation());
        Dialogs = std::make_unique<TRecordingDialogs>();
        // A stock desktop with a word processor installed: no mimeapps.list anywhere, the program
        // registered in the system's applications and their mimeinfo.cache. The desktop reads this
        // once per session, so it is in place before anything asks.
        const QString writer = Fx.Root.filePath(QStringLiteral("skrivbord/writer"));
        placeStandIn(writer);
        const QString apps = Fx.Root.filePath(QStringLiteral("usr/share/applications/"));
        WriteFile(apps + QStringLiteral("writer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Writer\nMimeType=application/rtf;text/rtf;\n"
                  "Exec=\"" +
                      writer.toUtf8() + "\" --writer %U\n");
        WriteFile(apps + QStringLiteral("mimeinfo.cache"), "[MIME Cache]\napplication/rtf=writer.desktop;\n");
        qputenv("XDG_DATA_DIRS", Fx.Root.filePath(QStringLiteral("usr/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", Fx.Root.filePath(QStringLiteral("etc/xdg")).toLocal8Bit());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    void init()
    {
        // A test that changes the locale's formats leaves them changed only for itself.
        AppFormatSettings = TFormatSettings::Swedish();
        QDir(Fx.DataDir).removeRecursively();
        makeWindow();
        Dialogs->Calls.clear();
    }
    void cleanup() { F.reset(); }
    void cleanupTestCase() { Dialogs.reset(); }

    // A half-typed date, refused, then emptied with Ctrl+A and Backspace: the field becomes no date
    // however it is written next (left with Tab, or saved while it has the focus by Ctrl+S, a move
    // in the tree or Avsluta), and the case row's other change is saved with it.
    void emptiedDateAfterRefusal_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("tab, ctrl+s") << "tab";
        QTest::newRow("ctrl+s in the field") << "save";
        QTest::newRow("tree click in the field") << "tree";
        QTest::newRow("avsluta in the field") << "exit";
    }
    void emptiedDateAfterRefusal()
    {
        QFETCH(QString, then);
        openSample();
        clickNode(1);
        QCOMPARE(F->PageControl->currentIndex(), 2);
        TFrameArendeuppgifter* frame = F->FrameArendeuppgifter;
        QVERIFY(frame->isVisible());
        QTest::mouseClick(frame->EditTingsratt, Qt::LeftButton, {}, QPoint(4, 4));
        key(Qt::Key_End);
        QTest::keyClicks(frame->EditTingsratt, QStringLiteral(" och Nacka"));

        TDBEditDateTimePicker* picker = frame->DateTimePickerGiftDatum;
        QTest::mouseClick(picker->DBEdit(), Qt::LeftButton, {}, QPoint(4, 4));
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(picker->DBEdit(), QStringLiteral("2024"));
        key(Qt::Key_Tab);
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().first().contains(QStringLiteral("\"Äktenskaped ingånget\"")),
                 qPrintable(messages().first()));
        QVERIFY(picker->DBEdit()->hasFocus());
        Dialogs->Calls.clear();

        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        if (then == QLatin1String("tab")) {
            key(Qt::Key_Tab);
            QVERIFY(!picker->DBEdit()->hasFocus());
            key(Qt::Key_S, Qt::ControlModifier);
        } else if (then == QLatin1String("save")) {
            key(Qt::Key_S, Qt::ControlModifier);
        } else if (then == QLatin1String("tree")) {
            clickNode(0);
            QCOMPARE(F->PageControl->currentIndex(), 1);
        } else {
            F->mExit->trigger();
            QVERIFY(!F->isVisible());
        }
        QCOMPARE(messages(), QStringList());
        QVERIFY(fileValue(QStringLiteral("SELECT GiftDatum FROM Skf")).isNull());
        QCOMPARE(fileValue(QStringLiteral("SELECT Tingsratt FROM Skf")).toString(),
                 QStringLiteral("Uppsala och Nacka"));
    }

    // A value refused by a save names its field, and the focus goes to it; a click in the tree
    // then chooses no node. Esc gives the stored date back and the save goes through.
    void refusedValueNamesFieldAndTakesFocus_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("ctrl+s") << "save";
        QTest::newRow("tree click") << "tree";
    }
    void refusedValueNamesFieldAndTakesFocus()
    {
        QFETCH(QString, by);
        openSample();
        clickNode(1);
        TFrameArendeuppgifter* frame = F->FrameArendeuppgifter;
        TDBEditDateTimePicker* picker = frame->DateTimePickerAnsokanDatum;
        QTest::mouseClick(picker->DBEdit(), Qt::LeftButton, {}, QPoint(4, 4));
        key(Qt::Key_End);
        key(Qt::Key_Backspace);
        QCOMPARE(picker->DBEdit()->displayText(), QStringLiteral("2024-02-0_"));
        if (by == QLatin1String("save"))
            key(Qt::Key_S, Qt::ControlModifier);
        else
            clickNode(0);
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().first().contains(QStringLiteral("\"Ansökan inkom den\"")),
                 qPrintable(messages().first()));
        QVERIFY(picker->DBEdit()->hasFocus());
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), 1);
        QCOMPARE(F->PageControl->currentIndex(), 2);
        Dialogs->Calls.clear();
        key(Qt::Key_Escape);
        QCOMPARE(picker->DBEdit()->displayText(), QStringLiteral("2024-02-05"));
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(messages(), QStringList());
        QCOMPARE(fileValue(QStringLiteral("SELECT AnsokanDatum FROM Skf")).toString(),
                 QStringLiteral("2024-02-05"));
    }

    // The node clicked is the node selected and its page is shown, whatever the opening and
    // closing of the branches moves under the pointer.
    void treeClickSelectsNodeClicked_data()
    {
        QTest::addColumn<int>("open"); // the node chosen first, whose branch is open
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("page");
        QTest::newRow("Skulder below open Tillgångar") << 2 << 7 << 4;
        QTest::newRow("Sammanställning below open Tillgångar") << 2 << 12 << 5;
        QTest::newRow("Beräkning below open Skulder") << 7 << 13 << 6;
        QTest::newRow("Lottläggning below open Tillgångar") << 3 << 14 << 7;
        QTest::newRow("Tillgångar above open Skulder") << 8 << 2 << 3;
        QTest::newRow("a class of Skulder") << 7 << 9 << 4;
    }
    void treeClickSelectsNodeClicked()
    {
        QFETCH(int, open);
        QFETCH(int, node);
        QFETCH(int, page);
        openSample();
        if (open != 2 && open != 7)
            clickNode(open < 7 ? 2 : 7);
        clickNode(open);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), open);
        QVERIFY(F->NodeAt(open < 7 ? 2 : 7)->isExpanded());
        clickNode(node);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), node);
        QCOMPARE(F->TreeView->selectedItems(), QList<QTreeWidgetItem*>{F->NodeAt(node)});
        QCOMPARE(F->PageControl->currentIndex(), page);
        // F7 and F8 go on from there.
        key(Qt::Key_F8);
        QTRY_COMPARE(F->NodeIndex(F->TreeView->currentItem()), node + 1 > 14 ? node : node + 1);
        QCOMPARE(messages(), QStringList());
    }

    // Avsluta and the close box on a case that cannot be written: the save's error, then the
    // question whether to close without saving. Nej keeps the window and the case; Ja closes and
    // the file keeps what it held.
    void closeWhenCaseCannotBeWritten_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else a read-only folder
        QTest::newRow("read-only folder") << false;
        QTest::newRow("full disk") << true;
    }
    void closeWhenCaseCannotBeWritten()
    {
        QFETCH(bool, fullDisk);
        openSample();
        clickNode(1);
        QTest::mouseClick(F->FrameArendeuppgifter->EditTingsratt, Qt::LeftButton, {}, QPoint(4, 4));
        key(Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" och Nacka"));
        const QByteArray before = TEditorFixture::Bytes(File);
        {
            std::optional<TFileModesEnforced> modes;
            std::optional<TFileSizeLimit> limit;
            if (fullDisk) {
                limit.emplace(512);
                QVERIFY(limit->IsActive());
            } else {
                modes.emplace();
                QVERIFY(QFile::setPermissions(Fx.DataDir, QFile::ReadOwner | QFile::ExeOwner));
            }
            const QString question =
                QStringLiteral("Skiftraen exempel.skf kunde inte sparas. Vill du stänga "
                               "utan att spara? Det som inte kunde sparas går då förlorat.");
            Dialogs->Answers << mrOk << mrNo;
            F->mExit->trigger();
            QCOMPARE(messages().size(), 2);
            // The save's error: a Swedish sentence naming the file, SQLite's reason after it.
            QVERIFY2(messages().at(0).contains(QStringLiteral("\"%1\"").arg(File)),
                     qPrintable(messages().at(0)));
            QVERIFY(messages().at(0).contains(QStringLiteral("(SQLite: ")));
            QCOMPARE(messages().at(1), question);
            QCOMPARE(Dialogs->Messages().at(1).Buttons, mbYes | mbNo);
            QVERIFY(F->isVisible());
            QVERIFY(F->IsDatabaseOpen());
            Dialogs->Calls.clear();

            Dialogs->Answers << mrOk << mrYes;
            QVERIFY(F->close());
            QCOMPARE(messages().size(), 2);
            QCOMPARE(messages().at(1), question);
            QVERIFY(!F->isVisible());
            QVERIFY(!F->IsDatabaseOpen());
            QFile::setPermissions(Fx.DataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Dialogs->Calls.clear();
        QCOMPARE(TEditorFixture::Bytes(File), before);
        QCOMPARE(fileValue(QStringLiteral("SELECT Tingsratt FROM Skf")).toString(),
                 QStringLiteral("Uppsala"));
    }

    // F1 in an open menu asks for the help of the control that has the focus, however the menu was
    // opened: with the keyboard the menu bar takes the keyboard for a while, but the control keeps
    // its topic. "Hjälptext" chosen with the keys does the same.
    void helpInMenus_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Alt+A, Ned, F1") << "keys";
        QTest::newRow("klick på Arkiv, Ned, F1") << "mouse";
        QTest::newRow("Alt+H, Enter på Hjälptext") << "helptext";
        QTest::newRow("Alt, F1") << "alt";
    }
    void helpInMenus()
    {
        QFETCH(QString, how);
        const QString log = Fx.Root.filePath(QStringLiteral("help.log"));
        QFile::remove(log);
        qputenv("SKIFTRA_STANDIN_LOG", log.toLocal8Bit());
        const QString viewer = Fx.ProgramFolder + QStringLiteral("/QuarvHelp.exe");
        placeStandIn(viewer);
        openSample();
        F->TreeView->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), F->TreeView);

        QMenuBar* bar = F->menuBar();
        if (how == QLatin1String("keys")) {
            key(Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(F->mFile->isVisible());
            QTest::keyClick(F->mFile, Qt::Key_Down);
            QTest::keyClick(F->mFile, Qt::Key_F1);
        } else if (how == QLatin1String("mouse")) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(F->mFile->menuAction()).center());
            QTRY_VERIFY(F->mFile->isVisible());
            QTest::keyClick(F->mFile, Qt::Key_Down);
            QTest::keyClick(F->mFile, Qt::Key_F1);
        } else if (how == QLatin1String("helptext")) {
            key(Qt::Key_H, Qt::AltModifier);
            QTRY_VERIFY(F->mHelp->isVisible());
            QTRY_COMPARE(F->mHelp->activeAction(), F->mHelpIndex);
            QTest::keyClick(F->mHelp, Qt::Key_Return);
        } else {
            // Alt alone puts the menu bar in charge of the keys without opening a menu.
            key(Qt::Key_Alt);
            QTRY_VERIFY(bar->hasFocus());
            QTest::keyClick(bar, Qt::Key_F1);
        }
        QTRY_VERIFY(QFile::exists(log));
        QCOMPARE(StandInArgs(ReadAll(log)),
                 (QStringList{Fx.ProgramFolder + QStringLiteral("/Skiftra.qhf"), QStringLiteral("31")}));
        QFile::remove(log);
        for (QMenu* menu : {F->mFile, F->mHelp})
            menu->hide();
        QTRY_VERIFY(!HelpExec->GetRunning());
        QFile::remove(viewer);
    }

    // The file dialogs open wide enough for the columns of their file list: every column at least
    // as wide as its title, and none beyond the list's edge.
    void fileDialogsShowTheirColumns_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("Öppna...") << "open";
        QTest::newRow("Spara som...") << "saveas";
        QTest::newRow("välj mapp") << "folder";
    }
    void fileDialogsShowTheirColumns()
    {
        QFETCH(QString, which);
        if (which == QLatin1String("saveas"))
            openSample();
        // The desktop's own dialogs, not the recording ones.
        Dialogs.reset();
        QString failure;
        bool checked = false;
        WhenModal<QFileDialog>(
            [&](QFileDialog* dialog) {
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                QVERIFY(tree);
                QTRY_VERIFY(tree->isVisible());
                const QHeaderView* header = tree->header();
                for (int i = 0; i < header->count(); ++i) {
                    if (!header->isSectionHidden(i))
                        QVERIFY2(header->sectionSize(i) >= header->sectionSizeHint(i),
                                 qPrintable(QString::number(i)));
                }
                QVERIFY2(header->length() <= tree->viewport()->width(),
                         qPrintable(
                             QStringLiteral("%1 > %2").arg(header->length()).arg(tree->viewport()->width())));
                checked = true;
            },
            &failure);
        if (which == QLatin1String("open"))
            F->mOpen->trigger();
        else if (which == QLatin1String("saveas"))
            F->mSaveAs->trigger();
        else
            ::Dialogs().ExistingDirectory(F.get(), QStringLiteral("Välj mapp"), Fx.DataDir);
        Dialogs = std::make_unique<TRecordingDialogs>();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(checked);
    }

    // The row menu names its keys in Swedish.
    void menuKeysInSwedish()
    {
        QCOMPARE(F->mRowNext->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Ned"));
        QCOMPARE(F->mRowPrev->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Upp"));
    }

    // Without the companion word processor in the program folder, "Nyheter" on the start page and
    // the word-processor command go to the desktop's program for RTF files, without a word. The
    // desktop knows that program as a stock desktop does: from the system's applications and their
    // mimeinfo.cache only (set up before the session starts).
    void newsWithoutCompanionWordProcessor()
    {
        const QString log = Fx.Root.filePath(QStringLiteral("writer.log"));
        qputenv("SKIFTRA_STANDIN_LOG", log.toLocal8Bit());
        QVERIFY(!QFile::exists(Fx.ProgramFolder + QStringLiteral("/Pennix.exe")));
        auto received = [&] {
            QStringList args;
            if (!QTest::qWaitFor([&] { return QFile::exists(log); }, 10000))
                return QStringList{QStringLiteral("(not started)")};
            QFile f(log);
            if (f.open(QIODevice::ReadOnly)) {
                args = StandInArgs(f.readAll());
            }
            QFile::remove(log);
            return args;
        };

        QCOMPARE(F->PageControl->currentIndex(), 0);
        TStartLink* news = F->FrameStart1->Label103;
        QTest::mouseClick(news, Qt::LeftButton, {}, news->rect().center());
        QCOMPARE(received(), (QStringList{QStringLiteral("--writer"),
                                          Fx.ProgramFolder + QStringLiteral("/Nyheter.rtf")}));
        F->mWord->trigger();
        QCOMPARE(received(), QStringList{QStringLiteral("--writer")});
        QCOMPARE(messages(), QStringList());
    }

    // At start, without a click: a recent case's link on the start page shows the case's full path
    // in a hint balloon, and in the status bar.
    void recentCaseLinkShowsPath()
    {
        File = Fx.InData(QStringLiteral("exempel.skf"));
        TEditorFixture::MakeCase(File, QString(), QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
        QFile mru(Fx.InData(QStringLiteral("Skiftra.mru")));
        QVERIFY(mru.open(QIODevice::WriteOnly));
        mru.write(File.toUtf8() + "\r\n");
        mru.close();
        F.reset();
        makeWindow(false);
        TStartLink* link = F->FrameStart1->StartLabel1;
        QTRY_COMPARE(link->text(), QStringLiteral("exempel.skf"));
        QTest::mouseMove(F.get(), QPoint(1, 1));
        QTest::mouseMove(link, QPoint(10, link->height() / 2));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), File);
        QCOMPARE(F->StatusText(), File);
    }

    // A text longer than its field shows its start while the field has no focus: as the case
    // opens, and after it was typed and left.
    void longTextShowsItsStart()
    {
        const QString stored = QStringLiteral("Mål om äktenskapsskillnad som började 2024 och fortsätter");
        File = Fx.InData(QStringLiteral("exempel.skf"));
        TEditorFixture::MakeCase(File, QStringLiteral("UPDATE Skf SET Malnummer = '%1'").arg(stored),
                                 QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
        F->OpenDatabase(File);
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
        clickNode(1);
        TDBEdit* number = F->FrameArendeuppgifter->EditMalnummer;
        TDBEdit* court = F->FrameArendeuppgifter->EditTingsratt;
        QCOMPARE(number->text(), stored);
        QVERIFY(number->fontMetrics().horizontalAdvance(stored) > number->width());
        QCOMPARE(number->cursorPosition(), 0);

        QTest::mouseClick(court, Qt::LeftButton, {}, QPoint(4, 4));
        key(Qt::Key_End);
        QTest::keyClicks(court, QStringLiteral(" och Nacka, avdelning fyra, rotel tre och mer"));
        QVERIFY(court->cursorPosition() > 0);
        key(Qt::Key_Tab);
        QVERIFY(!court->hasFocus());
        QCOMPARE(court->cursorPosition(), 0);
        QCOMPARE(messages(), QStringList());
    }

    // The focus frame of a date picker follows the focus: after the calendar was dropped down and
    // closed, a click in another field leaves the picker painted without it.
    void pickerFocusFrameFollowsFocus()
    {
        openSample();
        clickNode(1);
        TDBEditDateTimePicker* picker = F->FrameArendeuppgifter->DateTimePickerGiftDatum;
        TDBEdit* court = F->FrameArendeuppgifter->EditTingsratt;
        // What the picker last painted: with the focus frame or without.
        struct TPaints : QObject
        {
            bool LastFocused = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    LastFocused = static_cast<QWidget*>(watched)->hasFocus();
                return false;
            }
        } paints;
        picker->installEventFilter(&paints);
        QTest::mouseClick(picker->DBEdit(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(paints.LastFocused);
        key(Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(picker->DroppedDown());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->DroppedDown());
        QTRY_VERIFY(picker->DBEdit()->hasFocus());
        QTRY_VERIFY(paints.LastFocused);
        QTest::mouseClick(court, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(court->hasFocus());
        QTRY_VERIFY(!paints.LastFocused);
        picker->removeEventFilter(&paints);
    }

    // Under a locale that does not write dates year first, every date of the case-details page is
    // shown alike, before and after a field is entered, and fits its field.
    void datesOfPageShownAlike_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
    }
    void datesOfPageShownAlike()
    {
        QFETCH(QString, locale);
        const TFormatSettings saved = AppFormatSettings;
        AppFormatSettings = TFormatSettings::FromLocale(QLocale(locale));
        AppFormatSettings.TwoDigitYearCenturyWindow = 89;
        const QChar sep = AppFormatSettings.DateSeparator;
        openSample();
        clickNode(1);
        TFrameArendeuppgifter* frame = F->FrameArendeuppgifter;
        const QList<TDBEditDateTimePicker*> pickers{
            frame->DateTimePickerGiftDatum, frame->DateTimePickerAnsokanDatum, frame->DateTimePickerDomDatum,
            frame->DateTimePickerFullfoljdTidigast, frame->DateTimePickerFullfoljdSenast};
        const QStringList expected{QStringLiteral("2004-06-19"), QStringLiteral("2024-02-05"),
                                   QStringLiteral("2024-09-16"), QStringLiteral("2024-08-05"),
                                   QStringLiteral("2025-02-05")};
        auto check = [&] {
            for (int i = 0; i < pickers.size(); ++i) {
                TDBEdit* edit = pickers[i]->DBEdit();
                QCOMPARE(edit->displayText(), QString(expected[i]).replace(u'-', sep));
                QVERIFY(edit->fontMetrics().horizontalAdvance(edit->displayText()) < edit->width());
            }
        };
        check();
        if (QTest::currentTestFailed())
            return;
        // Entered and left, a field keeps showing its date the same way.
        QTest::mouseClick(frame->DateTimePickerAnsokanDatum->DBEdit(), Qt::LeftButton, {}, QPoint(4, 4));
        key(Qt::Key_Tab);
        check();
        AppFormatSettings = saved;
        QCOMPARE(messages(), QStringList());
    }
};

QTEST_MAIN(TestFirstSession)
#include "tst_firstsession.moc"
