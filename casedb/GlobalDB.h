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

// The sentence that tells the user that a case file is damaged.
QString DamagedCaseFileText(const QString& FileName);

// Reads the whole of an open database with SQLite's quick check, which finds a file cut short, pages
// overwritten and broken table structures. Damage, or a file that cannot be read to its end, raises
// EDatabaseError with DamagedCaseFileText.
void CheckCaseFileIntegrity(TSqlDatabase& db, const QString& FileName);

// Raises the record counter (the first column of the System row) of an open case to the highest
// record identifier that any table of the case holds in its first column, so that new rows never take
// an identifier already in use; a counter that is higher already stays. An identifier past the
// counter's 32-bit range sets it to the largest value, where new rows are refused.
void RaiseCounterToHighestID(TSqlDatabase& db);

// Compacts a case file that no connection holds open: a compacted copy is written under the temporary
// name and flushed to disk, the case file moves aside to the backup name, the copy takes its place and
// the backup is deleted. Returns false, without touching anything, when a file of the temporary name
// already exists; true when the compaction ran, even if a move then failed (the case file, or its
// backup moved back, is then still under its own name and the copy stays under the temporary name).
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
