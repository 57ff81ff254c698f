// Every dialog and secondary window shown at the dialog size "Stor" grows whole: each of its
// controls keeps clear of the controls beside it and inside the part that holds it, and every text
// that fitted at the normal size still fits. Each window is opened as the program opens it, over
// the main window with the sample case open, once at each size, and the two are compared.
#include "EditorFixture.h"

#include "documents/Fmake.h"
#include "editor/fAdress.h"
#include "editor/Fasset.h"
#include "editor/fLottOver.h"
#include "editor/Fnote.h"
#include "editor/fSettings.h"
#include "editor/fTid.h"
#include "foundation/FormsEx.h"
#include "platform/dbctrls/DBCtrlGrid.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

#include <functional>
#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// One control of a shown window: where it lies in its parent, and whether its text fits.
struct TPiece
{
    QString Name;
    QRect Rect;
    QRect ParentRect;
    int Parent = -1; // index of the parent among the pieces, -1 for the window itself
    bool Visible = false;
    bool TextFits = true;
};

bool TextFits(const QWidget* w)
{
    QSize need;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || label->text().isEmpty())
            return true;
        need = label->sizeHint();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return true;
        // The text alone, with the room the style gives round it.
        const QFontMetrics fm = button->fontMetrics();
        need = QSize(fm.horizontalAdvance(button->text().remove(QLatin1Char('&'))), fm.height());
    } else {
        return true;
    }
    return need.width() <= w->width() && need.height() <= w->height();
}

QList<TPiece> Pieces(QWidget* window)
{
    // A combo box's list is a window of its own, made when the box first needs it.
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.removeIf([window](const QWidget* w) { return w->window() != window; });
    QList<TPiece> pieces;
    for (QWidget* w : all) {
        TPiece p;
        QString name =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w))
            name += QStringLiteral(" \"") + label->text() + QLatin1Char('"');
        p.Name = name;
        p.Rect = w->geometry();
        p.Parent = all.indexOf(w->parentWidget());
        p.ParentRect = w->parentWidget()->rect();
        p.Visible = w->isVisibleTo(window);
        p.TextFits = TextFits(w);
        pieces.append(p);
    }
    return pieces;
}

// What grew wrongly between the normal and the large window: a control that now overlaps a
// sibling it kept clear of, that now reaches out of its parent, or whose text no longer fits.
QStringList Faults(const QList<TPiece>& normal, const QList<TPiece>& large)
{
    QStringList faults;
    if (normal.size() != large.size())
        return {QStringLiteral("the windows differ in their controls")};
    for (qsizetype i = 0; i < large.size(); ++i) {
        const TPiece& n = normal[i];
        const TPiece& l = large[i];
        if (!n.Visible || !l.Visible)
            continue;
        if (n.ParentRect.contains(n.Rect) && !l.ParentRect.contains(l.Rect))
            faults << QStringLiteral("%1 is cut by its parent").arg(l.Name);
        if (n.TextFits && !l.TextFits)
            faults << QStringLiteral("the text of %1 no longer fits").arg(l.Name);
        for (qsizetype j = i + 1; j < large.size(); ++j) {
            if (large[j].Parent != l.Parent || !normal[j].Visible || !large[j].Visible)
                continue;
            if (!n.Rect.intersects(normal[j].Rect) && l.Rect.intersects(large[j].Rect))
                faults << QStringLiteral("%1 overlaps %2").arg(l.Name, large[j].Name);
        }
    }
    return faults;
}

} // namespace

// How a row makes its window, owned by the main window.
using TMake = std::function<TFormEx*(TFormMain*)>;
Q_DECLARE_METATYPE(TMake)

class TestDialogScale : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TRecordingDialogs> Dialogs;
    std::unique_ptr<TFormMain> F;

    // The window made at the current dialog size and shown as the program shows it.
    QList<TPiece> Shown(const TMake& make, QSize& size)
    {
        std::unique_ptr<TFormEx> form(make(F.get()));
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return {};
        QCoreApplication::processEvents();
        size = form->size();
        const QList<TPiece> pieces = Pieces(form.get());
        form->close();
        return pieces;
    }

private slots:
    void initTestCase()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Dialogs = std::make_unique<TRecordingDialogs>();
        Fx.WriteSettings();
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/Adress.was"),
                            Fx.InData(QStringLiteral("Adress.was"))));
        QFile::setPermissions(Fx.InData(QStringLiteral("Adress.was")), QFile::ReadOwner | QFile::WriteOwner);
        TSqlDatabase book;
        book.Open(Fx.InData(QStringLiteral("Adress.was")));
        book.ExecScript(QStringLiteral("INSERT INTO Adress (ID, Namn, Adress, Postnr, Ort) VALUES "
                                       "(1, 'Åsa Berg', 'Storgatan 1', '111 22', 'Stockholm'), "
                                       "(2, 'Per Ek', 'Lillgatan 2', '222 33', 'Uppsala');"));
        book.Close();
        F = std::make_unique<TFormMain>();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
        const QString file = Fx.InData(QStringLiteral("exempel.skf"));
        TEditorFixture::MakeCase(file, QString(), QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
    }
    void cleanupTestCase()
    {
        F.reset();
        Dialogs.reset();
        SetFormScale(0);
    }

    void growsWhole_data()
    {
        QTest::addColumn<TMake>("make");
        QTest::newRow("Adresser") << TMake([](TFormMain* main) {
            auto* form = new TFormAdress(main);
            form->FormShow();
            return form;
        });
        QTest::newRow("Generera dokument") << TMake([](TFormMain* main) { return new TFormMake(main); });
        QTest::newRow("Tidlogg") << TMake([](TFormMain* main) { return new TFormTid(main); });
        QTest::newRow("Anteckningsblock") << TMake([](TFormMain* main) { return new TFormNote(main); });
        QTest::newRow("Inställningar") << TMake([](TFormMain* main) { return new TFormSettings(main); });
        QTest::newRow("Fastighet") << TMake([](TFormMain* main) {
            auto* form = new TFormAsset(main);
            form->TillgID = 1;
            return form;
        });
        QTest::newRow("Lottläggning Översikt") << TMake([](TFormMain* main) {
            auto* form = new TFormLottOver(main);
            form->Memo->setPlainText(QStringLiteral("Åsa\n  Bil  120 000 kr"));
            return form;
        });
    }
    void growsWhole()
    {
        QFETCH(TMake, make);
        QSize normalSize, largeSize;
        SetFormScale(0);
        const QList<TPiece> normal = Shown(make, normalSize);
        SetFormScale(1);
        const QList<TPiece> large = Shown(make, largeSize);
        SetFormScale(0);
        QVERIFY(!normal.isEmpty());
        // (A window may widen itself further for what it shows, as the time log for its columns.)
        QVERIFY2(largeSize.width() > normalSize.width() && largeSize.height() > normalSize.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(largeSize.width()).arg(largeSize.height())));
        const QStringList faults = Faults(normal, large);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QCOMPARE(Dialogs->Messages().size(), 0);
    }
};

QTEST_MAIN(TestDialogScale)
#include "tst_dialogscale.moc"
