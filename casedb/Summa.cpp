/*
 * Turns class totals of assets and debts into nets per party and class, and divides them under the
 * main rule, adjustment, or a mix of the two. CalcClassSums must run first, because CalculateRegel
 * reads the nets in entries 10-13 that it fills. CalculateRegel then fills entries 15-29. The
 * per-party shares come from CalcHuvudregel and CalcJamkning, and the Parties table maps them onto
 * each party's entries, so one loop body serves both parties.
 */
#include "casedb/Summa.h"

#include <algorithm>

// Percent(250, 40) gives 100. Any Pct from 100 up returns Value itself, so a full share carries no
// multiply-and-divide error.
double Percent(double Value, double Pct)
{
    if (Pct >= 100)
        return Value;
    return Value * Pct / 100;
}

void CalcClassSums(TSumArray& s)
{
    // Each net is the class's assets minus its debts: marital assets 500 and debts 800 give -300.
    s[ggSummaP1] = s[ggTillgP1] - s[ggSkuldP1];
    s[eeSummaP1] = s[eeTillgP1] - s[eeSkuldP1];
    s[ggSummaP2] = s[ggTillgP2] - s[ggSkuldP2];
    s[eeSummaP2] = s[eeTillgP2] - s[eeSkuldP2];
    s[SummaGG] = s[ggSummaP1] + s[ggSummaP2];
    // Added in this order so that the totals match the figures printed beside them to the last digit.
    s[SummaTillg] = s[eeTillgP1] + s[ggTillgP1] + s[eeTillgP2] + s[ggTillgP2];
    s[SummaSkuld] = s[eeSkuldP1] + s[ggSkuldP1] + s[eeSkuldP2] + s[ggSkuldP2];
}

namespace {

struct TShares
{
    double Skiftrasandel = 0;
    double Restskuld = 0;
    double EnskildEgendom = 0;
};

// One party's shares under the main rule; T is the common net to be divided.
TShares CalcHuvudregel(double T, double gg, double ee, double H)
{
    TShares r;
    // The division share is half the common net, never below 0, taken at H percent. With T 1000
    // and H 100 it is 500.
    r.Skiftrasandel = Percent(T / 2 > 0 ? T / 2 : 0, H);
    // A negative marital net adds nothing to T, so it stays with its own party as remaining debt.
    r.Restskuld = Percent(gg < 0 ? gg : 0, H);
    // Positive separate property stays whole. A negative one was partly covered inside T by
    // positive marital property, so only the uncovered rest remains: gg 200 and ee -500 leave
    // -300. When gg is negative too, nothing covered it, and all of ee remains.
    if (ee >= 0)
        r.EnskildEgendom = Percent(ee, H);
    else if (gg >= 0)
        r.EnskildEgendom = Percent(gg + ee < 0 ? gg + ee : 0, H);
    else
        r.EnskildEgendom = Percent(ee, H);
    return r;
}

// One party's shares under adjustment: each party keeps its own.
TShares CalcJamkning(double gg, double ee, double J)
{
    TShares r;
    // With no common net, a positive marital net stays with its owner as a share, and a negative
    // one stays as remaining debt.
    r.Skiftrasandel = Percent(gg > 0 ? gg : 0, J);
    r.Restskuld = Percent(gg < 0 ? gg : 0, J);
    r.EnskildEgendom = Percent(ee, J);
    return r;
}

struct TParty
{
    TSumma gg, ee, Netto, Underskott, SummaNetto, Skiftrasandel, Restskuld, EnskildEgendom, SkaHa;
};

// Lists the first party, then the second, so the loops below handle both with one body.
constexpr TParty Parties[2] = {
    {ggSummaP1, eeSummaP1, ggNettoP1, eeUnderskottP1, SummaNettoP1, SkiftrasandelP1, RestskuldP1,
     EnskildEgendomP1, SkaHaP1},
    {ggSummaP2, eeSummaP2, ggNettoP2, eeUnderskottP2, SummaNettoP2, SkiftrasandelP2, RestskuldP2,
     EnskildEgendomP2, SkaHaP2},
};

} // namespace

void CalculateRegel(TSumArray& s, int Regel, int JamkningProcent)
{
    // Relies on ggNettoP1 through SkaHaP2 being the contiguous entries 15-29 of TSumma.
    for (int i = ggNettoP1; i <= SkaHaP2; ++i)
        s[i] = 0;

    double H, J;
    // Rule 2 splits by JamkningProcent clamped to 0-100, so 30 gives J 30 and H 70. A rule outside
    // 0-2 also takes the else branch.
    if (Regel == 0) {
        H = 100;
        J = 0;
    } else if (Regel == 1) {
        H = 0;
        J = 100;
    } else {
        J = std::clamp(JamkningProcent, 0, 100);
        H = 100 - J;
    }

    // The common net T: each party's marital property, after it has covered a deficit of that party's
    // separate property. Under adjustment nothing is divided, so it stays 0.
    double T = 0;
    if (Regel != 1) {
        for (const TParty& p : Parties) {
            const double gg = s[p.gg];
            const double ee = s[p.ee];
            // Only a party with negative separate property gets Netto, Underskott and SummaNetto;
            // for the other party these stay at the cleared 0. With gg 200 and ee -500 the net is
            // 200, SummaNetto is 0, and nothing is added to T.
            if (ee < 0) {
                const double net = gg > 0 ? gg : 0;
                s[p.Netto] = net;
                s[p.Underskott] = ee;
                s[p.SummaNetto] = net + ee > 0 ? net + ee : 0;
                T += s[p.SummaNetto];
            } else {
                T += gg > 0 ? gg : 0;
            }
        }
        s[SummaNetto] = T;
    }

    // Only the displayed nets are scaled to H. T was taken before this and stays unscaled, because
    // CalcHuvudregel applies H itself.
    if (Regel == 2) {
        for (TSumma e :
             {ggNettoP1, eeUnderskottP1, SummaNettoP1, ggNettoP2, eeUnderskottP2, SummaNettoP2, SummaNetto})
            s[e] = Percent(s[e], H);
    }

    if (Regel >= 0 && Regel <= 2) {
        for (const TParty& p : Parties) {
            const double gg = s[p.gg];
            const double ee = s[p.ee];
            // shares starts at zero, so rule 1 counts only the adjustment part and rule 0 only the
            // main-rule part.
            TShares shares;
            if (Regel != 1)
                shares = CalcHuvudregel(T, gg, ee, H);
            if (Regel != 0) {
                const TShares adj = CalcJamkning(gg, ee, J);
                shares.Skiftrasandel += adj.Skiftrasandel;
                shares.Restskuld += adj.Restskuld;
                shares.EnskildEgendom += adj.EnskildEgendom;
            }
            s[p.Skiftrasandel] = shares.Skiftrasandel;
            s[p.Restskuld] = shares.Restskuld;
            s[p.EnskildEgendom] = shares.EnskildEgendom;
        }
    }

    for (const TParty& p : Parties)
        s[p.SkaHa] = s[p.Skiftrasandel] + s[p.Restskuld] + s[p.EnskildEgendom];
}
