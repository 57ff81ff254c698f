/*
 * Parses an edit-mask string once, in the constructor, into three things: a list of places (digit
 * or literal), the lengths of the digit groups, and which group holds the year, month and day. The
 * other methods only read that layout. EmptyText and TextForDate build the shown text place by
 * place, Read takes a text back with one character per place, and QtInputMask rewrites the places
 * in QLineEdit's syntax. When the mask is not valid, TextForDate shows the empty text and Read
 * reports Invalid.
 */
#include "platform/format/DateEditMask.h"

#include "platform/format/TwoDigitYear.h"

#include <QStringList>

#include <algorithm>

TDateEditMask::TDateEditMask(const QString& mask, const TFormatSettings& fs)
    : FMask(mask), FWindow(fs.TwoDigitYearCenturyWindow)
{
    // The fields after the last two unescaped ";" are the save-literals flag and the blank
    // character.
    QList<qsizetype> semicolons;
    // A backslash skips the next character, so an escaped "\;" does not count as a field
    // separator. In the default mask the semicolons at 11 and 13 leave the body "!0000/00/00", the
    // flag "1" and the blank "_".
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == u'\\')
            ++i;
        else if (mask.at(i) == u';')
            semicolons << i;
    }
    QString body = mask;
    if (semicolons.size() >= 2) {
        const qsizetype before = semicolons.at(semicolons.size() - 2);
        const qsizetype last = semicolons.last();
        body = mask.left(before);
        // Any flag other than exactly "0", an empty one included, keeps the literals in the saved
        // text.
        FSaveLiterals = mask.mid(before + 1, last - before - 1) != QLatin1String("0");
        // An empty last field keeps the default blank "_".
        if (last + 1 < mask.size())
            FBlank = mask.at(last + 1);
    } else if (semicolons.size() == 1) {
        body = mask.left(semicolons.first());
        FSaveLiterals = mask.mid(semicolons.first() + 1) != QLatin1String("0");
    }

    bool known = true;
    bool inGroup = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        TPlace place;
        if (c == u'!' || c == u'>' || c == u'<') {
            continue; // trimming and case do not matter for digits
        } else if (c == u'0' || c == u'9') {
            // Consecutive digit places form one group. A literal ends the group, while "!", "<"
            // and ">" do not. For example, "0000/00/00" gives groups of 4, 2 and 2.
            if (!inGroup) {
                FGroupLength << 0;
                inGroup = true;
            }
            place.Digit = true;
            place.Required = c == u'0';
            place.Group = int(FGroupLength.size() - 1);
            ++FGroupLength.last();
            FPlaces << place;
            continue;
        } else if (c == u'\\' && i + 1 < body.size()) {
            place.Literal = body.at(++i);
        } else if (c == u'/') {
            place.Literal = fs.DateSeparator;
        } else if (c == u':') {
            place.Literal = u':';
        } else if (c.isLetter() || c == u'#' || c == u'_') {
            // Letters, "#" and "_" are kept as literals for display but make the mask invalid.
            known = false;
            place.Literal = c;
        } else {
            place.Literal = c;
        }
        inGroup = false;
        FPlaces << place;
    }

    // The default mask begins with its four-digit year; another mask follows the order of the
    // locale's short date format.
    if (!FGroupLength.isEmpty() && FGroupLength.first() != 4) {
        const QString order = fs.ShortDateFormat.toLower();
        QList<std::pair<qsizetype, TPart>> found;
        const qsizetype y = order.indexOf(u'y');
        const qsizetype m = order.indexOf(u'm');
        const qsizetype d = order.indexOf(u'd');
        if (y >= 0 && m >= 0 && d >= 0) {
            found = {{y, Year}, {m, Month}, {d, Day}};
            std::sort(found.begin(), found.end());
            for (int k = 0; k < 3; ++k)
                FOrder[k] = found.at(k).second;
        }
    }
    FValid = known && FGroupLength.size() == 3;
    for (int k = 0; FValid && k < 3; ++k) {
        const int len = FGroupLength.at(k);
        // A year group may have 1 to 4 digits; month and day groups may have 1 or 2.
        if (len < 1 || len > (FOrder[k] == Year ? 4 : 2))
            FValid = false;
    }
}

bool TDateEditMask::IsDigitPlace(int pos) const
{
    return pos >= 0 && pos < FPlaces.size() && FPlaces.at(pos).Digit;
}

QString TDateEditMask::EmptyText() const
{
    QString text;
    for (const TPlace& p : FPlaces)
        text += p.Digit ? FBlank : p.Literal;
    return text;
}

QString TDateEditMask::TextForDate(const QDate& date) const
{
    if (!FValid || !date.isValid())
        return EmptyText();
    QStringList groups;
    for (int k = 0; k < 3; ++k) {
        int value = 0;
        switch (FOrder[k]) {
        case Year:
            value = FGroupLength.at(k) <= 2 ? date.year() % 100 : date.year();
            break;
        case Month:
            value = date.month();
            break;
        case Day:
            value = date.day();
            break;
        }
        const QString digits = QString::number(value).rightJustified(FGroupLength.at(k), u'0');
        // A value with more digits than its group gets the empty text. For example, year 2024 in a
        // 1-digit group becomes "24", which is too long, and year 12345 does not fit a 4-digit
        // group either.
        if (value < 0 || digits.size() > FGroupLength.at(k))
            return EmptyText();
        groups << digits;
    }
    QString text;
    // used counts the digits of each group already placed, so the places of a group take its
    // digits from left to right.
    QList<int> used(3, 0);
    for (const TPlace& p : FPlaces) {
        if (p.Digit)
            text += groups.at(p.Group).at(used[p.Group]++);
        else
            text += p.Literal;
    }
    return text;
}

TDateEditMask::TReadResult TDateEditMask::Read(const QString& text, QDate& date) const
{
    if (!FValid)
        return TReadResult::Invalid;
    QStringList groups(3);
    bool anyDigit = false;
    bool missing = false;
    bool foreign = false;
    for (qsizetype i = 0; i < FPlaces.size(); ++i) {
        const TPlace& p = FPlaces.at(i);
        if (!p.Digit)
            continue;
        // The text is read at the same index as each place, so it must hold one character per mask
        // place, literals included. Places past the end of a short text count as blank.
        const QChar c = i < text.size() ? text.at(i) : FBlank;
        if (c >= u'0' && c <= u'9') {
            groups[p.Group] += c;
            anyDigit = true;
        } else if (c == FBlank || c == u' ') {
            if (p.Required)
                missing = true;
        } else {
            foreign = true;
        }
    }
    // The order of these checks decides the result. A character that is neither a digit nor blank
    // comes first and gives Invalid. A text with no digit at all is Null. Only then does a blank
    // required place make the text Incomplete.
    if (foreign)
        return TReadResult::Invalid;
    if (!anyDigit)
        return TReadResult::Null;
    if (missing)
        return TReadResult::Incomplete;
    int parts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // A group can only be empty here when all its places are optional and blank.
        if (groups.at(k).isEmpty())
            return TReadResult::Incomplete;
        int value = groups.at(k).toInt();
        // The choice goes by the digits actually typed. For example, "0024" in a 4-digit group
        // reads as year 24, while "24" in a 2-digit group goes through the century window.
        if (FOrder[k] == Year && groups.at(k).size() <= 2)
            value = ExpandTwoDigitYear(value, FWindow, QDate::currentDate().year());
        parts[FOrder[k]] = value;
    }
    const QDate d(parts[Year], parts[Month], parts[Day]);
    // Year 0 is refused, as is any date QDate does not accept, such as 2023-02-30.
    if (parts[Year] < 1 || !d.isValid())
        return TReadResult::Invalid;
    date = d;
    return TReadResult::Date;
}

QString TDateEditMask::QtInputMask() const
{
    QString mask;
    for (const TPlace& p : FPlaces) {
        if (p.Digit) {
            // QLineEdit uses "9" for a required digit and "0" for an optional one, the reverse of
            // this mask's letters.
            mask += p.Required ? u'9' : u'0';
        } else {
            // Every literal is escaped, so a separator or letter is never taken as a QLineEdit
            // mask character.
            mask += u'\\';
            mask += p.Literal;
        }
    }
    mask += u';';
    mask += FBlank;
    return mask;
}
