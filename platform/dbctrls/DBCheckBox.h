#pragma once

#include "platform/dbctrls/DBControl.h"

#include <QCheckBox>
#include <QString>

// A check box bound to one field: ticked stores ValueChecked ("1"), not ticked ValueUnchecked
// ("0"). A click puts the record into editing (a record that cannot be edited keeps the box as it
// is) and the state reaches the field when the box is left or the record is posted.
class TDBCheckBox : public QCheckBox, public TDBFieldControl
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)

public:
    explicit TDBCheckBox(QWidget* owner = nullptr);
    explicit TDBCheckBox(const QString& caption, QWidget* owner = nullptr);

    QString ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString& value);
    QString ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString& value);

signals:
    // The box changed its state, by the user's click or because the field's value changed.
    void OnClick();

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DataChange() override;
    void UpdateData() override;

    QString FValueChecked = QStringLiteral("1");
    QString FValueUnchecked = QStringLiteral("0");
};
