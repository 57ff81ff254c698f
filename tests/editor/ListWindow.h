#pragma once

// The main window with its own pages, shown and active, on a case of a few assets and debts in
// each class; shared by the tests of the list, summary and calculation pages.

#include "EditorFixture.h"

#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

// Assets and debts of both parties in each class, with the counter at 100.
inline const QString ListCase = QStringLiteral(
    "INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
    "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, 'Anders Lind', 'Anders');"
    "UPDATE System SET SenasteID = 100;"
    "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (11, 1, 'Bil', 100000), (12, 1, 'Båt', 50000),"
    " (13, 2, 'Arv', 70000), (14, 3, 'Villa', 900000), (15, 4, 'Aktier', 30000);"
    "INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (21, 1, 'Lån', 40000), (22, 2, 'Kort', 5000),"
    " (23, 3, 'Bolån', 600000), (24, 4, 'Skuld', 1000);");

class TListWindow
{
public:
    TEditorFixture Fx;
    std::unique_ptr<TRecordingDialogs> Dialogs;
    std::unique_ptr<TFormMain> F;
    QString File;

    // The Swedish formats and the recorded boxes that every test of the pages runs with.
    void startSuite()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Dialogs = std::make_unique<TRecordingDialogs>();
    }
    // A new window on the data folder's settings, with no box recorded yet.
    void makeWindow()
    {
        F.reset();
        QDir(Fx.DataDir).removeRecursively();
        Fx.WriteSettings();
        F = std::make_unique<TFormMain>();
        F->resize(1000, 700);
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        Dialogs->Calls.clear();
    }
    // A case made from the template and changed by sql, opened in the window.
    void openCase(const QString& sql, const QString& name = QStringLiteral("Lind.skf"))
    {
        File = Fx.InData(name);
        TEditorFixture::OpenCase(F.get(), File, sql);
    }
    QVariant fileValue(const QString& sql) const { return TEditorFixture::Value(File, sql); }
    void go(int node)
    {
        F->TreeView->setCurrentItem(F->NodeAt(node));
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), node);
    }
    // A key pressed where the focus is, or on the window while no control has it.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : F.get(), Qt::Key(key), modifiers);
    }
};

// Runs action on the modal window once it shows. Should the action leave it open, or should it
// never show, the modal loop is ended after a few seconds, so that a failing check cannot hang the
// test; the caller's later checks then fail.
inline void WhenModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto* started = new QElapsedTimer;
    started->start();
    // The action refers to the test function that asked: once another one runs, the watch ends
    // without it, so that it never drives the next test's window.
    const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    QObject::connect(timer, &QTimer::timeout, [timer, started, action, test] {
        QWidget* modal = QApplication::activeModalWidget();
        if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != test) {
            // the watch ends below, the action untouched
        } else if (modal && modal->isVisible()) {
            timer->stop();
            action(modal);
            // A window the action left open ends here.
            QTimer::singleShot(3000, [modal = QPointer<QWidget>(modal)] {
                if (modal && modal->isVisible())
                    if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
                        dialog->reject();
            });
        } else if (started->elapsed() < 5000) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete started;
    });
    timer->start();
}
