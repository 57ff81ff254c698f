// The settings dialog: every setting through the dialog into "Skiftra.ini" and back, Avbryt, the
// folder buttons, the font list, help, and what OK changes for the dialogs opened afterwards.
#include "EditorFixture.h"
#include "WhenModal.h"

#include "../foundation/StandIn.h"
#include "controls/Numedit.h"
#include "editor/fSettings.h"
#include "editor/fStart.h"
#include "foundation/FormsEx.h"
#include "foundation/Global.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Cp1252.h"
#include "platform/format/Format.h"
#include "tests/common/FileModesEnforced.h"

#include <optional>
#include <QCheckBox>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

// Qt Test object for the settings dialog alone: each slot starts with an empty data folder and a
// fresh TSettings on Skiftra.ini installed as AppSettings, drives a TFormSettings directly, and
// then checks the file's raw text through Stored or the store's getters; the helpers Shown and
// Change let table-driven slots treat edits, combo boxes and buttons alike.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    // Owned store for the current slot; AppSettings points at it only between init and cleanup, so
    // the dialogs built in a slot read and write this one object and its file.
    std::unique_ptr<TSettings> Settings;

    // The dialog's store and every check in this class use this one path inside the fixture's data
    // folder.
    QString IniFile() const { return Fx.InData(QStringLiteral("Skiftra.ini")); }

    // The key's text as the file holds it; nothing when the key is not there.
    std::optional<QString> Stored(const QString& key) const
    {
        // A missing file fails to open and gives nullopt, the same answer as a missing key, so
        // tests can tell "never written" from "written empty".
        QFile file(IniFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Split on an optional carriage return before each newline so both CRLF and LF files are
        // read; the section header and other keys simply fail the prefix test.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"))) {
            // The '=' in the prefix keeps "Tmp" from matching a longer key beginning with the same
            // letters; the first matching line wins, so "Basbelopp=100" gives "100".
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        }
        return std::nullopt;
    }

    // Replaces the whole file with a section header and the caller's bytes as they are, so a test
    // can put in code-page bytes, UTF-8 or no trailing line end; empty lines leave a file holding
    // only the header.
    void WriteIni(const QByteArray& lines)
    {
        QFile file(IniFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Skiftra]\r\n" + lines);
    }

    // Slots that send real clicks and keys need the window active, or focus changes such as Tab or
    // leaving a field would not happen.
    static void ShowActive(QWidget* window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // What a control shows, and the user's way of changing it, by the control's kind.
    static QString Shown(QWidget* control)
    {
        // The numeric edit is tested before the line edit, so it is read as a plain number through
        // GetNumber, for example "57300", and not as its grouped display text.
        if (auto* number = qobject_cast<TNumericEdit*>(control))
            return QString::number(number->GetNumber());
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        if (auto* box = qobject_cast<QComboBox*>(control))
            return box->currentText();
        // Check boxes and radio buttons compare as "1" or "0", matching the data rows and the
        // stored values for those keys.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return QStringLiteral("<unknown control>");
    }
    // Sets a control the way Shown reads it; a combo box must hold the exact text or the slot
    // fails naming the missing value, and a button is checked only for "1".
    static void Change(QWidget* control, const QString& value)
    {
        if (auto* number = qobject_cast<TNumericEdit*>(control)) {
            number->SetNumber(value.toInt());
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value);
        } else if (auto* box = qobject_cast<QComboBox*>(control)) {
            const int index = box->findText(value, Qt::MatchExactly);
            QVERIFY2(index >= 0, qPrintable(value));
            box->setCurrentIndex(index);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setChecked(value == QLatin1String("1"));
        }
    }

    // First non-private family in the font database's order; empty when there is none, which
    // fontList verifies before depending on it.
    static QString InstalledFont()
    {
        const QStringList families = QFontDatabase::families();
        for (const QString& family : families) {
            if (!QFontDatabase::isPrivateFamily(family))
                return family;
        }
        return QString();
    }

private slots:
    // Removing the data folder means every slot starts without Skiftra.ini; SetExeDir makes the
    // program-folder default of EditMallar predictable, and the Swedish format gives the grouping
    // checked in defaultsShownAndStored.
    void init()
    {
        QDir(Fx.DataDir).removeRecursively();
        QDir().mkpath(Fx.DataDir);
        Settings = std::make_unique<TSettings>(IniFile());
        Settings->SetExeDir(Fx.ProgramFolder);
        AppSettings = Settings.get();
        AppFormatSettings = TFormatSettings::Swedish();
        // Placement and scale go back to 0 so one slot's OK cannot change the size or position the
        // next slot expects.
        SetFormPosition(0);
        SetFormScale(0);
    }
    // The global pointer is cleared before the store it points to is destroyed.
    void cleanup()
    {
        AppSettings = nullptr;
        Settings.reset();
        SetFormPosition(0);
        SetFormScale(0);
    }

    // Checks the static look of the dialog: title, designed size, help context 26 (the same number
    // helpButtonShowsItsTopic expects as the help argument), tab names, button texts and the
    // default button.
    void layout()
    {
        TFormSettings dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Inställningar"));
        QCOMPARE(dialog.size(), QSize(353, 353));
        QCOMPARE(GetHelpContext(&dialog), 26);
        QStringList pages;
        for (int i = 0; i < dialog.PageControl->count(); ++i)
            pages << dialog.PageControl->tabText(i);
        QCOMPARE(pages, (QStringList{"&Allmänt", "&Ordbehandling", "&Sökvägar", "&Utskrifter"}));
        QCOMPARE(dialog.PageControl->currentIndex(), 0);
        QCOMPARE(dialog.ButtonOK->text(), QStringLiteral("OK"));
        QVERIFY(dialog.ButtonOK->isDefault());
        QCOMPARE(dialog.ButtonCancel->text(), QStringLiteral("Avbryt"));
        QCOMPARE(dialog.ButtonHelp->text(), QStringLiteral("&Hjälp"));
        // The basic amount's display format ",0" groups thousands without decimals, which is why
        // 42400 shows as "42 400".
        QCOMPARE(dialog.EditBasbelopp->DisplayFormat(), QStringLiteral(",0"));

        // Every text of the pages, a doubled ampersand shown as one.
        auto texts = [](QWidget* page) {
            QStringList result;
            // Labels count only when visible within the page, so hidden labels such as
            // LabelWordMall stay out, while any button with text counts; sorting makes the order
            // of children irrelevant.
            for (QLabel* label : page->findChildren<QLabel*>()) {
                if (label->isVisibleTo(page))
                    result << label->text();
            }
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                if (!button->text().isEmpty())
                    result << button->text();
            }
            result.sort();
            return result;
        };
        QCOMPARE(texts(dialog.TabSheet1), (QStringList{"Allmänt", "Basbelopp:", "Dialoger:", "Enter",
                                                       "Enter fungerar som Tab i inmatningsfält",
                                                       "Fönsterhantering", "Placering:", "Zoom"}));
        QCOMPARE(texts(dialog.TabSheet2),
                 (QStringList{"Annan", "Använd Sidhuvud && Sidfot", "MS Word", "Ordbehandlare", "Pennix",
                              "Sidhuvud & sidfot",
                              "Tips: Under menyn Verktyg finner du Mallar. Ett verktyg för att handera dina "
                              "mallar samt Sidhuvud & Sidfot."}));
        QCOMPARE(texts(dialog.TabSheet3),
                 (QStringList{"Mina mallar:", "Skiftraar:", "Sökvägar", "Temporärfiler:"}));
        QCOMPARE(
            texts(dialog.TabSheet4),
            (QStringList{"Belopp:", "Dokument generering", "Teckensnitt:",
                         "Välj font om du vill använda annan font än den som mallen är skapad med. Notera "
                         "att denna ändring gäller för alla utskrifter. Tänk även på att olika teckensnitt "
                         "varierar i bredd."}));
        QVERIFY(dialog.LabelTips->wordWrap());
        QVERIFY(dialog.LabelFontText->wordWrap());
        // The hidden controls.
        QVERIFY(!dialog.EditWordMall->isVisibleTo(&dialog));
        QVERIFY(!dialog.LabelWordMall->isVisibleTo(&dialog));
        QVERIFY(!dialog.EditMallar->isVisibleTo(&dialog));
        // EditMallar is disabled and read-only as well as hidden, so the program-folder template
        // path cannot be edited from the dialog.
        QVERIFY(!dialog.EditMallar->isEnabled());
        QVERIFY(dialog.EditMallar->isReadOnly());

        // Lists the items in index order; the index of each item is what the round-trip rows
        // store, for example "Mitt på huvudfönstret" at index 2.
        auto items = [](QComboBox* box) {
            QStringList result;
            for (int i = 0; i < box->count(); ++i)
                result << box->itemText(i);
            return result;
        };
        QCOMPARE(items(dialog.ComboBoxPos),
                 (QStringList{"Standard", "Mitt på skärmen", "Mitt på huvudfönstret"}));
        QCOMPARE(items(dialog.ComboBoxZoomDlg), (QStringList{"Normal", "Stor"}));
        QCOMPARE(items(dialog.ComboBoxNumberFormat),
                 (QStringList{"Utan ören (1 000)", "Med ören (1 000,00)"}));
        // Rejecting closes the dialog without writing, so this slot leaves no file behind.
        dialog.reject();
    }

    // With no settings file the dialog shows the defaults, and OK stores them, the folders
    // included, explicitly.
    void defaultsShownAndStored()
    {
        TFormSettings dialog;
        dialog.show();
        // 42400 is the value shown when no file exists; the text uses a no-break space as the
        // Swedish thousands separator set in init.
        QCOMPARE(dialog.EditBasbelopp->GetNumber(), 42400);
        QCOMPARE(dialog.EditBasbelopp->text(), QString::fromUtf8("42\u00a0400"));
        // Placement index 1, "Mitt på skärmen", is the default, which OK later stores as
        // CenterDialog=1.
        QCOMPARE(dialog.ComboBoxPos->currentIndex(), 1);
        QVERIFY(!dialog.CheckBoxEnter->isChecked());
        QCOMPARE(dialog.ComboBoxZoomDlg->currentIndex(), 0);
        QVERIFY(dialog.Pennix->isChecked());
        QCOMPARE(dialog.EditOther->text(), QString());
        QVERIFY(!dialog.CheckBoxHeaderFooter->isChecked());
        QCOMPARE(dialog.EditWordMall->text(), QStringLiteral("Normal.dot"));
        // Folder defaults come from the fixture's data folder, plus "/Mallar" and "/Tmp", while
        // the read-only template folder comes from the program folder set in init.
        QCOMPARE(dialog.EditDB->text(), Fx.DataDir);
        QCOMPARE(dialog.EditMinaMallar->text(), Fx.DataDir + QStringLiteral("/Mallar"));
        QCOMPARE(dialog.EditTmp->text(), Fx.DataDir + QStringLiteral("/Tmp"));
        QCOMPARE(dialog.EditMallar->text(), Fx.ProgramFolder + QStringLiteral("/Mallar"));
        QCOMPARE(dialog.ComboBoxNumberFormat->currentIndex(), 0);
        QCOMPARE(dialog.ComboBoxFont->currentIndex(), 0);
        // Opening and showing the dialog does not create the settings file; only OK writes.
        QVERIFY(!QFile::exists(IniFile()));

        // OK must write every key, even unchanged defaults, so the file afterwards holds explicit
        // values such as FloatFormat "#,##0" for index 0 and an empty DocFont for the empty first
        // font item.
        dialog.ButtonOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<QPair<QString, QString>> expected{
            {"Basbelopp", "42400"},
            {"CenterDialog", "1"},
            {"ZoomDialog", "0"},
            {"EnterAsTab", "0"},
            {"Ordbehandlare", "0"},
            {"AnnanOrdbehandlare", ""},
            {"HeaderFooter", "0"},
            {"WordMall", "Normal.dot"},
            {"Databas", Fx.DataDir},
            {"MinaMallar", Fx.DataDir + "/Mallar"},
            {"Tmp", Fx.DataDir + "/Tmp"},
            {"FloatFormat", "#,##0"},
            {"DocFont", ""},
        };
        // Each key is compared exactly, so an absent key or a value differing in any character
        // fails.
        for (const auto& [key, value] : expected)
            QCOMPARE(Stored(key), std::optional<QString>(value));
    }

    // Each setting set in the dialog, OK, read back from the file and shown again on reopening.
    void roundTrip_data()
    {
        // Each row names a control by object name, the value as Shown reports it, the key written
        // and the text expected in the file.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value"); // as the control shows it
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        // Looked up once so the font row's shown and stored values are the same installed family.
        const QString font = InstalledFont();
        QTest::newRow("Basbelopp") << "EditBasbelopp"
                                   << "57300"
                                   << "Basbelopp"
                                   << "57300";
        // A negative amount is accepted and stored as typed.
        QTest::newRow("Basbelopp negative") << "EditBasbelopp"
                                            << "-5"
                                            << "Basbelopp"
                                            << "-5";
        // Combo boxes store their index: "Standard" is 0 and "Mitt på huvudfönstret" is 2.
        QTest::newRow("placement default") << "ComboBoxPos"
                                           << "Standard"
                                           << "CenterDialog"
                                           << "0";
        QTest::newRow("placement main") << "ComboBoxPos"
                                        << "Mitt på huvudfönstret"
                                        << "CenterDialog"
                                        << "2";
        QTest::newRow("enter as tab") << "CheckBoxEnter"
                                      << "1"
                                      << "EnterAsTab"
                                      << "1";
        QTest::newRow("zoom") << "ComboBoxZoomDlg"
                              << "Stor"
                              << "ZoomDialog"
                              << "1";
        // The three word-processor radio buttons store 0, 1 or 2; checking MSWord gives 1 and
        // Other gives 2, while Pennix is the default 0.
        QTest::newRow("ms word") << "MSWord"
                                 << "1"
                                 << "Ordbehandlare"
                                 << "1";
        QTest::newRow("other program") << "Other"
                                       << "1"
                                       << "Ordbehandlare"
                                       << "2";
        QTest::newRow("other's path") << "EditOther"
                                      << "/opt/ord/bin/ord -x"
                                      << "AnnanOrdbehandlare"
                                      << "/opt/ord/bin/ord -x";
        QTest::newRow("header footer") << "CheckBoxHeaderFooter"
                                       << "1"
                                       << "HeaderFooter"
                                       << "1";
        QTest::newRow("word template") << "EditWordMall"
                                       << "Brev.dot"
                                       << "WordMall"
                                       << "Brev.dot";
        QTest::newRow("case folder") << "EditDB"
                                     << "/srv/ärenden"
                                     << "Databas"
                                     << "/srv/ärenden";
        // Folder texts are stored unchanged: a trailing slash, a non-ASCII name or a relative path
        // is not normalised.
        QTest::newRow("my templates") << "EditMinaMallar"
                                      << "/srv/mallar/"
                                      << "MinaMallar"
                                      << "/srv/mallar/";
        QTest::newRow("temporary files") << "EditTmp"
                                         << "relativ/tmp"
                                         << "Tmp"
                                         << "relativ/tmp";
        // The "with öre" item stores the format "#,##0.00"; the other item stores "#,##0".
        QTest::newRow("with öre") << "ComboBoxNumberFormat"
                                  << "Med ören (1 000,00)"
                                  << "FloatFormat"
                                  << "#,##0.00";
        QTest::newRow("font") << "ComboBoxFont" << font << "DocFont" << font;
    }
    void roundTrip()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        {
            // The inner scope destroys the first dialog before the file is read and a new dialog
            // is built, so the reopening reads only what was stored.
            TFormSettings dialog;
            dialog.show();
            auto* widget = dialog.findChild<QWidget*>(control);
            QVERIFY2(widget, qPrintable(control));
            // The row's value must differ from what the dialog shows first, or the round trip
            // would prove nothing; for example 57300 against the default 42400.
            QVERIFY(Shown(widget) != value);
            Change(widget, value);
            dialog.ButtonOK->click();
            // A hidden dialog shows OK was accepted rather than refused by validation.
            QVERIFY(!dialog.isVisible());
        }
        QCOMPARE(Stored(key), std::optional<QString>(stored));
        TFormSettings again;
        again.show();
        // A second dialog reading the same store must show the value typed in the first.
        QCOMPARE(Shown(again.findChild<QWidget*>(control)), value);
    }

    // Avbryt and the close box leave the file as it was, also after a folder was chosen.
    void cancelWritesNothing_data()
    {
        // Covers both ways of rejecting: the Avbryt button and closing the window.
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Avbryt") << false;
        QTest::newRow("close box") << true;
    }
    void cancelWritesNothing()
    {
        QFETCH(bool, closeBox);
        // A file with existing values, so any write at all would change its bytes.
        WriteIni("Basbelopp=100\r\nDatabas=/srv/gamla\r\nDocFont=\r\n");
        const QByteArray before = TEditorFixture::Bytes(IniFile());
        TRecordingDialogs dialogs;
        // The recording dialogs answer the next folder request with this path, so BitBtn1 fills
        // EditDB without a real browser.
        dialogs.FileAnswers.enqueue(QStringLiteral("/srv/nya"));
        TFormSettings dialog;
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(dialog.EditDB->text(), QStringLiteral("/srv/nya"));
        dialog.EditBasbelopp->SetNumber(5);
        dialog.MSWord->setChecked(true);
        dialog.CheckBoxEnter->setChecked(true);
        dialog.ComboBoxZoomDlg->setCurrentIndex(1);
        dialog.ComboBoxPos->setCurrentIndex(2);
        // Index 1 is the first installed font, after the empty item.
        dialog.ComboBoxFont->setCurrentIndex(1);
        // Closing a dialog rejects it, so both branches reach the same rejected result.
        if (closeBox)
            dialog.close();
        else
            dialog.ButtonCancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(TEditorFixture::Bytes(IniFile()), before);
        // Cancelling leaves the placement global at the value init set.
        QCOMPARE(FormPosition, poDefaultPosOnly);
    }

    // A settings file of the Windows edition, in its code page, with one line already in UTF-8:
    // the dialog shows each folder as it is and OK keeps every one of them, in the file's code
    // page, without making a folder of a garbled name.
    void oldCodePageKeptByOk()
    {
        // A folder name with a non-ASCII letter, encoded below into the file's code page.
        const QString umea = QDir(Fx.DataDir).filePath(QStringLiteral("Umeå"));
        QByteArray databas;
        // The encoding must succeed, or the test data would not be what the slot claims.
        QVERIFY(EncodeWindows1252(umea, databas));
        // The file mixes encodings: Databas in code page 1252, MinaMallar as raw single bytes, Tmp
        // as UTF-8, and WordMall with no line end at the end of the file.
        WriteIni("Databas=" + databas + "\r\nMinaMallar=/srv/Mallar \xC5\xC4\xD6\r\nTmp=" +
                 QStringLiteral("/srv/Tmp é").toUtf8() + "\r\nWordMall=Brev\xE4");
        {
            TFormSettings dialog;
            dialog.show();
            QCOMPARE(dialog.EditDB->text(), umea);
            QCOMPARE(dialog.EditMinaMallar->text(), QStringLiteral("/srv/Mallar ÅÄÖ"));
            QCOMPARE(dialog.EditTmp->text(), QStringLiteral("/srv/Tmp é"));
            QCOMPARE(dialog.EditWordMall->text(), QStringLiteral("Brevä"));
            // A real mouse click on OK, as a user would press it.
            QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        }
        // The store in memory must hold the decoded text, not the file's bytes.
        QCOMPARE(AppSettings->GetDB(), umea);
        QCOMPARE(AppSettings->GetMinaMallar(), QStringLiteral("/srv/Mallar ÅÄÖ"));
        QCOMPARE(AppSettings->GetTmp(), QStringLiteral("/srv/Tmp é"));
        QCOMPARE(AppSettings->GetWordMall(), QStringLiteral("Brevä"));
        // The three folder lines are expected together in the file's code page, Tmp re-encoded
        // from its UTF-8 original; WordMall is checked only through the getter above.
        QByteArray expected;
        QVERIFY(EncodeWindows1252(
            QStringLiteral("Databas=%1\r\nMinaMallar=/srv/Mallar ÅÄÖ\r\nTmp=/srv/Tmp é\r\n").arg(umea),
            expected));
        QVERIFY2(TEditorFixture::Bytes(IniFile()).contains(expected),
                 TEditorFixture::Bytes(IniFile()).constData());
        // The data folder must stay without subfolders, so OK created no folder from a wrongly
        // decoded name.
        QCOMPARE(QDir(Fx.DataDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // A format with a "." anywhere shows "Med ören", any other "Utan ören"; OK writes one of the
    // two formats exactly.
    void floatFormat_data()
    {
        // Each row gives the line put in the file, the combo index shown, and the format OK writes
        // back.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("with öre") << QByteArray("FloatFormat=#,##0.00\r\n") << 1 << "#,##0.00";
        // "0.0 kr" contains a point, so it shows as "Med ören" and OK rewrites it as "#,##0.00".
        QTest::newRow("a point anywhere") << QByteArray("FloatFormat=0.0 kr\r\n") << 1 << "#,##0.00";
        QTest::newRow("without") << QByteArray("FloatFormat=#,##0\r\n") << 0 << "#,##0";
        QTest::newRow("other without a point") << QByteArray("FloatFormat=0 kr\r\n") << 0 << "#,##0";
        // A key present but empty has no point and so counts as without öre.
        QTest::newRow("present and empty") << QByteArray("FloatFormat=\r\n") << 0 << "#,##0";
    }
    void floatFormat()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, shown);
        QFETCH(QString, written);
        WriteIni(line);
        TFormSettings dialog;
        dialog.show();
        QCOMPARE(dialog.ComboBoxNumberFormat->currentIndex(), shown);
        dialog.ButtonOK->click();
        QCOMPARE(Stored("FloatFormat"), std::optional<QString>(written));
    }

    // A word-processor number that names none checks no button and is kept by OK until the user
    // checks one.
    void unknownWordProcessorKept()
    {
        // 7 names no word processor.
        WriteIni("Ordbehandlare=7\r\n");
        {
            TFormSettings dialog;
            dialog.show();
            // None of the three radio buttons may be checked for such a number.
            QVERIFY(!dialog.Pennix->isChecked() && !dialog.MSWord->isChecked() && !dialog.Other->isChecked());
            dialog.ButtonOK->click();
        }
        // OK without a change keeps 7 rather than storing 0 or another default.
        QCOMPARE(Stored("Ordbehandlare"), std::optional<QString>("7"));
        TFormSettings dialog;
        dialog.show();
        // A real click inside the button, 5 pixels from its left edge at half its height, then OK
        // must store 2.
        QTest::mouseClick(dialog.Other, Qt::LeftButton, {}, QPoint(5, dialog.Other->height() / 2));
        QVERIFY(dialog.Other->isChecked());
        dialog.ButtonOK->click();
        QCOMPARE(Stored("Ordbehandlare"), std::optional<QString>("2"));
    }

    // The hidden Word template: "Normal.dot" when absent, empty when present and empty, and a text
    // of fewer than two characters stores an empty value.
    void wordTemplate_data()
    {
        // The typed column uses "-" to mean the field is left as shown.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // "-" types nothing
        QTest::addColumn<QString>("stored");
        // An empty byte array writes only the section header, so WordMall is absent and
        // "Normal.dot" is shown.
        QTest::newRow("absent") << QByteArray() << "Normal.dot"
                                << "-"
                                << "Normal.dot";
        QTest::newRow("present, empty") << QByteArray("WordMall=\r\n") << ""
                                        << "-"
                                        << "";
        // A single character is stored as an empty value; two characters are kept.
        QTest::newRow("one character") << QByteArray() << "Normal.dot"
                                       << "x"
                                       << "";
        QTest::newRow("two characters") << QByteArray() << "Normal.dot"
                                        << "xy"
                                        << "xy";
    }
    void wordTemplate()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        WriteIni(line);
        TFormSettings dialog;
        dialog.show();
        QCOMPARE(dialog.EditWordMall->text(), shown);
        if (typed != QLatin1String("-"))
            dialog.EditWordMall->setText(typed);
        dialog.ButtonOK->click();
        QCOMPARE(Stored("WordMall"), std::optional<QString>(stored));
    }

    // The font list: an empty item, then the installed fonts; the stored font found whatever its
    // letter case; a font that is not installed here chooses nothing, and OK then stores empty.
    void fontList_data()
    {
        // Each row gives DocFont as written to the file, the item expected to be current, and what
        // OK writes back.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen"); // "<none>" for no item
        QTest::addColumn<QString>("written");
        const QString font = InstalledFont();
        QTest::newRow("installed") << font << font << font;
        // The stored name in upper case still selects the family with its installed spelling,
        // which is also what OK writes.
        QTest::newRow("other letter case") << font.toUpper() << font << font;
        // An uninstalled name selects no item, index -1, and OK then writes an empty value.
        QTest::newRow("not installed") << "Ingen Sådan Font"
                                       << "<none>"
                                       << "";
        // An empty name selects the empty first item, whose text is empty.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void fontList()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // The first two rows need an installed font; without one they would compare empty names.
        QVERIFY(!InstalledFont().isEmpty());
        // The name is written as UTF-8 so the file holds it exactly.
        WriteIni("DocFont=" + stored.toUtf8() + "\r\n");
        TFormSettings dialog;
        dialog.show();
        QStringList items;
        for (int i = 0; i < dialog.ComboBoxFont->count(); ++i)
            items << dialog.ComboBoxFont->itemText(i);
        // Builds the expected list the same way as InstalledFont's filter, keeping the database's
        // order.
        QStringList installed;
        for (const QString& family : QFontDatabase::families()) {
            if (!QFontDatabase::isPrivateFamily(family))
                installed << family;
        }
        // The list starts with one empty item and then lists every non-private family in order.
        QCOMPARE(items, QStringList{QString()} + installed);
        if (chosen == QLatin1String("<none>"))
            QCOMPARE(dialog.ComboBoxFont->currentIndex(), -1);
        else
            QCOMPARE(dialog.ComboBoxFont->currentText(), chosen);
        dialog.ButtonOK->click();
        QCOMPARE(Stored("DocFont"), std::optional<QString>(written));
    }

    // Each font name is drawn in its own font over the brush; an index outside the list draws
    // nothing, and the empty item only its background.
    void fontItemsDrawnInTheirFont()
    {
        // Draws items through ComboBoxFontDrawItem onto plain images and compares pixels, so the
        // painter's brush and pen are the only colours in play.
        TFormSettings dialog;
        dialog.show();
        const QRect rect(0, 0, 200, 20);
        // Each call draws on a fresh white image with a dark blue brush and a white pen, passing
        // the index, the rectangle and true to the draw method.
        auto draw = [&](int index, const QFont& font) {
            QImage image(rect.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setBrush(QColor(0, 0, 128));
            painter.setPen(Qt::white);
            dialog.ComboBoxFontDrawItem(painter, index, rect, true);
            return image;
        };
        QImage blank(rect.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QFont base = dialog.ComboBoxFont->font();
        // Both -1 and count() lie outside the list, and each must leave the image white.
        QCOMPARE(draw(-1, base), blank);
        QCOMPARE(draw(dialog.ComboBoxFont->count(), base), blank);
        QImage filled = blank;
        filled.fill(QColor(0, 0, 128));
        // The empty item fills the rectangle with the brush and draws no text.
        QCOMPARE(draw(0, base), filled);

        // The same name written in the list's own font would look otherwise: the item changes
        // the font to the one it names.
        const int serif = dialog.ComboBoxFont->findText(QStringLiteral("DejaVu Serif"));
        // Two other families, looked up by exact name, to compare how different names are drawn.
        const int mono = dialog.ComboBoxFont->findText(QStringLiteral("DejaVu Sans Mono"));
        // The pixel comparison below needs both families, so the rest is skipped without them.
        if (serif < 0 || mono < 0)
            QSKIP("the DejaVu fonts are not installed");
        // The painter's font is a third family at 12 pixels, so a drawing that kept it would
        // differ from the expected image.
        QFont sans(QStringLiteral("DejaVu Sans"));
        sans.setPixelSize(12);
        // Drawn over the brush, the text must change some pixels.
        const QImage drawn = draw(serif, sans);
        QVERIFY(drawn != filled);
        // The expected image is the brush fill plus the name drawn at the top left in the
        // painter's font with only its family replaced, so size and style must match too.
        QImage expected = filled;
        {
            QPainter painter(&expected);
            QFont own = sans;
            own.setFamilies({QStringLiteral("DejaVu Serif")});
            painter.setFont(own);
            painter.setPen(Qt::white);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             QStringLiteral("DejaVu Serif"));
        }
        QCOMPARE(drawn, expected);
        // A different family must give a different image.
        QVERIFY(draw(mono, sans) != drawn);
    }

    // The folder buttons start at the edit's folder; a chosen folder replaces the text, a
    // cancelled browser keeps it; nothing is stored before OK.
    void folderButtons_data()
    {
        // Each row links a browse button to its edit, the caption of the folder browser, and the
        // key written on OK.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::newRow("cases") << "BitBtn1"
                               << "EditDB"
                               << "Skiftraar"
                               << "Databas";
        QTest::newRow("my templates") << "BitBtn2"
                                      << "EditMinaMallar"
                                      << "Mina mallar"
                                      << "MinaMallar";
        QTest::newRow("temporary files") << "BitBtn3"
                                         << "EditTmp"
                                         << "Temporärfiler"
                                         << "Tmp";
    }
    void folderButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, caption);
        QFETCH(QString, key);
        // The recording dialogs record every folder request; with no answer queued the request is
        // treated as cancelled.
        TRecordingDialogs dialogs;
        TFormSettings dialog;
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>(edit);
        auto* browse = dialog.findChild<QToolButton*>(button);
        // The browser must start at whatever the edit holds, here "/srv/start".
        field->setText(QStringLiteral("/srv/start"));
        // No answer is queued yet, so this request is cancelled and the text must stay.
        browse->click(); // cancelled
        QCOMPARE(field->text(), QStringLiteral("/srv/start"));
        dialogs.FileAnswers.enqueue(QStringLiteral("/srv/vald mapp"));
        browse->click();
        QCOMPARE(field->text(), QStringLiteral("/srv/vald mapp"));
        // Both requests started at "/srv/start" because the cancelled one did not change the edit.
        const auto calls = dialogs.CallsOf(TRecordingDialogs::TKind::Directory);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].Caption, caption);
        QCOMPARE(calls[0].Dir, QStringLiteral("/srv/start"));
        QCOMPARE(calls[1].Dir, QStringLiteral("/srv/start"));
        // The browser's parent is the settings dialog.
        QCOMPARE(calls[0].Parent, &dialog);
        // Choosing a folder writes nothing; init removed the data folder, so the file does not
        // even exist yet.
        QCOMPARE(Stored(key), std::nullopt);
        dialog.ButtonOK->click();
        QCOMPARE(Stored(key), std::optional<QString>("/srv/vald mapp"));
    }

    // The basic amount entered and left without typing, by Tab or by a click on another field,
    // then OK: the file keeps the amount it held.
    void untouchedAmountKept_data()
    {
        // Four amounts, including large, negative and zero, each left by Tab and by a click: eight
        // rows named like "57300, Tab".
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("byClick");
        for (const char* amount : {"1234567", "57300", "-5", "0"})
            for (bool byClick : {false, true})
                QTest::addRow("%s, %s", amount, byClick ? "click" : "Tab")
                    << QString::fromLatin1(amount) << byClick;
    }
    void untouchedAmountKept()
    {
        QFETCH(QString, amount);
        QFETCH(bool, byClick);
        // The amount goes into the file first, so the field starts with it.
        WriteIni("Basbelopp=" + amount.toLatin1() + "\r\n");
        TRecordingDialogs dialogs;
        TFormSettings dialog;
        // Real focus changes need an active window.
        ShowActive(&dialog);
        QTest::mouseClick(dialog.EditBasbelopp, Qt::LeftButton);
        QTRY_VERIFY(dialog.EditBasbelopp->hasFocus());
        // The click lands 2 pixels inside the check box's left edge, taking focus from the amount
        // and toggling the box.
        if (byClick)
            QTest::mouseClick(dialog.CheckBoxEnter, Qt::LeftButton, {},
                              QPoint(2, dialog.CheckBoxEnter->height() / 2));
        else
            QTest::keyClick(dialog.EditBasbelopp, Qt::Key_Tab);
        QTRY_VERIFY(!dialog.EditBasbelopp->hasFocus());
        // A second click toggles the box back, so only the focus change remains when OK is
        // pressed.
        if (byClick)
            QTest::mouseClick(dialog.CheckBoxEnter, Qt::LeftButton, {},
                              QPoint(2, dialog.CheckBoxEnter->height() / 2));
        QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // Leaving an untouched field shows no error box.
        QCOMPARE(dialogs.Messages().size(), 0);
        // The stored text must equal the original, so showing and leaving the field did not change
        // the amount.
        QCOMPARE(Stored("Basbelopp"), std::optional<QString>(amount));
    }

    // An amount that is no number, still being typed when OK is pressed (Enter, or a click),
    // keeps the dialog open with the field's error and writes nothing; once mended, OK stores it.
    void unreadableAmountRefusedByOk_data()
    {
        // Tests OK reached by Enter in the field and by a click on the button.
        QTest::addColumn<bool>("click");
        QTest::newRow("Enter") << false;
        QTest::newRow("mouse click") << true;
    }
    void unreadableAmountRefusedByOk()
    {
        QFETCH(bool, click);
        TRecordingDialogs dialogs;
        TFormSettings dialog;
        ShowActive(&dialog);
        // Uses the numeric edit's own HasFocus to wait until the field really has focus.
        dialog.EditBasbelopp->setFocus();
        QTRY_VERIFY(dialog.EditBasbelopp->HasFocus());
        // Selecting everything makes the typed text replace the shown amount.
        dialog.EditBasbelopp->selectAll();
        // "12-3" is no number, and it is still being typed when OK is pressed.
        QTest::keyClicks(dialog.EditBasbelopp, QStringLiteral("12-3"));
        auto pressOk = [&] {
            if (click)
                QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        pressOk();
        QVERIFY(dialog.isVisible());
        // Exactly one message, with the field's error text.
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Text, QStringLiteral("Felaktigt värde"));
        // Focus returns to the field so the user can correct it.
        QCOMPARE(QApplication::focusWidget(), dialog.EditBasbelopp);
        // The refused OK wrote nothing, so the file still does not exist.
        QVERIFY(!QFile::exists(IniFile()));

        // Ctrl+A selects the bad text so the new digits replace it.
        QTest::keyClick(dialog.EditBasbelopp, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.EditBasbelopp, QStringLiteral("45000"));
        pressOk();
        QVERIFY(!dialog.isVisible());
        // The accepted OK adds no further message.
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(Stored("Basbelopp"), std::optional<QString>("45000"));
    }

    // A settings file that cannot be written: OK reports the store's error, naming the file, in the
    // application's error box, and the dialog stays open with what the user chose.
    void failedWriteKeepsTheDialogOpen()
    {
        // A file with a known amount, to prove below that a failed write leaves it untouched.
        WriteIni("Basbelopp=100\r\n");
        const QByteArray before = TEditorFixture::Bytes(IniFile());
        TRecordingDialogs dialogs;
        TFormSettings dialog;
        dialog.show();
        dialog.EditBasbelopp->SetNumber(200);
        // The folder's permissions are kept so they can be put back.
        const QFile::Permissions folder = QFile::permissions(Fx.DataDir);
        // The file is made read-only and the folder loses write access, so the store can neither
        // write the file nor create one beside it.
        QVERIFY(QFile::setPermissions(IniFile(), QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(Fx.DataDir, QFile::ReadOwner | QFile::ExeOwner));
        {
            // Only the OK press runs while enforced exists.
            TFileModesEnforced enforced;
            dialog.ButtonOK->click();
        }
        // Permissions are restored before any check, because a failing QCOMPARE returns at once
        // and would leave the folder read-only for the following slots.
        QFile::setPermissions(Fx.DataDir, folder);
        QFile::setPermissions(IniFile(), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Caption, QStringLiteral("Veltrano Skiftra"));
        // The message names the settings file's full path.
        QCOMPARE(dialogs.Messages()[0].Text, QStringLiteral("Unable to write to ") + IniFile());
        QCOMPARE(dialogs.Messages()[0].Type, TMsgDlgType::Error);
        QVERIFY(dialog.isVisible());
        // The dialog keeps the user's new amount, 200, rather than the stored 100.
        QCOMPARE(dialog.EditBasbelopp->GetNumber(), 200);
        // The file's bytes are unchanged by the failed write.
        QCOMPARE(TEditorFixture::Bytes(IniFile()), before);
    }

    void helpButtonShowsItsTopic()
    {
        // Sets up a program folder holding the help program, which records the arguments it is
        // started with.
        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        // The store's program folder must be this one, so the help file path is built from it.
        Settings->SetExeDir(folder.Dir);
        TFormSettings dialog;
        dialog.show();
        dialog.ButtonHelp->click();
        // The help program is started separately, so the test waits up to ten seconds for its
        // recorded arguments: the help file in the program folder and the context 26.
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "arg"),
                                  (QStringList{folder.Dir + "/Skiftra.qhf", "26"}), 10000);
        // Showing help leaves the dialog open.
        QVERIFY(dialog.isVisible());
        // Sets the program folder back to the fixture's own for the following slots.
        SetProgramDir(Fx.ProgramFolder);
    }
};

// The main window opens the dialog; OK gives the dialogs opened afterwards the new placement,
// size and Enter-as-Tab, and the main window its Enter-as-Tab; Avbryt changes none of them.
class TestSettingsCommand : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    // Main window made fresh by each init, after the settings file is written, and destroyed in
    // cleanup.
    std::unique_ptr<TFormMain> F;

    // Opens the settings from the main window and, inside it, runs choose and presses pressOk or
    // Avbryt.
    void RunSettings(std::function<void(TFormSettings*)> choose, bool pressOk)
    {
        // WhenModal is set up before the menu handler runs, because mSettingsClick opens the
        // dialog modally and returns only after the dialog closes; problems found inside are
        // collected in failure and reported afterwards.
        QString failure;
        WhenModal<TFormSettings>(
            [&](TFormSettings* dialog) {
                choose(dialog);
                (pressOk ? dialog->ButtonOK : dialog->ButtonCancel)->click();
            },
            &failure);
        F->mSettingsClick();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Two fields on the start page; true when Enter in the first moved the focus to the second.
    bool MainWindowEnterMoves()
    {
        // Adds two fields on the first page, presses Return in the first and reports whether focus
        // moved to the second; failing to activate the window or focus the field also gives false.
        auto* page = F->PageControl->widget(0);
        auto* first = new QLineEdit(page);
        auto* second = new QLineEdit(page);
        first->setGeometry(500, 300, 80, 20);
        second->setGeometry(500, 330, 80, 20);
        first->show();
        second->show();
        QApplication::setActiveWindow(F.get());
        if (!QTest::qWaitForWindowActive(F.get()))
            return false;
        first->setFocus();
        if (!QTest::qWaitFor([&] { return first->hasFocus(); }))
            return false;
        QTest::keyClick(first, Qt::Key_Return);
        const bool moved = second->hasFocus();
        // The fields are deleted so repeated calls do not leave extra widgets on the page.
        delete first;
        delete second;
        return moved;
    }

private slots:
    void init()
    {
        // Each slot starts from an empty data folder whose settings file holds CenterDialog=0, so
        // placement starts as poDefaultPosOnly.
        QDir(Fx.DataDir).removeRecursively();
        Fx.WriteSettings("CenterDialog=0\r\n");
        SetFormScale(0);
        // The main window is created after the settings are written.
        F = std::make_unique<TFormMain>();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
    }
    void cleanup()
    {
        F.reset();
        SetFormScale(0);
        SetFormPosition(0);
    }

    // Checks the globals before and after OK, then opens a second dialog to see placement, scale
    // and Enter-as-Tab take effect.
    void okAppliesToTheNextDialog()
    {
        QCOMPARE(FormPosition, poDefaultPosOnly);
        // Before the change, Enter in a main-window field does not move focus.
        QVERIFY(!MainWindowEnterMoves());
        RunSettings(
            [](TFormSettings* dialog) {
                dialog->ComboBoxPos->setCurrentIndex(1);
                dialog->ComboBoxZoomDlg->setCurrentIndex(1);
                dialog->CheckBoxEnter->setChecked(true);
            },
            true);
        // Index 1 sets the placement to screen centre, and "Stor" sets the scale to 125.
        QCOMPARE(FormPosition, poScreenCenter);
        QCOMPARE(FormScale, 125);
        QVERIFY(MainWindowEnterMoves());

        // The next dialog: 125 per cent, centred on the screen, Enter moving on and not pressing OK.
        QString failure;
        QRect geometry;
        bool defaultOk = true;
        // The name only: the widget goes with the dialog.
        QString afterEnter;
        WhenModal<TFormSettings>(
            [&](TFormSettings* dialog) {
                geometry = dialog->geometry();
                defaultOk = dialog->ButtonOK->isDefault();
                // The font is scaled with integer arithmetic: 11 * 125 / 100 = 1375 / 100 = 13
                // pixels.
                QCOMPARE(dialog->font().pixelSize(), 11 * 125 / 100);
                QApplication::setActiveWindow(dialog);
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                // Page 1, "Ordbehandling", holds EditOther.
                dialog->PageControl->setCurrentIndex(1);
                dialog->EditOther->setFocus();
                QTRY_VERIFY(dialog->EditOther->hasFocus());
                // With Enter-as-Tab on, Return must move focus away and leave the dialog open.
                QTest::keyClick(dialog->EditOther, Qt::Key_Return);
                if (QWidget* focus = QApplication::focusWidget())
                    afterEnter = focus->objectName();
                QVERIFY(dialog->isVisible());
            },
            &failure);
        F->mSettingsClick();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // 353 scaled by 125 per cent is 441.25, giving 441 in each direction.
        QCOMPARE(geometry.size(), QSize(441, 441));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Centring is checked horizontally only, within 4 pixels of the screen's centre.
        QVERIFY(qAbs(geometry.center().x() - screen.center().x()) <= 4);
        // OK is no longer the default button, so Return in a field does not accept the dialog.
        QVERIFY(!defaultOk);
        QVERIFY(!afterEnter.isEmpty() && afterEnter != QLatin1String("EditOther"));

        // Back to "Normal": the next one has its designed size again.
        RunSettings([](TFormSettings* dialog) { dialog->ComboBoxZoomDlg->setCurrentIndex(0); }, true);
        // "Normal" takes the scale back to 100.
        QCOMPARE(FormScale, 100);
        // Built directly with the main window as parent, not through the menu.
        TFormSettings next(F.get());
        next.show();
        QCOMPARE(next.size(), QSize(353, 353));
    }

    void cancelChangesNothing()
    {
        // The raw bytes are taken before the dialog opens, to compare afterwards.
        const QByteArray before = TEditorFixture::Bytes(Fx.InData(QStringLiteral("Skiftra.ini")));
        RunSettings(
            [](TFormSettings* dialog) {
                dialog->ComboBoxPos->setCurrentIndex(2);
                dialog->ComboBoxZoomDlg->setCurrentIndex(1);
                dialog->CheckBoxEnter->setChecked(true);
            },
            false);
        // After Avbryt, placement, scale and Enter behaviour stay as before, and the file is byte
        // for byte the same.
        QCOMPARE(FormPosition, poDefaultPosOnly);
        QCOMPARE(FormScale, 100);
        QVERIFY(!MainWindowEnterMoves());
        QCOMPARE(TEditorFixture::Bytes(Fx.InData(QStringLiteral("Skiftra.ini"))), before);
    }

    // The start page's link opens the same dialog.
    void startPageLink()
    {
        // opened records only that a settings dialog became modal.
        QString failure;
        bool opened = false;
        WhenModal<TFormSettings>([&](TFormSettings*) { opened = true; }, &failure);
        // Emitting the label's Click signal acts as a click on the start page's link.
        emit F->FrameStart1->Label106->Click();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(opened);
    }
};

// Runs both test objects under one QApplication, each in its own scope so its fixture and windows
// are destroyed before the next starts.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestSettingsDialog dialog;
        // qExec returns the number of failures; OR-ing the results gives a non-zero exit status
        // when either object had one, for example 1 | 2 = 3.
        status |= QTest::qExec(&dialog, argc, argv);
    }
    {
        TestSettingsCommand command;
        status |= QTest::qExec(&command, argc, argv);
    }
    return status;
}

#include "tst_settingsdialog.moc"
