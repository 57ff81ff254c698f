#pragma once

#include "casedb/Summa.h"

class QString;
class QWidget;
class TDataSource;

// What the main window asks of the pages it shows through the navigation tree. A page that is
// not there yet leaves its place empty, and the window asks nothing of it.
class TPageFrame
{
public:
    virtual ~TPageFrame() = default;

    // The page has become the one shown: it refreshes what it shows.
    virtual void ShowFrame() {}
    // The parties' call names N1 and N2 with the relation's two prefixes, for the page's captions
    // and owner lists.
    virtual void PartyNamesChanged(const QString& /*N1*/, const QString& /*N2*/, const QString& /*First*/,
                                   const QString& /*Second*/)
    {}
    // F6 while a control of the page has the focus: true when the page has moved the focus within
    // itself, and the window then leaves the key alone.
    virtual bool FocusNextPane() { return false; }
    // Every save of the case: the page stores what it keeps outside the tables.
    virtual void SaveChanges() {}
    // No case is open any more: what the page kept and did not store belongs to no case.
    virtual void DiscardChanges() {}
};

// The asset or debt page: one list, filtered by the node chosen in the tree, whose rows the
// record navigator and the row commands work on.
class TListFrame : public TPageFrame
{
public:
    using TPageFrame::ShowFrame;
    // Shows the list of one class (or all of them) and its sum.
    virtual void ShowFrame(TSumma Sum) = 0;
    // The data source of the list, which the navigator binds to.
    virtual TDataSource* ListDataSource() const = 0;
    // The grid that shows the list.
    virtual QWidget* ListGrid() const = 0;
};
