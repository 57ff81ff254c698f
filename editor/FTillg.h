#pragma once

#include "editor/ListPage.h"

class QPushButton;

// The assets page: the list is read only in its grid, and the current asset can be valued as real
// estate in the property-value dialog.
class TFrameTillg : public TListPage
{
    Q_OBJECT

public:
    explicit TFrameTillg(QWidget* owner = nullptr);

    QPushButton* ButtonAsset = nullptr; // &Fastighet

    void ButtonAssetClick();
};
