// The division under the three rules, from the nets of the two parties.
#include "casedb/Summa.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

using TNets = std::array<double, 4>;     // ggSummaP1, eeSummaP1, ggSummaP2, eeSummaP2
using TResults = std::array<double, 15>; // entries ggNettoP1 .. SkaHaP2

bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

TSumArray WithNets(const TNets& n)
{
    TSumArray s{};
    s[ggSummaP1] = n[0];
    s[eeSummaP1] = n[1];
    s[ggSummaP2] = n[2];
    s[eeSummaP2] = n[3];
    return s;
}

} // namespace

Q_DECLARE_METATYPE(TNets)
Q_DECLARE_METATYPE(TResults)

class TestSumma : public QObject
{
    Q_OBJECT
private slots:
    void calculateRegel_data();
    void calculateRegel();
    void classSums();
    void sharesAddUpToTheNets();
};

void TestSumma::calculateRegel_data()
{
    QTest::addColumn<TNets>("nets");
    QTest::addColumn<int>("regel");
    QTest::addColumn<int>("procent");
    // ggNettoP1, ggNettoP2, eeUnderskottP1, eeUnderskottP2, SummaNettoP1, SummaNettoP2, SummaNetto,
    // SkiftrasandelP1, SkiftrasandelP2, RestskuldP1, RestskuldP2, EnskildEgendomP1, EnskildEgendomP2,
    // SkaHaP1, SkaHaP2
    QTest::addColumn<TResults>("expected");

    const TNets a{400000, -50000, 200000, 30000};
    const TResults mainRule{400000, 0, -50000, 0, 350000, 0,      550000, 275000,
                            275000, 0, 0,      0, 30000,  275000, 305000};
    const TResults adjustment{0, 0, 0, 0, 0, 0, 0, 400000, 200000, 0, 0, -50000, 30000, 350000, 230000};

    QTest::newRow("main rule") << a << 0 << 0 << mainRule;
    QTest::newRow("adjustment") << a << 1 << 0 << adjustment;
    QTest::newRow("adjustment 40 percent")
        << a << 2 << 40 << TResults{240000, 0, -30000, 0,      210000, 0,      330000, 325000,
                                    245000, 0, 0,      -20000, 30000,  305000, 275000};
    QTest::newRow("percent above 100 is adjustment") << a << 2 << 150 << adjustment;
    QTest::newRow("percent below 0 is main rule") << a << 2 << -5 << mainRule;
    QTest::newRow("debt of marital property")
        << TNets{-100000, 20000, 300000, -10000} << 0 << 0
        << TResults{0,      300000,  0, -10000, 0, 290000, 290000, 145000,
                    145000, -100000, 0, 20000,  0, 65000,  145000};
    QTest::newRow("empty case") << TNets{0, 0, 0, 0} << 0 << 0 << TResults{};
    // Figures worked out by hand. Party 1 has debts in both kinds of property; party 2's separate debts
    // exceed its marital property, so that nothing is left to divide.
    const TNets deficits{-30000, -20000, 150000.5, -200000};
    QTest::newRow("deficits beyond the marital property, main rule")
        << deficits << 0 << 0 << TResults{0, 150000.5, -20000, -200000, 0,        0,      0,       0,
                                          0, -30000,   0,      -20000,  -49999.5, -50000, -49999.5};
    QTest::newRow("deficits beyond the marital property, adjustment 25 percent")
        << deficits << 2 << 25
        << TResults{0,         112500.375, -15000, -150000, 0,          0,      0,       0,
                    37500.125, -30000,     0,      -20000,  -87499.625, -50000, -49999.5};
    // Party 1's marital property covers its deficit in part; amounts with öre and an odd percentage.
    QTest::newRow("partial cover, adjustment 33 percent")
        << TNets{123456.78, -23456.78, 50000, 10000.10} << 2 << 33
        << TResults{82716.0426, 0, -15716.0426, 0,          67000,    0,     100500,  90990.7374,
                    66750,      0, 0,           -7740.7374, 10000.10, 83250, 76750.10};
    QTest::newRow("debt of marital property, adjustment")
        << TNets{-100000, 20000, 300000, -10000} << 1 << 0
        << TResults{0, 0, 0, 0, 0, 0, 0, 0, 300000, -100000, 0, 20000, -10000, -80000, 290000};
    // A rule the program never stores: the unscaled nets and nothing shared out, however often it is
    // computed and whatever was computed before.
    QTest::newRow("unknown rule") << a << 3 << 40 << TResults{400000, 0, -50000, 0, 350000, 0, 550000, 0,
                                                              0,      0, 0,      0, 0,      0, 0};
    QTest::newRow("negative rule") << a << -1 << 0 << TResults{400000, 0, -50000, 0, 350000, 0, 550000, 0,
                                                               0,      0, 0,      0, 0,      0, 0};
}

void TestSumma::calculateRegel()
{
    QFETCH(TNets, nets);
    QFETCH(int, regel);
    QFETCH(int, procent);
    QFETCH(TResults, expected);

    TSumArray s = WithNets(nets);
    // Leave the results of other rules behind first: nothing of them may show through.
    CalculateRegel(s, 1, 0);
    CalculateRegel(s, 2, 40);
    CalculateRegel(s, regel, procent);

    for (int i = 0; i < 15; ++i) {
        const int entry = ggNettoP1 + i;
        QVERIFY2(Near(s[entry], expected[i]), qPrintable(QStringLiteral("entry %1: %2, expected %3")
                                                             .arg(entry)
                                                             .arg(s[entry], 0, 'f', 2)
                                                             .arg(expected[i], 0, 'f', 2)));
    }
    // The inputs are never touched.
    QCOMPARE(s[ggSummaP1], nets[0]);
    QCOMPARE(s[eeSummaP2], nets[3]);
}

void TestSumma::classSums()
{
    TSumArray s{};
    s[ggTillgP1] = 500000;
    s[eeTillgP1] = 10000;
    s[ggTillgP2] = 250000;
    s[eeTillgP2] = 40000;
    s[ggSkuldP1] = 100000;
    s[eeSkuldP1] = 60000;
    s[ggSkuldP2] = 50000;
    s[eeSkuldP2] = 10000;
    CalcClassSums(s);
    QCOMPARE(s[ggSummaP1], 400000.0);
    QCOMPARE(s[eeSummaP1], -50000.0);
    QCOMPARE(s[ggSummaP2], 200000.0);
    QCOMPARE(s[eeSummaP2], 30000.0);
    QCOMPARE(s[SummaGG], 600000.0);
    QCOMPARE(s[SummaTillg], 800000.0);
    QCOMPARE(s[SummaSkuld], 220000.0);
}

// Whatever the figures, the rules 0, 1 and 2 only redistribute: what the two parties shall have together
// equals their four nets together.
void TestSumma::sharesAddUpToTheNets()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    auto amount = [&rng]() {
        switch (rng.bounded(4)) {
        case 0:
            return 0.0; // an empty class
        case 1:
            return double(rng.bounded(-1000000, 1000000)); // whole kronor
        default:
            return rng.bounded(qint64(-2000000000), qint64(2000000000)) / 100.0; // with öre
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const TNets nets{amount(), amount(), amount(), amount()};
        const int regel = rng.bounded(3);
        const int procent = rng.bounded(-20, 151);
        TSumArray s = WithNets(nets);
        CalculateRegel(s, regel, procent);
        const double total = nets[0] + nets[1] + nets[2] + nets[3];
        const double tolerance = 1e-6 * std::max(1.0, std::abs(nets[0]) + std::abs(nets[1]) +
                                                          std::abs(nets[2]) + std::abs(nets[3]));
        if (std::abs(s[SkaHaP1] + s[SkaHaP2] - total) > tolerance)
            QFAIL(
                qPrintable(QStringLiteral("seed %1, case %2: nets %3 %4 %5 %6, rule %7 %8%: %9 + %10 != %11")
                               .arg(seed)
                               .arg(i)
                               .arg(nets[0], 0, 'f', 2)
                               .arg(nets[1], 0, 'f', 2)
                               .arg(nets[2], 0, 'f', 2)
                               .arg(nets[3], 0, 'f', 2)
                               .arg(regel)
                               .arg(procent)
                               .arg(s[SkaHaP1], 0, 'f', 2)
                               .arg(s[SkaHaP2], 0, 'f', 2)
                               .arg(total, 0, 'f', 2)));
    }
}

QTEST_GUILESS_MAIN(TestSumma)
#include "tst_summa.moc"
