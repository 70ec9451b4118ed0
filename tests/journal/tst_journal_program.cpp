// The journal in the program: the user who logs in is the one the journal names; the
// administrator alone opens "Journal des modifications", on the current month; quitting seals
// what was written.
#include "JournalFixture.h"
#include "journal/U_Journal_Modifications.h"
#include "shell/ScreenOpeners.h"
#include "shell/ShellFixture.h"

class TestJournalProgram : public QObject, public ShellFixture {
    Q_OBJECT

    void logIn(const QString& user, const QString& password) {
        TPassw login(*main->dataModule(), TPassw::Mode::FolderChange, main.get());
        login.setPrepareOnShow(false);
        login.loadUsers();
        fillLogin(&login, user, password);
        pressEnter(&login);
        QVERIFY(login.loggedIn());
    }

private slots:
    void init() {
        setUpSite();
        registerScreenOpeners();
    }
    void cleanup() {
        ScreenOpeners::clear();
        tearDownSite();
    }

    // What the program writes after a login is journalled under that user, from this
    // workstation; a later login under another name changes the name.
    void theUserLoggedInIsNamed() {
        startWithFolder();
        da::Connection& connection = main->dataModule()->connection();
        auto check = site->connect();
        const qint64 start = lastJournalKey(*check);
        logIn("KARIM", "1111");
        connection.execute(
            "update SUBDIVISION set TEL_SUBDIVISION = '036 00 00 01' where ID_SUBDIVISION = 1");
        logIn("ADMIN", "1234");
        connection.execute(
            "update SUBDIVISION set TEL_SUBDIVISION = '036 00 00 02' where ID_SUBDIVISION = 1");
        const QVector<JournalEntry> entries = journalAfter(*check, start);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].user, QString("KARIM"));
        QCOMPARE(entries[1].user, QString("ADMIN"));
        QVERIFY(!entries[0].host.toString().isEmpty());
    }

    // Only the administrator's login enables the journal; it opens listing the current month.
    void administratorOpensTheJournal() {
        startWithFolder();
        QWidget* entry = main->entry("cxButtonJournal");
        QVERIFY(entry);
        QVERIFY(!entry->isEnabled());
        logIn("KARIM", "1111");
        QVERIFY(!entry->isEnabled());
        logIn("ADMIN", "1234");
        QVERIFY(entry->isEnabled());
        QCOMPARE(entry->accessibleName(), QString("Journal des modifications"));

        main->dataModule()->connection().execute(
            "update VEHICULE set OBSERVATION_VEHICULE = 'révision faite' where ID_VEHICULE = 2");
        bool opened = false;
        journal::JournalFilter filter;
        int rows = 0;
        whenModal<TF_Journal_Modifications>([&](TF_Journal_Modifications* journal) {
            opened = true;
            filter = journal->filter();
            rows = journal->entries()->count();
            journal->reject();
        });
        main->show();
        QTest::mouseClick(entry, Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(filter.from, QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        QCOMPARE(filter.to, QDate::currentDate());
        QVERIFY(rows >= 1);
    }

    // Quitting seals the journal before the program ends.
    void quittingSealsTheJournal() {
        startWithFolder("CLIENT");
        logIn("ADMIN", "1234");
        main->dataModule()->connection().execute(
            "update CHAUFFEUR set TEL_CHAUFFEUR = '0550 00 00 00' where ID_CHAUFFEUR = 1");
        auto check = site->connect();
        const int entries = check->scalar("select count(*) from " + allEntries(*check)).toInt();
        QVERIFY(check->scalar("select count(*) from JOURNAL_SCEAU").toInt() < entries);
        main->show();
        dialogs->answer(QMessageBox::Ok);
        main->close();
        QCOMPARE(programEnds, 1);
        QCOMPARE(check->scalar("select count(*) from JOURNAL_SCEAU").toInt(), entries);
    }
};

QTEST_MAIN(TestJournalProgram)
#include "tst_journal_program.moc"
