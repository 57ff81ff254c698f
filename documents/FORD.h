#pragma once

// The merge engine: turns one RTF template into one finished RTF document on disk, a case
// document, a time report, or a series of letters or labels with one letter per addressee. It is
// never shown; a caller makes one, calls one of its two public operations, and frees it.

#include "platform/rtf/WPRichText.h"
#include "platform/rtf/WPSuperMerge.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class TDataSet;

// One addressee of a letter series.
class TAddress
{
public:
    QString FN;  // name
    QString FA1; // first address line
    QString FA2; // second address line (empty for an address-book entry)
    QString FP;  // postal code
    QString FO;  // city
};

// Raised by the merge handlers for what the template asks that the case cannot give: the merge
// stops and the engine reports the template.
class EMergeError : public std::runtime_error
{
public:
    explicit EMergeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The addressees of a letter series, in order; the engine only reads them.
using TAddressList = std::vector<const TAddress*>;

class TFormOrd
{
public:
    TFormOrd();
    ~TFormOrd();
    TFormOrd(const TFormOrd&) = delete;
    TFormOrd& operator=(const TFormOrd&) = delete;

    // Both operations return whether they wrote their document. When the save failed, the file
    // named doc is the one made before, which must not be handed on as this document.

    // Merges the template (a full path) into one document written to doc.
    bool CreateDocFromTemplate(const QString& doc, const QString& templ);
    // Merges the template once for each addressee and writes the series as one document. extra
    // adds the header and footer and the document formatting; CheckBox turns the check-box
    // characters into check-box fields numbered across the series.
    bool CreateLetterFromTemplate(const QString& doc, const QString& templ, const TAddressList& AddressList,
                                  bool extra, bool CheckBox);

    // The editors and the merge component.
    TWPRichText wptSource;
    TWPRichText wptDest;
    TWPRichText wptLetter;
    TWPSuperMerge wptMerge;

private:
    void FormCreate();
    void FormDestroy();

    // Merge handlers.
    void wptMergeMailMergeGetText(TWPSuperMerge* Sender, const QString& inspname,
                                  TWPMMInsertTextContents& Contents);
    void wptMergeBeforeProcessGroup(TWPSuperMerge* Sender, TWPBand* Band, int Count, void* CustomData,
                                    bool& ProcessGroup, bool& IsLastRun);
    void wptMergeAfterProcessGroup(TWPSuperMerge* Sender, TWPBand* Band, void* CustomData, bool& Abort);
    void wptMergePrepareText(TWPSuperMerge* Sender, TWPBand* Band, int Count, TParProps* ParProps,
                             bool& Abort);

    // Stages.
    void CopyHeaderFooter(const QString& templ);
    void ApplyItalic();
    void ApplyDocFont();
    void ApplyFormat();
    bool SaveDocument(const QString& doc);
    void InsertCheckBoxes();
    void ConvertTokens();

    // Field texts.
    QString GetMergeText(const QString& name);
    int FieldNumber(const QString& name) const;
    QString GetAddressText(int number) const;
    QString GetSummaText(int number) const;
    QString GetLabelText(int number) const;
    QString GetCodeText(QChar code, int value) const;
    bool ParseTableRef(const QString& name, int& table) const;
    bool ParseFieldRef(const QString& name, int& position, QString& options, QChar& code) const;
    TDataSet* GetTable(int number);
    bool CheckCondition(QChar letter, int Count) const;
    TDataSet* OpenLotSummary(const QString& alias);
    bool PrepareGroupHeader(const QString& alias, int Count);
    bool IsGroupFooterRow(int Count) const;
    int ExecCountQuery(const QString& sql, const QVariantList& params);

    double Sum = 0;
    TDataSet* CurrentTable = nullptr;
    TDataSet* CurrentDetailTable = nullptr;
    // Sorted by key, one dataset per key; the engine owns them.
    std::map<QString, std::unique_ptr<TDataSet>> TableList;
    QString Header;
    int PrintFooterIndex = 0;
    const TAddress* CurrentAddress = nullptr;
    QString FloatFormat;
    bool SparaFont = false;
};

// The fixed messages of the four stages.
extern const QString MsgTemplateStage;
extern const QString MsgHeaderFooterStage;
extern const QString MsgFormatStage;
extern const QString MsgSaveStage;
