// The About window: its lines on this machine and with each fact missing, the copied text, its
// fixed size and place, and the keys that close it.
#include "EditorFixture.h"
#include "WhenModal.h"

#include "editor/Fabout.h"
#include "foundation/FormsEx.h"
#include "foundation/Global.h"
#include "platform/desktop/VersionInfo.h"
#include "platform/format/Format.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

namespace {

const TVersionValue English[] = {{"StringFileInfo\\040904B0\\FileVersion", "9.9.9.9"}};
const TVersionValue Swedish[] = {{"StringFileInfo\\040904B0\\FileVersion", "9.9.9.9"},
                                 {"StringFileInfo\\041D04E4\\FileVersion", "3.4.5.6"}};

QStringList Lines(const TFormAbout& about)
{
    return about.Memo1->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;

private slots:
    void init()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        qputenv("HOME", Fx.Home.toLocal8Bit());
    }

    // Runs first: the version information the build linked in is still registered.
    void linesOnThisMachine()
    {
        // Neither the dialog placement nor the dialog scale reaches this window.
        SetFormScale(1);
        SetFormPosition(0);
        TFormAbout about;
        const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        about.show();
        const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        SetFormScale(0);

        QCOMPARE(about.windowTitle(), QStringLiteral("Om"));
        // The memo's room for four lines grows only where the desktop's font needs more.
        QVERIFY(about.Memo1->height() >= 92);
        QCOMPARE(about.size(), QSize(316, 312 + about.Memo1->height() - 92));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(about.geometry().center().x() - screen.center().x()) <= 4);
        QVERIFY(qAbs(about.geometry().center().y() - screen.center().y()) <= 4);
        QCOMPARE(GetHelpContext(&about), 40);
        QCOMPARE(about.HarnokLabelApp->text(), QStringLiteral("Veltrano Skiftra"));
        QCOMPARE(about.LabelVersion->text(), QStringLiteral("1.2"));
        QCOMPARE(about.BitBtn1->toolTip(), QStringLiteral("Kopiera"));
        QVERIFY(!about.AppImage->pixmap().isNull());
        QVERIFY(about.Memo1->isReadOnly());

        const QStringList lines = Lines(about);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("(" SKIFTRA_PROJECT_VERSION ")"));
        QCOMPARE(lines[1], QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(lines[2], Fx.DataDir);
        QVERIFY2(lines[3] == before || lines[3] == after, qPrintable(lines[3]));
    }

    void eachFactMissing_data()
    {
        QTest::addColumn<int>("table"); // 0 none, 1 without the Swedish string table, 2 with it
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<bool>("documents"); // whether the documents folder can be made
        QTest::addColumn<QString>("version");
        QTest::newRow("no version information") << 0 << "yyyy-MM-dd" << true << "(no info)";
        QTest::newRow("no Swedish string table") << 1 << "yyyy-MM-dd" << true << "(no info)";
        QTest::newRow("Swedish string table") << 2 << "d/M/yy" << true << "(3.4.5.6)";
        QTest::newRow("no short date format") << 2 << "" << true << "(3.4.5.6)";
        QTest::newRow("no documents folder") << 2 << "yyyy-MM-dd" << false << "(3.4.5.6)";
    }
    void eachFactMissing()
    {
        QFETCH(int, table);
        QFETCH(QString, dateFormat);
        QFETCH(bool, documents);
        QFETCH(QString, version);
        if (table == 0)
            SetOwnVersionInfo(nullptr, 0);
        else if (table == 1)
            SetOwnVersionInfo(English, 1);
        else
            SetOwnVersionInfo(Swedish, 2);
        AppFormatSettings.ShortDateFormat = dateFormat;
        // A home folder that is a file: no documents folder can be made in it.
        const QString blocked = Fx.Root.filePath(QStringLiteral("blocked"));
        if (!documents) {
            QFile file(blocked);
            QVERIFY(file.open(QIODevice::WriteOnly));
            qputenv("HOME", blocked.toLocal8Bit());
        }

        TFormAbout about;
        about.show();
        const QStringList lines = Lines(about);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], version);
        QCOMPARE(lines[1], dateFormat);
        if (documents)
            QCOMPARE(lines[2], Fx.DataDir);
        else
            QCOMPARE(lines[2], blocked + QStringLiteral("/Documents"));
        if (dateFormat.isEmpty())
            QCOMPARE(lines[3], QString());
        else
            QVERIFY(QDate::fromString(lines[3], dateFormat).isValid());
    }

    // Each line stands in the middle of the memo, whole: a data folder wider than the memo goes on
    // in the next line instead of behind a scroll bar, and is copied as one line.
    void linesCentredAndWhole_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<int>("pixelSize"); // 0: the desktop's font
        QTest::newRow("short home") << QStringLiteral("h") << 0;
        QTest::newRow("long home") << QStringLiteral("Åsa Margareta Bergström-Lindqvist") << 0;
        // A desktop font taller than the one the window was laid out for.
        QTest::newRow("tall font") << QStringLiteral("h") << 22;
        QTest::newRow("tall font, long home") << QStringLiteral("Åsa Margareta Bergström-Lindqvist") << 22;
    }
    void linesCentredAndWhole()
    {
        QFETCH(QString, home);
        QFETCH(int, pixelSize);
        const QFont desktop = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
        if (pixelSize) {
            QFont tall = desktop;
            tall.setPixelSize(pixelSize);
            QApplication::setFont(tall);
        }
        const QString homeDir = Fx.Root.filePath(home);
        QDir().mkpath(homeDir);
        qputenv("HOME", homeDir.toLocal8Bit());
        TFormAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(Lines(about).size(), 4);
        QCOMPARE(Lines(about)[2], homeDir + QStringLiteral("/Documents/Veltrano Skiftra"));
        QTRY_COMPARE(about.Memo1->horizontalScrollBar()->maximum(), 0);
        const QTextDocument* doc = about.Memo1->document();
        const qreal width = about.Memo1->viewport()->width() - 2 * doc->documentMargin();
        // Every line in sight at once, and the button below them inside the window.
        QCOMPARE(about.Memo1->verticalScrollBar()->maximum(), 0);
        const QRect ok(about.ButtonOK->mapTo(&about, QPoint()), about.ButtonOK->size());
        QVERIFY(about.rect().contains(ok));
        QVERIFY(ok.top() >= about.Memo1->mapTo(&about, QPoint(0, about.Memo1->height())).y());
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            QVERIFY(layout->lineCount() > 0);
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                QVERIFY2(line.width() <= width && line.naturalTextWidth() <= line.width(),
                         qPrintable(block.text()));
                // Measured within the line, which starts at the document's margin.
                const qreal left = line.naturalTextRect().left() - line.x();
                const qreal right = line.width() - (line.naturalTextRect().right() - line.x());
                QVERIFY2(qAbs(left - right) <= 1, qPrintable(block.text()));
            }
        }
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(about.BitBtn1, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text().split(QLatin1Char('\n')), Lines(about));
    }

    // The copy button puts the four lines on the clipboard, one line each.
    void copiesTheLines()
    {
        SetOwnVersionInfo(Swedish, 2);
        TFormAbout about;
        about.show();
        QGuiApplication::clipboard()->setText(QStringLiteral("förut"));
        QTest::mouseClick(about.BitBtn1, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied.split(QLatin1Char('\n')), Lines(about));
        QVERIFY(
            copied.startsWith(QStringLiteral("(3.4.5.6)\nyyyy-MM-dd\n") + Fx.DataDir + QLatin1Char('\n')));
    }

    // Opened from the main window, with or without a case, for each showing anew with four lines;
    // Enter and Esc close it, also from the memo.
    void openedFromTheMainWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("fromMemo");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter in the memo") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc in the memo") << int(Qt::Key_Escape) << true;
    }
    void openedFromTheMainWindow()
    {
        QFETCH(int, key);
        QFETCH(bool, fromMemo);
        Fx.WriteSettings();
        TFormMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (int showing = 0; showing < 2; ++showing) {
            QString failure;
            int lines = 0;
            bool closed = false;
            WhenModal<TFormAbout>(
                [&](TFormAbout* about) {
                    lines = int(Lines(*about).size());
                    QApplication::setActiveWindow(about);
                    QVERIFY(QTest::qWaitForWindowActive(about));
                    QWidget* target = fromMemo ? static_cast<QWidget*>(about->Memo1) : about->ButtonOK;
                    target->setFocus();
                    QTRY_VERIFY(target->hasFocus());
                    QTest::keyClick(target, Qt::Key(key));
                    closed = !about->isVisible();
                },
                &failure);
            main.mOmClick();
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(lines, 4);
            QVERIFY(closed);
        }
        QVERIFY(main.findChildren<TFormAbout*>().isEmpty());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
