#include "editor/fLottDivide.h"

#include "foundation/Global.h"
#include "platform/format/Format.h"

#include <algorithm>
#include <cmath>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Set on a cell's editor once the user has typed in it: the row it edits.
const char* const EditedRow = "editedRow";
const int MaxNameLength = 255;
const int MinParts = 2;
const int MaxParts = 99;

// Reports every keystroke in a cell's editor, not only the text it commits.
class TDivideDelegate : public QStyledItemDelegate
{
public:
    TDivideDelegate(TFormLottDivide* form) : QStyledItemDelegate(form), Form(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int col = index.column();
            const int row = index.row();
            // A part's name goes into the allocation rows' text column, which holds 255 characters.
            if (col == 0)
                line->setMaxLength(MaxNameLength);
            TFormLottDivide* form = Form;
            QObject::connect(line, &QLineEdit::textEdited, form, [form, line, col, row](const QString& text) {
                if (col == 1)
                    line->setProperty(EditedRow, row);
                form->DivideListSetEditText(col, row, text);
            });
        }
        return editor;
    }

private:
    TFormLottDivide* Form;
};

QString WholeNumber(double value)
{
    return FormatFloat(QStringLiteral("#,##0"), value);
}

} // namespace

TFormLottDivide::TFormLottDivide(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLottDivide"));
    setWindowTitle(QStringLiteral("Dela"));
    setFixedSize(373, 230);

    Label1 = new QLabel(QStringLiteral("Antal delar"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label is as wide as its text in the font the dialog has; the number of parts, its arrows
    // and "&Dela" follow it, never over it.
    const QSize label = Label1->sizeHint();
    const int editX = std::max(72, 8 + label.width() + 4);
    Label1->setGeometry(8, 8 + (21 - label.height()) / 2, label.width(), label.height());

    Edit1 = new QLineEdit(QStringLiteral("2"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    Edit1->setGeometry(editX, 8, 36, 21);
    Label1->setBuddy(Edit1);

    UpDownUp = new QToolButton(this);
    UpDownUp->setObjectName(QStringLiteral("UpDown1Up"));
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownUp->setGeometry(editX + 36, 8, 16, 10);
    UpDownUp->setFocusPolicy(Qt::NoFocus);
    UpDownDown = new QToolButton(this);
    UpDownDown->setObjectName(QStringLiteral("UpDown1Down"));
    UpDownDown->setArrowType(Qt::DownArrow);
    UpDownDown->setGeometry(editX + 36, 19, 16, 10);
    UpDownDown->setFocusPolicy(Qt::NoFocus);
    connect(UpDownUp, &QToolButton::clicked, this, [this] { UpDownClick(1); });
    connect(UpDownDown, &QToolButton::clicked, this, [this] { UpDownClick(-1); });

    ButtonDivide = new QPushButton(QStringLiteral("&Dela"), this);
    ButtonDivide->setObjectName(QStringLiteral("ButtonDivide"));
    ButtonDivide->setGeometry(editX + 64, 6, 75, 25);
    ButtonDivide->setDefault(true);
    connect(ButtonDivide, &QPushButton::clicked, this, &TFormLottDivide::ButtonDivideClick);

    DivideList = new QTableWidget(3, 2, this);
    DivideList->setObjectName(QStringLiteral("DivideList"));
    DivideList->setGeometry(8, 40, 357, 145);
    DivideList->horizontalHeader()->hide();
    DivideList->verticalHeader()->hide();
    DivideList->setColumnWidth(0, 238);
    DivideList->setColumnWidth(1, 76);
    DivideList->setShowGrid(true);
    DivideList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DivideList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DivideList->setSelectionMode(QAbstractItemView::SingleSelection);
    DivideList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    auto* delegate = new TDivideDelegate(this);
    DivideList->setItemDelegate(delegate);
    // An edit given up with Esc puts the cell's text back, which the keystrokes before no longer
    // describe: the amounts are checked again as the cells now hold them.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        const QVariant row = editor ? editor->property(EditedRow) : QVariant();
        if (row.isValid())
            DivideListSetEditText(1, row.toInt(), Cell(1, row.toInt()));
    });
    for (int row = 0; row < DivideList->rowCount(); ++row) {
        for (int col = 0; col < 2; ++col)
            SetCell(col, row, QString());
    }
    // A committed edit is checked as well (a paste, or an editor closed by another way than typing).
    connect(DivideList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() > 0)
            DivideListSetEditText(item->column(), item->row(), item->text());
    });

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(128, 197, 75, 25);
    ButtonOK->setEnabled(false);
    ButtonOK->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    ButtonCancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(209, 197, 75, 25);
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    ButtonHelp = new QPushButton(QStringLiteral("&Hjälp"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(290, 197, 75, 25);
    ButtonHelp->setAutoDefault(false);
    SetHelpContext(this, 7);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(7); });

    setTabOrder(Edit1, ButtonDivide);
    setTabOrder(ButtonDivide, DivideList);
    setTabOrder(DivideList, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonHelp);
}

QString TFormLottDivide::Cell(int column, int row) const
{
    const QTableWidgetItem* item = DivideList->item(row, column);
    return item ? item->text() : QString();
}

void TFormLottDivide::SetCell(int column, int row, const QString& text)
{
    const QSignalBlocker quiet(DivideList);
    QTableWidgetItem* item = DivideList->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        DivideList->setItem(row, column, item);
    }
    item->setText(text);
    if (column == 1)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Row 0 is the row being divided: shown, never edited.
    if (row == 0) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().color(QPalette::Button));
    }
}

void TFormLottDivide::UpDownClick(int step)
{
    bool ok = false;
    const int typed = Edit1->text().toInt(&ok);
    if (ok && typed >= MinParts && typed <= MaxParts)
        FPosition = typed;
    FPosition = qBound(MinParts, FPosition + step, MaxParts);
    Edit1->setText(QString::number(FPosition));
}

void TFormLottDivide::ButtonDivideClick()
{
    bool ok = false;
    int n = Edit1->text().toInt(&ok);
    if (!ok || n < MinParts || n > MaxParts) {
        n = MinParts;
        Edit1->setText(QStringLiteral("2"));
    }
    FPosition = n;
    // An open editor writes its text back before the lines are refilled, not into a new line.
    DivideList->setCurrentItem(nullptr);
    DivideList->setRowCount(n + 1);
    const QString share = WholeNumber(Value / n);
    for (int i = 1; i <= n; ++i) {
        SetCell(0, i, Cell(0, 0));
        SetCell(1, i, share);
    }
    ButtonDivide->setDefault(false);
    ButtonOK->setDefault(true);
    ButtonOK->setEnabled(true);
}

bool TFormLottDivide::ReadAmount(const QString& text, double& value)
{
    QString bare = text;
    bare.remove(AppFormatSettings.ThousandSeparator);
    // A no-break space is what the locale writes; a typed ordinary blank means the same to the user.
    if (AppFormatSettings.ThousandSeparator.isSpace())
        bare.remove(QLatin1Char(' '));
    return TryStrToFloat(bare, value);
}

void TFormLottDivide::DivideListSetEditText(int ACol, int ARow, const QString& Value)
{
    if (ACol != 1)
        return;
    double sum = 0;
    for (int row = 1; row < DivideList->rowCount(); ++row) {
        double amount = 0;
        // An amount that cannot be read (an empty cell, a lone minus sign while typing) cannot add up
        // to anything: OK waits until it can.
        if (!ReadAmount(row == ARow ? Value : Cell(1, row), amount)) {
            ButtonOK->setEnabled(false);
            return;
        }
        sum += amount;
    }
    double whole = 0;
    if (!ReadAmount(Cell(1, 0), whole)) {
        ButtonOK->setEnabled(false);
        return;
    }
    // Within one öre either way, counted in whole öre: 0.01 is not exactly a double, and a typed
    // "33 334,01" must not fall outside by a rounding error.
    const qint64 difference = std::llround((whole - sum) * 100);
    ButtonOK->setEnabled(difference >= -1 && difference <= 1);
}

int TFormLottDivide::PartCount() const
{
    return DivideList->rowCount() - 1;
}

QStringList TFormLottDivide::PartNames() const
{
    QStringList names;
    for (int row = 1; row < DivideList->rowCount(); ++row)
        names.append(Cell(0, row));
    return names;
}

QList<double> TFormLottDivide::PartAmounts() const
{
    QList<double> amounts;
    const int n = PartCount();
    if (n <= 0)
        return amounts;
    double shown = 0;
    for (int row = 1; row <= n; ++row) {
        double amount = 0;
        if (!ReadAmount(Cell(1, row), amount))
            amount = Value / n;
        amounts.append(amount);
        shown += amount;
    }
    // Each proposed share is rounded to whole kronor, so unedited lines can miss the row by up to
    // half a krona a line. Those whole kronor are spread a krona a line from the last line back, so
    // that no part strays more than a krona from what it showed (the last besides its rest below one).
    const double rest = Value - shown;
    if (std::abs(rest) >= 1 && std::abs(rest) < 1e15) {
        const qint64 kronor = std::llround(rest);
        const qint64 each = kronor / n;
        const qint64 extra = std::abs(kronor % n);
        for (int i = 0; i < n; ++i)
            amounts[i] += double(each) + (n - 1 - i < extra ? (kronor < 0 ? -1 : 1) : 0);
    }
    // The last part takes what is left below a krona, so that the parts add up exactly to the row.
    double others = 0;
    for (int i = 0; i < n - 1; ++i)
        others += amounts[i];
    amounts[n - 1] = Value - others;
    return amounts;
}
