#pragma once

// Drives the modal dialog that a command opens: action runs on it once it is shown, and whatever
// the action left open is closed afterwards, so that a check failing inside never leaves the test
// waiting in the dialog's loop. A dialog that never comes, or that is not a T, fails the test.

#include <functional>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

template <class T> void WhenModal(std::function<void(T*)> action, QString* failure)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QDeadlineTimer deadline(10000);
    // The action and the failure text live in the test function that asked: once another one
    // runs (the command returned without the dialog, and a check after it failed), the watch ends
    // untouched, so that it never drives the next test's dialog or writes into a finished call.
    const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, action, failure, deadline, test]() {
        if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != test) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (deadline.hasExpired()) {
                *failure = QStringLiteral("no modal dialog was shown");
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(modal);
        T* wanted = qobject_cast<T*>(modal);
        if (!wanted)
            *failure =
                QStringLiteral("the modal dialog is a ") + QLatin1String(modal->metaObject()->className());
        else
            action(wanted);
        if (QTest::currentTestFailed() && failure->isEmpty())
            *failure = QStringLiteral("a check inside the dialog failed");
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}
