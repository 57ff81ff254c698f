/*
 * Connects one dataset to any number of data links and fans the dataset's events out to them. The
 * source registers itself with its dataset through AddDataSource and RemoveDataSource, and links
 * join or leave its list through SetDataSource. DataEvent turns each dataset event into calls on
 * the links' virtual hooks and then raises the source's own handlers. Every fan-out walks a copy
 * of the link list and skips links that left meanwhile, because a link's callback may attach or
 * detach links. FState caches the last seen state so that a change of activity can be told apart
 * from a change between active states.
 */
#include "platform/data/DataSource.h"

#include "platform/data/DataSet.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::~TDataSource()
{
    // The dataset is told first, so no event reaches this source while its links are being
    // released.
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    // The list is copied and cleared, and each link's pointer is nulled directly. A link destroyed
    // later then never calls RemoveLink on this gone source, and its ActiveChanged sees no
    // dataset.
    const auto links = FLinks;
    FLinks.clear();
    for (TDataLink* link : links) {
        link->FDataSource = nullptr;
        link->ActiveChanged();
        link->UpdateEditing();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AddDataSource(this);
    // Refreshed here so the next deUpdateState compares against the new dataset's state, not the
    // old one's.
    FState = State();
    NotifyActiveChanged();
    if (OnStateChange)
        OnStateChange(this);
}

TDataSetState TDataSource::State() const
{
    return FDataSet ? FDataSet->State() : dsInactive;
}

void TDataSource::Edit()
{
    // Only a browsing dataset is switched; one that is inactive, already editing or inserting is
    // left alone.
    if (FAutoEdit && FDataSet && FDataSet->State() == dsBrowse)
        FDataSet->Edit();
}

void TDataSource::NotifyActiveChanged()
{
    const auto links = FLinks;
    for (TDataLink* link : links) {
        // Skips a link that an earlier link's callback removed.
        if (std::find(FLinks.begin(), FLinks.end(), link) == FLinks.end())
            continue;
        link->ActiveChanged();
        link->UpdateEditing();
    }
}

// Called while the dataset itself is going away, so RemoveDataSource is not called back and
// OnStateChange is not raised.
void TDataSource::DataSetDestroyed()
{
    FDataSet = nullptr;
    FState = dsInactive;
    NotifyActiveChanged();
}

void TDataSource::AddLink(TDataLink* link)
{
    // A link added twice is kept once.
    if (std::find(FLinks.begin(), FLinks.end(), link) == FLinks.end())
        FLinks.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link)
{
    FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
}

void TDataSource::DataEvent(TDataEvent event, TField* field)
{
    const auto links = FLinks;
    const auto forEachLink = [&](auto&& call) {
        for (TDataLink* link : links)
            if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
                call(link);
    };
    switch (event) {
    case deUpdateState: {
        const TDataSetState state = State();
        // True only when crossing the inactive boundary. For example, dsBrowse to dsEdit only
        // refreshes editing, while dsInactive to dsBrowse also calls ActiveChanged.
        const bool activeChanged = (FState == dsInactive) != (state == dsInactive);
        FState = state;
        forEachLink([&](TDataLink* link) {
            if (activeChanged)
                link->ActiveChanged();
            link->UpdateEditing();
        });
        if (OnStateChange)
            OnStateChange(this);
        // State changes return early and never raise OnDataChange.
        return;
    }
    case deFieldChange:
        forEachLink([&](TDataLink* link) { link->RecordChanged(field); });
        break;
    case deRecordChange:
        forEachLink([&](TDataLink* link) { link->RecordChanged(nullptr); });
        break;
    case deDataSetChange:
        forEachLink([&](TDataLink* link) { link->DataSetChanged(); });
        break;
    case deDataSetScroll:
        forEachLink([&](TDataLink* link) { link->DataSetScrolled(); });
        break;
    case deLayoutChange:
        forEachLink([&](TDataLink* link) { link->LayoutChanged(); });
        break;
    case deUpdateRecord:
        forEachLink([&](TDataLink* link) { link->UpdateRecord(); });
        if (OnUpdateData)
            OnUpdateData(this);
        return;
    case deCheckBrowseMode:
        forEachLink([&](TDataLink* link) { link->CheckBrowseMode(); });
        return;
    }
    // Only field, record, dataset, scroll and layout changes get here; the field is passed on only
    // for a field change.
    if (OnDataChange)
        OnDataChange(this, event == deFieldChange ? field : nullptr);
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = source;
    if (FDataSource)
        FDataSource->AddLink(this);
    // Runs even when the new source is null, so the link shows the detached state.
    ActiveChanged();
    UpdateEditing();
}

TDataSet* TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    const TDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active();
}

void TDataLink::SetReadOnly(bool value)
{
    FReadOnly = value;
    UpdateEditing();
}

void TDataLink::UpdateEditing()
{
    const TDataSet* dataSet = DataSet();
    // Editing needs both an edit or insert state and the link's own CanEdit.
    const bool editing = dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert) && CanEdit();
    if (editing == FEditing)
        return;
    FEditing = editing;
    EditingChanged();
}

bool TDataLink::Edit()
{
    // Edit may leave the state unchanged (AutoEdit off, or not browsing), so the result is read
    // back from FEditing.
    if (CanEdit() && FDataSource)
        FDataSource->Edit();
    UpdateEditing();
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    // A write may run a field handler that posts, which asks every link to write again.
    if (FUpdating)
        return;
    // The guard is reset on both the normal and the exception path, so a failed write does not
    // block later ones.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

// ---------------------------------------------------------------------------------------------
// TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& fieldName)
{
    if (fieldName == FFieldName)
        return;
    FFieldName = fieldName;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TField* field = nullptr;
    // The field is looked up only on an open dataset with a non-empty name; otherwise it stays
    // null.
    if (Active() && !FFieldName.isEmpty())
        field = DataSet()->FindField(FFieldName);
    FField = field;
    UpdateEditing();
    // Makes the control show the value again and clears FModified.
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && FField && FField->CanModify();
}

bool TFieldDataLink::CanEdit() const
{
    return CanModify();
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    // A change to another field is ignored; null means the whole row.
    if (field && field != FField)
        return;
    FModified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateData()
{
    if (!FModified)
        return;
    // Cleared first: the write may post the row, which asks this link to write again.
    FModified = false;
    // Without a field or a handler, the pending change is dropped, since the flag is already
    // cleared.
    if (!FField || !OnUpdateData)
        return;
    try {
        OnUpdateData();
    } catch (...) {
        FModified = true; // the control keeps its value for the next attempt
        throw;
    }
}
