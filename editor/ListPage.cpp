#include "editor/ListPage.h"

#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "controls/Dbnumcom.h"
#include "controls/Numedit.h"
#include "editor/PageBlocks.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/desktop/Application.h"
#include "platform/format/Format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool Editing(const TDataSet* table)
{
    return table->State() == dsEdit || table->State() == dsInsert;
}

// A transaction of its own within whatever the connection runs: the two posts of a halving are
// kept together or both taken back.
class TSavepoint
{
public:
    explicit TSavepoint(TConnection* connection) : Db(connection->Database())
    {
        Db.Execute(QStringLiteral("SAVEPOINT Halving"));
    }
    ~TSavepoint()
    {
        if (Open) {
            try {
                Db.Execute(QStringLiteral("ROLLBACK TO Halving"));
                Db.Execute(QStringLiteral("RELEASE Halving"));
            } catch (...) {
            }
        }
    }
    void Commit()
    {
        Db.Execute(QStringLiteral("RELEASE Halving"));
        Open = false;
    }
    TSavepoint(const TSavepoint&) = delete;
    TSavepoint& operator=(const TSavepoint&) = delete;

private:
    TSqlDatabase& Db;
    bool Open = true;
};

} // namespace

TListPage::TListPage(QWidget* owner, TTable* table, TField* text, TField* amount, const QString& heading,
                     const QString& textLabel, const QString& amountLabel, TSumma whole)
    : QWidget(owner), Table(table), TextField(text), AmountField(amount),
      ClassField(table->FieldByName(QStringLiteral("ESlagID"))),
      IDField(table->FieldByName(QStringLiteral("ID"))), Whole(whole)
{
    DataSource1 = new TDataSource(table);

    auto* layout = new QVBoxLayout(this);
    Heading = PageBlocks::Heading("Heading", heading, this, 13, true);
    layout->addWidget(Heading);

    auto* fields = new QGridLayout;
    DBNumCombo1 = new TDBNumCombo(this);
    DBNumCombo1->setObjectName(QStringLiteral("DBNumCombo1"));
    DBNumCombo1->SetItems({QStringLiteral("gg, P1"), QStringLiteral("ee, P1"), QStringLiteral("gg, P2"),
                           QStringLiteral("ee, P2")});
    DBNumCombo1->SetValues(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    DBNumCombo1->SetDataSource(DataSource1);
    DBNumCombo1->SetDataField(QStringLiteral("ESlagID"));
    DBEdit1 = new TDBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(DataSource1);
    DBEdit1->SetDataField(text->FieldName());
    DBEdit2 = new TDBEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataSource(DataSource1);
    DBEdit2->SetDataField(amount->FieldName());
    fields->addWidget(new QLabel(QStringLiteral("Egendomsslag"), this), 0, 0);
    fields->addWidget(DBNumCombo1, 0, 1);
    fields->addWidget(new QLabel(textLabel, this), 1, 0);
    fields->addWidget(DBEdit1, 1, 1);
    fields->addWidget(new QLabel(amountLabel, this), 2, 0);
    fields->addWidget(DBEdit2, 2, 1);
    fields->setColumnMinimumWidth(1, 300);
    fields->setColumnStretch(2, 1);
    layout->addLayout(fields);

    ButtonRow = new QHBoxLayout;
    ButtonDivide = new QPushButton(QStringLiteral("&Dela i 2"), this);
    ButtonDivide->setObjectName(QStringLiteral("ButtonDivide"));
    ButtonRow->addWidget(ButtonDivide);
    ButtonRow->addStretch();
    layout->addLayout(ButtonRow);

    DBGrid = new TDBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetDataSource(DataSource1);
    DBGrid->setFixedWidth(470);
    layout->addWidget(DBGrid, 1);

    auto* bottom = new QHBoxLayout;
    ButtonNyTillg = new QPushButton(QStringLiteral("&Ny"), this);
    ButtonNyTillg->setObjectName(QStringLiteral("ButtonNyTillg"));
    bottom->addWidget(ButtonNyTillg);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("Summa"), this));
    EditSum = new TNumericEdit(this);
    EditSum->setObjectName(QStringLiteral("EditSum"));
    EditSum->SetDisplayFormat(QStringLiteral("#,##0"));
    EditSum->setFocusPolicy(Qt::ClickFocus);
    EditSum->setReadOnly(true);
    SetHelpContext(EditSum, 608);
    bottom->addWidget(EditSum);
    auto* bottomBox = new QWidget(this);
    bottomBox->setFixedWidth(470);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottomBox->setLayout(bottom);
    layout->addWidget(bottomBox);

    setTabOrder(DBNumCombo1, DBEdit1);
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, ButtonDivide);
    setTabOrder(ButtonDivide, DBGrid);
    setTabOrder(DBGrid, ButtonNyTillg);

    connect(ButtonNyTillg, &QPushButton::clicked, this,
            [this] { TApplication::Guarded([this] { ButtonNyTillgClick(); }); });
    connect(ButtonDivide, &QPushButton::clicked, this,
            [this] { TApplication::Guarded([this] { ButtonDivideClick(); }); });
    connect(DBEdit2, &TDBEdit::OnExit, this, [this] { TApplication::Guarded([this] { DBEdit2Exit(); }); });
    // Columns made anew (a case opened or made) are as wide as their fields, wider together than
    // the grid: they are fitted again at once, not at the next resize.
    connect(DBGrid, &TDBGrid::ColumnsReset, this, [this] { FrameResize(); });
    for (QObject* watched : {static_cast<QObject*>(DBGrid->viewport()), static_cast<QObject*>(ButtonDivide),
                             static_cast<QObject*>(ButtonNyTillg)})
        watched->installEventFilter(this);
}

bool TListPage::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the list or on a button of the page while a control of the page keeps the focus
    // does nothing more: moving the row or running the button's command would post the same value
    // and report it a second time.
    QWidget* target =
        watched == DBGrid->viewport() ? static_cast<QWidget*>(DBGrid) : qobject_cast<QPushButton*>(watched);
    if (target && PageBlocks::PressPastRefusedControl(this, target, event) && Editing(Table))
        return true;
    return QWidget::eventFilter(watched, event);
}

TListPage::~TListPage()
{
    // The controls let go of the data source before it goes.
    DBGrid->viewport()->removeEventFilter(this);
    delete DBGrid;
    delete DBNumCombo1;
    delete DBEdit1;
    delete DBEdit2;
    delete DataSource1;
}

QWidget* TListPage::ListGrid() const
{
    return DBGrid;
}

void TListPage::ShowFrame(TSumma Sum)
{
    // A new row takes the class of the list shown.
    DM->SetSummaFilter(Sum);
    if (Sum == Whole) {
        Table->SetFiltered(false);
    } else {
        Table->SetFilter(QStringLiteral("ESlagID = %1").arg(int(Sum) - int(Whole)));
        Table->SetFiltered(true);
    }
    EditSum->SetValue(DM->GetSumma(Sum));
    // The columns fit the grid whenever a list is shown, also one the window was never resized
    // for.
    FrameResize();
}

void TListPage::PartyNamesChanged(const QString& N1, const QString& N2, const QString& First,
                                  const QString& Second)
{
    DBNumCombo1->SetItems({First + N1, Second + N1, First + N2, Second + N2});
}

void TListPage::ButtonNyTillgClick()
{
    Table->Append();
    DBNumCombo1->setFocus(Qt::TabFocusReason);
}

void TListPage::DBEdit2Exit()
{
    if (Editing(Table))
        Table->Post();
    EditSum->SetValue(DM->GetSumma(DM->SummaFilter()));
}

void TListPage::ButtonDivideClick()
{
    // What the row holds before, to put it back as it was when a post fails.
    const TDataSetState stateBefore = Table->State();
    if (Editing(Table))
        Table->UpdateRecord();
    TField* const fields[] = {IDField, ClassField, TextField, AmountField};
    QVariant before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = fields[i]->Value();

    Table->DisableControls();
    try {
        TSavepoint savepoint(Table->Connection());
        if (!Editing(Table))
            Table->Edit();
        AmountField->SetAsFloat(RoundHalfEven(AmountField->AsFloat() / 2));
        Table->Post();
        const QVariant text = TextField->Value();
        const QVariant amount = AmountField->Value();
        const QVariant klass = ClassField->Value();
        Table->Insert();
        TextField->SetValue(text);
        AmountField->SetValue(amount);
        ClassField->SetValue(klass);
        Table->Post();
        savepoint.Commit();
    } catch (...) {
        // Neither half stays: the savepoint has taken the file back, and the list, the row that was
        // being edited and the sums follow it.
        if (Editing(Table))
            Table->Cancel();
        Table->EnableControls();
        try {
            Table->Requery();
            if (stateBefore == dsInsert) {
                Table->Append();
                for (int i = 0; i < 4; ++i)
                    fields[i]->SetValue(before[i]);
            } else if (!before[0].isNull() && Table->Locate(QStringLiteral("ID"), {before[0]}) &&
                       stateBefore == dsEdit) {
                Table->Edit();
                for (int i = 1; i < 4; ++i)
                    fields[i]->SetValue(before[i]);
            }
            DM->CalcSumma();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    Table->EnableControls();
}

void TListPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TListPage::FrameResize()
{
    FitGridColumns(DBGrid, 0);
}
