// The 30 sums and results of the division, and the calculation that fills them.
//
// The data module keeps one array of these values for the open case; the pages and the merge engine
// read it through TDM::GetSumma. The functions here work on a plain array so that the arithmetic can be
// run and checked without a case file.
#pragma once

#include <array>

// Order and ordinals are part of the interface: document merge fields address the entries by ordinal,
// and the class ordinals 1-4 coincide with the ESlagID codes of assets, 6-9 with the debt codes plus 5.
enum TSumma : int
{
    SummaTillg,
    ggTillgP1,
    eeTillgP1,
    ggTillgP2,
    eeTillgP2,
    SummaSkuld,
    ggSkuldP1,
    eeSkuldP1,
    ggSkuldP2,
    eeSkuldP2,
    ggSummaP1,
    eeSummaP1,
    ggSummaP2,
    eeSummaP2,
    SummaGG,
    ggNettoP1,
    ggNettoP2,
    eeUnderskottP1,
    eeUnderskottP2,
    SummaNettoP1,
    SummaNettoP2,
    SummaNetto,
    SkiftrasandelP1,
    SkiftrasandelP2,
    RestskuldP1,
    RestskuldP2,
    EnskildEgendomP1,
    EnskildEgendomP2,
    SkaHaP1,
    SkaHaP2
};

constexpr int SummaCount = 30;
using TSumArray = std::array<double, SummaCount>;

// Value x Pct / 100, where a percentage of 100 or more counts as 100.
double Percent(double Value, double Pct);

// Given the class totals (entries 1-4 and 6-9), fills the nets per party and class (10-13), SummaGG
// (14) and the two totals (0 and 5).
void CalcClassSums(TSumArray& SumArray);

// Recomputes entries 15-29 from the nets 10-13 under the rule: 0 main rule, 1 adjustment, 2 adjustment
// by JamkningProcent percent. Entries 15-29 are cleared first, so that a rule outside 0-2 yields the
// unscaled nets and zero shares instead of whatever an earlier computation left there.
void CalculateRegel(TSumArray& SumArray, int Regel, int JamkningProcent);
