#pragma once

#include "platform/desktop/Dialogs.h"

#include <optional>
#include <QList>
#include <QQueue>
#include <QString>

// A stand-in for the real boxes: records every call and answers from queues, so tests run
// headless and can check what the user would have been shown.
//
//   TRecordingDialogs dialogs;          // installs itself; the destructor restores the real boxes
//   dialogs.Answers.enqueue(mrOk);
//   ... code under test ...
//   QCOMPARE(dialogs.Calls.size(), 1);
//   QCOMPARE(dialogs.Calls[0].Text, QString("..."));
class TRecordingDialogs : public TDialogs
{
public:
    enum class TKind
    {
        Message,
        Input,
        OpenFile,
        SaveFile,
        Directory,
        Beep
    };

    struct TCall
    {
        TKind Kind = TKind::Message;
        QString Caption;
        QString Text; // the message, the input prompt, or the file dialog's filter
        TMsgDlgType Type = TMsgDlgType::Information;
        int Buttons = 0;
        int DefaultButton = 0;
        QString Dir; // the starting folder of a file dialog, the starting value of an input box
        QWidget* Parent = nullptr;
    };

    QList<TCall> Calls;
    // Answers of MessageDlg in order; when empty, UnqueuedAnswer.
    QQueue<int> Answers;
    int UnqueuedAnswer = mrNone;
    // Answers of InputQuery: a value is OK with that text, std::nullopt is Avbryt; empty queue: Avbryt.
    QQueue<std::optional<QString>> InputAnswers;
    // Answers of the three file dialogs; empty queue: cancelled.
    QQueue<QString> FileAnswers;

    explicit TRecordingDialogs(bool install = true) : Installed(install)
    {
        if (Installed)
            SetDialogs(this);
    }
    ~TRecordingDialogs() override
    {
        if (Installed && &::Dialogs() == this)
            SetDialogs(nullptr);
    }
    TRecordingDialogs(const TRecordingDialogs&) = delete;
    TRecordingDialogs& operator=(const TRecordingDialogs&) = delete;

    int MessageDlg(QWidget* parent, const QString& caption, const QString& text, TMsgDlgType type,
                   int buttons, int defaultButton = 0) override
    {
        TCall call;
        call.Kind = TKind::Message;
        call.Caption = caption;
        call.Text = text;
        call.Type = type;
        call.Buttons = buttons;
        call.DefaultButton = defaultButton;
        call.Parent = parent;
        Calls.append(call);
        return Answers.isEmpty() ? UnqueuedAnswer : Answers.dequeue();
    }

    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value) override
    {
        TCall call;
        call.Kind = TKind::Input;
        call.Caption = caption;
        call.Text = prompt;
        call.Dir = value;
        call.Parent = parent;
        Calls.append(call);
        const std::optional<QString> answer = InputAnswers.isEmpty() ? std::nullopt : InputAnswers.dequeue();
        if (!answer)
            return false;
        value = *answer;
        return true;
    }

    QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                         const QString& = QString()) override
    {
        return File(TKind::OpenFile, parent, caption, dir, filter);
    }
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                         const QString& = QString()) override
    {
        return File(TKind::SaveFile, parent, caption, dir, filter);
    }
    QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return File(TKind::Directory, parent, caption, dir, QString());
    }

    void Beep() override
    {
        TCall call;
        call.Kind = TKind::Beep;
        Calls.append(call);
    }

    // Calls of one kind, in order.
    QList<TCall> CallsOf(TKind kind) const
    {
        QList<TCall> result;
        for (const TCall& call : Calls) {
            if (call.Kind == kind)
                result.append(call);
        }
        return result;
    }
    int Beeps() const { return int(CallsOf(TKind::Beep).size()); }
    QList<TCall> Messages() const { return CallsOf(TKind::Message); }

private:
    QString File(TKind kind, QWidget* parent, const QString& caption, const QString& dir,
                 const QString& filter)
    {
        TCall call;
        call.Kind = kind;
        call.Caption = caption;
        call.Text = filter;
        call.Dir = dir;
        call.Parent = parent;
        Calls.append(call);
        return FileAnswers.isEmpty() ? QString() : FileAnswers.dequeue();
    }

    bool Installed;
};
