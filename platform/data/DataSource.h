// The link between a dataset and the controls that show it: a data source per dataset binding,
// and data links through which the controls follow the dataset and write back into it.
#pragma once

#include "platform/data/DB.h"

#include <QString>

#include <functional>
#include <vector>

class QObject;
class TDataSet;
class TDataLink;
class TField;

class TDataSource
{
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    // Whether a control's edit puts the dataset into editing by itself.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    TDataSetState State() const;
    // Starts editing when AutoEdit is set and the dataset is browsing.
    void Edit();

    // The current row or a value changed; field is the changed field, or null for the whole row.
    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnStateChange;
    // The row is about to be written.
    std::function<void(TDataSource*)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field);
    void NotifyActiveChanged();
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void DataSetDestroyed();

    TDataSet* FDataSet = nullptr;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    std::vector<TDataLink*> FLinks;
};

// Base of everything that follows a data source (a grid, a navigator, a field link).
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // True while the dataset is editing or inserting and the link may write.
    bool Editing() const { return FEditing; }
    // Asks the data source to edit; true when the link is editing afterwards.
    bool Edit();
    // Writes what the control holds (through UpdateData).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void UpdateData() {}
    // Whether this link may be editing at all (read-only links never are).
    virtual bool CanEdit() const { return !FReadOnly; }
    void UpdateEditing();

private:
    friend class TDataSource;
    TDataSource* FDataSource = nullptr;
    bool FReadOnly = false;
    bool FEditing = false;
    bool FUpdating = false;
};

// Binds one control to one field of a data source.
class TFieldDataLink : public TDataLink
{
public:
    TFieldDataLink() = default;

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& fieldName);
    // The field while the dataset is open and has it; else null.
    TField* Field() const { return FField; }
    // The control that owns the link.
    QObject* Control() const { return FControl; }
    void SetControl(QObject* control) { FControl = control; }

    // Not read-only, a field, and a dataset whose field can be modified.
    bool CanModify() const;
    // Flags the control's value as changed, to be written by UpdateRecord.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    // Clears the flag and shows the field's value again.
    void Reset();

    // The control shows the field again: the row moved, the value changed, the dataset opened or
    // closed.
    std::function<void()> OnDataChange;
    // The control writes its value into the field.
    std::function<void()> OnUpdateData;
    std::function<void()> OnEditingChange;
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;
    bool CanEdit() const override;

private:
    void UpdateField();
    QString FFieldName;
    TField* FField = nullptr;
    QObject* FControl = nullptr;
    bool FModified = false;
};
