#pragma once

#include <QCheckBox>
#include <QString>

#include <memory>

class TDataSource;
class TField;
class TFieldDataLink;

// A check box bound to one field: ticked stores ValueChecked ("1"), not ticked ValueUnchecked
// ("0"). A click puts the record into editing (a record that cannot be edited keeps the box as it
// is) and the state reaches the field when the box is left or the record is posted.
class TDBCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)

public:
    explicit TDBCheckBox(QWidget* owner = nullptr);
    explicit TDBCheckBox(const QString& caption, QWidget* owner = nullptr);
    ~TDBCheckBox() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& name);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    TField* Field() const;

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
    void DataChange();
    void UpdateData();

    std::unique_ptr<TFieldDataLink> FDataLink;
    QString FValueChecked = QStringLiteral("1");
    QString FValueUnchecked = QStringLiteral("0");
};
