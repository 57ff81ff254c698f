// The platform's texts in Swedish under a Swedish locale: every text that Qt's open and save
// dialogs look up, with the box that says a file was not found, is translated, and the names of
// keys read as Swedish menus write them.
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Translation.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

namespace {

// Asked before every other translator: notes what is looked up and answers nothing, so that the
// others answer as they would.
class TLookups : public QTranslator
{
public:
    struct TLookup
    {
        QByteArray Context, Source, Disambiguation;
        int N;
    };
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (context && sourceText)
            Seen.append({context, sourceText, disambiguation, n});
        return QString();
    }
    bool isEmpty() const override { return false; }
    mutable QList<TLookup> Seen;
};

// What a shown dialog holds for the eye: labels, buttons, hints, the column heads, the places of
// the side bar and the entries of the combo boxes.
QStringList ShownTexts(QWidget* dialog)
{
    QStringList texts;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog))
            continue;
        if (!w->toolTip().isEmpty())
            texts << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    texts << header->model()->headerData(i, header->orientation()).toString();
        }
        if (auto* list = qobject_cast<QListView*>(w);
            list && list->objectName() == QLatin1String("sidebar")) {
            for (int i = 0; i < list->model()->rowCount(); ++i)
                texts << list->model()->index(i, 0).data().toString();
        }
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;
    // The file dialogs keep their state in the user's settings: a folder of the test's own keeps
    // them out of the user's home, and out of the way of a test run beside this one.
    QTemporaryDir Config;
    TLookups Lookups;
    QTranslator QtSwedish;

    // Whether a lookup has a Swedish text: in Qt's own translation or in ours.
    bool Translated(const TLookups::TLookup& l) const
    {
        return !QtSwedish.translate(l.Context, l.Source, l.Disambiguation, l.N).isEmpty() ||
               !SwedishPlatformText(l.Context, l.Source).isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config.path()));
        QVERIFY(InstallSwedishTranslation());
        QVERIFY(QtSwedish.load(QStringLiteral("qt_sv"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCOMPARE(QLocale::system().language(), QLocale::Swedish);
    }

    // Each dialog is shown as the program shows it; a name that does not exist is typed into the
    // open dialog, whose box then says so; then each is cancelled.
    void fileDialogs_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void fileDialogs()
    {
        QFETCH(bool, save);
        QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/empty.was"),
                    Dir.filePath(QStringLiteral("Ekberg.skf")));
        QCoreApplication::installTranslator(&Lookups);
        Lookups.Seen.clear();
        QStringList shown, box;
        int step = 0;
        QTimer driver;
        // Collects and closes only: a check made in here could not end the modal loops.
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* message = qobject_cast<QMessageBox*>(modal)) {
                box << message->windowTitle() << message->text();
                for (QAbstractButton* b : message->buttons())
                    box << b->text();
                message->reject();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return;
            if (++step < 10)
                return; // the folder's files and the places are loaded meanwhile
            if (step == 10) {
                shown = ShownTexts(dialog);
                if (!save) {
                    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    name->setText(QStringLiteral("saknas.skf"));
                    // Later: the box it brings up runs a loop of its own, in which this timer
                    // must be able to fire again.
                    QMetaObject::invokeMethod(
                        name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
                }
                return;
            }
            dialog->reject();
        });
        driver.start(30);
        // Ends with this call, so that it never closes a dialog of the next row.
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, this, [] {
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(20000);
        const QString chosen =
            save ? Dialogs().SaveFileName(nullptr, QStringLiteral("Spara som"), Dir.path(),
                                          QStringLiteral("Skiftra (*.skf)"), QStringLiteral("skf"))
                 : Dialogs().OpenFileName(nullptr, QStringLiteral("Öppna Skiftra"), Dir.path(),
                                          QStringLiteral("Skiftra (*skf)"), QStringLiteral("skf"));
        driver.stop();
        QCoreApplication::removeTranslator(&Lookups);
        QVERIFY(step > 10);
        QCOMPARE(chosen, QString());

        QStringList english;
        QSet<QByteArray> once;
        for (const TLookups::TLookup& l : Lookups.Seen) {
            // Qt looks up the name of every key it knows whenever it reads a key sequence; the
            // names a menu shows are checked below.
            if (l.Context == "QShortcut")
                continue;
            if (!Translated(l) && !once.contains(l.Context + '|' + l.Source)) {
                once.insert(l.Context + '|' + l.Source);
                english << QString::fromUtf8(l.Context + " \"" + l.Source + '"');
            }
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
        QVERIFY(!Lookups.Seen.isEmpty());
        for (const QString& text : {QStringLiteral("Namn"), QStringLiteral("Storlek"), QStringLiteral("Typ"),
                                    QStringLiteral("Ändringsdatum"), QStringLiteral("Dator")})
            QVERIFY2(shown.contains(text), qPrintable(shown.join(QLatin1String(" | "))));
        if (!save) {
            QVERIFY2(box.join(u' ').contains(QStringLiteral("Filen hittades inte")),
                     qPrintable(box.join(u' ')));
            QVERIFY(box.contains(QStringLiteral("OK")));
        }
    }

    // Key names as the menus show them.
    void keyNames_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+Down") << QKeySequence(Qt::CTRL | Qt::Key_Down) << "Ctrl+Ned";
        QTest::newRow("Ctrl+Up") << QKeySequence(Qt::CTRL | Qt::Key_Up) << "Ctrl+Upp";
        QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << "Ctrl+S";
        QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << "F5";
    }
    void keyNames()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, text);
        QCOMPARE(key.toString(QKeySequence::NativeText), text);
    }
};

int main(int argc, char** argv)
{
    // The user's locale is Swedish.
    qputenv("LC_ALL", "sv_SE.UTF-8");
    qputenv("LANG", "sv_SE.UTF-8");
    QApplication app(argc, argv);
    TestTranslation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translation.moc"
