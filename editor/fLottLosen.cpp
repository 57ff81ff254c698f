/*
 * A dialog where the user sets the amount one party pays the other and the two row texts that
 * record the payment. The caller sets Givare and Mottagare before showing it. On the first show
 * only, FormShow builds the headings and default texts from those two names. OK runs the accept
 * override, which checks a half-typed amount before closing.
 */
#include "editor/fLottLosen.h"

#include "controls/Numedit.h"
#include "foundation/Global.h"
#include "platform/desktop/Application.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormLosen::TFormLosen(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLosen"));
    setWindowTitle(QStringLiteral("Skiftraslikvid"));
    // Every control below is placed at fixed pixel positions inside this size; the button row at y
    // 224, 25 high, ends at 249.
    setFixedSize(278, 257);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(32, 224, 75, 25);
    ButtonOK->setDefault(true);
    // This connects to the override rather than QDialog::accept, so the amount check runs for a
    // click and for Enter alike.
    connect(ButtonOK, &QPushButton::clicked, this, &TFormLosen::accept);
    ButtonCancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(113, 224, 75, 25);
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    ButtonHelp = new QPushButton(QStringLiteral("&Hjälp"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(194, 224, 75, 25);
    ButtonHelp->setAutoDefault(false);
    // This is the same topic as the amount edit's help context.
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(608); });

    LabelGivare = new QLabel(QStringLiteral(" ska ge "), this);
    LabelGivare->setObjectName(QStringLiteral("LabelGivare"));
    LabelGivare->setGeometry(16, 16, 246, 16);

    EditValue = new TNumericEdit(this);
    EditValue->setObjectName(QStringLiteral("EditValue"));
    EditValue->setGeometry(16, 40, 81, 21);
    EditValue->SetDisplayFormat(QStringLiteral("#,##0"));
    EditValue->SetErrorStr(QStringLiteral("Felaktigt värde"));
    // With click focus only, Tab never lands in the amount edit. The tab chain below runs OK,
    // Avbryt, Hjälp, then the two texts.
    EditValue->setFocusPolicy(Qt::ClickFocus);
    SetHelpContext(EditValue, 608);

    Label1 = new QLabel(QStringLiteral("kr i lösen till"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(104, 43, 158, 16);

    LabelMottagere = new QLabel(QStringLiteral("LabelMottagere"), this);
    LabelMottagere->setObjectName(QStringLiteral("LabelMottagere"));
    LabelMottagere->setGeometry(16, 68, 246, 16);

    Label2 = new QLabel(QStringLiteral("Beskrivning givare"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 100, 234, 16);
    // This is only a placeholder: FormShow replaces it with the same prefix followed by the
    // receiver's name.
    EditGivare = new QLineEdit(QStringLiteral("Betalar till "), this);
    EditGivare->setObjectName(QStringLiteral("EditGivare"));
    EditGivare->setGeometry(16, 118, 234, 21);
    Label2->setBuddy(EditGivare);

    Label3 = new QLabel(QStringLiteral("Beskrivning mottagare"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(16, 152, 234, 16);
    EditMottagare = new QLineEdit(QStringLiteral("Betalning från "), this);
    EditMottagare->setObjectName(QStringLiteral("EditMottagare"));
    EditMottagare->setGeometry(16, 170, 234, 21);
    Label3->setBuddy(EditMottagare);
    // Each text becomes the text of an allocation row, which holds 255 characters.
    EditGivare->setMaxLength(255);
    EditMottagare->setMaxLength(255);

    // OK comes first, so that it has the focus and Enter accepts.
    setTabOrder(ButtonOK, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonHelp);
    setTabOrder(ButtonHelp, EditGivare);
    setTabOrder(EditGivare, EditMottagare);
}

void TFormLosen::showEvent(QShowEvent* event)
{
    // The guard keeps a second show from overwriting texts the user has already edited.
    if (!Shown) {
        Shown = true;
        FormShow();
    }
    QDialog::showEvent(event);
    // This is set after the base show, and on every show, so focus lands on OK even when another
    // control had it before the dialog was hidden.
    ButtonOK->setFocus(Qt::OtherFocusReason);
}

void TFormLosen::FormShow()
{
    // With Givare "A" and Mottagare "B", the heading reads "A ska ge ", EditGivare reads "Betalar
    // till B" and EditMottagare reads "Betalning från A". The payer's text names the receiver, and
    // the receiver's text names the payer.
    LabelGivare->setText(Givare + QStringLiteral(" ska ge "));
    LabelMottagere->setText(Mottagare);
    EditMottagare->setText(QStringLiteral("Betalning från ") + Givare);
    EditGivare->setText(QStringLiteral("Betalar till ") + Mottagare);
}

void TFormLosen::accept()
{
    // Enter accepts while the amount is still being typed, before the edit has checked it: a text
    // that is no number is reported as such, and the typing goes on there.
    if (EditValue->RefuseTypedText(TApplication::Title()))
        return;
    // Any amount is taken, also 0 or a negative one (a payment the other way round).
    QDialog::accept();
}
