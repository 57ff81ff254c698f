#pragma once

// The edit mask of typed dates, "!0000/00/00;1;_": year, month and day as required digits with
// the locale's date separator between them, the separators kept in the text and "_" in the empty
// places. It gives the text an edit shows for a date and reads a typed text back.
//
// A typed text is read by the mask's own order of year, month and day, whatever order the locale's
// short date format has, so a date typed into the mask is never read with day and month swapped.

#include "platform/format/Format.h"

#include <QDate>
#include <QList>
#include <QString>

inline const QString DefaultDateEditMask = QStringLiteral("!0000/00/00;1;_");

class TDateEditMask
{
public:
    enum class TReadResult
    {
        Date,       // a complete, valid date
        Null,       // every digit place empty: no date
        Incomplete, // some required digits typed, others empty
        Invalid,    // every digit typed, but no such date (or a character that is no digit)
    };

    explicit TDateEditMask(const QString& mask = DefaultDateEditMask,
                           const TFormatSettings& fs = AppFormatSettings);

    // False for a mask with no year, month and day groups or with characters this mask does not
    // know (letters, signs); such a mask reads nothing.
    bool IsValid() const { return FValid; }
    QString Mask() const { return FMask; }
    QChar BlankChar() const { return FBlank; }
    bool SaveLiterals() const { return FSaveLiterals; }
    int Length() const { return int(FPlaces.size()); }
    bool IsDigitPlace(int pos) const;

    // The text of an empty edit: "____-__-__" with the Swedish separator.
    QString EmptyText() const;
    // The text shown for a date; a null or invalid date, or one whose year does not fit the
    // mask, shows the empty text.
    QString TextForDate(const QDate& date) const;
    // Reads a text as an edit under this mask holds it. date is set only for TReadResult::Date.
    TReadResult Read(const QString& text, QDate& date) const;

    // The same mask in QLineEdit's input-mask syntax ("9999-99-99;_" for the default).
    QString QtInputMask() const;

private:
    struct TPlace
    {
        QChar Literal;      // for a literal place
        bool Digit = false; // a digit place
        bool Required = false;
        int Group = -1; // index of the digit group
    };
    enum TPart
    {
        Year,
        Month,
        Day
    };

    QString FMask;
    QList<TPlace> FPlaces;
    QList<int> FGroupLength;
    TPart FOrder[3] = {Year, Month, Day};
    QChar FBlank = u'_';
    bool FSaveLiterals = true;
    bool FValid = false;
    int FWindow = 0;
};
