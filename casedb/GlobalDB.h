// Helpers around the case database: compaction of a closed case file, the next record identifier,
// execution of one statement, and fitting a grid's columns to its width.
#pragma once

#include <QString>
#include <vector>

class TDBGrid;

// What the column fitting needs to know of a grid.
struct TGridFitMetrics
{
    int Width = 0;          // the grid's outer width
    int ScrollBarWidth = 0; // width of a vertical scroll bar, whether one shows or not
    bool ColLines = true;   // the grid draws lines between its columns
    bool Indicator = false; // the grid shows its row indicator column
    bool SingleBorder = true;
    bool Ctl3D = true; // a single border drawn three-dimensional (else flat)
};

// The smallest width the fitting gives a column (or the column's own width, when that is smaller), so
// that a column squeezed out by its neighbours or by a tiny grid can still be seen and widened by hand.
constexpr int MinFitColumnWidth = 10;

// New column widths that fill the grid's room. With index below 0 or not below the number of columns
// every column grows or shrinks by the same percentage; otherwise only the column at that index takes
// up, or gives back, the difference. Widths that add up to 0 are left as they are.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, int index, const TGridFitMetrics& grid);

// The grid as the column fitting sees it.
TGridFitMetrics GridFitMetrics(const TDBGrid* grid);

// Fits a data grid's columns to the grid's width by FitColumnWidths.
void FitGridColumns(TDBGrid* grid, int index);

// Work names of a compaction, beside the case file: "Ekberg.skf" is compacted into "Ekberg.~kf", and
// the case file moves aside to "Ekberg.~~f" while the compacted copy takes its place.
QString CompactTempName(const QString& caseFile);
QString CompactBackupName(const QString& caseFile);

class TSqlDatabase;

// Whether the name stands, through any symbolic links, for a regular file. A folder, a FIFO, a socket
// or a device is no case file; only the entry is looked at, so a FIFO is never opened or waited on.
bool IsRegularFile(const QString& FileName);

// The sentence that tells the user that a case file is damaged; with a detail, what is wrong.
QString DamagedCaseFileText(const QString& FileName, const QString& Detail = QString());

// Reads the whole of an open database with SQLite's integrity check, which also compares every
// index with its table (the sums are answered from an index, the lists from the table). Damage, or
// a file that cannot be read to its end, raises EDatabaseError with DamagedCaseFileText.
void CheckCaseFileIntegrity(TSqlDatabase& db, const QString& FileName);

// Checks an open case file whole before anything reads it for the user or writes it, and returns
// its version (the third column of the System row; 0 without one). Refused, with the file left as
// it was: damage (CheckCaseFileIntegrity); triggers, views or virtual tables, which would run
// statements of the file's own (dbeForeignFile, "ingen skiftrafil"); a version above the program's
// (naming both); and in a file of the current version, tables or indexes of another shape than a
// case's (dbeForeignFile), or amounts and property classes that the program does not store (text,
// blobs, classes other than 1 to 4; an empty class is what a conversion leaves), which would count
// otherwise in the sums than in the lists (DamagedCaseFileText naming the table). An older file is
// converted by its tables' column names, so its tables may differ.
int CheckCaseFile(TSqlDatabase& db, const QString& FileName);

// The same for the address book: damage, statements of the file's own, tables of another shape
// ("inget adressregister", dbeForeignFile); then a change is proven writable (a read-only folder
// raises dbeReadOnlyFile) and the counter raised to the highest address ID.
void CheckAddressBook(TSqlDatabase& db, const QString& FileName);

// Raises the record counter (the first column of the System row) of an open case to the highest
// record identifier that any table of the case holds in its first column, so that new rows never take
// an identifier already in use; a counter that is higher already stays, and a missing or empty
// counter row gets the highest identifier. An identifier past the counter's 32-bit range sets it to
// the largest value, where new rows are refused. Serves the address book alike.
void RaiseCounterToHighestID(TSqlDatabase& db);

// A case file whose name is gone while the work copy of a compaction is still there (the program
// ended between the moves of an older compaction): the copy that is whole takes the case's name
// again, the untouched original before the compacted copy. Returns the name it came from, or an
// empty string when there was nothing to bring back.
QString RestoreInterruptedCompaction(const QString& FileName);

// Whether a case file is there, or can be brought back by RestoreInterruptedCompaction.
bool CaseFileExistsOrRestorable(const QString& FileName);

// Steps of the file operations at which a test may stop the process, as a crash would. Empty in
// the program; a test sets it in a child process of its own.
using TCaseFileStepHook = void (*)(const char* Step);
extern TCaseFileStepHook CaseFileStepHook;
void CaseFileStep(const char* Step);

// Compacts a case file that no connection holds open: a compacted copy is written under the temporary
// name and flushed to disk, then renamed over the case file in one step, so that whenever the program
// stops the case's name holds either the old file or the compacted one. Returns false, without
// touching anything, when a file of the temporary name already exists; true when the compaction ran,
// even if the rename then failed (the case file is then unchanged and the copy stays under the
// temporary name).
// Returns false, without touching anything, as well while any connection of this or another copy of
// the program has the file open (TSqlDatabase marks it as in use), and for a file with more than one
// hard link, which the copy would split from its other names. A symbolic link is kept: the file it
// points to is compacted, its work names beside that file. A damaged file (CheckCaseFileIntegrity) is
// not compacted: the error is raised and the file left byte for byte as it was.
// A failure of the compaction itself (a missing, damaged or read-only case file, a full disk) raises
// the database error; the case file is untouched and no temporary file is left behind.
bool CompactCaseFile(const QString& FileName);

// The next record identifier of the open case, from the counter row of DM->TableSystem, which must be
// open. A database error passes to the caller.
int GetNextID();

// Runs one statement that returns no rows on DM->ADOQuery and leaves the query closed. Returns the
// number of rows the statement changed, or, without showing anything: -1 when SQLite refuses it, -2
// for any other database error (a second statement in the text, a closed case), -3 for any other
// failure.
int ExecuteSQL(const QString& SQL);
