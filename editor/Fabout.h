#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The About window: the program's picture, name and version, and four lines of facts about the
// installation that can be copied in one step, for instance into a support request. A plain
// window: it always opens centred on the screen at its designed size.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* AOwner = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* AppImage = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* HarnokLabelApp = nullptr;
    QLabel* LabelVersion = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* ButtonOK = nullptr;

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitMemoToLines();
    void Grow(int grow);

    // The program file's version, or "no info" when the program carries none.
    QString GetFileVersion();
};
