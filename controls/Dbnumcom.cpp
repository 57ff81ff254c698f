#include "controls/Dbnumcom.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

TDBNumCombo::TDBNumCombo(QWidget* owner) : QComboBox(owner), TDBFieldControl(this)
{
    // The list style lets the user only pick, so there is no inner edit to lock while browsing.
    setEditable(false);
    setMaxVisibleItems(8);
    // The wheel neither focuses the list nor steps it while the user is elsewhere: scrolling a page
    // over it must not change a stored code.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, &TDBNumCombo::Activated);
    DataChange();
}

QStringList TDBNumCombo::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TDBNumCombo::SetItems(const QStringList& items)
{
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    DataChange();
}

void TDBNumCombo::SetValues(const QStringList& values)
{
    FValues = values;
    DataChange();
}

void TDBNumCombo::Add(const QString& item, const QString& value)
{
    int index = count();
    if (FSorted) {
        QCollator collator{QLocale(QLocale::Swedish, QLocale::Sweden)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        index = 0;
        while (index < count() && collator.compare(itemText(index), item) <= 0)
            ++index;
    }
    const QSignalBlocker quiet(this);
    insertItem(index, item);
    // A value list shorter than the item list is padded so that the new value lands at its item;
    // the padding is a null string, unlike an empty value given by the caller.
    while (FValues.size() < index)
        FValues.append(QString());
    FValues.insert(index, value.isNull() ? QStringLiteral("") : value);
}

int TDBNumCombo::Value() const
{
    const int index = currentIndex();
    if (index < 0 || index >= FValues.size())
        return 0;
    bool ok = false;
    const int value = FValues[index].trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

bool TDBNumCombo::PopupVisible() const
{
    return FPopupShown;
}

void TDBNumCombo::DataChange()
{
    if (PopupVisible())
        return;
    TField* field = FDataLink->Field();
    int index = -1;
    if (field) {
        const QString text = field->IsNull() ? QString() : field->AsString();
        for (int i = 0; i < FValues.size(); ++i) {
            // A place that Add padded stands for an item without a value, which is never shown
            // for a field, not even an empty one.
            if (FValues[i].isNull())
                continue;
            if (FValues[i].compare(text, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
        if (index >= count())
            index = -1;
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void TDBNumCombo::UpdateData()
{
    TField* field = FDataLink->Field();
    if (!field)
        return;
    const int index = currentIndex();
    if (index < 0 || index >= FValues.size())
        field->SetAsString(QString());
    else
        field->SetAsString(FValues[index]);
}

void TDBNumCombo::Activated(int)
{
    // A choice on a record that cannot be edited is taken back at once.
    if (!TryEdit(*FDataLink)) {
        if (FPopupShown)
            hidePopup();
        DataChange();
        return;
    }
    emit OnChange();
    FDataLink->Modified();
}

void TDBNumCombo::showPopup()
{
    TryEdit(*FDataLink);
    FPopupShown = true;
    QComboBox::showPopup();
}

void TDBNumCombo::hidePopup()
{
    QComboBox::hidePopup();
    FPopupShown = false;
    if (!FDataLink->Editing())
        DataChange();
}

void TDBNumCombo::keyPressEvent(QKeyEvent* event)
{
    // Every key that reaches the control tries to start editing; a record that cannot be edited
    // keeps its shown item against the keys that step or search the list.
    const bool editing = TryEdit(*FDataLink);
    if (event->key() == Qt::Key_Escape) {
        if (FDataLink->Field())
            FDataLink->Reset();
        event->accept();
        return;
    }
    if (!editing) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            event->accept();
            return;
        default:
            if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
                event->accept();
                return;
            }
        }
    }
    QComboBox::keyPressEvent(event);
}

void TDBNumCombo::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    if (!TryEdit(*FDataLink)) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TDBNumCombo::focusOutEvent(QFocusEvent* event)
{
    if (!IsLeavingReason(event->reason())) {
        QComboBox::focusOutEvent(event);
        return;
    }
    if (!CommitOnLeave(this, *FDataLink))
        return;
    QComboBox::focusOutEvent(event);
    emit OnExit();
}
