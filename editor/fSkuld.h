#pragma once

#include "editor/ListPage.h"

// The debts page: the list is edited in place in its grid.
class TFrameSkuld : public TListPage
{
    Q_OBJECT

public:
    explicit TFrameSkuld(QWidget* owner = nullptr);
};
