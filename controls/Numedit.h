#pragma once

#include <QLineEdit>
#include <QString>

// The single-line edit for amounts and other numbers. While it does not have the focus it paints
// its number itself, formatted with DisplayFormat and aligned to the right; while it has the focus
// it shows the bare number for typing. It admits only characters that can belong to a number, Esc
// undoes the typing, and leaving it converts the text, tests the bounds and, on a failure, shows
// ErrorStr and takes the focus back with the typed text selected.
//
// The change signal is QLineEdit::textChanged: it fires whenever the text becomes a different text,
// whether the user typed it or the control set it (entering, leaving, Esc, SetValue, SetNumber,
// SetDisplayFormat). An owner that wants to see or change a typed character before the filter does
// installs an event filter, which Qt runs before keyPressEvent.
class TNumericEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(QString ErrorStr READ ErrorStr WRITE SetErrorStr)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double Value READ GetValue WRITE SetValue)
    Q_PROPERTY(int Number READ GetNumber WRITE SetNumber)

public:
    explicit TNumericEdit(QWidget* owner = nullptr);
    ~TNumericEdit() override;

    QString DisplayFormat() const { return FDisplayFormat; }
    // Stores the format and shows the held number in it at once.
    void SetDisplayFormat(const QString& format);

    QString ErrorStr() const { return FErrorStr; }
    void SetErrorStr(const QString& text) { FErrorStr = text; }

    // The bounds take effect at the next reading of Value and the next leaving of the field.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }

    // While the user types, the typed text converted (0 when it does not convert) and held within
    // the bounds; otherwise the held number. Reading never fails and never touches the text.
    double GetValue();
    // Holds the number and shows it in the display format, whether or not the field has the focus.
    void SetValue(double number);
    // GetValue rounded to a whole number, a half to the even neighbour, clamped to the 32-bit range.
    int GetNumber();
    void SetNumber(int number);

    // Add to or subtract from the held number, not from text being typed, which they replace.
    void Inc(double number);
    void Dec(double number);

    // True from entering the field until it is left with an accepted text.
    bool HasFocus() const { return FHasFocus; }

    // For a command that reads the field while the user is still typing in it: whether the typed
    // text is one that leaving the field would refuse (an empty text is left to the field itself).
    bool TypedTextRefused() const;
    // When the typed text is refused, says so as leaving the field would, in a box captioned
    // caption, keeps the typing selected in the field and returns true.
    bool RefuseTypedText(const QString& caption = QStringLiteral("Error"));
    // Undoes the typing, as Esc does: the field shows the number it held before.
    void DropTypedText();
    int XMargin() const { return FXMargin; }
    int YMargin() const { return FYMargin; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateMargins();
    // The checks of leaving the field; false when the text or the bounds are refused.
    bool AcceptTypedText();
    bool WithinBounds(double number) const;
    void ReportRefused(const QString& caption);
    bool IsAllowedChar(QChar c) const;

    QString FDisplayFormat;
    double FNumber = 0;
    int FMinValue = 0;
    int FMaxValue = 0;
    bool FHasFocus = false;
    int FXMargin = 0;
    int FYMargin = 0;
    QString FErrorStr;
};
