// Several workstations on one working folder through a Firebird server on loopback: orders
// entered at the same time, a link cut under a client, the archive taken while a client
// writes, a client path file that names the wrong place.
#include "ShellFixture.h"
#include "core/ClientPathFile.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "kit/ErrorDisplay.h"
#include "shell/Save_donne.h"
#include "shell/choixz_basse.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <atomic>

using da::Connection;
using da::DbError;
using da::StoredProc;

namespace {

// What one workstation did on its own thread.
struct ClientRun {
    QVector<int> orders;
    QVector<int> lines;
    int references = 0;
    QString error;
};

ClientRun enterOrders(const QString& name, const QString& password, const QString& tag, int count) {
    ClientRun run;
    try {
        Connection connection;
        connection.open(name, password);
        for (int i = 0; i < count; ++i) {
            const QString number = QStringLiteral("%1-%2").arg(tag).arg(i);
            const int order = StoredProc(connection, "REPARATION_INS")
                                  .set("ID_SUBDIVISION", 1)
                                  .set("NUM_BON_COMMANDE", number)
                                  .set("DATE_BON_COMMANDE", QDate(2024, 3, 1))
                                  .set("INT_EXT", "interne")
                                  .set("INTERNE", "1")
                                  .set("EXTERNE", "0")
                                  .execute()
                                  .value("NOUVELLE_CLE")
                                  .toInt();
            run.orders << order;
            for (int line = 0; line < 2; ++line)
                run.lines << StoredProc(connection, "REPARATION_PIECES_INS")
                                 .set("ID_REPARATION", order)
                                 .set("LIB_PIECES", QStringLiteral("%1-%2").arg(number).arg(line))
                                 .set("PRIX_U_PIECES", 10.0 + line)
                                 .set("QTE_PIECES", 2.0)
                                 .set("TVA_PIECES", 19)
                                 .set("TYPE_REP", "Interne")
                                 .execute()
                                 .value("NOUVELLE_CLE")
                                 .toInt();
            if (i % 25 == 0) {
                StoredProc(connection, "SUBDIVISION_INS").set("LEB_SUBDIVISION", number).execute();
                ++run.references;
            }
        }
    } catch (const DbError& error) {
        run.error = error.message();
    }
    return run;
}

bool serverListens() {
    QProcess probe;
    probe.start("bash", {"-c", "exec 3<>/dev/tcp/127.0.0.1/3050"});
    return probe.waitForFinished(5000) && probe.exitCode() == 0;
}

// The server must not take the lock folder of the tests' embedded engine.
int runService(const QString& action) {
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("FIREBIRD_LOCK");
    service.setProcessEnvironment(environment);
    service.start("/etc/init.d/firebird3.0", {action});
    return service.waitForFinished(30000) ? service.exitCode() : -1;
}

// Stops or starts the server and waits until it is so; the guard process takes a moment to
// leave, and a start while it is still there does nothing.
bool controlServer(const QString& action) {
    if (!QFileInfo::exists("/etc/init.d/firebird3.0"))
        return false;
    const bool up = action == "start";
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (serverListens() == up && QProcess::execute("pidof", {"fbguard"}) == (up ? 0 : 1))
            return true;
        if (attempt % 4 == 0 && runService(action) != 0)
            return false;
        QThread::msleep(500);
    }
    return false;
}

bool serverAnswers(const QString& name, const QString& password) {
    try {
        Connection probe;
        probe.open(name, password);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

class TestWorkstationsServer : public QObject, public ShellFixture {
    Q_OBJECT
    QString password;
    QString file;
    QString name;

    int count(Connection& connection, const QString& sql, const QVariantHash& params = {}) {
        return connection.scalar(sql, params).toInt();
    }

private slots:
    void initTestCase() {
        password = qEnvironmentVariable("REPARATION_FB_PASSWORD");
        if (password.isEmpty())
            QSKIP("no Firebird server password (REPARATION_FB_PASSWORD)");
    }
    void init() {
        setUpSite();
        // The server runs as its own user: it needs to reach and write the folder.
        QFile::setPermissions(site->path(), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(site->site().dataDir(), QFileDevice::Permissions(0x7777));
        file = site->site().workingFolderPath("SERVEUR.TRV");
        name = "127.0.0.1:" + file;
        da::DatabaseCreator::create(name, {SiteFolder::schemaScript(), SiteFolder::sampleScript()}, password);
    }
    void cleanup() { tearDownSite(); }

    // Two workstations entering orders with their lines and reference records at once: each
    // order gets its own key and finds its lines under it; nothing is lost or doubled.
    void twoClientsEnterOrdersAtOnce() {
        const int perClient = 500;
        Connection check;
        check.open(name, password);
        const int ordersBefore = count(check, "select count(*) from REPARATION");
        const int linesBefore = count(check, "select count(*) from REPARATION_PIECES");
        const int subdivisionsBefore = count(check, "select count(*) from SUBDIVISION");

        ClientRun a, b;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QThread> first(
            QThread::create([&] { a = enterOrders(name, password, "A", perClient); }));
        std::unique_ptr<QThread> second(
            QThread::create([&] { b = enterOrders(name, password, "B", perClient); }));
        first->start();
        second->start();
        first->wait();
        second->wait();
        const double seconds = clock.elapsed() / 1000.0;
        QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
        QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
        qInfo("Deux postes : %d bons (%d lignes, %d fiches de référence) en %.2f s, soit %.0f bons/s",
              2 * perClient, int(a.lines.size() + b.lines.size()), a.references + b.references, seconds,
              2 * perClient / seconds);

        const QVector<int> orders = a.orders + b.orders;
        const QVector<int> lines = a.lines + b.lines;
        QCOMPARE(QSet<int>(orders.begin(), orders.end()).size(), 2 * perClient);
        QCOMPARE(QSet<int>(lines.begin(), lines.end()).size(), 4 * perClient);
        QCOMPARE(count(check, "select count(*) from REPARATION"), ordersBefore + 2 * perClient);
        QCOMPARE(count(check, "select count(*) from REPARATION_PIECES"), linesBefore + 4 * perClient);
        QCOMPARE(count(check, "select count(*) from SUBDIVISION"),
                 subdivisionsBefore + a.references + b.references);
        // Each key learnt is the order its workstation wrote, and its lines hang under it.
        for (const auto& [tag, run] : {std::pair{QString("A"), &a}, std::pair{QString("B"), &b}})
            for (int i = 0; i < perClient; i += 37)
                QCOMPARE(check
                             .scalar("select NUM_BON_COMMANDE from REPARATION where ID_REPARATION = :K",
                                     {{"K", run->orders[i]}})
                             .toString(),
                         QString("%1-%2").arg(tag).arg(i));
        QCOMPARE(count(check, "select count(*) from REPARATION_PIECES p join REPARATION r "
                              "on r.ID_REPARATION = p.ID_REPARATION "
                              "where p.LIB_PIECES starting with r.NUM_BON_COMMANDE || '-'"),
                 4 * perClient);
    }

    // The link cut under a client: the action that met it is not written and says so; the
    // link is taken up again by itself and the action, repeated, is written once.
    void linkCutUnderAClient() {
        Connection client;
        client.open(name, password);
        const int subdivisions = count(client, "select count(*) from SUBDIVISION");
        const int attachment = count(client, "select CURRENT_CONNECTION from RDB$DATABASE");
        Connection administrator;
        administrator.open(name, password);
        administrator.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID",
                              {{"ID", attachment}});

        auto add = [&] {
            StoredProc(client, "SUBDIVISION_INS").set("LEB_SUBDIVISION", "Annexe coupée").execute();
        };
        try {
            add();
            QFAIL("a write went through a cut link");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains("liaison avec la base de données a été coupée"),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains("rétablie"), qPrintable(error.message()));
            qInfo("Liaison coupée : « %s »", qPrintable(error.message()));
        }
        QCOMPARE(count(administrator, "select count(*) from SUBDIVISION"), subdivisions);
        QVERIFY(!client.linkLost());
        add();
        QCOMPARE(
            count(administrator, "select count(*) from SUBDIVISION where LEB_SUBDIVISION = 'Annexe coupée'"),
            1);
        QVERIFY(count(client, "select CURRENT_CONNECTION from RDB$DATABASE") != attachment);
    }

    // The server itself stopped and started again under a working client.
    void serverStoppedUnderAClient() {
        Connection client;
        client.open(name, password);
        const int subdivisions = count(client, "select count(*) from SUBDIVISION");
        if (!controlServer("stop"))
            QSKIP("this machine does not let the test stop the Firebird server");
        const auto restart = qScopeGuard([] { controlServer("start"); });
        auto add = [&] {
            StoredProc(client, "SUBDIVISION_INS").set("LEB_SUBDIVISION", "Pendant l'arrêt").execute();
        };
        QString first, second;
        try {
            add();
        } catch (const DbError& error) {
            first = error.message();
        }
        try {
            add();
        } catch (const DbError& error) {
            second = error.message();
        }
        QVERIFY2(first.contains("coupée") && first.contains("ne répond pas encore"), qPrintable(first));
        QVERIFY2(second.contains("ne répond toujours pas"), qPrintable(second));
        QVERIFY(client.linkLost());
        QVERIFY(controlServer("start"));
        QTRY_VERIFY_WITH_TIMEOUT(serverAnswers(name, password), 20000);
        qInfo("Serveur arrêté : « %s » puis « %s »", qPrintable(first), qPrintable(second));
        add();
        QVERIFY(!client.linkLost());
        QCOMPARE(count(client, "select count(*) from SUBDIVISION"), subdivisions + 1);
    }

    // The archive of the server workstation taken while a client goes on writing orders,
    // each with its two lines in one statement: the archive opens and holds a moment of the
    // folder, no order without its lines.
    void archiveWhileAClientWrites() {
        startMainWindow("SERVEUR");
        main->dataModule()->setDatabasePassword(password);
        main->dataModule()->openDatabase(name);
        main->setPanelText(TMenu_principale::FolderPanel, "SERVEUR.TRV");

        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        QString writerError;
        std::unique_ptr<QThread> writer(QThread::create([&] {
            try {
                Connection client;
                client.open(name, password);
                for (int i = 0; !stop; ++i) {
                    // Test-made numbers only: the block carries its own variables.
                    client.execute(
                        QString("execute block as declare k integer; begin "
                                "insert into REPARATION (NUM_BON_COMMANDE, INT_EXT) values ('W-%1', "
                                "'interne') returning ID_REPARATION into :k; "
                                "insert into REPARATION_PIECES (ID_REPARATION, LIB_PIECES) values (:k, "
                                "'W-%1-0'); "
                                "insert into REPARATION_PIECES (ID_REPARATION, LIB_PIECES) values (:k, "
                                "'W-%1-1'); end")
                            .arg(i));
                    written = i + 1;
                }
            } catch (const DbError& error) {
                writerError = error.message();
            }
        }));
        writer->start();
        QTRY_VERIFY_WITH_TIMEOUT(written >= 20, 20000);
        const int before = written;
        TFsave_donne window(*main->dataModule(), main->folderLabel(), main.get());
        const QStringList archives = window.archive();
        const int after = written;
        QTRY_VERIFY_WITH_TIMEOUT(written >= after + 5, 20000);
        stop = true;
        writer->wait();
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        QCOMPARE(window.failed(), QStringList());
        QCOMPARE(archives.size(), 1);

        Connection archive;
        archive.open(archives.first());
        const int archived =
            count(archive, "select count(*) from REPARATION where NUM_BON_COMMANDE starting 'W-'");
        qInfo("Archive prise pendant l'écriture : %d bons du poste client (avant : %d, après : %d, fin : %d)",
              archived, before, after, int(written));
        QVERIFY(archived >= before && archived <= after);
        QCOMPARE(count(archive, "select count(*) from REPARATION_PIECES where LIB_PIECES starting 'W-'"),
                 2 * archived);
        QCOMPARE(count(archive, "select count(*) from REPARATION r where NUM_BON_COMMANDE starting 'W-' and "
                                "(select count(*) from REPARATION_PIECES p "
                                "where p.ID_REPARATION = r.ID_REPARATION) <> 2"),
                 0);
        Connection live;
        live.open(name, password);
        QCOMPARE(count(live, "select count(*) from REPARATION where NUM_BON_COMMANDE starting 'W-'"),
                 int(written));
    }

    // The server workstation and a client on one folder at once. A server workstation that
    // holds the folder through its embedded engine keeps the clients out, who are told so;
    // through its own server (the "serveur" setting) both work and see each other's writes.
    void serverWorkstationAndClientTogether() {
        QVERIFY(ClientPathFile::write(site->path(), name, "SERVEUR.TRV"));
        TDataModule1 server;
        server.setDatabasePassword(password);
        QVERIFY(server.openWorkingFolder("SERVEUR.TRV"));
        TDataModule1 client;
        client.setDatabasePassword(password);
        QCOMPARE(client.startClient(site->path()), QString());
        QVERIFY(!client.connection().isOpen());
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY2(dialogs->lastMessage().contains("déjà ouvert"), qPrintable(dialogs->lastMessage()));
        qInfo("%s", qPrintable(dialogs->lastMessage()));

        server.setServerHost("localhost");
        QCOMPARE(server.workingFolderName("SERVEUR.TRV"), "localhost:" + file);
        QVERIFY(server.openWorkingFolder("SERVEUR.TRV"));
        QCOMPARE(client.startClient(site->path()), QString("SERVEUR.TRV"));
        const int mine = StoredProc(server.connection(), "SUBDIVISION_INS")
                             .set("LEB_SUBDIVISION", "Du serveur")
                             .execute()
                             .value("NOUVELLE_CLE")
                             .toInt();
        const int theirs = StoredProc(client.connection(), "SUBDIVISION_INS")
                               .set("LEB_SUBDIVISION", "Du client")
                               .execute()
                               .value("NOUVELLE_CLE")
                               .toInt();
        QVERIFY(mine != theirs);
        QCOMPARE(count(client.connection(), "select count(*) from SUBDIVISION where ID_SUBDIVISION = :K",
                       {{"K", mine}}),
                 1);
        QCOMPARE(count(server.connection(), "select count(*) from SUBDIVISION where ID_SUBDIVISION = :K",
                       {{"K", theirs}}),
                 1);
        QCOMPARE(dialogs->messages().size(), 1);
    }

    // A client whose path file names the wrong host, a host without a server, or the wrong
    // path: one clear message, nothing open, and the login then offers the folder window.
    void clientPathFileNamingTheWrongPlace_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown host") << "serveur-inconnu.invalid:/srv/reparation/data/SERVEUR.TRV"
                                      << "Le serveur « serveur-inconnu.invalid » ne répond pas";
        QTest::newRow("no server on that port") << "127.0.0.1/3059:/srv/reparation/data/SERVEUR.TRV"
                                                << "ne répond pas";
        QTest::newRow("wrong path") << "127.0.0.1:/srv/absent/data/SERVEUR.TRV"
                                    << "ne trouve pas le dossier de travail SERVEUR.TRV";
    }
    void clientPathFileNamingTheWrongPlace() {
        QFETCH(QString, connection);
        QFETCH(QString, says);
        QVERIFY(ClientPathFile::write(site->path(), connection, "SERVEUR.TRV"));
        MainWindowOptions options;
        options.role = "CLIENT";
        options.showSplash = false;
        options.armLoginTimer = false;
        options.databasePassword = password;
        main = std::make_unique<TMenu_principale>(options);
        QVERIFY(!main->dataModule()->connection().isOpen());
        QCOMPARE(dialogs->messages().size(), 1);
        const QString text = dialogs->lastMessage();
        QVERIFY2(text.contains(says), qPrintable(text));
        QVERIFY2(text.contains("Ch.txt"), qPrintable(text));
        qInfo("%s", qPrintable(text));

        bool folderWindowShown = false;
        whenModal<TF_choixz_base>([&](TF_choixz_base* folders) {
            folderWindowShown = true;
            folders->SpeedButton8->click();
        });
        whenModal<TPassw>([](TPassw* login) { login->reject(); });
        dialogs->answer(QMessageBox::Ok); // "Aucun dossier de travail n'est ouvert. Choisissez un dossier."
        main->openFirstLogin();
        QVERIFY(folderWindowShown);
    }
};

QTEST_MAIN(TestWorkstationsServer)
#include "tst_workstations_server.moc"
