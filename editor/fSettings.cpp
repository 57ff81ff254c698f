/*
 * Shows the settings dialog: four tabs whose controls sit at fixed pixel positions. The controls
 * are loaded from AppSettings each time the program shows the dialog, and only OK writes them
 * back; Cancel rejects with nothing stored. TOwnerDrawComboBox passes both the closed box and each
 * popup item, through its delegate, to an OnDrawItem callback, which the font list uses to draw
 * each family in its own face. The three folder buttons open a directory picker that fills the
 * edit beside them.
 */
#include "editor/fSettings.h"

#include "controls/Numedit.h"
#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Dialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The form is 353 pixels square; the tab control inside it is 353 − 16 = 337 wide.
constexpr int ClientSize = 353;
// The right end of the headings' lines and of the widest controls on a page.
constexpr int PageRight = 318;

// Set on the form, so every control and tab inherits the 11-pixel Tahoma.
QFont Tahoma11()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

// A label shows a doubled ampersand as one, as the buttons and check boxes do by themselves.
QString LabelText(const char* caption)
{
    // For example, "Sidhuvud && sidfot" becomes "Sidhuvud & sidfot".
    return QString::fromUtf8(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QLabel* MakeLabel(QWidget* page, const char* caption, int x, int y, int width = 100)
{
    auto* label = new QLabel(LabelText(caption), page);
    // Labels are 16 pixels high and 100 wide unless a width is given.
    label->setGeometry(x, y, width, 16);
    return label;
}

// A heading: its text followed by a horizontal line to the page's right side.
QLabel* MakeHeading(QWidget* page, const char* caption, int y, QFrame** line = nullptr)
{
    auto* label = new QLabel(LabelText(caption), page);
    // The label is sized to its text, so the rule can start 6 pixels past it. A 50-pixel label
    // gives left = 64 and a rule 318 − 64 = 254 wide, 3 pixels high, centred on the text.
    label->adjustSize();
    label->move(8, y);
    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    const int left = 8 + label->width() + 6;
    rule->setGeometry(left, y + label->height() / 2 - 1, PageRight - left, 3);
    // The optional out parameter lets a caller hide the rule together with its heading.
    if (line)
        *line = rule;
    return label;
}

QComboBox* MakeList(QWidget* page, const char* name, const QStringList& items, int x, int y)
{
    auto* box = new QComboBox(page);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    // Every list ends at PageRight; a list at x = 120 is 198 wide.
    box->setGeometry(x, y, PageRight - x, 21);
    return box;
}

QLineEdit* MakeEdit(QWidget* page, const char* name, int x, int y, int width)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, width, 21);
    return edit;
}

// Draws the popup's items through the list's own drawing.
class TOwnerDrawDelegate : public QStyledItemDelegate
{
public:
    // Parented to the box, so it is deleted with it; Box is never null.
    explicit TOwnerDrawDelegate(TOwnerDrawComboBox* box) : QStyledItemDelegate(box), Box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Without a callback the standard item drawing is used.
        if (!Box->OnDrawItem)
            return QStyledItemDelegate::paint(painter, option, index);
        // The painter is prepared with the highlight or base brush and the matching pen, so the
        // callback only has to fill and draw. save/restore keeps the callback's font change from
        // leaking to the next item.
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(Box->font());
        painter->setBrush(option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        Box->OnDrawItem(*painter, index.row(), option.rect, selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every item has the height of the list's own font, whatever font it is drawn in.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height is the line height of the list's font plus 2 pixels.
        size.setHeight(Box->fontMetrics().height() + 2);
        return size;
    }

private:
    TOwnerDrawComboBox* Box;
};

} // namespace

TOwnerDrawComboBox::TOwnerDrawComboBox(QWidget* owner) : QComboBox(owner)
{
    setItemDelegate(new TOwnerDrawDelegate(this));
}

void TOwnerDrawComboBox::paintEvent(QPaintEvent* event)
{
    // With a callback, the frame and arrow are drawn with the current text and icon cleared. The
    // callback then draws the current item into the edit-field rectangle; "selected" here means
    // the box has focus.
    if (!OnDrawItem)
        return QComboBox::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const bool selected = hasFocus();
    painter.setBrush(palette().brush(selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(font());
    // currentIndex() is −1 when nothing is chosen; the callback must accept that.
    OnDrawItem(painter, currentIndex(), field, selected);
}

TFormSettings::TFormSettings(QWidget* AOwner) : TFormEx(AOwner)
{
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Inställningar"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(Tahoma11());
    setFixedSize(ClientSize, ClientSize);
    SetHelpContext(this, 26);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The tab control fills the form down to y = 312, leaving the button row at y = 320.
    PageControl->setGeometry(8, 8, ClientSize - 16, 304);
    CreateGeneralPage();
    CreateWordProcessorPage();
    CreatePathsPage();
    CreatePrintPage();

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // The three 75-pixel buttons at x 110, 190 and 270 end at 345, which is 8 pixels from the
    // right edge.
    ButtonOK->setGeometry(110, 320, 75, 25);
    ButtonOK->setDefault(true);
    // A click leaves the focus where it is: the amount being typed is checked by OK itself, once.
    ButtonOK->setFocusPolicy(Qt::TabFocus);
    // A settings file that cannot be written is reported by the application's handler here, rather
    // than thrown through the button's own code; the dialog stays open.
    connect(ButtonOK, &QPushButton::clicked, this,
            [this] { TApplication::Guarded([this] { ButtonOKClick(); }); });
    ButtonCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(190, 320, 75, 25);
    // Cancel writes nothing; the next show reloads the stored values.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    ButtonHelp = new QPushButton(QStringLiteral("&Hjälp"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(270, 320, 75, 25);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormSettings::ButtonHelpClick);
}

void TFormSettings::CreateGeneralPage()
{
    // Created without a parent; addTab makes the tab widget its parent.
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl->addTab(TabSheet1, QStringLiteral("&Allmänt"));

    MakeHeading(TabSheet1, "Allmänt", 8);
    MakeLabel(TabSheet1, "Basbelopp:", 16, 34);
    EditBasbelopp = new TNumericEdit(TabSheet1);
    EditBasbelopp->setObjectName(QStringLiteral("EditBasbelopp"));
    EditBasbelopp->SetDisplayFormat(QStringLiteral(",0"));
    EditBasbelopp->setGeometry(120, 30, 90, 21);

    MakeHeading(TabSheet1, "Fönsterhantering", 64);
    MakeLabel(TabSheet1, "Placering:", 16, 90);
    // The item index is stored as the dialog position, so the order of these items must not
    // change.
    ComboBoxPos = MakeList(TabSheet1, "ComboBoxPos",
                           {QStringLiteral("Standard"), QStringLiteral("Mitt på skärmen"),
                            QStringLiteral("Mitt på huvudfönstret")},
                           120, 86);

    MakeHeading(TabSheet1, "Enter", 120);
    CheckBoxEnter = new QCheckBox(QStringLiteral("Enter fungerar som Tab i inmatningsfält"), TabSheet1);
    CheckBoxEnter->setObjectName(QStringLiteral("CheckBoxEnter"));
    CheckBoxEnter->setGeometry(16, 140, PageRight - 16, 20);

    MakeHeading(TabSheet1, "Zoom", 172);
    MakeLabel(TabSheet1, "Dialoger:", 16, 198);
    ComboBoxZoomDlg =
        MakeList(TabSheet1, "ComboBoxZoomDlg", {QStringLiteral("Normal"), QStringLiteral("Stor")}, 120, 194);
}

void TFormSettings::CreateWordProcessorPage()
{
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl->addTab(TabSheet2, QStringLiteral("&Ordbehandling"));

    MakeHeading(TabSheet2, "Ordbehandlare", 8);
    // All three buttons share TabSheet2 as parent, which makes them one exclusive group.
    auto radio = [this](const char* name, const QString& caption, int y) {
        auto* button = new QRadioButton(caption, TabSheet2);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(16, y, 200, 20);
        return button;
    };
    Pennix = radio("Pennix", QStringLiteral("Pennix"), 28);
    MSWord = radio("MSWord", QStringLiteral("MS Word"), 50);
    Other = radio("Other", QStringLiteral("Annan"), 72);
    // Indented to x = 34 so it sits under the "Annan" button.
    EditOther = MakeEdit(TabSheet2, "EditOther", 34, 94, PageRight - 34);

    MakeHeading(TabSheet2, "Sidhuvud && sidfot", 128);
    CheckBoxHeaderFooter = new QCheckBox(QStringLiteral("Använd Sidhuvud && Sidfot"), TabSheet2);
    CheckBoxHeaderFooter->setObjectName(QStringLiteral("CheckBoxHeaderFooter"));
    CheckBoxHeaderFooter->setGeometry(16, 148, PageRight - 16, 20);

    // Kept for the word-processor hand-off; it has no visible place on the page.
    QFrame* line = nullptr;
    LabelWordMall = MakeHeading(TabSheet2, "Wordmall", 176, &line);
    LabelWordMall->setObjectName(QStringLiteral("LabelWordMall"));
    // Heading and rule are hidden, but EditWordMall is still loaded in FormShow and saved in
    // ButtonOKClick.
    LabelWordMall->hide();
    line->hide();
    EditWordMall = MakeEdit(TabSheet2, "EditWordMall", 16, 196, PageRight - 16);
    EditWordMall->hide();

    LabelTips =
        new QLabel(LabelText("Tips: Under menyn Verktyg finner du Mallar. Ett verktyg för att handera "
                             "dina mallar samt Sidhuvud && Sidfot."),
                   TabSheet2);
    LabelTips->setObjectName(QStringLiteral("LabelTips"));
    LabelTips->setWordWrap(true);
    LabelTips->setStyleSheet(QStringLiteral("color: #808080;"));
    LabelTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The tip takes y = 184, the space the hidden Wordmall heading and edit would otherwise use.
    LabelTips->setGeometry(16, 184, PageRight - 16, 48);
}

void TFormSettings::CreatePathsPage()
{
    TabSheet3 = new QWidget();
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl->addTab(TabSheet3, QStringLiteral("&Sökvägar"));

    MakeHeading(TabSheet3, "Sökvägar", 8);
    // The same icon is used for all three folder buttons.
    const QIcon folder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    auto row = [&](const char* caption, const char* editName, const char* buttonName, int y, QLineEdit*& edit,
                   QToolButton*& button) {
        MakeLabel(TabSheet3, caption, 16, y, 200);
        edit = MakeEdit(TabSheet3, editName, 16, y + 16, PageRight - 16 - 27);
        button = new QToolButton(TabSheet3);
        button->setObjectName(QLatin1String(buttonName));
        button->setIcon(folder);
        button->setGeometry(PageRight - 23, y + 16, 23, 21);
    };
    row("Skiftraar:", "EditDB", "BitBtn1", 30, EditDB, BitBtn1);
    row("Mina mallar:", "EditMinaMallar", "BitBtn2", 76, EditMinaMallar, BitBtn2);
    row("Temporärfiler:", "EditTmp", "BitBtn3", 122, EditTmp, BitBtn3);
    connect(BitBtn1, &QToolButton::clicked, this, &TFormSettings::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &TFormSettings::BitBtn2Click);
    connect(BitBtn3, &QToolButton::clicked, this, &TFormSettings::BitBtn3Click);

    // The program's own template folder cannot be configured; shown to nobody.
    LabelMallar = MakeLabel(TabSheet3, "Program mallar:", 16, 168, 200);
    LabelMallar->hide();
    EditMallar = MakeEdit(TabSheet3, "EditMallar", 16, 184, PageRight - 16);
    // Read-only and disabled; FormShow fills it, but OK never stores it.
    EditMallar->setReadOnly(true);
    EditMallar->setEnabled(false);
    EditMallar->hide();
}

void TFormSettings::CreatePrintPage()
{
    TabSheet4 = new QWidget();
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl->addTab(TabSheet4, QStringLiteral("&Utskrifter"));

    MakeHeading(TabSheet4, "Dokument generering", 8);
    MakeLabel(TabSheet4, "Belopp:", 16, 34);
    ComboBoxNumberFormat =
        MakeList(TabSheet4, "ComboBoxNumberFormat",
                 {QStringLiteral("Utan ören (1 000)"), QStringLiteral("Med ören (1 000,00)")}, 120, 30);
    MakeLabel(TabSheet4, "Teckensnitt:", 16, 66);
    // Owner-drawn so each font name can be previewed in its own face.
    ComboBoxFont = new TOwnerDrawComboBox(TabSheet4);
    ComboBoxFont->setObjectName(QStringLiteral("ComboBoxFont"));
    ComboBoxFont->setGeometry(120, 62, PageRight - 120, 21);
    ComboBoxFont->setMaxVisibleItems(12);
    ComboBoxFont->OnDrawItem = [this](QPainter& Canvas, int Index, const QRect& Rect, bool Selected) {
        ComboBoxFontDrawItem(Canvas, Index, Rect, Selected);
    };

    LabelFontText =
        new QLabel(QStringLiteral("Välj font om du vill använda annan font än den som mallen är skapad "
                                  "med. Notera att denna ändring gäller för alla utskrifter. Tänk även "
                                  "på att olika teckensnitt varierar i bredd."),
                   TabSheet4);
    LabelFontText->setObjectName(QStringLiteral("LabelFontText"));
    LabelFontText->setWordWrap(true);
    LabelFontText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelFontText->setGeometry(16, 94, PageRight - 16, 64);
}

void TFormSettings::showEvent(QShowEvent* event)
{
    TFormEx::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, do not reload, so edits not yet
    // saved survive them.
    if (!event->spontaneous())
        FormShow();
}

void TFormSettings::FormShow()
{
    // Every show starts on the first tab.
    PageControl->setCurrentIndex(0);

    EditBasbelopp->SetNumber(AppSettings->GetBasbelopp());
    ComboBoxPos->setCurrentIndex(AppSettings->GetDialogPos());
    CheckBoxEnter->setChecked(AppSettings->GetEnterAsTab());
    ComboBoxZoomDlg->setCurrentIndex(AppSettings->GetZoomDlg());

    // A stored number that names no word processor checks none of the three.
    const int wordprocessor = AppSettings->GetWordprocessor();
    for (QRadioButton* button : {Pennix, MSWord, Other}) {
        // An exclusive button cannot be unchecked while it is the checked one, so exclusivity is
        // switched off to clear all three.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    // A stored value such as 5 checks none of them, and OK then leaves the stored value as it is.
    if (wordprocessor == 0)
        Pennix->setChecked(true);
    else if (wordprocessor == 1)
        MSWord->setChecked(true);
    else if (wordprocessor == 2)
        Other->setChecked(true);
    EditOther->setText(AppSettings->GetOther());
    CheckBoxHeaderFooter->setChecked(AppSettings->GetHeaderFooter());
    EditWordMall->setText(AppSettings->GetWordMall());

    EditDB->setText(AppSettings->GetDB());
    EditMinaMallar->setText(AppSettings->GetMinaMallar());
    EditTmp->setText(AppSettings->GetTmp());
    EditMallar->setText(AppSettings->GetMallar());

    // "#,##0.00" contains a '.' and selects "Med ören" (1); "#,##0" selects "Utan ören" (0).
    ComboBoxNumberFormat->setCurrentIndex(AppSettings->GetFloatFormat().contains(QLatin1Char('.')) ? 1 : 0);
    FillFontList();
}

void TFormSettings::FillFontList()
{
    ComboBoxFont->clear();
    // The empty first item stands for "no font chosen" and is stored as an empty string.
    ComboBoxFont->addItem(QString());
    for (const QString& family : QFontDatabase::families()) {
        // Private system families are left out of the list.
        if (!QFontDatabase::isPrivateFamily(family))
            ComboBoxFont->addItem(family);
    }
    const QString stored = AppSettings->GetDocFont();
    if (stored.isEmpty()) {
        ComboBoxFont->setCurrentIndex(0);
        return;
    }
    // A font that is not installed here leaves the list without a choice.
    int chosen = -1;
    // The search starts after the empty item, ignores case, and stops at the first match. With no
    // match the index is −1, and OK then stores an empty font.
    for (int i = 1; i < ComboBoxFont->count() && chosen < 0; ++i) {
        if (ComboBoxFont->itemText(i).compare(stored, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    ComboBoxFont->setCurrentIndex(chosen);
}

void TFormSettings::ComboBoxFontDrawItem(QPainter& Canvas, int Index, const QRect& Rect, bool)
{
    // Guards against the −1 that paintEvent passes when no font is chosen.
    if (Index < 0 || Index >= ComboBoxFont->count())
        return;
    // Fills with the brush the caller set, highlight or base.
    Canvas.fillRect(Rect, Canvas.brush());
    const QString name = ComboBoxFont->itemText(Index);
    QFont font = Canvas.font();
    // Each family is drawn in its own face; the empty item draws no text.
    font.setFamilies({name});
    Canvas.setFont(font);
    Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
}

void TFormSettings::BrowseFolder(QLineEdit* Edit, const QString& Caption)
{
    const QString folder = Dialogs().ExistingDirectory(this, Caption, Edit->text());
    // An empty result is taken as cancelled, and the edit keeps its text.
    if (!folder.isEmpty())
        Edit->setText(folder);
}

void TFormSettings::BitBtn1Click()
{
    BrowseFolder(EditDB, QStringLiteral("Skiftraar"));
}

void TFormSettings::BitBtn2Click()
{
    BrowseFolder(EditMinaMallar, QStringLiteral("Mina mallar"));
}

void TFormSettings::BitBtn3Click()
{
    BrowseFolder(EditTmp, QStringLiteral("Temporärfiler"));
}

void TFormSettings::ButtonOKClick()
{
    // An amount still being typed is checked as leaving its field checks it: a text that is no
    // number keeps the dialog open with the field's own error, instead of being stored as 0.
    if (EditBasbelopp->HasFocus()) {
        // Moving the focus runs the field's own check; if the field keeps the focus, its text was
        // refused, and nothing is stored.
        ButtonOK->setFocus(Qt::TabFocusReason);
        if (EditBasbelopp->HasFocus())
            return;
    }
    AppSettings->SetBasbelopp(EditBasbelopp->GetNumber());
    // Dialogs made from now on take the new placement at once.
    SetFormPosition(ComboBoxPos->currentIndex());
    AppSettings->SetDialogPos(ComboBoxPos->currentIndex());
    AppSettings->SetZoomDlg(ComboBoxZoomDlg->currentIndex());
    AppSettings->SetEnterAsTab(CheckBoxEnter->isChecked());
    // With no button checked, the stored word processor stays as it was.
    if (Pennix->isChecked())
        AppSettings->SetWordprocessor(0);
    else if (MSWord->isChecked())
        AppSettings->SetWordprocessor(1);
    else if (Other->isChecked())
        AppSettings->SetWordprocessor(2);
    AppSettings->SetOther(EditOther->text());
    AppSettings->SetHeaderFooter(CheckBoxHeaderFooter->isChecked());
    // A path shorter than 2 characters, such as "x", is stored as empty.
    AppSettings->SetWordMall(EditWordMall->text().length() >= 2 ? EditWordMall->text() : QString());
    AppSettings->SetDB(EditDB->text());
    AppSettings->SetMinaMallar(EditMinaMallar->text());
    AppSettings->SetTmp(EditTmp->text());
    // Index 0 and 1 write the two patterns that FormShow tells apart by the '.'.
    if (ComboBoxNumberFormat->currentIndex() == 0)
        AppSettings->SetFloatFormat(QStringLiteral("#,##0"));
    else if (ComboBoxNumberFormat->currentIndex() == 1)
        AppSettings->SetFloatFormat(QStringLiteral("#,##0.00"));
    // Index 0 (the empty item) or −1 (a font not installed) stores an empty font.
    AppSettings->SetDocFont(ComboBoxFont->currentIndex() > 0 ? ComboBoxFont->currentText() : QString());
    // The dialog closes only after every setter has returned; one that throws leaves it open
    // through the Guarded handler.
    accept();
}

void TFormSettings::ButtonHelpClick()
{
    // Opens the help topic of the dialog's own help context.
    ShowHelpTopic(GetHelpContext(this));
}
