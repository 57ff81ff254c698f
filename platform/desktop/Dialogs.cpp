/*
 * Message boxes, text input and file dialogs with Swedish texts, all reached through Dialogs(),
 * which returns the instance given to SetDialogs or else a built-in default. MessageDlg builds a
 * QMessageBox from TMsgDlgBtn flags in the fixed ButtonOrder, picks its default and Escape
 * buttons, and maps the clicked button back to a TModalResult. The three file choosers share
 * RunFileDialog. It uses Qt's own dialog so that its labels can be set, widens the dialog through
 * TFitToColumns and asks before a save overwrites a file.
 */
#include "platform/desktop/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

TDialogs DefaultDialogs;
// Not owned. Null until SetDialogs is called, and SetDialogs(nullptr) goes back to DefaultDialogs.
TDialogs* CurrentDialogs = nullptr;

struct ButtonInfo
{
    TMsgDlgBtn Flag;
    TModalResult Result;
    QMessageBox::ButtonRole Role;
};

// The order in which buttons stand in a box, left to right.
const ButtonInfo ButtonOrder[] = {
    {mbYes, mrYes, QMessageBox::YesRole},          {mbNo, mrNo, QMessageBox::NoRole},
    {mbOK, mrOk, QMessageBox::AcceptRole},         {mbCancel, mrCancel, QMessageBox::RejectRole},
    {mbAbort, mrAbort, QMessageBox::RejectRole},   {mbRetry, mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, QMessageBox::AcceptRole},
};

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Custom:
        break;
    }
    // Custom, and any value outside the cases above, gets no icon.
    return QMessageBox::NoIcon;
}

void SetSwedishFileDialogLabels(QFileDialog& dialog, bool save)
{
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Leta i:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Filnamn:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Filformat:"));
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("Spara") : QStringLiteral("Öppna"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Avbryt"));
}

// Widens a file dialog, once it is shown and laid out, until the columns of its file list fit
// beside the places list (each column at least as wide as its title), within the screen: Qt's own
// size cuts them.
class TFitToColumns : public QObject
{
public:
    // Parented to the dialog, so it is deleted with it. The detail view is forced so that the file
    // list has a header to measure.
    explicit TFitToColumns(QFileDialog& dialog) : QObject(&dialog), Dialog(dialog)
    {
        dialog.setViewMode(QFileDialog::Detail);
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &Dialog && event->type() == QEvent::Show)
            Fit();
        return false;
    }

private:
    void Fit()
    {
        // The file list is found by its object name inside Qt's own dialog; when it is not found,
        // nothing is widened.
        auto* tree = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!tree)
            return;
        QHeaderView* header = tree->header();
        for (int i = 0; i < header->count(); ++i) {
            // Each visible column grows to its size hint and never shrinks.
            if (!header->isSectionHidden(i) && header->sectionSize(i) < header->sectionSizeHint(i))
                header->resizeSection(i, header->sectionSizeHint(i));
        }
        const QScreen* screen = Dialog.screen();
        const int most = screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
        // The list takes only its share of a wider window (the places list grows too): widen
        // until it has the room, a few steps at most.
        for (int step = 0; step < 4; ++step) {
            if (QLayout* layout = Dialog.layout())
                layout->activate();
            // Example: a header of 700 and a viewport of 500 give a shortfall of 200, so an
            // 800-wide dialog becomes 1000, capped at the screen width. The loop repeats because
            // the layout gives the list only part of the added width.
            const int shortfall = header->length() - tree->viewport()->width();
            if (shortfall <= 0 || Dialog.width() >= most)
                return;
            Dialog.resize(std::min(most, Dialog.width() + shortfall), Dialog.height());
        }
    }

    QFileDialog& Dialog;
};

QString RunFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                      QFileDialog::FileMode mode, bool save, const QString& defaultSuffix = QString())
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setDefaultSuffix(defaultSuffix);
    // Qt's own overwrite question is English; ours follows below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Qt's own dialog, so that the Swedish labels set here are the ones shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    SetSwedishFileDialogLabels(dialog, save);
    if (mode == QFileDialog::Directory)
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Välj mapp"));
    new TFitToColumns(dialog);
    // After a refused overwrite the dialog opens again, so the user can pick another name.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return QString();
        const QString file = files.first();
        // An open, or a save to a file that does not exist yet, returns at once.
        if (!save || !QFileInfo::exists(file))
            return file;
        const QString question =
            QStringLiteral("%1 finns redan.\nVill du ersätta den?").arg(QDir::toNativeSeparators(file));
        // No is the default, so Enter alone never overwrites.
        if (Dialogs().MessageDlg(&dialog, caption, question, TMsgDlgType::Warning, mbYes | mbNo, mbNo) ==
            mrYes)
            return file;
    }
}

} // namespace

QString MsgDlgButtonText(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return QStringLiteral("Ja");
    case mbNo:
        return QStringLiteral("Nej");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
    case mbAbort:
        return QStringLiteral("Avbryt");
    case mbRetry:
        return QStringLiteral("Försök igen");
    case mbIgnore:
        return QStringLiteral("Ignorera");
    }
    return QString();
}

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Varning");
    case TMsgDlgType::Error:
        return QStringLiteral("Fel");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Bekräfta");
    case TMsgDlgType::Custom:
        break;
    }
    return QCoreApplication::applicationName();
}

int TDialogs::MessageDlg(QWidget* parent, const QString& caption, const QString& text, TMsgDlgType type,
                         int buttons, int defaultButton)
{
    if ((buttons & 0x7f) == 0)
        buttons = mbOK;
    QMessageBox box(IconOf(type), caption.isEmpty() ? MsgDlgCaption(type) : caption, text,
                    QMessageBox::NoButton, parent);
    // Plain text, so that < and & in messages show as they are.
    box.setTextFormat(Qt::PlainText);
    QList<QPair<QAbstractButton*, TModalResult>> shown;
    QPushButton* first = nullptr;
    QPushButton* chosenDefault = nullptr;
    QAbstractButton* escape = nullptr;
    int escapeRank = 0;
    for (const ButtonInfo& info : ButtonOrder) {
        if (!(buttons & info.Flag))
            continue;
        QPushButton* button = box.addButton(MsgDlgButtonText(info.Flag), info.Role);
        shown.append({button, info.Result});
        if (!first)
            first = button;
        if (defaultButton == info.Flag)
            chosenDefault = button;
        // Escape answers Avbryt when there is one, else Nej, else Avbryt of an abort.
        const int rank = info.Flag == mbCancel ? 3 : info.Flag == mbNo ? 2 : info.Flag == mbAbort ? 1 : 0;
        if (rank > escapeRank) {
            escapeRank = rank;
            escape = button;
        }
    }
    // A box with one button, such as OK or Retry alone, lets Escape answer with that button.
    if (!escape && shown.size() == 1)
        escape = shown.first().first;
    // When the requested default is not shown, the first shown button in ButtonOrder is the
    // default.
    box.setDefaultButton(chosenDefault ? chosenDefault : first);
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    // The window the box was shown over takes the keyboard back, also where no window manager
    // hands the activation on: its keys and shortcuts work again at once.
    if (parent && parent->isVisible()) {
        // The activation is skipped when another modal window is active.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == parent->window())
            parent->window()->activateWindow();
    }
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& pair : shown) {
        if (pair.first == clicked)
            return pair.second;
    }
    // A close that clicked none of the buttons gives mrCancel.
    return mrCancel;
}

bool TDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Avbryt"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // value is changed only when the user confirms.
    value = dialog.textValue();
    return true;
}

QString TDialogs::OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, const QString& defaultSuffix)
{
    return RunFileDialog(parent, caption, dir, filter, QFileDialog::ExistingFile, false, defaultSuffix);
}

QString TDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, const QString& defaultSuffix)
{
    return RunFileDialog(parent, caption, dir, filter, QFileDialog::AnyFile, true, defaultSuffix);
}

QString TDialogs::ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return RunFileDialog(parent, caption, dir, QString(), QFileDialog::Directory, false);
}

void TDialogs::Beep()
{
    QApplication::beep();
}

TDialogs& Dialogs()
{
    return CurrentDialogs ? *CurrentDialogs : DefaultDialogs;
}

void SetDialogs(TDialogs* dialogs)
{
    // The pointer is stored as given, and no copy is made; it must outlive its use through
    // Dialogs().
    CurrentDialogs = dialogs;
}
