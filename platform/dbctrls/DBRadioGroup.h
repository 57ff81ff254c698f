#pragma once

#include "platform/dbctrls/DBControl.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QRadioButton;
class QVBoxLayout;

// A group of radio buttons bound to one field: button i stores Values[i] (or its caption when
// there are no values). A choice puts the record into editing (a record that cannot be edited
// keeps the choice as it is) and reaches the field when the group is left or the record is posted.
class TDBRadioGroup : public QGroupBox, public TDBFieldControl
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)
    Q_PROPERTY(int ItemIndex READ ItemIndex)

public:
    explicit TDBRadioGroup(QWidget* owner = nullptr);
    explicit TDBRadioGroup(const QString& caption, QWidget* owner = nullptr);

    QStringList Items() const { return FItems; }
    void SetItems(const QStringList& items);
    QStringList Values() const { return FValues; }
    void SetValues(const QStringList& values);

    // The index of the chosen button, -1 for none.
    int ItemIndex() const { return FItemIndex; }
    // The stored value of the chosen button, "" for none.
    QString Value() const { return FValue; }
    QRadioButton* Button(int index) const { return FButtons.value(index); }

signals:
    // The shown choice changed, by the user or because the field's value changed.
    void OnChange();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TDBRadioButton;
    void DataChange() override;
    void UpdateData() override;
    QString ButtonValue(int index) const;
    void ShowIndex(int index);
    void SetTabStop(int index);
    // The next button that can take the focus, going round; nullptr when there is none.
    QRadioButton* NeighbourButton(int index, bool back) const;
    void SetValue(const QString& value);
    // A button asks before it is chosen; false keeps the choice as it is.
    bool CanModify();
    void ButtonChosen(int index);
    void Rebuild();

    QStringList FItems;
    QStringList FValues;
    QList<QRadioButton*> FButtons;
    QVBoxLayout* FLayout = nullptr;
    int FItemIndex = -1;
    QString FValue;
};
