/*
 * Shows text in a read-only view that fills the window, without wrapping and with both scroll bars
 * always shown. Key preview sends keys through OnKeyDown to FormKeyPress, which adds whole-text
 * selection and copying.
 */
#include "editor/fLottOver.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

TFormLottOver::TFormLottOver(QWidget* owner) : TFormEx(owner)
{
    setObjectName(QStringLiteral("FormLottOver"));
    setWindowTitle(QStringLiteral("Lottläggning Översikt"));
    resize(664, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-pitch font keeps characters aligned in columns, since lines are never wrapped.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(15);
    Memo->setFont(font);
    QPalette memoPalette = Memo->palette();
    memoPalette.setColor(QPalette::Text, Qt::black);
    Memo->setPalette(memoPalette);
    layout->addWidget(Memo);
    SetKeyPreview(true);
    OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        FormKeyPress(Key, Shift);
    };
}

void TFormLottOver::FormKeyPress(int& Key, Qt::KeyboardModifiers Shift)
{
    if (!(Shift & Qt::ControlModifier))
        return;
    if (Key == Qt::Key_A) {
        Memo->selectAll();
        Key = 0;
    } else if (Key == Qt::Key_C && !Memo->textCursor().hasSelection()) {
        Memo->selectAll();
        Memo->copy();
        // selectAll left the cursor at the end of the text. Clearing the selection keeps it there
        // and removes the highlight the copy needed.
        QTextCursor cursor = Memo->textCursor();
        cursor.clearSelection();
        Memo->setTextCursor(cursor);
        Key = 0;
    }
}
