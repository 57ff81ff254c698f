#pragma once

// Hands a generated document to a word processor: the one chosen in the settings ("Ordbehandlare":
// 0 the companion word processor Pennix.exe in the program folder, 1 Microsoft Word, any other
// value the program in "AnnanOrdbehandlare"), or always the companion word processor for label and
// check-box documents. Where the companion word processor is not in the program folder (it is a
// separate program), every hand-off meant for it goes to the desktop's program for RTF files. None
// of these wait for the started program.

#include <memory>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

// Opens FileName in the desktop's default program for RTF files (an empty name starts it without
// a document); false when the desktop names none that exists.
bool OpenInRtfApplication(const QString& FileName);

// Opens FileName in the chosen word processor; an empty name starts it without a document.
void OpenInWordProcessor(const QString& FileName);
// Opens FileName in the companion word processor whatever the settings say; Params ("/l" for
// labels, empty for check-box documents) follow the file name as further arguments.
void OpenInPennix(const QString& FileName, const QString& Params);
// The Microsoft Word branch of OpenInWordProcessor.
void OpenInWord(const QString& FileName);

// Microsoft Word's major version, read from a fresh "Word.Application" automation object.
int GetWordVersion();
// The program that the desktop opens files of the extension Ext (".rtf") with: the full path of
// the program of the default application's desktop entry. Exe keeps its value when there is no
// association.
void GetAssociatedExe(const QString& Ext, QString& Exe);
// The arguments the default application of Ext is started with for FileName: those of its
// desktop entry's Exec line, with the file as one argument in place of its file field code.
// An empty FileName drops the field code, which starts the program without a document.
QStringList GetAssociatedArguments(const QString& Ext, const QString& FileName);

// The automation path for older Word versions.
bool StartWordBasic();
bool WordFileNew(const QString& Template);
bool WordInsertFile(const QString& FileName);

// ---- Automation --------------------------------------------------------------------------
// Word is driven through automation objects created by program identifier, with methods and
// properties called by name. Every failure arrives as an EOleError.

class EOleError : public std::runtime_error
{
public:
    explicit EOleError(const QString& message);
};

// A failed conversion of an automation value to a number.
class EVariantError : public std::runtime_error
{
public:
    explicit EVariantError(const QString& message);
};

class TOleObject
{
public:
    virtual ~TOleObject() = default;
    virtual QVariant GetProperty(const QString& Name) = 0;
    virtual QVariant Call(const QString& Method, const QVariantList& Args = {}) = 0;
};

class TOleServer
{
public:
    virtual ~TOleServer() = default;
    virtual std::shared_ptr<TOleObject> CreateOleObject(const QString& ProgId) = 0;
};

// The automation server in use. The desktop one has no Word.Basic; its Word.Application reports a
// version from which on documents go to the desktop's RTF application, which stands in for Word.
TOleServer& OleServer();
// Installs a server (not owned); nullptr restores the desktop one. Also forgets the kept
// Word.Basic object, so that a new server starts from a clean state.
void SetOleServer(TOleServer* Server);

// The automation value as an integer: integers as they are, a text holding a whole number, or a
// number written with the user's decimal separator, rounded; anything else raises EVariantError.
int VariantToInteger(const QVariant& Value);

// ---- Starting programs -------------------------------------------------------------------
// Starts Program (a full path) detached with Arguments, each passed as one argument, never
// through a shell, then lets the window process its pending events. The result is whether the
// process was started.
bool StartProgram(const QString& Program, const QStringList& Arguments);
