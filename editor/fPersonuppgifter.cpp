/*
 * Builds the persons page, which has a relation row bound to the case table's source and two
 * columns of edits, each column bound to its own party table's source. The constructor creates
 * three data sources from the data module and builds both columns through the party lambda. It
 * then looks the controls up by object name to fill the public members and chains their tab order.
 * The combo's change handler drives the visibility of the "Skiftra under äktenskap" box from the
 * value just chosen, while the case source's data and state callbacks reread the stored CivilID.
 * The destructor unhooks those callbacks and deletes the child widgets before the sources they are
 * bound to.
 */
#include "editor/fPersonuppgifter.h"

#include "casedb/fDataModule.h"
#include "controls/Dbnumcom.h"
#include "foundation/Global.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBCheckBox.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBMemo.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The relation value that hides the box; it is the value the relation list stores for "Sambo".
const int CivilSambo = 3;

// Changes the label's own font and palette (window text RGB 0,0,128), so the look stays on this
// label alone and is not inherited by siblings.
QLabel* Heading(const QString& text, int pixels, QWidget* owner)
{
    auto* label = new QLabel(text, owner);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(pal);
    return label;
}

// A sunken separator: HLine under the relation row, VLine between the two party columns.
QFrame* Line(QFrame::Shape shape, QWidget* owner)
{
    auto* line = new QFrame(owner);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The object name set here is what the constructor's findChild lookups later find; a null source
// leaves the control unbound to any data set.
template <class T> T* Bound(const char* name, TDataSource* source, const char* field, QWidget* owner)
{
    auto* control = new T(owner);
    control->setObjectName(QLatin1String(name));
    control->SetDataSource(source);
    control->SetDataField(QLatin1String(field));
    return control;
}

} // namespace

TFramePersonuppgifter::TFramePersonuppgifter(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FramePersonuppgifter1"));
    SetHelpContext(this, 1);

    // Without a data module each source gets a null table, and ShowStoredRelation then reads
    // relation 0, so the box is shown.
    DataSource1 = new TDataSource(DM ? DM->TablePerson1 : nullptr);
    DataSource2 = new TDataSource(DM ? DM->TablePerson2 : nullptr);
    DataSource3 = new TDataSource(DM ? DM->TableSkf : nullptr);

    auto* layout = new QVBoxLayout(this);
    Label1 = Heading(QStringLiteral("Personuppgifter"), 16, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    auto* relation = new QHBoxLayout;
    relation->addWidget(new QLabel(QStringLiteral("Relation"), this));
    DBComboBoxCivilID = Bound<TDBNumCombo>("DBComboBoxCivilID", DataSource3, "CivilID", this);
    // Items and values pair by position: Gift stores 1, Reg. Partner 2 and Sambo 3.
    DBComboBoxCivilID->SetItems(
        {QStringLiteral("Gift"), QStringLiteral("Reg. Partner"), QStringLiteral("Sambo")});
    DBComboBoxCivilID->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    DBComboBoxCivilID->setMinimumWidth(145);
    relation->addWidget(DBComboBoxCivilID);
    relation->addSpacing(16);
    DBCheckBox1 = new TDBCheckBox(QStringLiteral("Skiftra under äktenskap"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // The box writes the strings "1" and "0" into UnderAktenskap.
    DBCheckBox1->SetValueChecked(QStringLiteral("1"));
    DBCheckBox1->SetValueUnchecked(QStringLiteral("0"));
    DBCheckBox1->SetDataSource(DataSource3);
    DBCheckBox1->SetDataField(QStringLiteral("UnderAktenskap"));
    relation->addWidget(DBCheckBox1);
    relation->addStretch();
    layout->addLayout(relation);
    layout->addWidget(Line(QFrame::HLine, this));

    auto* columns = new QHBoxLayout;
    // The columns go in before the stretch, so all spare height collects below them.
    layout->addLayout(columns);
    layout->addStretch();

    // Builds one party's column: its heading and the rows in their order; names are the controls'
    // names in row order. Returns the controls in that order, which is their tab order.
    auto party = [this, columns](const QString& caption, TDataSource* source, const char* const names[13]) {
        // Column 1 takes the spare width; row 0 holds the party's heading across both columns, so
        // rows start at 1.
        auto* grid = new QGridLayout;
        grid->setColumnStretch(1, 1);
        grid->addWidget(Heading(caption, 13, this), 0, 0, 1, 2);
        QList<QWidget*> order;
        int row = 1;
        // Appends each edit to order as it is made, so order follows the call sequence; names[i]
        // must be the name meant for that row.
        auto edit = [&](int i, const char* field) {
            auto* e = Bound<TDBEdit>(names[i], source, field, this);
            order << e;
            return e;
        };
        // A null text leaves column 0 empty, as for the second address line; every call uses up
        // one row.
        auto labelled = [&](const char* text, QWidget* control) {
            if (text)
                grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0);
            grid->addWidget(control, row, 1);
            ++row;
        };
        labelled("Pnr", edit(0, "Pnr"));
        labelled("Namn", edit(1, "Namn"));
        labelled("Tilltalsnamn", edit(2, "Tilltal"));
        labelled("Adress", edit(3, "Adress1"));
        labelled(nullptr, edit(4, "Adress2"));
        // Postal code and town share one line: a narrow field and a wide one.
        auto* place = new QHBoxLayout;
        place->setContentsMargins(0, 0, 0, 0);
        // Postnr is capped at 70 pixels while Ort takes stretch 1, so Ort gets the rest of the
        // line.
        QWidget* postnr = edit(5, "Postnr");
        postnr->setMaximumWidth(70);
        place->addWidget(postnr);
        place->addWidget(edit(6, "Ort"), 1);
        // The shared line is placed by hand, so the row counter is advanced here as labelled would
        // have done.
        grid->addLayout(place, row++, 1);
        labelled("Folkbort", edit(7, "Folkbort"));
        labelled("Medborgarskap", edit(8, "Medborgarskap"));
        labelled("Tel", edit(9, "Tel"));
        labelled("Mobil", edit(10, "Mobil"));
        labelled("Epost", edit(11, "Epost"));
        auto* memo = Bound<TDBMemo>(names[12], source, "Extra", this);
        memo->setMinimumHeight(60);
        memo->setMaximumHeight(90);
        order << memo;
        // Top alignment keeps the caption level with the first line of the memo, which is 60 to 90
        // pixels high.
        grid->addWidget(new QLabel(QStringLiteral("Övrigt"), this), row, 0, Qt::AlignTop);
        grid->addWidget(memo, row, 1);
        // Empty only on the first call, so the separator goes between the columns: Person 1 gets
        // none, and Person 2 gets a VLine before its grid.
        if (!columns->isEmpty())
            columns->addWidget(Line(QFrame::VLine, this));
        columns->addLayout(grid, 1);
        return order;
    };
    // Index i matches edit(i, ...) above: 0 Pnr, 1 Namn, 2 Tilltal, through 11 Epost, and 12 the
    // memo.
    static const char* const party1[13] = {"DBEdit1",  "DBEdit2",  "DBEdit23", "DBEdit15", "DBEdit16",
                                           "DBEdit17", "DBEdit18", "DBEdit3",  "DBEdit7",  "DBEdit4",
                                           "DBEdit5",  "DBEdit6",  "DBMemo2"};
    static const char* const party2[13] = {"DBEdit8",  "DBEdit9",  "DBEdit24", "DBEdit19", "DBEdit20",
                                           "DBEdit21", "DBEdit22", "DBEdit13", "DBEdit14", "DBEdit10",
                                           "DBEdit11", "DBEdit12", "DBMemo4"};
    const QList<QWidget*> order1 = party(QStringLiteral("Person 1"), DataSource1, party1);
    const QList<QWidget*> order2 = party(QStringLiteral("Person 2"), DataSource2, party2);

    // findChild searches all descendants by name; qobject_cast gives null if a name is absent or
    // has another type.
    auto pick = [this](const char* name) {
        return findChild<QWidget*>(QLatin1String(name));
    };
    DBEdit1 = qobject_cast<TDBEdit*>(pick("DBEdit1"));
    DBEdit2 = qobject_cast<TDBEdit*>(pick("DBEdit2"));
    DBEdit23 = qobject_cast<TDBEdit*>(pick("DBEdit23"));
    DBEdit15 = qobject_cast<TDBEdit*>(pick("DBEdit15"));
    DBEdit16 = qobject_cast<TDBEdit*>(pick("DBEdit16"));
    DBEdit17 = qobject_cast<TDBEdit*>(pick("DBEdit17"));
    DBEdit18 = qobject_cast<TDBEdit*>(pick("DBEdit18"));
    DBEdit3 = qobject_cast<TDBEdit*>(pick("DBEdit3"));
    DBEdit7 = qobject_cast<TDBEdit*>(pick("DBEdit7"));
    DBEdit4 = qobject_cast<TDBEdit*>(pick("DBEdit4"));
    DBEdit5 = qobject_cast<TDBEdit*>(pick("DBEdit5"));
    DBEdit6 = qobject_cast<TDBEdit*>(pick("DBEdit6"));
    DBMemo2 = qobject_cast<TDBMemo*>(pick("DBMemo2"));
    DBEdit8 = qobject_cast<TDBEdit*>(pick("DBEdit8"));
    DBEdit9 = qobject_cast<TDBEdit*>(pick("DBEdit9"));
    DBEdit24 = qobject_cast<TDBEdit*>(pick("DBEdit24"));
    DBEdit19 = qobject_cast<TDBEdit*>(pick("DBEdit19"));
    DBEdit20 = qobject_cast<TDBEdit*>(pick("DBEdit20"));
    DBEdit21 = qobject_cast<TDBEdit*>(pick("DBEdit21"));
    DBEdit22 = qobject_cast<TDBEdit*>(pick("DBEdit22"));
    DBEdit13 = qobject_cast<TDBEdit*>(pick("DBEdit13"));
    DBEdit14 = qobject_cast<TDBEdit*>(pick("DBEdit14"));
    DBEdit10 = qobject_cast<TDBEdit*>(pick("DBEdit10"));
    DBEdit11 = qobject_cast<TDBEdit*>(pick("DBEdit11"));
    DBEdit12 = qobject_cast<TDBEdit*>(pick("DBEdit12"));
    DBMemo4 = qobject_cast<TDBMemo*>(pick("DBMemo4"));

    // The relation, the box, then party 1's rows and party 2's rows.
    QList<QWidget*> order{DBComboBoxCivilID, DBCheckBox1};
    order << order1 << order2;
    // Chains each widget to the next: the 28 controls (2 + 13 + 13) take 27 setTabOrder calls.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The user's pick is applied at once from the combo's value, before anything is written to the
    // case row.
    connect(DBComboBoxCivilID, &TDBNumCombo::OnChange, this,
            [this] { DBComboBoxCivilIDChange(DBComboBoxCivilID); });
    // These are single-handler slots: assigning replaces any earlier handler on the source.
    DataSource3->OnDataChange = [this](TDataSource* Sender, TField* Field) {
        DataSource3DataChange(Sender, Field);
    };
    DataSource3->OnStateChange = [this](TDataSource* Sender) {
        DataSource3StateChange(Sender);
    };
    // Matches the box to whatever relation the case row already holds when the page is built.
    ShowStoredRelation(DataSource3);
}

TFramePersonuppgifter::~TFramePersonuppgifter()
{
    // Cleared first so that no callback capturing this runs while the page is being torn down.
    DataSource3->OnDataChange = nullptr;
    DataSource3->OnStateChange = nullptr;
    // The controls leave their data sources before these go.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete DataSource1;
    delete DataSource2;
    delete DataSource3;
}

void TFramePersonuppgifter::DBComboBoxCivilIDChange(QObject*)
{
    // Value() is the chosen number, so picking "Sambo" gives 3 and hides the box.
    SetUnderAktenskapVisible(DBComboBoxCivilID->Value());
}

void TFramePersonuppgifter::DataSource3DataChange(TDataSource* Sender, TField* Field)
{
    // A null Field is taken as a change of the whole row; a single field's change, such as the
    // user's pick, is left to the combo's handler.
    if (!Field)
        ShowStoredRelation(Sender);
}

void TFramePersonuppgifter::DataSource3StateChange(TDataSource* Sender)
{
    // Opening and closing are told as state changes only. The start of an edit is left alone: it
    // may be the user's choice of a relation that is not written yet.
    const TDataSetState state = Sender->State();
    // Browse follows a post or cancel. Inactive follows a close, where no active data set is found
    // and the box shows.
    if (state == dsBrowse || state == dsInactive)
        ShowStoredRelation(Sender);
}

void TFramePersonuppgifter::ShowStoredRelation(TDataSource* Source)
{
    // A missing source, missing data set, closed data set or missing field each leave the relation
    // at 0.
    TDataSet* dataSet = Source ? Source->DataSet() : nullptr;
    TField* civil = dataSet && dataSet->Active() ? dataSet->FindField(QStringLiteral("CivilID")) : nullptr;
    int CivilID = 0;
    try {
        // AsInteger may throw on a value that is not a number; the relation then stays 0.
        CivilID = civil ? civil->AsInteger() : 0;
    } catch (const std::exception&) {
        // A relation that is no number is no relation, as the relation list shows it.
    }
    SetUnderAktenskapVisible(CivilID);
}

void TFramePersonuppgifter::SetUnderAktenskapVisible(int CivilID)
{
    // Only exactly 3 hides the box; 0, 1, 2 or any other number shows it.
    DBCheckBox1->setVisible(CivilID != CivilSambo);
}
