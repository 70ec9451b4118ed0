// Working folders that cannot be opened: held by another engine, read-only, damaged or not a
// folder of this program. Each gets one message the user can act on, and the folder window
// comes back for another choice.
#include "ShellFixture.h"
#include "dataaccess/DatabaseCreator.h"
#include "shell/choixz_basse.h"

#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

class TestOpenFaults : public QObject, public ShellFixture {
    Q_OBJECT

    QString dataPath(const QString& name) const { return site->site().workingFolderPath(name); }

    static void chooseInFolderWindow(TF_choixz_base* folders, const QString& file) {
        const auto items = folders->ElShellList1->findItems(file, Qt::MatchExactly);
        if (!items.isEmpty())
            items.first()->setSelected(true);
        QTest::mouseClick(folders->cxButton2, Qt::LeftButton);
    }

    // Another program holding the file: an engine of its own, with its own lock folder.
    struct OtherProgram {
        QTemporaryDir locks;
        QProcess isql;
        bool start(const QString& file) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("FIREBIRD_LOCK", locks.path());
            isql.setProcessEnvironment(environment);
            isql.start("isql-fb", {"-q", "-user", "SYSDBA", file});
            if (!isql.waitForStarted())
                return false;
            isql.write("select 'ATTACHED' from RDB$DATABASE;\n");
            QByteArray output;
            while (!output.contains("ATTACHED") && isql.waitForReadyRead(10000))
                output += isql.readAllStandardOutput();
            return output.contains("ATTACHED");
        }
        ~OtherProgram() {
            if (isql.state() == QProcess::Running) {
                isql.write("quit;\n");
                isql.closeWriteChannel();
                isql.waitForFinished(5000);
            }
        }
    };

    static bool mountReadOnly(const QString& folder) {
        return QProcess::execute("mount", {"--bind", folder, folder}) == 0 &&
               (QProcess::execute("mount", {"-o", "remount,ro,bind", folder}) == 0 ||
                (QProcess::execute("umount", {folder}), false));
    }

private slots:
    void init() { setUpSite(); }
    void cleanup() { tearDownSite(); }

    void eachFaultGetsOneClearMessage_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("damaged") << "damaged"
                                 << "n'est pas un dossier de travail lisible";
        QTest::newRow("cut short") << "cut short"
                                   << "n'est pas un dossier de travail lisible";
        QTest::newRow("foreign database") << "foreign"
                                          << "pas un dossier de travail de ce programme";
        QTest::newRow("read-only") << "read-only"
                                   << "est en lecture seule";
        QTest::newRow("open in another program") << "held"
                                                 << "déjà ouvert par un autre programme";
    }
    void eachFaultGetsOneClearMessage() {
        QFETCH(QString, fault);
        QFETCH(QString, says);
        site->addWorkingFolder("ATELIER.TRV");
        startMainWindow();
        const QString file = dataPath("FAUTE.TRV");
        OtherProgram other;
        bool mounted = false;
        if (fault == "damaged" || fault == "cut short") {
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::WriteOnly));
            QByteArray noise(fault == "damaged" ? 65536 : 100, '\0');
            for (char& c : noise)
                c = char(QRandomGenerator::global()->bounded(256));
            bytes.write(noise);
        } else if (fault == "foreign") {
            da::DatabaseCreator::create(file, {"create table FACTURE (N integer)"});
        } else {
            site->addWorkingFolder("FAUTE.TRV");
            if (fault == "held")
                QVERIFY2(other.start(file), "isql-fb could not hold the file");
            else if (!(mounted = mountReadOnly(site->site().dataDir())))
                QSKIP("a read-only folder needs a read-only mount here");
        }
        auto unmount = qScopeGuard([&] {
            if (mounted)
                QProcess::execute("umount", {site->site().dataDir()});
        });

        QVERIFY(!main->dataModule()->openWorkingFolder("FAUTE.TRV"));
        QVERIFY(!main->dataModule()->connection().isOpen());
        QCOMPARE(dialogs->messages().size(), 1);
        const QString text = dialogs->lastMessage();
        QVERIFY2(text.contains(says), qPrintable(text));
        QVERIFY2(text.contains("FAUTE.TRV"), qPrintable(text));
        // The engine's words come only after the explanation.
        QVERIFY2(!text.section('\n', 0, 0).contains("error", Qt::CaseInsensitive), qPrintable(text));

        // Nothing is left half-open: another folder opens at once.
        unmount.dismiss();
        if (mounted)
            QCOMPARE(QProcess::execute("umount", {site->site().dataDir()}), 0);
        QVERIFY(main->dataModule()->openWorkingFolder("ATELIER.TRV"));
        QVERIFY(main->dataModule()->connection().isOpen());
    }

    // From the login: the message, then the folder window again, where another folder is taken.
    void folderWindowComesBackAfterAFailure() {
        site->addWorkingFolder("ATELIER.TRV");
        QFile bytes(dataPath("ABIME.TRV"));
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write(QByteArray(20000, 'x'));
        bytes.close();
        startMainWindow();
        TPassw login(*main->dataModule(), TPassw::Mode::FolderChange, main.get());
        // Each window lives on the stack of its round: the second may take the first's address.
        QPointer<TF_choixz_base> first;
        bool firstSeen = false;
        bool secondSeen = false;
        whenModal<TF_choixz_base>([&](TF_choixz_base* folders) {
            first = folders;
            firstSeen = true;
            whenModal<TF_choixz_base>(
                [&](TF_choixz_base* again) {
                    secondSeen = true;
                    chooseInFolderWindow(again, "ATELIER.TRV");
                },
                [&](TF_choixz_base*) { return first.isNull(); });
            chooseInFolderWindow(folders, "ABIME.TRV");
        });
        QVERIFY(login.chooseWorkingFolder());
        QVERIFY(firstSeen && secondSeen);
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->lastMessage().contains("ABIME.TRV"));
        QCOMPARE(login.Label9->text(), QString("ATELIER.TRV"));
        QVERIFY(main->dataModule()->connection().databaseName().endsWith("data/ATELIER.TRV"));
        QVERIFY(login.users()->count() > 0);
    }
};

QTEST_MAIN(TestOpenFaults)
#include "tst_open_faults.moc"
