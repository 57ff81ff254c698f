// The case-file operations of the main window: new, open in place (with the version conversion),
// save, save as, close with compaction, and the recent-files list.
#include "editor/fMain.h"

#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "editor/fLott.h"
#include "editor/fStart.h"
#include "editor/PageFrames.h"
#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Dialogs.h"
#include "platform/sql/UseLock.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTreeWidget>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace {

const int RecentFileTag = 88;
const int MaxRecentFiles = 5;

class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

void PostIfEditing(TDataSet* Table)
{
    if (Table && (Table->State() == dsEdit || Table->State() == dsInsert))
        Table->Post();
}

QString FileNamePart(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A failure of the conversion that ends the open.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString InUseElsewhere(const QString& file)
{
    return QStringLiteral("Filen \"%1\" är öppen i ett annat fönster av programmet och kan inte ersättas.")
        .arg(file);
}

// Takes a file that is about to be replaced for this window alone, as a compaction does: no
// connection of this or another copy of the program may have it open meanwhile. True as well when
// no file has the name: there is nothing to take from anyone. Our own connection to the file must be
// closed first.
bool LockForReplacement(TFileUseLock& lock, const QString& file)
{
    TFileIdentity identity;
    if (!FileIdentityOf(file, identity))
        return true;
    if (!lock.TryAcquireExclusive(identity))
        return false;
    // Another file put under the name before the lock was ours is not the one that is locked.
    TFileIdentity now;
    return FileIdentityOf(file, now) && now == identity;
}

} // namespace

// ---- Tables ------------------------------------------------------------------------------------

void TFormMain::SetTablesActive(bool Active)
{
    for (TDataSet* table : CaseTables())
        table->SetActive(Active);
    if (Active)
        DM->TableTillg->First();
}

QList<TDataSet*> TFormMain::CaseTables() const
{
    // The lot page's two tables stand between the case row and the persons.
    QList<TDataSet*> tables = {DM->TableAnt,   DM->TableSkf,    DM->TablePerson1, DM->TablePerson2,
                               DM->TableSkuld, DM->TableSystem, DM->TableTillg};
    if (FrameLott1)
        tables = tables.mid(0, 2) + FrameLott1->Tables() + tables.mid(2);
    return tables;
}

void TFormMain::PostTables()
{
    for (TDataSet* table : CaseTables())
        PostIfEditing(table);
}

// ---- Open, save, close ---------------------------------------------------------------------------

void TFormMain::ShowCase()
{
    TreeView->collapseAll();
    if (TreeView->topLevelItemCount() > 0)
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    TreeView->show();
    SplitterLeft->handle(1)->show();
    PageControl->setCurrentIndex(1);
}

void TFormMain::OpenDatabase(const QString& F)
{
    // An open that starts while another repaints the window would put a second file on the one
    // connection under the first one's name.
    if (DatabaseOpen || Opening > 0)
        return;
    TWaitCursor wait;
    struct TOpening
    {
        TFormMain* Form;
        explicit TOpening(TFormMain* form) : Form(form) { ++Form->Opening; }
        ~TOpening()
        {
            if (--Form->Opening == 0 && Form->CloseRequested) {
                Form->CloseRequested = false;
                QMetaObject::invokeMethod(Form, &QWidget::close, Qt::QueuedConnection);
            }
        }
    } opening(this);
    try {
        ShowCase();
        QApplication::processEvents();
        // No case is open here: a rule or percentage the calculation page still holds is left from
        // the case before, even one that the page's edit put back in its own form as it lost the
        // focus just now. Kept, the next save would write it into this case.
        if (FrameBerakning1)
            FrameBerakning1->DiscardChanges();
        DatabaseName = F;
        ShortDatabaseName = FileNamePart(F);
        setWindowTitle(ShortDatabaseName + QStringLiteral(" - ") + TApplication::Title());

        // The program ended in the middle of an older compaction, between its two moves: the case is
        // under a work name beside its own. It is brought back before anything else looks at it.
        if (!QFileInfo::exists(F) && !QFileInfo(F).isSymLink()) {
            const QString from = RestoreInterruptedCompaction(F);
            if (!from.isEmpty())
                Dialogs().MessageDlg(
                    this, TApplication::Title(),
                    QStringLiteral("Skiftraen \"%1\" stängdes inte färdigt förra gången. Den "
                                   "har återställts från arbetskopian \"%2\".")
                        .arg(F, from),
                    TMsgDlgType::Information, mbOK);
        }
        // A folder, a FIFO or a socket is no case file; SQLite would wait on a FIFO for a writer.
        if (QFileInfo::exists(F) && !IsRegularFile(F))
            throw EDatabaseError(
                QStringLiteral("\"%1\" är ingen skiftrafil: det är ingen vanlig fil.").arg(F));
        DM->ADOConnection->SetFileName(F);
        try {
            DM->ADOConnection->Open();
        } catch (const ESqliteError& e) {
            if (e.Code() == SQLITE_CORRUPT)
                throw EDatabaseError(DamagedCaseFileText(F));
            throw;
        }
        // A damaged file reads as far as it can without a word, and its sums would come out wrong
        // on every page; a case comes from outside and may carry statements of its own, or come
        // from a newer program: it is checked whole before anything reads or rewrites it.
        TSqlDatabase& db = DM->ADOConnection->Database();
        const int version = CheckCaseFile(db, F);
        // A case where no change can be saved (a read-only folder) is refused as a read-only file
        // is, rather than failing at every edit.
        db.CheckWritable();
        // A counter below the identifiers in use (edited, or emptied) would hand them out again.
        if (version >= CaseFileVersion)
            RaiseCounterToHighestID(db);

        bool convert = version < CaseFileVersion;
        if (!convert && AppSettings->GetDebug())
            convert = Dialogs().MessageDlg(this, TApplication::Title(),
                                           QStringLiteral("Vill du konvertera databasen?"),
                                           TMsgDlgType::Confirmation, mbOK | mbCancel) == mrOk;
        if (convert)
            ConvertDatabase();

        SetTablesActive(true);
        DatabaseOpen = true;
        UpdateMRU(DatabaseName);
        UpdatePartyNames();
    } catch (const EAbort&) {
        OpenFailed(QString());
    } catch (const std::exception& e) {
        OpenFailed(QString::fromUtf8(e.what()));
    } catch (...) {
        OpenFailed(QStringLiteral("Okänt fel."));
    }
}

void TFormMain::OpenFailed(const QString& message)
{
    MessageOkCancel(QStringLiteral("Fel vid öppnande av skiftraen.\r\n\r\n") + message);
    try {
        // Whatever could be opened is closed again. The file itself is not compacted: it may be
        // no case file at all, or one that could not be read, and it is left exactly as it was.
        if (DM->ADOConnection->Connected()) {
            SetTablesActive(false);
            DM->ADOConnection->Close();
        }
    } catch (...) {
        TApplication::HandleException();
    }
    DatabaseName.clear();
    DatabaseOpen = false;
    IsNewFileName = false;
    setWindowTitle(TApplication::Title());
    PageControl->setCurrentIndex(0);
    TreeView->hide();
    SplitterLeft->handle(1)->hide();
}

void TFormMain::SaveDatabase()
{
    if (!DatabaseOpen)
        return;
    PostTables();
    if (FrameBerakning1)
        FrameBerakning1->SaveChanges();
}

void TFormMain::CloseDatabase()
{
    if (!DatabaseOpen)
        return;
    auto closed = [this] {
        // A rule chosen but not saved belongs to this case: the next save would put it into the
        // case opened after it.
        if (FrameBerakning1)
            FrameBerakning1->DiscardChanges();
        DatabaseName.clear();
        DatabaseOpen = false;
        IsNewFileName = false;
        TreeView->hide();
        SplitterLeft->handle(1)->hide();
        setWindowTitle(TApplication::Title());
    };
    if (DM->ADOConnection->Connected()) {
        SetTablesActive(false);
        DM->ADOConnection->Close();
        // The case is closed once its connection is: a compaction that fails (a damaged file cannot
        // be copied) is reported through the exception, but leaves no half-closed case behind.
        try {
            CompactCaseFile(DatabaseName);
        } catch (...) {
            // The command that closed never gets to show the start page: there is no case to show.
            closed();
            PageControl->setCurrentIndex(0);
            throw;
        }
    }
    closed();
}

// ---- Conversion ----------------------------------------------------------------------------------

namespace {

// Called after each stretch of copied rows with the number copied so far.
using TCopyProgress = std::function<void(qint64)>;

// Copies the rows of one table from the old file into the template's table of the same name, column
// by column by name. An old table that cannot be opened is skipped; so is a value that the new
// column does not take. A table that is there but damaged is not skipped: the copy would replace the
// case without its rows.
//
// Each value goes through the new field's own conversion, as an edit of the field would, but the
// rows are written by one prepared statement inside the caller's transaction: posting them one by
// one through the table would sync the file to disk for every row.
void CopyTable(TTable& Old, TTable& New, TSqlDatabase& target, const QString& name, qint64& copied,
               const TCopyProgress& progress)
{
    Old.SetTableName(name);
    New.SetTableName(name);
    try {
        Old.Open();
    } catch (const ESqliteError& e) {
        if (e.Code() == SQLITE_CORRUPT || e.Code() == SQLITE_NOTADB || e.Code() == SQLITE_IOERR)
            throw;
        return;
    } catch (const std::exception&) {
        return;
    }
    New.Open();
    if (Old.FieldCount() > 0) {
        TField* first = Old.Field(0);
        const bool keyed = first->FieldName().endsWith(QLatin1String("ID"));
        // The new table's columns that the old one has, each with the field it is read from.
        struct TColumn
        {
            TField* Source;
            TField* Target;
        };
        std::vector<TColumn> pairs;
        QStringList names, marks;
        for (const QString& column : New.FieldNames()) {
            TField* source = Old.FindField(column);
            TField* target = New.FieldByName(column);
            if (!source || target->ReadOnly())
                continue;
            pairs.push_back(TColumn{source, target});
            names << QuoteIdent(column);
            marks << QStringLiteral("?");
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdent(name))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(QuoteIdent(name), names.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")));
        TSqlStatement insert(target, sql);
        for (Old.First(); !Old.Eof(); Old.Next()) {
            if (keyed && !first->IsNull()) {
                for (size_t c = 0; c < pairs.size(); ++c) {
                    QVariant value;
                    try {
                        value = pairs[c].Target->ConvertValue(pairs[c].Source->Value());
                    } catch (const std::exception&) {
                        // A value the new column does not take stays empty.
                    }
                    insert.Bind(int(c) + 1, value);
                }
                insert.Execute();
                insert.Reset();
            }
            if (++copied % 1000 == 0 && progress)
                progress(copied);
        }
    }
    Old.Close();
    New.Close();
}

// How many rows the old tables hold, for the progress shown; a table that cannot be counted counts
// as empty here and is dealt with by the copy.
qint64 CountRows(TSqlDatabase& db, const QStringList& tables)
{
    qint64 rows = 0;
    for (const QString& table : tables) {
        try {
            rows +=
                db.SelectValue(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteIdent(table))).toLongLong();
        } catch (const std::exception&) {
        }
    }
    return rows;
}

// Removes the work files that conversions cut short (the program ended or was ended in the middle)
// left in the temporary-files folder. A work file that a conversion running now holds open is in
// use and stays; so does one made in the last minute, which a conversion just starting may not have
// opened yet.
void RemoveLeftWorkFiles(const QString& folder)
{
    const QDateTime recent = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("conv-??????.tmp")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : files) {
        if (info.lastModified().toUTC() > recent)
            continue;
        TFileIdentity identity;
        TFileUseLock lock;
        if (!FileIdentityOf(info.filePath(), identity) || !lock.TryAcquireExclusive(identity))
            continue;
        QFile::remove(info.filePath() + QStringLiteral("-journal"));
        QFile::remove(info.filePath());
    }
}

void CopySystemTable(TTable& Old, TTable& New, const QString& name)
{
    Old.SetTableName(name);
    New.SetTableName(name);
    Old.Open();
    New.Open();
    if (New.IsEmpty())
        New.Append();
    else
        New.Edit();
    New.Field(0)->SetAsInteger(Old.IsEmpty() ? 0 : Old.Field(0)->AsInteger());
    New.Field(1)->SetAsDateTime(QDateTime(QDate::currentDate(), QTime()));
    New.Post();
    Old.Close();
    New.Close();
}

// Checks a converted file before it takes the case's place: it must be a sound SQLite file whose
// counter row carries at least the current version.
void VerifyConvertedFile(const QString& file)
{
    TSqlDatabase db;
    db.Open(file);
    const QString check = db.SelectValue(QStringLiteral("PRAGMA integrity_check")).toString();
    if (check != QLatin1String("ok"))
        throw EConvertError(QStringLiteral("Den konverterade filen är skadad (%1).").arg(check));
    if (db.SelectValue(QStringLiteral("SELECT Version FROM System")).toInt() < CaseFileVersion)
        throw EConvertError(QStringLiteral("Den konverterade filen saknar versionsuppgift."));
    db.Close();
}

// How many names the file has (its hard links); 0 when it cannot be looked at.
nlink_t LinkCount(const QString& file)
{
    struct stat st;
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_nlink : 0;
}

// Writes the whole of one database into another file in place, keeping that file's every name, its
// owner and its rights. SQLite copies the pages inside one transaction of the target: a failure part
// way leaves the target as it was.
void WriteIntoFile(const QString& source, const QString& target)
{
    TSqlDatabase from, to;
    from.Open(source);
    to.Open(target);
    sqlite3_backup* backup = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
    if (!backup)
        throw EConvertError(QStringLiteral("Den konverterade filen kunde inte skrivas in i %1: %2")
                                .arg(target, QString::fromUtf8(sqlite3_errmsg(to.Handle()))));
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw EConvertError(QStringLiteral("Den konverterade filen kunde inte skrivas in i %1: %2")
                                .arg(target, QString::fromUtf8(sqlite3_errstr(rc))));
    to.Close();
    from.Close();
}

} // namespace

void TFormMain::ConvertDatabase()
{
    SetStatusText(QStringLiteral("Konverterar databas..."));
    QApplication::processEvents();
    // Each conversion has a work copy of its own: two windows converting at the same time must not
    // build their cases in one file, nor remove each other's.
    const QString tmpFolder = AppSettings->GetTmp();
    QDir().mkpath(tmpFolder);
    RemoveLeftWorkFiles(tmpFolder);
    QTemporaryFile reserved(tmpFolder + QStringLiteral("/conv-XXXXXX.tmp"));
    if (!reserved.open())
        throw EConvertError(QStringLiteral("Arbetsfilen för konverteringen kunde inte skapas i %1: %2")
                                .arg(tmpFolder, reserved.errorString()));
    const QString workCopy = reserved.fileName();
    reserved.close();
    reserved.setAutoRemove(false);

    // The work copy is ours: whatever happens it does not stay behind, and the case file itself is not
    // touched until a verified copy replaces it whole.
    struct TCleanup
    {
        QString WorkCopy;
        ~TCleanup()
        {
            try {
                if (DM->ADOConnectionConv->Connected())
                    DM->ADOConnectionConv->Close();
            } catch (...) {
                // Closing a connection we are abandoning cannot make anything worse.
            }
            QFile::remove(WorkCopy);
        }
    } cleanup{workCopy};
    const QString emptyCase = AppSettings->GetExeDir() + QStringLiteral("empty.was");
    // The reserved work file is empty, and SQLite takes an empty file for an empty database: a
    // template that cannot be copied must be named as such.
    if (!CopyFileForceDir(emptyCase, workCopy))
        throw EConvertError(
            QStringLiteral("Mallen %1 kunde inte kopieras till %2.").arg(emptyCase, workCopy));

    DM->ADOConnectionConv->SetFileName(workCopy);
    DM->ADOConnectionConv->Open();
    {
        const QStringList before = {QStringLiteral("Ant"),        QStringLiteral("Skf"),
                                    QStringLiteral("Hus"),        QStringLiteral("LottArvingar"),
                                    QStringLiteral("LottSkifte"), QStringLiteral("Person1"),
                                    QStringLiteral("Person2"),    QStringLiteral("Skuld")};
        const QStringList after = {QStringLiteral("Tid"), QStringLiteral("Tillg")};
        // A large case takes a while: the window says how far it has come and takes no commands
        // meanwhile. A small one converts too fast for a window to be any use.
        std::unique_ptr<QProgressDialog> shown;
        const qint64 total = CountRows(DM->ADOConnection->Database(), before + after);
        if (total >= ConversionProgressRows) {
            shown = std::make_unique<QProgressDialog>(QStringLiteral("Konverterar databas..."), QString(), 0,
                                                      int(std::min<qint64>(total, INT_MAX)), this);
            shown->setWindowTitle(TApplication::Title());
            shown->setWindowModality(Qt::WindowModal);
            shown->setMinimumDuration(0);
            shown->setAutoClose(false);
            shown->setValue(0);
        }
        const TCopyProgress progress = [&shown](qint64 copied) {
            if (shown)
                shown->setValue(int(std::min<qint64>(copied, shown->maximum())));
        };
        qint64 copied = 0;
        // The connection must stay open between the tables, which it does not do by itself once
        // its last table closes: that would end the transaction.
        struct TKeepOpen
        {
            TConnection* Connection;
            bool Before;
            ~TKeepOpen() { Connection->SetKeepConnection(Before); }
        } keepOpen{DM->ADOConnectionConv, DM->ADOConnectionConv->KeepConnection()};
        DM->ADOConnectionConv->SetKeepConnection(true);
        TSqlDatabase& db = DM->ADOConnectionConv->Database();
        // One transaction for the whole copy; a failure leaves it open, and the work copy goes.
        db.ExecScript(QStringLiteral("BEGIN"));
        TTable oldTable(DM->ADOConnection);
        TTable newTable(DM->ADOConnectionConv);
        for (const QString& name : before)
            CopyTable(oldTable, newTable, db, name, copied, progress);
        CopySystemTable(oldTable, newTable, QStringLiteral("System"));
        for (const QString& name : after)
            CopyTable(oldTable, newTable, db, name, copied, progress);
        // An old counter (none at all, in a file without its row) may lie below identifiers that the
        // copied rows carry; new rows would then take those again.
        RaiseCounterToHighestID(db);
        db.ExecScript(QStringLiteral("COMMIT"));
    }
    DM->ADOConnection->Close();
    DM->ADOConnectionConv->Close();

    VerifyConvertedFile(workCopy);
    {
        // The old file's values went into the template's columns as they stood: amounts and classes
        // that the program does not store refuse the case before the copy replaces it.
        TSqlDatabase converted;
        converted.Open(workCopy);
        CheckCaseFile(converted, DatabaseName);
    }
    // The converted case keeps the access rights of the case file it replaces: the copy takes the
    // work copy's, which are those of a new file.
    QFile::setPermissions(workCopy, QFile::permissions(DatabaseName));
    CaseFileStep("convert-built");
    {
        // Another window of the program that has the case open would go on writing into the file
        // that the copy replaces, and lose that work: the file is replaced only while no one else
        // has it open.
        TFileUseLock inUse;
        if (!LockForReplacement(inUse, DatabaseName))
            throw EConvertError(InUseElsewhere(DatabaseName));
        if (LinkCount(DatabaseName) > 1) {
            // A file renamed onto one of several names would leave the others on the old file: the
            // converted case is written into the file itself, in one transaction.
            WriteIntoFile(workCopy, DatabaseName);
        } else if (!CopyFileForceDir(workCopy, DatabaseName)) {
            // The copy is written beside the case file (beside the file a link points to) and
            // renamed over it: the case file is replaced whole, or not at all.
            throw EConvertError(
                QStringLiteral("Den konverterade filen kunde inte ersätta %1.").arg(DatabaseName));
        }
    }

    CaseFileStep("convert-replaced");
    DM->ADOConnection->Open();
    SetStatusText(QStringLiteral("Konvertering klar"));
}

// ---- Commands --------------------------------------------------------------------------------------

bool TFormMain::ConfirmSaveNew()
{
    if (!IsNewFileName)
        return true;
    const int answer = Dialogs().MessageDlg(this, TApplication::Title(),
                                            QStringLiteral("Vill du spara ändringar i ") + ShortDatabaseName +
                                                QLatin1Char('?'),
                                            TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel);
    if (answer == mrNo) {
        const QString name = DatabaseName;
        CloseDatabase();
        // Another window of the program that has opened the file meanwhile goes on working in it:
        // the file is removed only while no one else has it open.
        TFileUseLock inUse;
        if (LockForReplacement(inUse, name))
            QFile::remove(name);
        return true;
    }
    if (answer == mrYes) {
        SaveDatabaseAs();
        return !IsNewFileName;
    }
    return false;
}

void TFormMain::mNewClick()
{
    // A command pressed again while the case opens (the open lets the window repaint, and keys
    // with it) is dropped: it would act on a case that is only half open.
    if (Opening > 0)
        return;
    if (!ConfirmSaveNew())
        return;
    const QString caseDir = AppSettings->GetDB();
    QString name;
    for (int n = 1;; ++n) {
        name = AppendPath(caseDir, QStringLiteral("Skiftra%1.skf").arg(n));
        if (!QFileInfo::exists(name))
            break;
    }
    SaveDatabase();
    CloseDatabase();
    CopyFileIfMissing(AppSettings->GetExeDir() + QStringLiteral("empty.was"), name);
    OpenDatabase(name);
    // An open that failed has already said so and shown the start page: there is no case to name.
    if (!DatabaseOpen)
        return;
    IsNewFileName = true;
    ShowCase();
    QApplication::processEvents();
    setWindowTitle(ShortDatabaseName + QStringLiteral(" - ") + TApplication::Title());
}

void TFormMain::mOpenClick()
{
    if (Opening > 0)
        return;
    if (!ConfirmSaveNew())
        return;
    auto* item = qobject_cast<QAction*>(sender());
    if (item && item->data().toInt() == RecentFileTag) {
        OpenFromMenu(item);
        return;
    }
    const QString name = Dialogs().OpenFileName(this, QStringLiteral("Öppna Skiftra"), AppSettings->GetDB(),
                                                QStringLiteral("Skiftra (*skf)"), QStringLiteral("skf"));
    if (name.isEmpty())
        return;
    SaveDatabase();
    CloseDatabase();
    OpenDatabase(name);
}

void TFormMain::OpenFromMenu(QAction* item)
{
    SaveDatabase();
    CloseDatabase();
    OpenDatabase(item->statusTip());
}

void TFormMain::mCloseClick()
{
    if (!ConfirmSaveNew())
        return;
    SaveDatabase();
    CloseDatabase();
    PageControl->setCurrentIndex(0);
}

void TFormMain::mSaveClick()
{
    if (IsNewFileName)
        SaveDatabaseAs();
    else
        SaveDatabase();
}

void TFormMain::mSaveAsClick()
{
    SaveDatabaseAs();
}

QString TFormMain::DefaultCaseFileName()
{
    // A party without a row yet has no name.
    auto namn = [](TDataSet* table) {
        return table->Active() && !table->IsEmpty() ? table->FieldByName(QStringLiteral("Namn"))->AsString()
                                                    : QString();
    };
    QString name = namn(DM->TablePerson1) + QLatin1Char('_') + namn(DM->TablePerson2);
    // A point goes as well: the save dialog adds ".skf" only to a name without one, so a name with
    // an initial ("Per G. Svensson") would give a case file that the open dialog does not show.
    for (const QChar c : QStringLiteral(" <>:\"/\\|?*."))
        name.replace(c, QLatin1Char('_'));
    if (name.size() < 3)
        name = ShortDatabaseName;
    return name;
}

void TFormMain::SaveDatabaseAs()
{
    // Without an open case there is nothing to save under another name.
    if (!DatabaseOpen)
        return;
    const QString proposal = IsNewFileName ? DefaultCaseFileName() : ShortDatabaseName;
    const QString dir = QFileInfo(DatabaseName).absolutePath();
    const QString chosen =
        Dialogs().SaveFileName(this, QStringLiteral("Spara som"), AppendPath(dir, proposal),
                               QStringLiteral("Skiftra (*.skf)"), QStringLiteral("skf"));
    if (chosen.isEmpty())
        return;
    if (chosen == DatabaseName) {
        // No file changes hands, but the user asked to save: the edit in progress goes into the file.
        SaveDatabase();
        IsNewFileName = false;
        return;
    }
    const QString oldName = DatabaseName;
    const bool wasUntitled = IsNewFileName;
    SaveDatabase();
    CloseDatabase();
    CaseFileStep("saveas-closed");
    // A file the user agreed to replace may be open in another window of the program, which would
    // go on writing into the replaced file and lose that work: it is replaced only while no one else
    // has it open.
    TFileUseLock inUse;
    if (!LockForReplacement(inUse, chosen)) {
        Dialogs().MessageDlg(this, TApplication::Title(), InUseElsewhere(chosen), TMsgDlgType::Error, mbOK);
        OpenDatabase(oldName);
        IsNewFileName = wasUntitled && DatabaseOpen;
        return;
    }
    bool written;
    const QFileInfo target(chosen);
    // A chosen name that is a symbolic link stays one: the file it points to takes the case.
    const QString chosenFile = FileBehindLinks(chosen);
    if (target.exists() && !(target.permissions() & QFile::WriteOwner)) {
        // A read-only file is not replaced, whether the case would be moved or copied onto it.
        written = false;
    } else if (LinkCount(chosenFile) > 1) {
        // Nor is a file of several names: its other names would go on holding the old file.
        written = false;
    } else if (wasUntitled) {
        // The user agreed in the save dialog to replace an existing file: the untitled case takes
        // its place in one step. Across file systems it is copied and the untitled file removed.
        written = std::rename(QFile::encodeName(oldName).constData(),
                              QFile::encodeName(chosenFile).constData()) == 0;
        if (!written && CopyFileForceDir(oldName, chosen)) {
            QFile::remove(oldName);
            written = true;
        }
    } else {
        written = CopyFileForceDir(oldName, chosen);
    }
    inUse.Release();
    if (!written) {
        // Nothing lies under the chosen name that is this case: say so and go on with the case
        // where it is, rather than open whatever the chosen name holds.
        Dialogs().MessageDlg(this, TApplication::Title(),
                             QStringLiteral("Skiftraen kunde inte sparas som %1.").arg(chosen),
                             TMsgDlgType::Error, mbOK);
        OpenDatabase(oldName);
        IsNewFileName = wasUntitled && DatabaseOpen;
        return;
    }
    CaseFileStep("saveas-written");
    OpenDatabase(chosen);
    IsNewFileName = false;
}

// ---- Recent files ------------------------------------------------------------------------------------

QList<QAction*> TFormMain::RecentFileItems() const
{
    QList<QAction*> items;
    const QList<QAction*> all = mFile->actions();
    const qsizetype start = all.indexOf(mMRU_Start), stop = all.indexOf(mMRU_Stop);
    for (qsizetype i = start + 1; i < stop; ++i)
        items.append(all[i]);
    return items;
}

QStringList ReadRecentFiles(const QString& listFile)
{
    QStringList list;
    QFile in(listFile);
    if (in.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(in.readAll());
        list = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        // The last line break ends the last line; it does not start another.
        if (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
    }
    return list;
}

void TFormMain::UpdateMRU(const QString& F)
{
    const QString listFile = StartDir + QStringLiteral("Skiftra.mru");
    QStringList list = ReadRecentFiles(listFile);
    for (qsizetype i = 0; i < list.size();) {
        // A case that an interrupted compaction left under its work name is still the user's: it is
        // brought back when it is opened.
        if (list[i] == F || !CaseFileExistsOrRestorable(list[i]))
            list.removeAt(i);
        else
            ++i;
    }
    if (!F.isEmpty()) {
        list.prepend(F);
        if (list.size() > MaxRecentFiles)
            list.removeAt(MaxRecentFiles);
        // The list replaces the file only when all of it was written: commit does not report a
        // buffer it could not flush, so a full disk would leave a cut list in its place.
        QSaveFile out(listFile);
        if (out.open(QIODevice::WriteOnly)) {
            QByteArray bytes;
            for (const QString& entry : list)
                bytes += entry.toUtf8() + "\r\n";
            if (out.write(bytes) == bytes.size() && out.flush())
                out.commit();
            else
                out.cancelWriting();
        }
    }

    TStartLink* labels[] = {FrameStart1->StartLabel1, FrameStart1->StartLabel2, FrameStart1->StartLabel3};
    for (int i = 0; i < 3; ++i) {
        const QString entry = i < list.size() ? list[i] : QString();
        labels[i]->setText(FileNamePart(entry));
        labels[i]->setToolTip(entry);
    }

    for (QAction* item : RecentFileItems()) {
        mFile->removeAction(item);
        item->deleteLater();
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto* item = new QAction(QString::number(i + 1) + QLatin1Char(' ') + FileNamePart(list[i]), mFile);
        item->setStatusTip(list[i]);
        item->setData(RecentFileTag);
        connect(item, &QAction::triggered, this, &TFormMain::mOpenClick);
        mFile->insertAction(mMRU_Stop, item);
    }
}
