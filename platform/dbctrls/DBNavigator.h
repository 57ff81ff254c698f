#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QToolButton;
class TDataSource;
class TNavigatorDataLink;

enum TNavigateBtn
{
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
};

// A row of buttons that move through and edit the rows of a data source's dataset: first,
// previous, next, last, insert (at the current row), delete (without a question), edit, post,
// cancel and refresh. Each button is enabled only while its action makes sense.
class TDBNavigator : public QWidget
{
    Q_OBJECT

public:
    explicit TDBNavigator(QWidget* owner = nullptr);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);

    // Which buttons are shown, in the fixed order of TNavigateBtn.
    QList<TNavigateBtn> VisibleButtons() const { return FVisible; }
    void SetVisibleButtons(const QList<TNavigateBtn>& buttons);
    // One hint per visible button, in their order: "short|long"; the short part is the tooltip,
    // the long part the status text.
    void SetHints(const QStringList& hints);
    // Buttons drawn without a raised frame until the mouse is over them.
    void SetFlat(bool flat);

    QToolButton* Button(TNavigateBtn button) const;
    // Runs a button's action as a click does; an error is shown by the application's handler.
    void BtnClick(TNavigateBtn button);

    // Enables the buttons by the dataset's state.
    void UpdateButtons();

    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<TNavigatorDataLink> FDataLink;
    QList<QToolButton*> FButtons;
    QList<TNavigateBtn> FVisible;
};
