#pragma once

// Shared by the main window's tests: a temporary home folder (so the user data folder is
// "<home>/Documents/Veltrano Skiftra"), a temporary program folder with the case template, the
// data module, and helpers that build and read case files with SQL.

#include "casedb/fDataModule.h"
#include "editor/fMain.h"
#include "foundation/Settings.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Process.h"
#include "platform/sql/Sql.h"
#include "tests/common/FileBytes.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

// The start of the box a failed open shows; the reason follows it.
inline const QString OpenError = QStringLiteral("Fel vid öppnande av skiftraen.\r\n\r\n");

class TEditorFixture
{
public:
    QTemporaryDir Root;
    QString Home, ProgramFolder, DataDir;

    TEditorFixture()
    {
        Home = Root.filePath(QStringLiteral("home"));
        ProgramFolder = Root.filePath(QStringLiteral("program"));
        DataDir = Home + QStringLiteral("/Documents/Veltrano Skiftra");
        QDir().mkpath(Home);
        QDir().mkpath(ProgramFolder);
        qputenv("HOME", Home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Root.filePath(QStringLiteral("config")).toLocal8Bit());
        for (const char* name : {"empty.was", "Adress.was"})
            QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/") + QLatin1String(name),
                        ProgramFolder + QLatin1Char('/') + QLatin1String(name));
        SetProgramDir(ProgramFolder);
        TApplication::SetTitle(QStringLiteral("Veltrano Skiftra"));
        if (!DM)
            DM = new TDM();
    }
    ~TEditorFixture() { SetProgramDir(QString()); }

    QString Template() const { return ProgramFolder + QStringLiteral("/empty.was"); }

    // A file in the user data folder.
    QString InData(const QString& name) const { return DataDir + QLatin1Char('/') + name; }

    // A case file made from the template, then changed by sql.
    static void MakeCase(const QString& file, const QString& sql = QString(),
                         const QString& from = QStringLiteral(SKIFTRA_PROGRAM_DIR "/empty.was"))
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        QVERIFY(QFile::copy(from, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        if (!sql.isEmpty()) {
            TSqlDatabase db;
            db.Open(file);
            db.ExecScript(sql);
            db.Close();
        }
    }

    static QVariant Value(const QString& file, const QString& sql)
    {
        TSqlDatabase db;
        db.Open(file);
        const QVariant v = db.SelectValue(sql);
        db.Close();
        return v;
    }

    static QByteArray Bytes(const QString& file) { return ReadAll(file); }

    static QStringList Files(const QString& dir)
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The settings file of the data folder, with the first-run work marked done (so that no box
    // comes up when the window shows) and the given lines after it.
    void WriteSettings(const QByteArray& lines = QByteArray()) const
    {
        QDir().mkpath(DataDir);
        QFile ini(InData(QStringLiteral("Skiftra.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Skiftra]\r\nRunOnce=1\r\n" + lines);
    }

    // A case made from the template and changed by sql, opened in the window, which has settled on
    // the case page.
    static void OpenCase(TFormMain* window, const QString& file, const QString& sql)
    {
        MakeCase(file, sql);
        window->OpenDatabase(file);
        QVERIFY(window->IsDatabaseOpen());
        QTRY_COMPARE(window->PageControl->currentIndex(), 1);
        // The opening's own move through the tree waits on the page-change timer, started before
        // the open returns; the move has settled once the timer has run.
        QTRY_VERIFY(!window->TreeChangeDelay->isActive());
    }

    // The File menu's entry of the recent-files list that opens file, or null.
    static QAction* RecentFileAction(TFormMain* window, const QString& file)
    {
        QAction* recent = nullptr;
        for (QAction* a : window->mFile->actions())
            if (a->statusTip() == file)
                recent = a;
        return recent;
    }
};
