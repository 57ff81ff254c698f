// Starts the built program headless and checks that it comes up and can be ended.
#include <QProcess>
#include <QtTest>

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void startsAndStops()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(SKIFTRA_PROGRAM_DIR "/Skiftra"), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        // Still running after a moment: it started its event loop instead of failing at start.
        QVERIFY(!program.waitForFinished(1500));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
