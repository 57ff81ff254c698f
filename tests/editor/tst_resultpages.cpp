// The summary and calculation pages in the main window on real case files: every figure under each
// rule and percentage for a marriage and a cohabitation, the captions, the clamp of a negative
// marital-property sum, and the rule and percentage stored only when the user changed them.
#include "ListWindow.h"

#include "casedb/Summa.h"
#include "controls/Numedit.h"
#include "controls/Numlabel.h"
#include "editor/fBerakning.h"
#include "editor/fSammanstallning.h"
#include "platform/data/DataSet.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <array>

namespace {

// Party 1's marital debts exceed its marital assets by 5 000; neither party has a deficit of
// separate property. Marital nets: party 1 -5 000, party 2 300 000; separate: 65 000 and 29 000.
const QString Figures = QStringLiteral(
    "INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
    "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, 'Anders Lind', 'Anders');"
    "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (11, 1, 'Bil', 60000), (12, 1, 'Båt', 40000),"
    " (13, 2, 'Arv', 70000), (14, 3, 'Villa', 900000), (15, 4, 'Aktier', 30000);"
    "INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (21, 1, 'Lån', 105000), (22, 2, 'Kort', 5000),"
    " (23, 3, 'Bolån', 600000), (24, 4, 'Skuld', 1000);");

// Party 2's marital debts exceed its marital assets by 20 000, and party 1's separate debts its
// separate assets by 50 000. Marital nets: party 1 400 000, party 2 -20 000; separate: -50 000 and
// 30 000.
const QString DeficitFigures = QStringLiteral(
    "INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
    "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, 'Anders Lind', 'Anders');"
    "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (11, 1, 'Bostadsrätt', 500000),"
    " (12, 2, 'Arv', 10000), (13, 3, 'Bil', 80000), (14, 4, 'Aktier', 40000);"
    "INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (21, 1, 'Lån', 100000), (22, 2, 'Kort', 60000),"
    " (23, 3, 'Billån', 100000), (24, 4, 'Skuld', 10000);");

// The division of each fixture, worked out by hand, for each rule and percentage a test shows:
// the entries from ggNettoP1 to SkaHaP2 in their order.
struct TWorked
{
    bool Deficit;
    int Regel, Procent;
    std::array<double, 15> Results;
};
const TWorked Worked[] = {
    // Without deficits every net is 0 and the common net is party 2's 300 000 alone.
    {false, 0, 0, {0, 0, 0, 0, 0, 0, 300000, 150000, 150000, -5000, 0, 65000, 29000, 210000, 179000}},
    {false, 1, 25, {0, 0, 0, 0, 0, 0, 0, 0, 300000, -5000, 0, 65000, 29000, 60000, 329000}},
    {false, 2, 0, {0, 0, 0, 0, 0, 0, 300000, 150000, 150000, -5000, 0, 65000, 29000, 210000, 179000}},
    {false, 2, 10, {0, 0, 0, 0, 0, 0, 270000, 135000, 165000, -5000, 0, 65000, 29000, 195000, 194000}},
    {false, 2, 25, {0, 0, 0, 0, 0, 0, 225000, 112500, 187500, -5000, 0, 65000, 29000, 172500, 216500}},
    {false, 2, 33, {0, 0, 0, 0, 0, 0, 201000, 100500, 199500, -5000, 0, 65000, 29000, 160500, 228500}},
    {false, 2, 40, {0, 0, 0, 0, 0, 0, 180000, 90000, 210000, -5000, 0, 65000, 29000, 150000, 239000}},
    {false, 2, 100, {0, 0, 0, 0, 0, 0, 0, 0, 300000, -5000, 0, 65000, 29000, 60000, 329000}},
    // A rule outside the three: the nets unscaled, no shares.
    {false, -1, 25, {0, 0, 0, 0, 0, 0, 300000, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Party 1's marital property covers its deficit: 400 000 - 50 000 is the common net.
    {true,
     0,
     0,
     {400000, 0, -50000, 0, 350000, 0, 350000, 175000, 175000, 0, -20000, 0, 30000, 175000, 185000}},
    {true, 1, 25, {0, 0, 0, 0, 0, 0, 0, 400000, 0, 0, -20000, -50000, 30000, 350000, 10000}},
    {true,
     2,
     40,
     {240000, 0, -30000, 0, 210000, 0, 210000, 265000, 105000, 0, -20000, -20000, 30000, 245000, 115000}},
};

TSumArray Expected(bool deficit, int Regel, int Procent)
{
    TSumArray s{};
    const double classes[] = {100000, 70000, 900000, 30000, 105000, 5000, 600000, 1000};
    const double deficitClasses[] = {500000, 10000, 80000, 40000, 100000, 60000, 100000, 10000};
    const double* c = deficit ? deficitClasses : classes;
    for (TSumma e : {ggTillgP1, eeTillgP1, ggTillgP2, eeTillgP2})
        s[e] = c[e - ggTillgP1];
    for (TSumma e : {ggSkuldP1, eeSkuldP1, ggSkuldP2, eeSkuldP2})
        s[e] = c[4 + e - ggSkuldP1];
    s[SummaTillg] = c[0] + c[1] + c[2] + c[3];
    s[SummaSkuld] = c[4] + c[5] + c[6] + c[7];
    s[ggSummaP1] = c[0] - c[4];
    s[eeSummaP1] = c[1] - c[5];
    s[ggSummaP2] = c[2] - c[6];
    s[eeSummaP2] = c[3] - c[7];
    s[SummaGG] = s[ggSummaP1] + s[ggSummaP2];
    // Only the percentage rule reads the percentage.
    for (const TWorked& w : Worked)
        if (w.Deficit == deficit && w.Regel == Regel && (Regel != 2 || w.Procent == Procent)) {
            for (int i = 0; i < 15; ++i)
                s[ggNettoP1 + i] = w.Results[size_t(i)];
            return s;
        }
    qFatal("no worked figures for rule %d, percentage %d", Regel, Procent);
}

} // namespace

class TestResultPages : public QObject
{
    Q_OBJECT

    TListWindow W;

    TFrameSammanstallning* summary() const
    {
        return dynamic_cast<TFrameSammanstallning*>(W.F->FrameSammanstallning1);
    }
    TFrameBerakning* calculation() const { return dynamic_cast<TFrameBerakning*>(W.F->FrameBerakning1); }
    void openCase(int civil, const QString& regel, const QString& procent, bool deficit = false)
    {
        W.openCase((deficit ? DeficitFigures : Figures) +
                   QStringLiteral("INSERT INTO Skf (ID, CivilID, Skiftrasalternativ, JamkningProcent) "
                                  "VALUES (3, %1, %2, %3);")
                       .arg(civil)
                       .arg(regel, procent));
    }
    QString stored() const
    {
        return W
            .fileValue(QStringLiteral("SELECT IFNULL(Skiftrasalternativ, 'NULL') || '/' || "
                                      "IFNULL(JamkningProcent, 'NULL') FROM Skf"))
            .toString();
    }
    // Every figure of the calculation page against the expected division.
    void checkCalculation(const TSumArray& s)
    {
        TFrameBerakning* c = calculation();
        const std::pair<TNumericLabel*, TSumma> labels[] = {
            {c->SL1, ggTillgP1},         {c->SL5, ggTillgP2},         {c->SL2, ggSkuldP1},
            {c->SL6, ggSkuldP2},         {c->SL13, eeTillgP1},        {c->SL16, eeTillgP2},
            {c->SL14, eeSkuldP1},        {c->SL17, eeSkuldP2},        {c->SL15, eeSummaP1},
            {c->SL18, eeSummaP2},        {c->SL9, ggNettoP1},         {c->SL19, ggNettoP2},
            {c->SL10, eeUnderskottP1},   {c->SL20, eeUnderskottP2},   {c->SL11, SummaNettoP1},
            {c->SL21, SummaNettoP2},     {c->SL22, SummaNetto},       {c->SL23, SkiftrasandelP1},
            {c->SL27, SkiftrasandelP2},  {c->SL24, RestskuldP1},      {c->SL28, RestskuldP2},
            {c->SL25, EnskildEgendomP1}, {c->SL29, EnskildEgendomP2}, {c->SL26, SkaHaP1},
            {c->SL30, SkaHaP2}};
        for (const auto& [label, sum] : labels)
            QVERIFY2(qFuzzyCompare(1 + label->Value(), 1 + s[sum]),
                     qPrintable(QStringLiteral("%1: %2, not %3")
                                    .arg(label->objectName())
                                    .arg(label->Value())
                                    .arg(s[sum])));
        // Only what there is to divide: a negative marital-property sum shows as 0 here, for
        // either party.
        QCOMPARE(c->SL4->Value(), std::max(s[ggSummaP1], 0.0));
        QCOMPARE(c->SL8->Value(), std::max(s[ggSummaP2], 0.0));
        QCOMPARE((s[ggSummaP1] < 0 ? c->SL4 : c->SL8)->text(), QStringLiteral("0"));
    }
    void pickRule(int index)
    {
        QComboBox* combo = calculation()->ComboBoxRegel;
        combo->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(combo->hasFocus());
        while (combo->currentIndex() != index)
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }

private slots:
    void initTestCase() { W.startSuite(); }
    void init() { W.makeWindow(); }
    void cleanup()
    {
        W.F.reset();
        QCOMPARE(W.Dialogs->Calls.size(), 0);
    }

    void pages_data()
    {
        QTest::addColumn<int>("civil");
        QTest::addColumn<int>("regel");
        QTest::addColumn<int>("procent");
        QTest::addColumn<bool>("deficit");
        for (int civil : {1, 3}) {
            const char* relation = civil == 3 ? "Sambo" : "Gift";
            QTest::addRow("%s, Huvudregel", relation) << civil << 0 << 0 << false;
            QTest::addRow("%s, Jämkning", relation) << civil << 1 << 25 << false;
            for (int procent : {0, 25, 33, 100})
                QTest::addRow("%s, Jämkning procent %d", relation, procent) << civil << 2 << procent << false;
        }
        QTest::newRow("Gift, party 2 negative, party 1 in deficit, Huvudregel") << 1 << 0 << 0 << true;
        QTest::newRow("Gift, party 2 negative, party 1 in deficit, Jämkning") << 1 << 1 << 25 << true;
        QTest::newRow("Gift, party 2 negative, party 1 in deficit, Jämkning procent 40")
            << 1 << 2 << 40 << true;
    }
    void pages()
    {
        QFETCH(int, civil);
        QFETCH(int, regel);
        QFETCH(int, procent);
        QFETCH(bool, deficit);
        openCase(civil, QString::number(regel), QString::number(procent), deficit);
        const bool sambo = civil == 3;
        const TSumArray s = Expected(deficit, regel, procent);

        W.go(12);
        TFrameSammanstallning* m = summary();
        const std::pair<TNumericLabel*, TSumma> labels[] = {
            {m->SL1, ggTillgP1},  {m->SL5, ggTillgP2},  {m->SL2, ggSkuldP1},  {m->SL6, ggSkuldP2},
            {m->SL4, ggSummaP1},  {m->SL8, ggSummaP2},  {m->SL13, eeTillgP1}, {m->SL16, eeTillgP2},
            {m->SL14, eeSkuldP1}, {m->SL17, eeSkuldP2}, {m->SL15, eeSummaP1}, {m->SL18, eeSummaP2}};
        for (const auto& [label, sum] : labels)
            QCOMPARE(label->Value(), s[sum]);
        // The summary shows the negative sum as it is.
        TNumericLabel* negative = deficit ? m->SL8 : m->SL4;
        QCOMPARE(negative->Value(), deficit ? -20000.0 : -5000.0);
        QCOMPARE(negative->text(), deficit ? QStringLiteral("-20\u00a0000") : QStringLiteral("-5\u00a0000"));
        QCOMPARE(m->Label62->text(),
                 sambo ? QStringLiteral("Bostad och bohag") : QStringLiteral("Giftorättsgods"));
        QCOMPARE(m->Label104->text(),
                 sambo ? QStringLiteral("Övrig egendom") : QStringLiteral("Enskild egendom"));
        for (QLabel* l : {m->Label61, m->Label34})
            QCOMPARE(l->text(), QStringLiteral("Karin"));
        for (QLabel* l : {m->Label67, m->Label72})
            QCOMPARE(l->text(), QStringLiteral("Anders"));

        W.go(13);
        TFrameBerakning* c = calculation();
        QCOMPARE(c->ComboBoxRegel->currentIndex(), regel);
        QCOMPARE(c->EditAndel->isVisibleTo(c), regel == 2);
        QCOMPARE(c->Label23->isVisibleTo(c), regel == 2);
        QCOMPARE(c->EditAndel->text(), QString::number(procent));
        checkCalculation(s);
        const QStringList captions = {c->Label1->text(),  c->Label9->text(),  c->Label8->text(),
                                      c->Label15->text(), c->Label18->text(), c->Label20->text(),
                                      c->Label32->text(), c->Label33->text()};
        const QStringList cohabitants = {"Bostad och bohag", "Övrig egendom", "Netto bob",
                                         "Netto bob",        "Underskott Öe", "Gemensamt netto bob",
                                         "Restskuld i bob",  "Övrig egendom"};
        const QStringList married = {"Giftorättsgods", "Enskild egendom", "Skuldtäckning",
                                     "Netto gg",       "Underskott ee",   "Gemensamt netto gg",
                                     "Restskuld i gg", "Enskild egendom"};
        QCOMPARE(captions, sambo ? cohabitants : married);
        for (QLabel* l : {c->Label6, c->Label13, c->Label16, c->Label30})
            QCOMPARE(l->text(), QStringLiteral("Karin"));
        for (QLabel* l : {c->Label7, c->Label14, c->Label17, c->Label31})
            QCOMPARE(l->text(), QStringLiteral("Anders"));
        // Showing the page is no change of the user's: the next save leaves the case row alone.
        QVERIFY(!c->NeedsSaving());
        W.go(12);
        QCOMPARE(stored(), QStringLiteral("%1/%2").arg(regel).arg(procent));
    }

    // Stored values the page cannot show as they are: a percentage beyond 0 to 100 is shown and
    // computed as the calculation clamps it, a rule outside the three selects none; a save the user
    // did not ask for writes neither back.
    void storedValuesOutOfRange_data()
    {
        QTest::addColumn<QString>("regel");
        QTest::addColumn<QString>("procent");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shown");
        QTest::newRow("percentage 1000") << "2"
                                         << "1000" << 2 << 100;
        QTest::newRow("percentage 2500") << "2"
                                         << "2500" << 2 << 100;
        QTest::newRow("percentage -5") << "2"
                                       << "-5" << 2 << 0;
        QTest::newRow("rule 7") << "7"
                                << "25" << -1 << 25;
        QTest::newRow("rule -1") << "-1"
                                 << "25" << -1 << 25;
        QTest::newRow("null rule and percentage") << "NULL"
                                                  << "NULL" << 0 << 0;
    }
    void storedValuesOutOfRange()
    {
        QFETCH(QString, regel);
        QFETCH(QString, procent);
        QFETCH(int, index);
        QFETCH(int, shown);
        openCase(1, regel, procent);
        const QString before = stored();
        W.go(13);
        TFrameBerakning* c = calculation();
        QCOMPARE(c->ComboBoxRegel->currentIndex(), index);
        QCOMPARE(c->EditAndel->text(), QString::number(shown));
        QCOMPARE(c->EditAndel->GetNumber(), shown);
        checkCalculation(Expected(false, index, shown));
        W.go(12);
        W.go(2);
        QCOMPARE(stored(), before);
    }

    // A stored percentage entered and left without typing, by Tab or by a click on the rule list, is
    // no change of the user's: the next save leaves it as the file holds it, fraction and all.
    void untouchedPercentageKept_data()
    {
        QTest::addColumn<QString>("procent");
        QTest::addColumn<bool>("byClick");
        for (const char* procent : {"12.5", "0.5", "2.5", "0", "100", "33"})
            for (bool byClick : {false, true})
                QTest::addRow("%s, %s", procent, byClick ? "click" : "Tab")
                    << QString::fromLatin1(procent) << byClick;
    }
    void untouchedPercentageKept()
    {
        QFETCH(QString, procent);
        QFETCH(bool, byClick);
        openCase(1, QStringLiteral("2"), procent);
        const QString sql =
            QStringLiteral("SELECT typeof(Skiftrasalternativ) || ':' || quote(Skiftrasalternativ) "
                           "|| '/' || typeof(JamkningProcent) || ':' || quote(JamkningProcent) "
                           "FROM Skf");
        const QString before = W.fileValue(sql).toString();
        W.go(13);
        TFrameBerakning* c = calculation();
        QTest::mouseClick(c->EditAndel, Qt::LeftButton);
        QTRY_VERIFY(c->EditAndel->hasFocus());
        if (byClick)
            QTest::mouseClick(c->ComboBoxRegel, Qt::LeftButton);
        else
            QTest::keyClick(c->EditAndel, Qt::Key_Tab);
        QTRY_VERIFY(!c->EditAndel->hasFocus());
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(c->ComboBoxRegel->currentIndex(), 2);
        QVERIFY(!c->NeedsSaving());
        W.go(12);
        QCOMPARE(W.fileValue(sql).toString(), before);
    }

    // The user's choice is computed at once, stored on the next move through the tree and shown
    // again after the case is opened anew; a typed 150 counts as 100 while it is typed.

    // A percentage beyond 100 refused on leaving by a click elsewhere: one box, nothing stored, the
    // page stays with the typing kept; the corrected percentage is stored on the next move.
    void refusedPercentageThenClick_data()
    {
        QTest::addColumn<bool>("onRule"); // the click on the rule list, else on another tree node
        QTest::newRow("tree") << false;
        QTest::newRow("rule list") << true;
    }
    void refusedPercentageThenClick()
    {
        QFETCH(bool, onRule);
        openCase(1, QStringLiteral("0"), QStringLiteral("0"));
        W.go(13);
        TFrameBerakning* c = calculation();
        pickRule(2);
        c->EditAndel->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(c->EditAndel->hasFocus());
        c->EditAndel->selectAll();
        QTest::keyClicks(c->EditAndel, QStringLiteral("150"));
        QTreeWidget* tree = W.F->TreeView;
        if (onRule)
            QTest::mouseClick(c->ComboBoxRegel, Qt::LeftButton);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(W.F->NodeAt(12)).center());
        QTRY_VERIFY(!W.F->TreeChangeDelay->isActive());
        QCOMPARE(W.Dialogs->Calls.size(), 1);
        QCOMPARE(W.Dialogs->Calls[0].Text,
                 QStringLiteral("Felaktigt värde i fältet \"Andel som ej skiftreras\". "
                                "Skriv ett tal från 0 till 100."));
        W.Dialogs->Calls.clear();
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(W.F->NodeIndex(tree->currentItem()), 13);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c->EditAndel));
        QCOMPARE(c->EditAndel->text(), QStringLiteral("150"));
        QCOMPARE(stored(), QStringLiteral("0/0"));
        QTest::keyClicks(c->EditAndel, QStringLiteral("40"));
        checkCalculation(Expected(false, 2, 40));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(W.F->NodeAt(12)).center());
        QTRY_COMPARE(W.F->NodeIndex(tree->currentItem()), 12);
        QTRY_VERIFY(!W.F->TreeChangeDelay->isActive());
        QCOMPARE(stored(), QStringLiteral("2/40"));
    }

    void ruleChange()
    {
        openCase(1, QStringLiteral("0"), QStringLiteral("0"));
        W.go(13);
        TFrameBerakning* c = calculation();
        pickRule(2);
        QVERIFY(c->EditAndel->isVisible());
        QVERIFY(c->NeedsSaving());
        checkCalculation(Expected(false, 2, 0));
        c->EditAndel->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(c->EditAndel->hasFocus());
        c->EditAndel->selectAll();
        QTest::keyClicks(c->EditAndel, QStringLiteral("150"));
        checkCalculation(Expected(false, 2, 100));
        QTest::keyClick(c->EditAndel, Qt::Key_Backspace);
        QTest::keyClick(c->EditAndel, Qt::Key_Backspace);
        QTest::keyClicks(c->EditAndel, QStringLiteral("0"));
        checkCalculation(Expected(false, 2, 10));
        QCOMPARE(stored(), QStringLiteral("0/0"));
        W.go(12);
        QCOMPARE(stored(), QStringLiteral("2/10"));
        QVERIFY(!c->NeedsSaving());
        // The main rule hides the percentage, which stays for a later return.
        W.go(13);
        pickRule(0);
        QVERIFY(!c->EditAndel->isVisible());
        checkCalculation(Expected(false, 0, 10));
        W.go(12);
        QCOMPARE(stored(), QStringLiteral("0/10"));
        W.go(13);
        pickRule(2);
        QCOMPARE(c->EditAndel->text(), QStringLiteral("10"));
        W.go(12);

        W.F->CloseDatabase();
        W.F->OpenDatabase(W.File);
        QTRY_COMPARE(W.F->PageControl->currentIndex(), 1);
        QTRY_VERIFY(!W.F->TreeChangeDelay->isActive());
        W.go(13);
        QCOMPARE(c->ComboBoxRegel->currentIndex(), 2);
        QCOMPARE(c->EditAndel->text(), QStringLiteral("10"));
        checkCalculation(Expected(false, 2, 10));
    }
};

QTEST_MAIN(TestResultPages)
#include "tst_resultpages.moc"
