#pragma once

#include <QString>

class QWidget;

// The kind of a message box: picks its icon and, when no caption is given, its caption.
enum class TMsgDlgType
{
    Warning,
    Error,
    Information,
    Confirmation,
    Custom
};

// Buttons of a message box, combined as flags.
enum TMsgDlgBtn
{
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64
};

// What a message box answers. The values double as the classic message-box button ids
// (IDOK 1, IDCANCEL 2, ... IDNO 7), so callers that expect those ids can use them directly.
enum TModalResult
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

// Every box, file dialog and beep the program shows goes through this interface, so that a test
// can put a recording double in its place and a headless run never blocks on a modal window.
class TDialogs
{
public:
    virtual ~TDialogs() = default;

    // Shows text in a modal box with the given buttons (TMsgDlgBtn flags) and returns the
    // TModalResult of the button pressed; closing the box with Escape answers as its cancel
    // button would (Avbryt, else Nej, else the only button). defaultButton is one TMsgDlgBtn
    // flag, 0 for the first button shown. An empty caption takes the kind's own caption.
    virtual int MessageDlg(QWidget* parent, const QString& caption, const QString& text, TMsgDlgType type,
                           int buttons, int defaultButton = 0);
    // Asks for one line of text, starting from value; true and value changed when OK was pressed.
    virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);
    // File dialogs; filter is in Qt's form ("Skiftra (*.skf);;Alla filer (*)"), defaultSuffix
    // ("skf") is added to a typed name without one. An empty result means the user cancelled.
    // The save dialog asks before an existing file is chosen.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter, const QString& defaultSuffix = QString());
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter, const QString& defaultSuffix = QString());
    virtual QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);
    virtual void Beep();
};

// The current implementation: real Qt boxes unless a test installed another.
TDialogs& Dialogs();
// Installs dialogs (not owned); nullptr restores the real boxes.
void SetDialogs(TDialogs* dialogs);

// The Swedish text of one button flag ("Ja", "Nej", "OK", "Avbryt", ...).
QString MsgDlgButtonText(TMsgDlgBtn button);
// The caption a box of this kind gets when none is given ("Varning", "Fel", ...).
QString MsgDlgCaption(TMsgDlgType type);
