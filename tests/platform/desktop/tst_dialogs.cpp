#include "platform/desktop/Dialogs.h"
#include "platform/desktop/RecordingDialogs.h"

#include <functional>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The real boxes, driven through the modal window that is open while they run.
class TestDialogs : public QObject
{
    Q_OBJECT

    // Runs action on the first modal widget once it is shown. The window never outlives a failure: a
    // check that fails inside the action (QVERIFY and QCOMPARE only leave the action), an action that
    // leaves the window open, and any window shown after a failure are closed at once, so that the
    // code under test returns and the test fails there rather than at ctest's timeout.
    void WhenModal(std::function<void(QWidget*)> action)
    {
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        // The action refers to the test function that asked: a window that never came for it ends
        // the watch once another function runs, so that the action never meets the next one's.
        const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
        connect(timer, &QTimer::timeout, this, [timer, action, test]() {
            if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != test) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            if (!QTest::currentTestFailed())
                action(modal);
            if (modal->isVisible() && QApplication::activeModalWidget() == modal) {
                if (!QTest::currentTestFailed())
                    QTest::qFail("the modal window is still open after its action", __FILE__, __LINE__);
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        timer->start();
    }

    // Types a name into the file dialog's name field, as the user does. Selecting the file through the
    // dialog instead leaves the field as it is once the field has the focus, which the dialog gives it
    // as soon as it is shown and activated.
    static void TypeFileName(QFileDialog* dialog, const QString& name)
    {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setFocus();
        // The whole name at once: typed key by key, the field's completer would add to it.
        edit->setText(name);
        QCOMPARE(edit->text(), name);
    }

    static QStringList ButtonTexts(QWidget* box)
    {
        QStringList texts;
        for (QAbstractButton* b : qobject_cast<QMessageBox*>(box)->buttons())
            texts << b->text();
        texts.sort();
        return texts;
    }

    // The file dialogs keep their state in the user's settings: a folder of the test's own keeps
    // them out of the user's home, and out of the way of a test run beside this one.
    QTemporaryDir Config;

private slots:
    void initTestCase()
    {
        QVERIFY(Config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config.path()));
    }

    void MessageDlgAnswersThePressedButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("press"); // button text to press, empty: Enter, "Esc": Escape
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("result");
        QTest::newRow("ok cancel, enter")
            << int(mbOK | mbCancel) << 0 << "" << QStringList{"Avbryt", "OK"} << int(mrOk);
        QTest::newRow("ok cancel, escape")
            << int(mbOK | mbCancel) << 0 << "Esc" << QStringList{"Avbryt", "OK"} << int(mrCancel);
        QTest::newRow("yes no, default no")
            << int(mbYes | mbNo) << int(mbNo) << "" << QStringList{"Ja", "Nej"} << int(mrNo);
        QTest::newRow("yes no, escape")
            << int(mbYes | mbNo) << 0 << "Esc" << QStringList{"Ja", "Nej"} << int(mrNo);
        QTest::newRow("yes no cancel, press Ja")
            << int(mbYes | mbNo | mbCancel) << 0 << "Ja" << QStringList{"Avbryt", "Ja", "Nej"} << int(mrYes);
        QTest::newRow("ok only, escape") << int(mbOK) << 0 << "Esc" << QStringList{"OK"} << int(mrOk);
        QTest::newRow("retry ignore") << int(mbRetry | mbIgnore) << 0 << "Ignorera"
                                      << QStringList{"Försök igen", "Ignorera"} << int(mrIgnore);
        QTest::newRow("no buttons given shows OK") << 0 << 0 << "" << QStringList{"OK"} << int(mrOk);
    }
    void MessageDlgAnswersThePressedButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QString, press);
        QFETCH(QStringList, texts);
        QFETCH(int, result);
        QStringList seen;
        QString caption, text;
        WhenModal([&](QWidget* box) {
            seen = ButtonTexts(box);
            caption = box->windowTitle();
            text = qobject_cast<QMessageBox*>(box)->text();
            if (press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Return);
            } else if (press == "Esc") {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                for (QAbstractButton* b : qobject_cast<QMessageBox*>(box)->buttons()) {
                    if (b->text() == press)
                        b->click();
                }
            }
        });
        const int answer = Dialogs().MessageDlg(nullptr, "Rubrik", "<b>Text</b>", TMsgDlgType::Warning,
                                                buttons, defaultButton);
        QCOMPARE(answer, result);
        QCOMPARE(seen, texts);
        QCOMPARE(caption, QString("Rubrik"));
        QCOMPARE(text, QString("<b>Text</b>"));
    }

    void EmptyCaptionTakesTheKindsCaption()
    {
        QString caption;
        WhenModal([&](QWidget* box) {
            caption = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Dialogs().MessageDlg(nullptr, QString(), "x", TMsgDlgType::Error, mbOK);
        QCOMPARE(caption, QString("Fel"));
    }

    void InputQueryReturnsTheTypedTextOnOkOnly()
    {
        QString value = "start";
        WhenModal([](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>();
            edit->setText("ny text");
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!Dialogs().InputQuery(nullptr, "Rubrik", "Fråga", value));
        QCOMPARE(value, QString("start"));

        QStringList texts;
        WhenModal([&](QWidget* dialog) {
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                texts << b->text();
            dialog->findChild<QLineEdit*>()->setText("ny text");
            QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return);
        });
        QVERIFY(Dialogs().InputQuery(nullptr, "Rubrik", "Fråga", value));
        QCOMPARE(value, QString("ny text"));
        texts.sort();
        QCOMPARE(texts, (QStringList{"Avbryt", "OK"}));
    }

    void SaveAsksBeforeAnExistingFileIsChosen()
    {
        QTemporaryDir dir;
        QFile existing(dir.filePath("finns.skf"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        TRecordingDialogs question; // answers the overwrite question only
        question.Answers << mrNo << mrYes;
        TDialogs real;
        int shown = 0;
        std::function<void(QWidget*)> choose = [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            ++shown;
            QCOMPARE(dialog->labelText(QFileDialog::Accept), QString("Spara"));
            QCOMPARE(dialog->labelText(QFileDialog::Reject), QString("Avbryt"));
            TypeFileName(dialog, "finns.skf");
            if (QTest::currentTestFailed())
                return;
            if (shown == 1)
                WhenModal(choose); // asked again after the first No
            static_cast<QDialog*>(dialog)->accept();
        };
        WhenModal(choose);
        const QString chosen = real.SaveFileName(nullptr, "Spara som", dir.path(), "Skiftra (*.skf)", "skf");
        QCOMPARE(chosen, dir.filePath("finns.skf"));
        QCOMPARE(shown, 2);
        QCOMPARE(question.Messages().size(), 2);
        QVERIFY(question.Messages()[0].Text.contains("finns redan"));
        QCOMPARE(question.Messages()[0].Buttons, int(mbYes | mbNo));
        QCOMPARE(question.Messages()[0].DefaultButton, int(mbNo));

        // A new name is taken without a question, with the default suffix added.
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            TypeFileName(dialog, "ny");
            if (QTest::currentTestFailed())
                return;
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(real.SaveFileName(nullptr, "Spara som", dir.path(), "Skiftra (*.skf)", "skf"),
                 dir.filePath("ny.skf"));
        QCOMPARE(question.Messages().size(), 2);
    }

    void RecordingDoubleReplacesAndRestores()
    {
        TDialogs* real = &Dialogs();
        {
            TRecordingDialogs recording;
            QCOMPARE(&Dialogs(), static_cast<TDialogs*>(&recording));
            recording.Answers.enqueue(mrYes);
            QCOMPARE(Dialogs().MessageDlg(nullptr, "C", "T", TMsgDlgType::Confirmation, mbYes | mbNo),
                     int(mrYes));
            QCOMPARE(Dialogs().MessageDlg(nullptr, "C", "T2", TMsgDlgType::Confirmation, mbYes | mbNo),
                     int(mrNone));
            Dialogs().Beep();
            recording.FileAnswers.enqueue("/tmp/a.skf");
            QCOMPARE(Dialogs().OpenFileName(nullptr, "Öppna", "/tmp", "Skiftra (*.skf)"),
                     QString("/tmp/a.skf"));
            QCOMPARE(Dialogs().SaveFileName(nullptr, "Spara", "/tmp", "Skiftra (*.skf)"), QString());
            QCOMPARE(recording.Messages().size(), 2);
            QCOMPARE(recording.Messages()[1].Text, QString("T2"));
            QCOMPARE(recording.Beeps(), 1);
            QCOMPARE(recording.Calls.size(), 5);
        }
        QCOMPARE(&Dialogs(), real);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
