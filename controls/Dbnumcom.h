#pragma once

#include "platform/dbctrls/DBControl.h"

#include <QComboBox>
#include <QStringList>

// A drop-down list that picks a coded value of a database field: it shows readable texts (the
// items) while the field stores a parallel list of codes (Values) as its text. Item i stores
// Values[i]; an item without a value stores an empty field (null), and a value without an item
// can never be selected. A choice puts the record into editing and reaches the field when the
// control is left or the record is posted; Esc shows the field's stored item again.
class TDBNumCombo : public QComboBox, public TDBFieldControl
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)

public:
    explicit TDBNumCombo(QWidget* owner = nullptr);

    QStringList Items() const;
    // Replaces the display texts (the codes stay) and shows the field again.
    void SetItems(const QStringList& items);
    QStringList Values() const { return FValues; }
    void SetValues(const QStringList& values);
    // Appends an item and puts its value at the index the item received, so a sorted list keeps
    // the pairs together.
    void Add(const QString& item, const QString& value);

    // Whether Add keeps the items in alphabetical order.
    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted) { FSorted = sorted; }

    // The code of the selected item as a whole number; 0 when nothing is selected, the item has
    // no value, or the value is not a whole number.
    int Value() const;

    void showPopup() override;
    void hidePopup() override;

signals:
    // The user chose an item (not raised when the record moves).
    void OnChange();
    // The control was left and its choice has reached the field.
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void DataChange() override;
    void UpdateData() override;
    bool PopupVisible() const;
    void Activated(int index);

    QStringList FValues;
    bool FSorted = false;
    bool FPopupShown = false;
};
