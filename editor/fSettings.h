#pragma once

#include "foundation/FormsEx.h"

#include <functional>
#include <QComboBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TNumericEdit;

// A drop-down list whose items, in the list and in the closed field, are drawn by OnDrawItem.
class TOwnerDrawComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TOwnerDrawComboBox(QWidget* owner = nullptr);

    // Draws item Index into Rect; the painter's brush is the background (the selection colour for
    // the selected item) and its pen the matching text colour.
    std::function<void(QPainter& Canvas, int Index, const QRect& Rect, bool Selected)> OnDrawItem;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The settings dialog: each control shows one setting when the dialog opens and writes it back
// when the dialog is closed with OK; Avbryt writes nothing.
class TFormSettings : public TFormEx
{
    Q_OBJECT

public:
    explicit TFormSettings(QWidget* AOwner = nullptr);

    QTabWidget* PageControl = nullptr;
    QWidget* TabSheet1 = nullptr; // Allmänt
    QWidget* TabSheet2 = nullptr; // Ordbehandling
    QWidget* TabSheet3 = nullptr; // Sökvägar
    QWidget* TabSheet4 = nullptr; // Utskrifter

    TNumericEdit* EditBasbelopp = nullptr;
    QComboBox* ComboBoxPos = nullptr;
    QCheckBox* CheckBoxEnter = nullptr;
    QComboBox* ComboBoxZoomDlg = nullptr;

    QRadioButton* Pennix = nullptr;
    QRadioButton* MSWord = nullptr;
    QRadioButton* Other = nullptr;
    QLineEdit* EditOther = nullptr;
    QCheckBox* CheckBoxHeaderFooter = nullptr;
    QLabel* LabelWordMall = nullptr;
    QLineEdit* EditWordMall = nullptr;
    QLabel* LabelTips = nullptr;

    QLineEdit* EditDB = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QLineEdit* EditMinaMallar = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QLineEdit* EditTmp = nullptr;
    QToolButton* BitBtn3 = nullptr;
    QLabel* LabelMallar = nullptr;
    QLineEdit* EditMallar = nullptr;

    QComboBox* ComboBoxNumberFormat = nullptr;
    TOwnerDrawComboBox* ComboBoxFont = nullptr;
    QLabel* LabelFontText = nullptr;

    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

    void FormShow();
    void ComboBoxFontDrawItem(QPainter& Canvas, int Index, const QRect& Rect, bool Selected);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void ButtonOKClick();
    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateGeneralPage();
    void CreateWordProcessorPage();
    void CreatePathsPage();
    void CreatePrintPage();
    void FillFontList();
    // Lets the user pick a folder for Edit, starting at the folder it holds.
    void BrowseFolder(QLineEdit* Edit, const QString& Caption);
};
