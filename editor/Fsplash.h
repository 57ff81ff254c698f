#pragma once

#include <QWidget>

class QLabel;

// The window shown while the program loads: the program picture, its name and one line under it.
class TFormSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFormSplash(QWidget* owner = nullptr);

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* SplashImage = nullptr;
    QLabel* AppLabelName = nullptr;
    QLabel* Label2 = nullptr;
};

extern TFormSplash* FormSplash;

// Registers the program's pictures (":/skiftra/..."); safe to call more than once.
void InitProgramPictures();
// Creates FormSplash, shows it and paints it at once, so that it stands while the rest loads.
void ShowSplash();
// Releases FormSplash.
void ReleaseSplash();
