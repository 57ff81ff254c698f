#pragma once

// The program's settings: keys of the section "Skiftra" of the settings file "Skiftra.ini" in the
// user data folder. Nothing is cached: every getter reads the file and every setter writes it at
// once, so a change made to the file from outside is seen at the next read. A setter that cannot
// write raises EIniFileException ("Unable to write to " and the file name) to its caller.

#include "platform/ini/IniFile.h"

#include <QString>

#include <memory>

class TSettings
{
public:
    // Binds the settings to the file; the file is not touched until the first call.
    explicit TSettings(const QString& FileName);
    ~TSettings();
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // 1: opening a case file of the current version offers to convert it anyway. Never written.
    bool GetDebug() const;

    int GetBasbelopp() const;
    void SetBasbelopp(int Value);

    // True while the first-run work is still due (the stored value is not 1).
    bool GetRunOnce() const;
    void SetRunOnce();

    // 0 the companion word processor, 1 Microsoft Word, 2 another program.
    int GetWordprocessor() const;
    void SetWordprocessor(int Value);
    // The program file of the other word processor.
    QString GetOther() const;
    void SetOther(const QString& Value);

    // Folders: an empty setting gives the default folder in the user data folder, created when
    // missing; a stored folder is returned as stored, neither tested nor created.
    QString GetMinaMallar() const;
    void SetMinaMallar(const QString& Value);
    QString GetTmp() const;
    void SetTmp(const QString& Value);
    QString GetDB() const;
    void SetDB(const QString& Value);

    // 0 default position, 1 centre of the screen, 2 centre of the main window.
    int GetDialogPos() const;
    void SetDialogPos(int Value);
    bool GetEnterAsTab() const;
    void SetEnterAsTab(bool Value);
    // 0 "Normal", 1 "Stor".
    int GetZoomDlg() const;
    void SetZoomDlg(int Value);
    bool GetHeaderFooter() const;
    void SetHeaderFooter(bool Value);
    QString GetWordMall() const;
    void SetWordMall(const QString& Value);
    int GetTimtaxa() const;
    void SetTimtaxa(int Value);
    QString GetDocFont() const;
    void SetDocFont(const QString& Value);
    QString GetFloatFormat() const;
    void SetFloatFormat(const QString& Value);
    // 1 sets the whole generated document in italics. Never written.
    int GetItalic() const;

    // The text of any key of the section, empty when absent.
    QString GetStringValue(const QString& Ident) const;

    // The program folder, kept in memory only; it always ends in "/" (added when S lacks it).
    void SetExeDir(const QString& S);
    QString GetExeDir() const;
    // The program's own template folder; no setting changes it.
    QString GetMallar() const;

private:
    int ReadInteger(const char* Ident, int Default) const;
    bool ReadBool(const char* Ident) const;
    QString ReadString(const char* Ident, const QString& Default) const;
    QString ReadFolder(const char* Ident, const QString& SubDir) const;
    void WriteInteger(const char* Ident, int Value);
    void WriteString(const char* Ident, const QString& Value);

    std::unique_ptr<TIniFile> Ini;
    QString ExeDir;
};

// The one settings object: made by the main window when it is created, released when it closes.
extern TSettings* AppSettings;
