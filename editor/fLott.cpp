// The lot allocation page: transfer of the case's assets and debts into the two lots, allocation and
// release, division, settlement, removal, changed texts, and the overview.
#include "editor/fLott.h"

#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "casedb/Schema.h"
#include "casedb/Summa.h"
#include "controls/Numedit.h"
#include "editor/fLottDivide.h"
#include "editor/fLottLosen.h"
#include "editor/fLottOver.h"
#include "foundation/Global.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Dialogs.h"
#include "platform/format/Format.h"
#include "platform/sql/Sql.h"

#include <cmath>
#include <limits>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <vector>

namespace {

// Height of the button panel along the bottom; the two grids get the rest of the page's height.
const int PanelHeight = 41;
// Horizontal gap between the two grids, where the two arrow buttons are centred.
const int GridGap = 42;
const int MaxTextLength = 255; // the size of LottSkifte's Namn column

// Kinds of allocation row.
enum TLottTyp
{
    // Kinds 1 to 6 come in pairs: an odd kind is a whole row read from the case, and the even kind
    // after it is a part of such a row. ButtonDivideClick relies on this pairing, and
    // UpdateButtons treats 1 to 6 as rows that can be allocated.
    TypAsset = 1,
    TypAssetPart = 2,
    TypDebt = 3,
    TypDebtPart = 4,
    TypOther = 5,
    TypOtherPart = 6,
    // The two rows of one settlement. ButtonLosenClick writes them together, and they share one
    // LinkID so that ButtonDeleteClick removes both.
    TypPaid = 7,
    TypReceived = 8
};

// Shows the busy cursor for the lifetime of the object, so the cursor is restored even when the
// work throws.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The grids stop following their tables while a command rewrites them, and follow again however the
// command ends.
class TFrozen
{
public:
    // Each table's controls are disabled in the order given.
    explicit TFrozen(std::initializer_list<TDataSet*> tables) : Tables(tables)
    {
        for (TDataSet* t : Tables)
            t->DisableControls();
    }
    ~TFrozen()
    {
        // Controls are enabled again in reverse order, undoing the nesting of the constructor.
        for (auto it = Tables.rbegin(); it != Tables.rend(); ++it)
            (*it)->EnableControls();
    }

private:
    std::vector<TDataSet*> Tables;
};

// A colour made lighter (k above 0) or darker on the 0 to 240 lightness scale of the system's colour
// dialogs.
QColor AdjustLuma(const QColor& color, int k)
{
    // Lightness is read on Qt's 0 to 255 HSL scale, which is different from the 0 to 240 scale
    // that k is given in.
    int h = 0, s = 0, l = 0, a = 0;
    color.getHsl(&h, &s, &l, &a);
    // k is converted to Qt's scale and the result is clamped. For example, k = 68 gives 68 * 255 /
    // 240 = 72 in integer division, so a lightness of 100 becomes 172, and a lightness of 200
    // stops at 255.
    l = qBound(0, l + k * 255 / 240, 255);
    return QColor::fromHsl(h, s, l, a);
}

QColor SelectionColor()
{
    // The active highlight colour of the application palette is the base for every row tint in
    // both grids.
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor HotLightColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Link);
}

// The arrow pictures of the two image buttons, with their greyed forms for the disabled state.
QIcon ArrowIcon(bool left)
{
    // Draws one 24 by 24 arrow in the given colour; the polygon's tip points left or right.
    auto draw = [left](const QColor& colour) {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPolygonF arrow;
        // The left arrow is the one on ButtonConnect, pointing from the row grid towards the lot
        // grid.
        if (left)
            arrow << QPointF(3, 12) << QPointF(12, 4) << QPointF(12, 9) << QPointF(21, 9) << QPointF(21, 15)
                  << QPointF(12, 15) << QPointF(12, 20);
        else
            arrow << QPointF(21, 12) << QPointF(12, 4) << QPointF(12, 9) << QPointF(3, 9) << QPointF(3, 15)
                  << QPointF(12, 15) << QPointF(12, 20);
        p.drawPolygon(arrow);
        return pixmap;
    };
    QIcon icon;
    // Green for the left (allocate) arrow and red for the right (release) arrow.
    icon.addPixmap(draw(left ? QColor(0, 128, 0) : QColor(192, 0, 0)), QIcon::Normal);
    // The grey picture is needed because both buttons start disabled and are usually disabled.
    icon.addPixmap(draw(QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

double Number(const QVariant& v)
{
    // A null value counts as 0, so a SUM over no rows, or an empty amount, gives 0 instead of
    // failing the arithmetic.
    return v.isNull() ? 0.0 : v.toDouble();
}

// New record identifiers: Count numbers from the case's running counter (the first column of the
// first row of System), taken inside the command's transaction so that a rolled-back command gives
// them back. Returns the first.
int TakeIDs(TSqlDatabase& db, int Count)
{
    // Uses the System row with the lowest rowid; if the table has no row, one is created with the
    // counter at 0.
    QVariant rowid = db.SelectValue(QStringLiteral("SELECT rowid FROM System ORDER BY rowid LIMIT 1"));
    if (rowid.isNull()) {
        db.Execute(QStringLiteral("INSERT INTO System (SenasteID) VALUES (0)"));
        rowid = db.LastInsertRowId();
    }
    const qint64 last =
        db.SelectValue(QStringLiteral("SELECT SenasteID FROM System WHERE rowid = ?"), {rowid}).toLongLong();
    // Identifiers are ints, so the last one taken must fit in 32 bits; a negative counter is
    // refused in the same way.
    if (last < 0 || last + Count > std::numeric_limits<qint32>::max())
        throw EDatabaseError(QStringLiteral("Räknaren för nya poster har nått sitt största värde."),
                             dbeInvalidValue);
    // The counter is moved past every number handed out. For example, a counter of 10 with Count 3
    // is stored as 13, and 11 is returned, so the rows get 11, 12 and 13.
    db.Execute(QStringLiteral("UPDATE System SET SenasteID = ? WHERE rowid = ?"), {last + Count, rowid});
    return int(last + 1);
}

struct TNewRow
{
    // For a row taken from the case, the ID of its Tillg or Skuld row; for a settlement, the ID of
    // the paid row.
    int LinkID = 0;
    int Typ = 0;
    // The lot's ID; 0 means the row is not allocated to any lot.
    int Lot = 0;
    QString Namn;
    double Belopp = 0;
};

// Writes the rows with new identifiers, in order; returns the first identifier.
int InsertRows(TSqlDatabase& db, const std::vector<TNewRow>& rows)
{
    // With no rows, no identifiers are taken and 0 is returned; callers read 0 as "nothing was
    // inserted".
    if (rows.empty())
        return 0;
    const int first = TakeIDs(db, int(rows.size()));
    TSqlStatement insert(db, QStringLiteral("INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, "
                                            "Belopp) VALUES (?, ?, ?, ?, ?, ?)"));
    int id = first;
    for (const TNewRow& row : rows) {
        // The statement is reset before each rebinding so that it can be executed again for the
        // next row.
        insert.Reset();
        insert.BindAll({id++, row.LinkID, row.Typ, row.Lot, row.Namn, row.Belopp});
        insert.Execute();
    }
    return first;
}

// The rows of one query of assets or debts (ID, text, amount), as allocation rows of one kind.
void AddItems(TSqlDatabase& db, const QString& SQL, int Typ, int Lot, bool Negate, std::vector<TNewRow>& rows,
              const QVariantList& params = {})
{
    // The query must return the ID, the text and the amount, in that order.
    TSqlStatement query(db, SQL);
    query.BindAll(params);
    while (query.Step()) {
        TNewRow row;
        row.LinkID = query.ColumnValue(0).toInt();
        row.Typ = Typ;
        row.Lot = Lot;
        row.Namn = query.ColumnValue(1).toString();
        const double amount = Number(query.ColumnValue(2));
        // Debts are passed with Negate set, so they are stored as negative amounts and reduce a
        // lot's sum.
        row.Belopp = Negate ? -amount : amount;
        rows.push_back(row);
    }
}

QString AmountText(double value)
{
    // Whole kronor with thousands grouping, for the amount shown in the divide dialog.
    return FormatFloat(QStringLiteral("#,##0"), value);
}

QString ItemLine(const QString& Namn, double Amount)
{
    // Three blanks, the name cut and padded to 50, and one blank put the amount column at
    // character 54 (3 + 50 + 1), with 16 places; the dashed rule in OverviewLines uses the same
    // widths.
    return QStringLiteral("   ") + ShortenText(Namn, 50).leftJustified(50) + QLatin1Char(' ') +
           FormatCurrency(Amount).rightJustified(16);
}

} // namespace

QString ShortenText(const QString& Text, int MaxLength)
{
    // A text that fits is returned as it is; a longer one keeps MaxLength - 3 characters and ends
    // in "...". For example, "abcdefgh" with 6 becomes "abc...".
    if (Text.size() <= MaxLength)
        return Text;
    // Below three characters there is no room for the dots, so the text is only cut.
    if (MaxLength < 3)
        return Text.left(MaxLength);
    return Text.left(MaxLength - 3) + QStringLiteral("...");
}

QStringList OverviewLines(const QList<TOverviewLot>& Lots)
{
    QStringList lines;
    for (const TOverviewLot& lot : Lots) {
        // Each lot is written as its name, its rows, cash when there is any, a rule under the
        // amount column, the total, and a blank line.
        lines.append(lot.Namn);
        for (const auto& row : lot.Rows)
            lines.append(ItemLine(row.first, row.second));
        // Cash is listed only when it is positive to the öre, so a leftover fraction such as 0.004
        // is not printed.
        if (ToOre(lot.Kontanter) > 0)
            lines.append(ItemLine(QStringLiteral("Kontanter"), lot.Kontanter));
        lines.append(QString(54, QLatin1Char(' ')) + QString(16, QLatin1Char('-')));
        // The total line has a blank name; the total is what the lot is given plus its cash.
        lines.append(ItemLine(QStringLiteral(" "), lot.Tilldelas + lot.Kontanter));
        lines.append(QString());
    }
    return lines;
}

qint64 ToOre(double Amount)
{
    // Amounts are compared as whole öre so that floating-point noise never decides a comparison.
    // For example, 0.004 kronor rounds to 0 öre and counts as nothing.
    return std::llround(Amount * 100);
}

// ---- The page ----------------------------------------------------------------------------------

TFrameLott::TFrameLott(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameLott1"));
    SetHelpContext(this, 7);

    // Both tables run on the data module's connection, so they read the same file that RunCommand
    // writes in its transactions.
    TableLottArvingar = new TTable(DM->ADOConnection);
    TableLottArvingar->SetName(QStringLiteral("TableLottArvingar"));
    TableLottArvingar->SetTableName(QStringLiteral("LottArvingar"));
    DeclareFields(TableLottArvingar, CaseTable(u"LottArvingar"));
    TableLottSkifte = new TTable(DM->ADOConnection);
    TableLottSkifte->SetName(QStringLiteral("TableLottSkifte"));
    TableLottSkifte->SetTableName(QStringLiteral("LottSkifte"));
    DeclareFields(TableLottSkifte, CaseTable(u"LottSkifte"));
    // Rows are grouped by kind, which keeps assets, debts, parts and settlements together in the
    // grid.
    TableLottSkifte->SetSort(QStringLiteral("Typ, Namn"));
    DataSourceLottArvingar = new TDataSource(TableLottArvingar);
    DataSourceLottSkifte = new TDataSource(TableLottSkifte);
    // The row grid is coloured by the current lot (see DBGridSkifteDrawColumnCell), so it is
    // repainted whenever the lot changes. The null test matters because the destructor clears
    // DBGridSkifte before the tables go.
    TableLottArvingar->AfterScroll = [this](TDataSet*) {
        if (DBGridSkifte)
            DBGridSkifte->viewport()->update();
        UpdateButtons();
    };
    TableLottSkifte->AfterScroll = [this](TDataSet*) {
        UpdateButtons();
    };

    // Rows change only through the page's commands, which keep the sums right: the grids never edit
    // or delete a row themselves.
    DBGridArvingar = new TDBGrid(this);
    DBGridArvingar->setObjectName(QStringLiteral("DBGridArvingar"));
    // With dgAlwaysShowSelection, the lot grid keeps showing its current row when it does not have
    // the focus.
    DBGridArvingar->SetOptions(dgTitles | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection |
                               dgColumnResize);
    DBGridArvingar->SetReadOnly(true);
    DBGridArvingar->SetDataSource(DataSourceLottArvingar);
    DBGridArvingar->OnDrawColumnCell = [this](QPainter* p, QStyleOptionViewItem& o, const QModelIndex& i) {
        DBGridArvingarDrawColumnCell(p, o, i);
    };

    DBGridSkifte = new TDBGrid(this);
    DBGridSkifte->setObjectName(QStringLiteral("DBGridSkifte"));
    // This grid lacks dgAlwaysShowSelection; its draw handler marks the current row only while the
    // grid has the focus.
    DBGridSkifte->SetOptions(dgTitles | dgColLines | dgRowLines | dgRowSelect | dgColumnResize);
    DBGridSkifte->SetReadOnly(true);
    DBGridSkifte->SetDataSource(DataSourceLottSkifte);
    DBGridSkifte->OnDrawColumnCell = [this](QPainter* p, QStyleOptionViewItem& o, const QModelIndex& i) {
        DBGridSkifteDrawColumnCell(p, o, i);
    };
    // The event filter lets the space bar work like a double click (see eventFilter).
    DBGridSkifte->installEventFilter(this);
    connect(DBGridSkifte, &QAbstractItemView::doubleClicked, this, [this] { DBGridSkifteDblClick(); });

    auto imageButton = [this](const char* name, bool left, const QString& hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIcon(ArrowIcon(left));
        button->setIconSize(QSize(24, 24));
        button->resize(31, 25);
        button->setToolTip(hint);
        button->setToolTipDuration(2000);
        // Each image button starts disabled until UpdateButtons decides from the current lot and
        // row.
        button->setEnabled(false);
        return button;
    };
    ButtonConnect =
        imageButton("ButtonConnect", true, QStringLiteral("Tilldela tillgång eller skuld till arvinge"));
    ButtonDisconnect = imageButton("ButtonDisconnect", false, QStringLiteral("Ta bort tilldelning"));
    connect(ButtonConnect, &QToolButton::clicked, this, [this] { ButtonConnectClick(); });
    connect(ButtonDisconnect, &QToolButton::clicked, this, [this] { ButtonDisconnectClick(); });

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // Creates a button on the panel and connects its click to the given member function of the
    // page.
    auto button = [this](const char* name, const QString& caption, int width, void (TFrameLott::*handler)()) {
        auto* b = new QPushButton(caption, Panel3);
        b->setObjectName(QLatin1String(name));
        b->resize(width, 25);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    ButtonTransfer =
        button("ButtonTransfer", QStringLiteral("&Överför"), 75, &TFrameLott::ButtonTransferClick);
    ButtonOver = button("ButtonOver", QStringLiteral("Ö&versikt"), 75, &TFrameLott::ButtonOverClick);
    ButtonLosen =
        button("ButtonLosen", QStringLiteral("&Skiftraslikvid"), 116, &TFrameLott::ButtonLosenClick);
    ButtonDivide = button("ButtonDivide", QStringLiteral("&Dela"), 75, &TFrameLott::ButtonDivideClick);
    ButtonText = button("ButtonText", QStringLiteral("&Ändra text"), 75, &TFrameLott::ButtonTextClick);
    ButtonDelete = button("ButtonDelete", QStringLiteral("&Ta bort"), 75, &TFrameLott::ButtonDeleteClick);
    // These stay disabled until UpdateButtons has seen a current row and lot.
    for (QPushButton* b : {ButtonLosen, ButtonDivide, ButtonText, ButtonDelete})
        b->setEnabled(false);
    // Transfer and Overview stay at the left of the panel; FormResize places the other four from
    // the right edge.
    ButtonTransfer->move(8, 8);
    ButtonOver->move(8 + 75 + 6, 8);

    setTabOrder(DBGridArvingar, DBGridSkifte);
    resize(600, 400);
}

TFrameLott::~TFrameLott()
{
    // The grids and data sources let go of the tables before the tables go.
    delete DBGridArvingar;
    delete DBGridSkifte;
    // The pointers are cleared so that the lot table's AfterScroll handler, which tests
    // DBGridSkifte, cannot reach a deleted grid.
    DBGridArvingar = nullptr;
    DBGridSkifte = nullptr;
    delete DataSourceLottArvingar;
    delete DataSourceLottSkifte;
    delete TableLottArvingar;
    delete TableLottSkifte;
}

QList<TDataSet*> TFrameLott::Tables() const
{
    // The page's two tables, in the order lots then rows.
    return {TableLottArvingar, TableLottSkifte};
}

int TFrameLott::LotID() const
{
    // Returns 0 when the lot table is closed or empty. Unallocated rows also hold 0, so callers
    // read 0 as "no lot".
    if (!TableLottArvingar->Active() || TableLottArvingar->IsEmpty())
        return 0;
    return TableLottArvingar->FieldByName(QStringLiteral("ID"))->AsInteger();
}

int TFrameLott::RowInt(const char* Field) const
{
    // Returns 0 when there is no current row; a kind of 0 then matches none of the kinds, and
    // UpdateButtons enables no row command.
    if (!TableLottSkifte->Active() || TableLottSkifte->IsEmpty())
        return 0;
    return TableLottSkifte->FieldByName(QLatin1String(Field))->AsInteger();
}

// ---- Showing and the button rules ---------------------------------------------------------------

void TFrameLott::ShowFrame()
{
    // The sort is set again each time the page is shown, so the rows come back grouped by kind.
    TableLottSkifte->SetSort(QStringLiteral("Typ, Namn"));
    UpdateButtons();
    FormResize();
}

void TFrameLott::UpdateButtons()
{
    // Buttons are decided only while both tables are open and not being edited; otherwise they
    // keep their last state.
    const auto browsing = [](const TDataSet* t) {
        return t->Active() && t->State() == dsBrowse;
    };
    if (!browsing(TableLottArvingar) || !browsing(TableLottSkifte))
        return;
    const bool lots = !TableLottArvingar->IsEmpty();
    // Once lots exist, the same button restarts: it deletes every lot and row and transfers them
    // again.
    ButtonTransfer->setText(lots ? QStringLiteral("&Omstart") : QStringLiteral("&Överför"));
    const int typ = RowInt("Typ");
    const int rowLot = RowInt("LottArvingarID");
    const int lot = LotID();
    // Whole rows and parts of assets, debts and other items can be allocated; settlement rows
    // cannot.
    const bool whole = typ >= TypAsset && typ <= TypOtherPart;
    // Allocation needs an unallocated row and a current lot to give it to.
    ButtonConnect->setEnabled(whole && rowLot == 0 && lot != 0);
    // Release is offered only for a row held by the lot that is current on the left.
    ButtonDisconnect->setEnabled(whole && rowLot != 0 && rowLot == lot);
    ButtonDivide->setEnabled(whole && rowLot == 0);
    bool over = false;
    // A lot holds too much when what it is given exceeds its share to the öre; only then is there
    // a settlement to make for it.
    if (lot != 0) {
        over = ToOre(TableLottArvingar->FieldByName(QStringLiteral("Andel"))->AsFloat()) <
               ToOre(TableLottArvingar->FieldByName(QStringLiteral("Tilldelas"))->AsFloat());
    }
    ButtonLosen->setEnabled(over);
    // Only parts and settlement rows can be deleted; whole rows come from the case and go only
    // with a restart.
    ButtonDelete->setEnabled(typ == TypAssetPart || typ == TypDebtPart || typ == TypOtherPart ||
                             typ == TypPaid || typ == TypReceived);
    // A text is changed on a row that is there.
    ButtonText->setEnabled(lots && !TableLottSkifte->IsEmpty());
}

void TFrameLott::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TFrameLott::FormResize()
{
    // Worked example for a 600 by 400 page: each grid is (600 - 42) / 2 = 279 wide and 359 high,
    // at x = 0 and x = 321. The connect button sits at (284, 162), the disconnect button at (284,
    // 193), between the grids, and the panel starts at y = 359.
    const int W = width();
    const int H = height();
    ButtonConnect->move((W - ButtonConnect->width()) / 2,
                        (H - ButtonConnect->height()) / 2 - ButtonConnect->height());
    ButtonDisconnect->move(ButtonConnect->x(), ButtonConnect->y() + ButtonConnect->height() + 6);
    const int gridWidth = (W - GridGap) / 2;
    const int gridHeight = std::max(0, H - PanelHeight);
    DBGridArvingar->setGeometry(0, 0, gridWidth, gridHeight);
    DBGridSkifte->setGeometry(gridWidth + GridGap, 0, gridWidth, gridHeight);
    Panel3->setGeometry(0, H - PanelHeight, W, PanelHeight);
    // The four row buttons are laid from 15 pixels inside the right edge leftwards, with Delete
    // rightmost and 6 pixels between buttons.
    int right = W - 15;
    for (QPushButton* b : {ButtonDelete, ButtonText, ButtonDivide, ButtonLosen}) {
        b->move(right - b->width(), 8);
        right = b->x() - 6;
    }
    FitGridColumns(DBGridArvingar, 0);
    FitGridColumns(DBGridSkifte, 0);
}

bool TFrameLott::FocusNextPane()
{
    // Returns true only when it moved the focus from the lot grid to the row grid; false leaves
    // the move to the caller.
    if (DBGridArvingar->hasFocus()) {
        DBGridSkifte->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// ---- Running a command ----------------------------------------------------------------------------

bool TFrameLott::RunCommand(const QString& What, const std::function<void(TSqlDatabase&)>& Work,
                            const std::function<void()>& Select)
{
    // With a closed table nothing runs and no message is shown; the caller only sees false.
    if (!TableLottArvingar->Active() || !TableLottSkifte->Active())
        return false;
    QString failure;
    // The busy cursor and the frozen grids end with the work: a message about it waits for the
    // user over the lots as they now stand.
    {
        TWaitCursor wait;
        TFrozen frozen{TableLottArvingar, TableLottSkifte};
        // The current lot, row and row number are taken before the work, so the view can return to
        // them once the tables are read again.
        const TBookmark lot = TableLottArvingar->IsEmpty() ? TBookmark() : TableLottArvingar->GetBookmark();
        const TBookmark row = TableLottSkifte->IsEmpty() ? TBookmark() : TableLottSkifte->GetBookmark();
        const int rowNo = TableLottSkifte->RecNo();
        try {
            TSqlDatabase& db = DM->ADOConnection->Database();
            // An immediate transaction takes the write lock at the start, so the work and the
            // identifiers it takes commit or roll back as one.
            db.ExecScript(QStringLiteral("BEGIN IMMEDIATE"));
            try {
                Work(db);
                db.ExecScript(QStringLiteral("COMMIT"));
            } catch (...) {
                // A failed rollback is ignored so that the original error is the one reported.
                try {
                    db.ExecScript(QStringLiteral("ROLLBACK"));
                } catch (...) {
                    // The failed statement may have ended the transaction already.
                }
                // Rethrown so that the outer handler records the message of the work's own error.
                throw;
            }
        } catch (const std::exception& e) {
            // An exception with no text is still reported, as "okänt fel".
            failure = QString::fromUtf8(e.what());
            if (failure.isEmpty())
                failure = QStringLiteral("okänt fel");
        } catch (...) {
            failure = QStringLiteral("okänt fel");
        }

        // Whether the command went through or not, the tables show what the file now holds, and the
        // counter of the data module reads the number the file now holds.
        try {
            // Both tables are read again after success and after failure, so the grids show what
            // the file holds.
            TableLottArvingar->Requery();
            TableLottSkifte->Requery();
            // TakeIDs moves the System counter, so the data module's copy is read again as well.
            if (DM->TableSystem->Active())
                DM->TableSystem->Requery();
            if (TableLottArvingar->BookmarkValid(lot))
                TableLottArvingar->GotoBookmark(lot);
            // After success, the command's own selection wins. Otherwise the old row is found by
            // its bookmark, or, failing that, by its old number clamped to the row count: for
            // example, row 5 when only 4 rows remain becomes row 4.
            if (failure.isEmpty() && Select) {
                Select();
            } else if (TableLottSkifte->BookmarkValid(row)) {
                TableLottSkifte->GotoBookmark(row);
            } else if (rowNo > 0 && !TableLottSkifte->IsEmpty()) {
                TableLottSkifte->SetRecNo(std::min(rowNo, TableLottSkifte->RecordCount()));
            }
        } catch (const std::exception& e) {
            // An error while reading the tables back is reported only if the work itself went
            // through; otherwise the work's error is kept.
            if (failure.isEmpty())
                failure = QString::fromUtf8(e.what());
        }
    }
    // Called after the block, once the grids follow their tables again and the cursor is back to
    // normal.
    UpdateButtons();
    if (failure.isEmpty())
        return true;
    // The reason is trimmed and given a full stop so that it reads as a sentence inside the
    // message.
    QString reason = failure.trimmed();
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    Dialogs().MessageDlg(this, TApplication::Title(),
                         What + QStringLiteral(" kunde inte sparas i ") +
                             QFileInfo(DM->ADOConnection->FileName()).fileName() + QStringLiteral(": ") +
                             reason + QStringLiteral(" Lotterna är oförändrade."),
                         TMsgDlgType::Error, mbOK);
    return false;
}

void TFrameLott::RecalculateIn(TSqlDatabase& db)
{
    struct TLot
    {
        // The rowid is used to write the lot back; ID is the value that rows hold in
        // LottArvingarID.
        qint64 RowId;
        int ID;
        double Andel;
        double Tilldelas = 0;
    };
    std::vector<TLot> lots;
    {
        TSqlStatement query(db, QStringLiteral("SELECT rowid, ID, Andel FROM LottArvingar ORDER BY rowid"));
        while (query.Step())
            lots.push_back({query.ColumnValue(0).toLongLong(), query.ColumnValue(1).toInt(),
                            Number(query.ColumnValue(2))});
    }
    for (TLot& lot : lots) {
        // What each lot is given is the sum of its rows, with debts and paid settlements counting
        // negative.
        lot.Tilldelas = Number(db.SelectValue(
            QStringLiteral("SELECT SUM(Belopp) FROM LottSkifte WHERE LottArvingarID = ?"), {lot.ID}));
    }
    // U is the sum of the rows that no lot holds yet.
    const double U =
        Number(db.SelectValue(QStringLiteral("SELECT SUM(Belopp) FROM LottSkifte WHERE LottArvingarID = 0")));
    // What the lots above their share hold too much; a lot that matches its share to the öre holds
    // nothing too much.
    double O = 0;
    for (const TLot& lot : lots) {
        if (ToOre(lot.Tilldelas) > ToOre(lot.Andel))
            O += lot.Tilldelas - lot.Andel;
    }
    // Cash spreads the unallocated value over the lots below their share. For example, lot A has a
    // share of 100 and is given 150, lot B has a share of 200 and is given 50, and U is 100. Then
    // O = 50 and f = 100 / 150, so A gets no cash and B gets 150 * 2/3 = 100, which equals U.
    double f = 0;
    if (ToOre(U) > 0)
        f = O > 0 ? U / (U + O) : 1;
    for (const TLot& lot : lots) {
        const double share = (lot.Andel - lot.Tilldelas) * f;
        // A negative or sub-öre cash amount is stored as 0.
        const double Kontanter = ToOre(share) > 0 ? share : 0;
        db.Execute(QStringLiteral("UPDATE LottArvingar SET Tilldelas = ?, Kontanter = ? WHERE rowid = ?"),
                   {lot.Tilldelas, Kontanter, lot.RowId});
    }
}

bool TFrameLott::Recalculate()
{
    // Runs the recalculation as a command of its own, in its own transaction, with the same
    // reporting.
    return RunCommand(QStringLiteral("Omräkningen av lotterna"),
                      [this](TSqlDatabase& db) { RecalculateIn(db); });
}

// ---- The commands -----------------------------------------------------------------------------------

void TFrameLott::ButtonTransferClick()
{
    // The names and shares are read before the command; a closed person table gives an empty name.
    const QString name1 = DM->TablePerson1->Active() ? DM->TablePerson1Namn->AsString() : QString();
    const QString name2 = DM->TablePerson2->Active() ? DM->TablePerson2Namn->AsString() : QString();
    const double share1 = DM->GetSumma(SkaHaP1);
    const double share2 = DM->GetSumma(SkaHaP2);
    const bool done = RunCommand(
        QStringLiteral("Överföringen till lotterna"),
        [&](TSqlDatabase& db) {
            // Every lot and row is deleted first, so a restart rebuilds everything and drops all
            // earlier allocations, divisions and settlements.
            db.Execute(QStringLiteral("DELETE FROM LottArvingar"));
            const QString lot = QStringLiteral(
                "INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES (?, ?, ?, 0, ?)");
            // The two lots always get IDs 1 and 2. Cash starts at the full share until
            // RecalculateIn rewrites it below.
            db.Execute(lot, {1, name1, share1, share1});
            db.Execute(lot, {2, name2, share2, share2});
            db.Execute(QStringLiteral("DELETE FROM LottSkifte"));
            std::vector<TNewRow> rows;
            // Assets and debts with ESlagID 1 or 2 start in lot 1, and those with ESlagID 3 or 4
            // start in lot 2; rows of any other ESlagID are not transferred.
            AddItems(
                db,
                QStringLiteral("SELECT ID, Tillgang, Varde FROM Tillg WHERE (ESlagID = 1) OR (ESlagID = 2);"),
                TypAsset, 1, false, rows);
            // Debts are negated so that they reduce the lot's sum.
            AddItems(
                db,
                QStringLiteral("SELECT ID, Skuld, Belopp FROM Skuld WHERE (ESlagID = 1) OR (ESlagID = 2);"),
                TypDebt, 1, true, rows);
            AddItems(
                db,
                QStringLiteral("SELECT ID, Tillgang, Varde FROM Tillg WHERE (ESlagID = 3) OR (ESlagID = 4);"),
                TypAsset, 2, false, rows);
            AddItems(
                db,
                QStringLiteral("SELECT ID, Skuld, Belopp FROM Skuld WHERE (ESlagID = 3) OR (ESlagID = 4);"),
                TypDebt, 2, true, rows);
            InsertRows(db, rows);
            RecalculateIn(db);
        },
        [this] {
            TableLottArvingar->First();
            TableLottSkifte->First();
        });
    // The page is laid out again so that the grid columns fit the new rows.
    if (done)
        FormResize();
}

void TFrameLott::Allocate(int Lot)
{
    if (TableLottSkifte->IsEmpty())
        return;
    // The first value of the bookmark key is used as the row's rowid in the UPDATE.
    const QVariantList key = TableLottSkifte->GetBookmark().Key;
    // Lot 0 releases the row; any other value gives the row to that lot.
    RunCommand(Lot ? QStringLiteral("Tilldelningen") : QStringLiteral("Borttagningen av tilldelningen"),
               [&](TSqlDatabase& db) {
                   db.Execute(QStringLiteral("UPDATE LottSkifte SET LottArvingarID = ? WHERE rowid = ?"),
                              {Lot, key.value(0)});
                   RecalculateIn(db);
               });
}

void TFrameLott::ButtonConnectClick()
{
    // Buttons are decided again before acting, so a click on a button that should no longer be
    // enabled does nothing.
    UpdateButtons();
    if (ButtonConnect->isEnabled())
        Allocate(LotID());
}

void TFrameLott::ButtonDisconnectClick()
{
    UpdateButtons();
    if (ButtonDisconnect->isEnabled())
        Allocate(0);
}

void TFrameLott::DBGridSkifteDblClick()
{
    // A double click toggles the row: it allocates the row when allocation is possible, and
    // otherwise releases it.
    UpdateButtons();
    if (ButtonConnect->isEnabled())
        ButtonConnectClick();
    else if (ButtonDisconnect->isEnabled())
        ButtonDisconnectClick();
}

void TFrameLott::DBGridSkifteKeyDown(int Key)
{
    if (Key == Qt::Key_Space)
        DBGridSkifteDblClick();
}

bool TFrameLott::eventFilter(QObject* watched, QEvent* event)
{
    // The key is handed on rather than consumed, so the grid still handles it as well.
    if (watched == DBGridSkifte && event->type() == QEvent::KeyPress)
        DBGridSkifteKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void TFrameLott::ButtonDivideClick()
{
    UpdateButtons();
    if (!ButtonDivide->isEnabled())
        return;
    // The row is read before the dialog opens; the key found here decides which row the command
    // deletes.
    const QString namn = TableLottSkifte->FieldByName(QStringLiteral("Namn"))->AsString();
    const double belopp = TableLottSkifte->FieldByName(QStringLiteral("Belopp"))->AsFloat();
    const int linkID = RowInt("LinkID");
    const int typ = RowInt("Typ");
    const QVariantList key = TableLottSkifte->GetBookmark().Key;

    TFormLottDivide dialog(this);
    dialog.SetCell(0, 0, namn);
    dialog.SetCell(1, 0, AmountText(belopp));
    dialog.Value = belopp;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A whole row's parts are parts (1 gives 2, 3 gives 4, 5 gives 6); a part's parts are parts of
    // the same kind.
    const int partTyp = (typ % 2 == 1) ? typ + 1 : typ;
    std::vector<TNewRow> parts;
    const QStringList names = dialog.PartNames();
    const QList<double> amounts = dialog.PartAmounts();
    for (int i = 0; i < names.size(); ++i)
        parts.push_back({linkID, partTyp, 0, names[i], amounts.value(i)});
    int first = 0;
    RunCommand(
        QStringLiteral("Delningen"),
        [&](TSqlDatabase& db) {
            // The row is replaced by its parts, and the sums are recalculated in the same
            // transaction.
            db.Execute(QStringLiteral("DELETE FROM LottSkifte WHERE rowid = ?"), {key.value(0)});
            first = InsertRows(db, parts);
            RecalculateIn(db);
        },
        [&] { TableLottSkifte->Locate(QStringLiteral("ID"), {first}); });
}

void TFrameLott::ButtonLosenClick()
{
    UpdateButtons();
    if (!ButtonLosen->isEnabled())
        return;
    // The payer is the current lot, which UpdateButtons has found to hold more than its share; the
    // other of the two lots receives the payment.
    const int payer = LotID();
    const int receiver = payer == 1 ? 2 : 1;
    TFormLosen dialog(this);
    dialog.Givare = (payer == 1 ? DM->TablePerson1Namn : DM->TablePerson2Namn)->AsString();
    dialog.Mottagare = (payer == 1 ? DM->TablePerson2Namn : DM->TablePerson1Namn)->AsString();
    // The suggested amount is the payer's excess, which is what it is given minus its share.
    dialog.EditValue->SetValue(TableLottArvingar->FieldByName(QStringLiteral("Tilldelas"))->AsFloat() -
                               TableLottArvingar->FieldByName(QStringLiteral("Andel"))->AsFloat());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double amount = dialog.EditValue->GetValue();
    // The texts are cut to the size of the Namn column.
    const QString paid = dialog.EditGivare->text().left(MaxTextLength);
    const QString received = dialog.EditMottagare->text().left(MaxTextLength);
    RunCommand(QStringLiteral("Skiftraslikviden"), [&](TSqlDatabase& db) {
        // Two identifiers: P for the paid row and P + 1 for the received row; both rows take P as
        // their LinkID.
        const int P = TakeIDs(db, 2);
        const QString insert = QStringLiteral("INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, "
                                              "Namn, Belopp) VALUES (?, ?, ?, ?, ?, ?)");
        // The payer's row is negative and the receiver's is positive, so the payer's sum falls and
        // the receiver's rises by the same amount.
        db.Execute(insert, {P, P, int(TypPaid), payer, paid, -amount});
        db.Execute(insert, {P + 1, P, int(TypReceived), receiver, received, amount});
        RecalculateIn(db);
    });
}

void TFrameLott::ButtonDeleteClick()
{
    UpdateButtons();
    if (!ButtonDelete->isEnabled())
        return;
    // The current row's LinkID decides everything that goes: every part of the same divided item,
    // or both rows of a settlement.
    const int n = RowInt("LinkID");
    const int typ = RowInt("Typ");
    int restored = 0;
    RunCommand(
        QStringLiteral("Borttagningen"),
        [&](TSqlDatabase& db) {
            db.Execute(QStringLiteral("DELETE FROM LottSkifte WHERE LinkID = ?"), {n});
            std::vector<TNewRow> rows;
            // For asset or debt parts, the whole row is read again from the case, unallocated.
            // Other parts and settlements leave nothing behind.
            if (typ == TypAssetPart)
                AddItems(db, QStringLiteral("SELECT ID, Tillgang, Varde FROM Tillg WHERE ID = ?"), TypAsset,
                         0, false, rows, {n});
            else if (typ == TypDebtPart)
                AddItems(db, QStringLiteral("SELECT ID, Skuld, Belopp FROM Skuld WHERE ID = ?"), TypDebt, 0,
                         true, rows, {n});
            restored = InsertRows(db, rows);
            RecalculateIn(db);
        },
        [&] {
            // When nothing was restored, restored is 0 and the current row is left where
            // RunCommand put it.
            if (restored)
                TableLottSkifte->Locate(QStringLiteral("ID"), {restored});
        });
}

void TFrameLott::ButtonTextClick()
{
    if (!TableLottSkifte->Active() || TableLottSkifte->IsEmpty())
        return;
    QString text = TableLottSkifte->FieldByName(QStringLiteral("Namn"))->AsString();
    const QVariantList key = TableLottSkifte->GetBookmark().Key;
    if (!Dialogs().InputQuery(this, QStringLiteral("Ändra text"), QStringLiteral("Text:"), text))
        return;
    // A text that is too long is refused with its length stated, not cut, so the user can shorten
    // it.
    if (text.size() > MaxTextLength) {
        Dialogs().MessageDlg(this, TApplication::Title(),
                             QStringLiteral("Texten får vara högst %1 tecken lång; den har %2 tecken.")
                                 .arg(MaxTextLength)
                                 .arg(text.size()),
                             TMsgDlgType::Warning, mbOK);
        return;
    }
    RunCommand(QStringLiteral("Den ändrade texten"), [&](TSqlDatabase& db) {
        // No recalculation is needed because a text changes no sum.
        db.Execute(QStringLiteral("UPDATE LottSkifte SET Namn = ? WHERE rowid = ?"), {text, key.value(0)});
    });
}

void TFrameLott::ButtonOverClick()
{
    QList<TOverviewLot> lots;
    if (TableLottArvingar->Active() && TableLottSkifte->Active()) {
        // Values are read by column index and row number, so the tables' current rows do not move
        // while the overview is built.
        const int lotID = TableLottArvingar->FieldByName(QStringLiteral("ID"))->Index();
        const int lotNamn = TableLottArvingar->FieldByName(QStringLiteral("Namn"))->Index();
        const int tilldelas = TableLottArvingar->FieldByName(QStringLiteral("Tilldelas"))->Index();
        const int kontanter = TableLottArvingar->FieldByName(QStringLiteral("Kontanter"))->Index();
        const int rowLot = TableLottSkifte->FieldByName(QStringLiteral("LottArvingarID"))->Index();
        const int rowNamn = TableLottSkifte->FieldByName(QStringLiteral("Namn"))->Index();
        const int belopp = TableLottSkifte->FieldByName(QStringLiteral("Belopp"))->Index();
        for (int i = 0; i < TableLottArvingar->RecordCount(); ++i) {
            TOverviewLot lot;
            const int id = TableLottArvingar->RowValue(i, lotID).toInt();
            lot.Namn = TableLottArvingar->RowValue(i, lotNamn).toString();
            lot.Tilldelas = Number(TableLottArvingar->RowValue(i, tilldelas));
            lot.Kontanter = Number(TableLottArvingar->RowValue(i, kontanter));
            // Each lot lists the rows that hold its ID; unallocated rows, which hold 0, appear
            // under no lot.
            for (int r = 0; r < TableLottSkifte->RecordCount(); ++r) {
                if (TableLottSkifte->RowValue(r, rowLot).toInt() == id)
                    lot.Rows.append({TableLottSkifte->RowValue(r, rowNamn).toString(),
                                     Number(TableLottSkifte->RowValue(r, belopp))});
            }
            lots.append(lot);
        }
    }
    TFormLottOver over(this);
    const QStringList lines = OverviewLines(lots);
    // With no lots, the memo keeps the text the dialog gives it.
    if (!lines.isEmpty())
        over.Memo->setPlainText(lines.join(QLatin1Char('\n')));
    over.exec();
}

// ---- Drawing ------------------------------------------------------------------------------------------

void TFrameLott::DrawCurrentFrame(QPainter* painter, const QStyleOptionViewItem& option) const
{
    // Outlines the current row in the link colour; the painter's state is saved and restored so
    // that later cells are drawn as before.
    painter->save();
    painter->setPen(HotLightColor());
    painter->setBrush(Qt::NoBrush);
    const QRect r = option.rect;
    // The half-pixel offset puts the one-pixel pen on pixel centres, so the outline stays sharp
    // inside the cell.
    painter->drawRoundedRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 2, r.height() - 1), 1, 1);
    painter->restore();
}

// Each cell's background is painted here, before the default drawing: the view has already filled a
// selected row with the selection colour, and the default drawing takes its background from the
// model, which has none.
void TFrameLott::DBGridArvingarDrawColumnCell(QPainter* painter, QStyleOptionViewItem& option,
                                              const QModelIndex& index)
{
    // An empty table is drawn the default way, since there are no row values to read.
    if (TableLottArvingar->IsEmpty()) {
        DBGridArvingar->DefaultDrawColumnCell(painter, option, index);
        return;
    }
    // In the lot grid, the current row is marked whether or not the grid has the focus.
    const bool current = DBGridArvingar->IsCurrentRow(index.row());
    // The selected state is cleared so that the default drawing does not paint over the tint with
    // the highlight.
    option.state &= ~QStyle::State_Selected;
    option.font.setBold(false);
    option.font.setItalic(false);
    // The current lot is tinted with the selection colour made lighter by 68; other lots get the
    // grid's base colour.
    painter->fillRect(option.rect, current ? AdjustLuma(SelectionColor(), 68)
                                           : DBGridArvingar->palette().color(QPalette::Base));
    TField* field = DBGridArvingar->ColumnField(index.column());
    if (field && field->FieldName() == QLatin1String("Tilldelas")) {
        const double andel = Number(
            TableLottArvingar->RowValue(index.row(), TableLottArvingar->FieldByName("Andel")->Index()));
        const double tilldelas = Number(TableLottArvingar->RowValue(index.row(), field->Index()));
        // Tilldelas is shown in red when a lot is given more than its share in whole öre, the same
        // test that enables the settlement button.
        if (ToOre(tilldelas) > ToOre(andel))
            option.palette.setColor(QPalette::Text, Qt::red);
    }
    DBGridArvingar->DefaultDrawColumnCell(painter, option, index);
    if (current)
        DrawCurrentFrame(painter, option);
}

void TFrameLott::DBGridSkifteDrawColumnCell(QPainter* painter, QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    if (TableLottSkifte->IsEmpty()) {
        DBGridSkifte->DefaultDrawColumnCell(painter, option, index);
        return;
    }
    // Rows are marked current only while this grid has the focus, because the grid does not always
    // show its selection.
    const bool current = DBGridSkifte->IsCurrentRow(index.row()) && DBGridSkifte->hasFocus();
    option.state &= ~QStyle::State_Selected;
    const int rowLot =
        TableLottSkifte->RowValue(index.row(), TableLottSkifte->FieldByName("LottArvingarID")->Index())
            .toInt();
    const int lot = LotID();
    QColor background = DBGridSkifte->palette().color(QPalette::Base);
    // The current row gets a lighter tint (+92) than the rows of the current lot (+68).
    if (current)
        background = AdjustLuma(SelectionColor(), 92);
    // A row held by the current lot takes the lot's tint even when it is also the current row. A
    // row held by the other lot is drawn in grey, and an unallocated row keeps the base colour.
    if (rowLot != 0 && rowLot == lot) {
        background = AdjustLuma(SelectionColor(), 68);
        option.font.setBold(false);
    } else if (rowLot != 0) {
        option.palette.setColor(QPalette::Text, QColor(128, 128, 128));
        option.font.setBold(false);
    }
    painter->fillRect(option.rect, background);
    DBGridSkifte->DefaultDrawColumnCell(painter, option, index);
    // The outline is drawn after the cell's contents so that nothing covers it.
    if (current)
        DrawCurrentFrame(painter, option);
}
