#pragma once

// What the fuzz targets that run the program's own windows and data module share: one start per
// process, on the offscreen platform, in a home folder of its own (the user data folder lies in it,
// and the in-use lock files in a runtime folder beside it), with the program folder of the ordinary
// build, boxes recorded instead of shown, and the data module. The folder goes when the process
// ends.

#include "casedb/fDataModule.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Process.h"
#include "platform/desktop/RecordingDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The recorded boxes; each run clears them, so that they do not grow without end.
inline TRecordingDialogs* FuzzBoxes = nullptr;

inline QTemporaryDir& FuzzHome()
{
    static QTemporaryDir* home = [] {
        auto* dir = new QTemporaryDir();
        qputenv("HOME", dir->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir->filePath(QStringLiteral("config")).toLocal8Bit());
        const QString runtime = dir->filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(dir->filePath(QStringLiteral("Documents")));
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        SetProgramDir(QStringLiteral(SKIFTRA_PROGRAM_DIR));
        TApplication::SetTitle(QStringLiteral("Veltrano Skiftra"));
        FuzzBoxes = new TRecordingDialogs();
        FuzzBoxes->UnqueuedAnswer = mrOk;
        DM = new TDM();
        std::atexit([] { QDir(FuzzHome().path()).removeRecursively(); });
        return dir;
    }();
    return *home;
}

// A file of the home folder.
inline QString FuzzFile(const QString& name)
{
    return FuzzHome().filePath(name);
}

// Puts the fuzzer's bytes into a file, replacing what it held.
inline void WriteInput(const QString& path, const uint8_t* data, size_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        abort();
}
