#pragma once

// The program's real message boxes, shown modally as the user sees them and answered by a click on
// a button once they are up, so that the focus leaves the window and comes back as it does for the
// user. Every call is recorded as TRecordingDialogs records it; the answers come from its queue.

#include "platform/desktop/RecordingDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TShownBoxes : public TRecordingDialogs
{
public:
    int MessageDlg(QWidget* parent, const QString& caption, const QString& text, TMsgDlgType type,
                   int buttons, int defaultButton = 0) override
    {
        const int answer = TRecordingDialogs::MessageDlg(parent, caption, text, type, buttons, defaultButton);
        QString wanted;
        switch (answer) {
        case mrOk:
            wanted = MsgDlgButtonText(mbOK);
            break;
        case mrYes:
            wanted = MsgDlgButtonText(mbYes);
            break;
        case mrNo:
            wanted = MsgDlgButtonText(mbNo);
            break;
        default:
            wanted = MsgDlgButtonText(mbCancel);
            break;
        }
        QTimer clicker;
        clicker.setInterval(10);
        QObject::connect(&clicker, &QTimer::timeout, [&clicker, wanted] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == wanted) {
                    clicker.stop();
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        });
        clicker.start();
        return TDialogs::MessageDlg(parent, caption, text, type, buttons, defaultButton);
    }
};
