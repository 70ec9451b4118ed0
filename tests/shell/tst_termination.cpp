// The real program ends cleanly on SIGTERM and SIGINT at its first window, also once the
// embedded database engine is loaded and attached (it installs its own handlers then).
#include "TestSite.h"
#include "core/ClientPathFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>

class TestTermination : public QObject {
    Q_OBJECT

    static bool engineLoaded(qint64 pid) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libEngine12");
    }

private slots:
    void endsWithCodeZero_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("signalNumber");
        // A server starts at the working-folder window; a client connects at start and
        // waits at the login window with the folder attached.
        QTest::newRow("working folders, SIGTERM") << "SERVEUR" << SIGTERM;
        QTest::newRow("working folders, SIGINT") << "SERVEUR" << SIGINT;
        QTest::newRow("login with a folder open, SIGTERM") << "CLIENT" << SIGTERM;
        QTest::newRow("login with a folder open, SIGINT") << "CLIENT" << SIGINT;
    }
    void endsWithCodeZero() {
        QFETCH(QString, role);
        QFETCH(int, signalNumber);
        TestSite site;
        const QString folder = site.addWorkingFolder("ATELIER.TRV");
        if (role == "CLIENT")
            QVERIFY(ClientPathFile::write(site.path(), folder, "ATELIER.TRV"));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(REPARATION_PROGRAM),
                      {"--site", site.path(), "--role", role, "--org", "Direction des Travaux Publics"});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(engineLoaded(program.processId()), 30000);
        QTest::qWait(3000); // splash, then the first window
        QCOMPARE(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), signalNumber);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(QDir(site.path()).filePath("ARCHIVE_SERVICE")) ||
                QDir(QDir(site.path()).filePath("ARCHIVE_SERVICE")).isEmpty());
        // The folder was left closed and whole: it opens and reads.
        QVERIFY(site.connect()->scalar("select count(*) from UTILISATEUR").toInt() > 0);
    }

    // Ended while it builds the sample folder, the program leaves no folder under its name, and the
    // next start builds it whole.
    void sampleInterruptedMidBuild_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGKILL") << SIGKILL;
    }
    void sampleInterruptedMidBuild() {
        QFETCH(int, signalNumber);
        TestSite site;
        const QString data = site.site().dataDir();
        const QString sample = QDir(data).filePath("EXEMPLE.TRV");
        const QStringList arguments{"--site", site.path(), "--role", "SERVEUR", "--org", "DTP", "--sample"};
        const auto pendingSample = [&] {
            return !QDir(data).entryList({".EXEMPLE-*.TRV"}, QDir::Files | QDir::Hidden).isEmpty();
        };
        {
            QProcess program;
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.start(QStringLiteral(REPARATION_PROGRAM), arguments);
            QVERIFY(program.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(pendingSample(), 60000);
            ::kill(pid_t(program.processId()), signalNumber);
            QVERIFY(program.waitForFinished(30000));
            // Whatever the signal let it do, a folder under the name is a whole one.
            if (QFileInfo::exists(sample))
                QVERIFY(site.connect("EXEMPLE.TRV")->scalar("select count(*) from REPARATION").toInt() > 0);
        }
        QFile::remove(sample);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(REPARATION_PROGRAM), arguments);
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sample), 60000);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(30000));
        QVERIFY(site.connect("EXEMPLE.TRV")->scalar("select count(*) from REPARATION").toInt() > 0);
    }
};

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
