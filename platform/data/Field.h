// One column of a dataset's current row, with the attributes that grids and data-aware edits show
// it with.
#pragma once

#include "platform/data/DB.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class TDataSet;

class TField
{
public:
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, int size);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    QString FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    // Position among the dataset's fields, from 0.
    int Index() const { return FIndex; }

    // Presentation.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& value) { FDisplayLabel = value; }
    // Width in characters; without a width of its own the text size, or 10 for other types.
    int DisplayWidth() const;
    void SetDisplayWidth(int value) { FDisplayWidth = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& value) { FDisplayFormat = value; }
    QString EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& value) { FEditFormat = value; }
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString& value) { FEditMask = value; }
    // Bounds of a numeric field; both 0 means none.
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // True when the dataset is open, can be modified, and the field is not read-only.
    bool CanModify() const;

    // Raised after every assignment to the field, also one of the same value. The handler may
    // post the row or move the dataset.
    std::function<void(TField*)> OnChange;

    // Reading the current row; a closed or empty dataset reads as null.
    bool IsNull() const;
    QVariant Value() const;       // null: an invalid QVariant
    qint32 AsInteger() const;     // null 0; a float rounds half to even
    double AsFloat() const;       // null 0
    QString AsString() const;     // null ""; numbers in the locale's general form
    QDateTime AsDateTime() const; // null: an invalid QDateTime
    // Through the display format ("#,##0" for amounts, "yyyy-mm-dd" for dates).
    QString DisplayText() const;
    // Through the edit format: what an edit shows while the value is edited.
    QString Text() const;

    // Writing the current row; the dataset must be editing or inserting. Every value is converted
    // to the field's type; one that does not convert raises EDatabaseError and changes nothing.
    // Empty text makes any field null.
    void SetValue(const QVariant& value);
    void Clear();
    void SetAsInteger(qint32 value);
    void SetAsFloat(double value);
    void SetAsString(const QString& value);
    void SetAsDateTime(const QDateTime& value);
    // Reads typed text: numbers with the locale's decimal separator, dates in the locale's short
    // form or as ISO text.
    void SetText(const QString& value);

    // The display or edit text of a raw value of this field (another row's, for a grid).
    QString FormatValue(const QVariant& raw, bool display) const;
    // Converts a value to what this field stores; raises EDatabaseError when it does not convert.
    // A text is cut to the field's size, or to room when that is larger.
    QVariant ConvertValue(const QVariant& value, qsizetype room = 0) const;

private:
    friend class TDataSet;
    QVariant Raw() const;
    [[noreturn]] void InvalidValue(const QString& text, const QString& kind) const;
    void CheckRange(double value) const;

    TDataSet* FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    int FIndex = -1;
    QString FDisplayLabel;
    int FDisplayWidth = 0;
    bool FVisible = true;
    QString FDisplayFormat;
    QString FEditFormat;
    QString FEditMask;
    double FMinValue = 0;
    double FMaxValue = 0;
    bool FReadOnly = false;
};

// Formats a date and time with a format of the "yyyy-mm-dd hh:nn:ss" kind: y, m, d, h, n (minutes)
// and s repeated for the digits, "/" the locale's date separator, quoted text as it stands; "mm"
// right after an hour means minutes.
QString FormatDateTimeText(const QString& format, const QDateTime& value);
// The locale's short date, followed by the time of day when one is set.
QString DateTimeToText(const QDateTime& value);
