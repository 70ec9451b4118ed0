// "Journal des modifications": the entries of the filters asked for, one row per value changed
// with its old and new value; "Historique" of the record and order screens opening it on their
// record; the print, the export, and "Vérifier le journal" off the window's thread.
#include "JournalFixture.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "journal/HistoryButton.h"
#include "journal/JournalSealer.h"
#include "journal/JournalSession.h"
#include "journal/JournalValues.h"
#include "journal/U_Journal_Modifications.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "orders/U_Modifier_Bon.h"
#include "reference/Entreprise.h"
#include "reference/RecordMaintenance.h"
#include "reference/U_Operation_entretion.h"
#include "reference/U_banque.h"
#include "reference/U_chauffeur.h"
#include "reference/U_entretien.h"
#include "reference/U_entretien_enterne.h"
#include "reference/U_famille.h"
#include "reference/U_subdivision.h"
#include "reference/U_vehicule.h"
#include "report/ReportTestKit.h"
#include "sheets/SheetReader.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QSysInfo>
#include <QTableView>
#include <QTimer>

// Tests the journal window TF_Journal_Modifications against a fresh TestSite built in init and
// removed in cleanup. open() adds the working folder, opens `db` as a separate connection for
// setup and checks, and opens the TDataModule1 whose connection the windows use, with the journal
// session user set on it. writeHistory then writes six entries through two other connections and
// `db`, and sealAll moves inbox entries into the journal from yet another connection, so open must
// come first. The anonymous-namespace helpers catch the modal journal window from a timer inside
// its event loop and read back what it listed, while entriesOfRecord reads the journal directly to
// give the expected set. The metatype declaration lets JournalFilter serve as a QTest data column
// and be fetched with QFETCH.
Q_DECLARE_METATYPE(journal::JournalFilter)

namespace {

// Acts on the journal window once it is up as a modal window; runs inside its event loop.
template <typename T> void whenModal(std::function<void(T*)> action) {
    // The timer has no parent and polls every 20 ms, because the exec of a modal window blocks the
    // caller; the action can only run from inside that nested event loop.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // activeModalWidget may be null or another dialog; qobject_cast then gives null and the
        // timer keeps polling until a visible T is up.
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        // Stopped before the action runs, so the action runs once even if it spins the event loop
        // itself; deleteLater frees the timer afterwards.
        timer->stop();
        timer->deleteLater();
        action(window);
    });
    timer->start();
}

// What a history window showed.
struct Seen {
    bool opened = false;
    journal::JournalFilter filter;
    QSet<qlonglong> entries;
    QSet<QString> records; // "TABLE_FICHE/CLE_FICHE" of every row
};

void watchHistory(Seen& seen) {
    // `seen` is captured by reference, so it must outlive the modal window; the tests keep it as a
    // local through the click that opens the window.
    whenModal<TF_Journal_Modifications>([&seen](TF_Journal_Modifications* window) {
        seen.opened = true;
        seen.filter = window->filter();
        const da::Dataset* rows = window->entries();
        // The window lists one row per changed value, so one entry can fill several rows; the sets
        // keep each entry and each record once.
        for (int row = 0; row < rows->count(); ++row) {
            seen.entries << rows->value(row, "ID_JOURNAL").toLongLong();
            seen.records << rows->value(row, "TABLE_FICHE").toString() + '/' +
                                rows->value(row, "CLE_FICHE").toString();
        }
        // Rejecting closes the modal window, so the click or showHistory call that opened it can
        // return.
        window->reject();
    });
}

// Reads the entries of a record straight from allEntries, bypassing the window, to give the set
// the window must show; table and key are bound as parameters T and K.
QSet<qlonglong> entriesOfRecord(const da::Connection& connection, const QString& table, const QString& key) {
    QSet<qlonglong> entries;
    for (const da::Row& row : connection
                                  .select("select ID_JOURNAL from " + allEntries(connection) +
                                              " J where TABLE_FICHE = :T "
                                              "and CLE_FICHE = :K",
                                          {{"T", table}, {"K", key}})
                                  .rows)
        entries << row[0].toLongLong();
    return entries;
}

// "TABLE ACTION USER" of each entry the window lists, in its order.
QStringList listedEntries(const TF_Journal_Modifications& window, const da::Connection& db) {
    QStringList listed;
    // The rows of one entry are expected next to each other; skipping a row whose ID_JOURNAL
    // repeats the previous one gives one line per entry, and an entry split across rows would
    // appear twice and fail the comparison.
    qlonglong previous = -1;
    const da::Dataset* rows = window.entries();
    for (int row = 0; row < rows->count(); ++row) {
        const qlonglong entry = rows->value(row, "ID_JOURNAL").toLongLong();
        if (entry == previous)
            continue;
        previous = entry;
        // The action letter is read from the journal by id rather than from the grid row, and
        // trimmed so it compares to "A", "M" or "S" without surrounding blanks.
        listed << QString("%1 %2 %3")
                      .arg(rows->value(row, "NOM_TABLE").toString(),
                           db.scalar("select ACTION_JOURNAL from " + allEntries(db) +
                                         " J where ID_JOURNAL = :K",
                                     {{"K", entry}})
                               .toString()
                               .trimmed(),
                           rows->value(row, "NOM_UTILISATEUR").toString());
    }
    return listed;
}

// How the window counts the entries it lists.
QString countText(qsizetype entries) {
    // For example 1 gives "1 modification", while 0 gives "0 modifications" and 6 gives "6
    // modifications".
    return entries == 1 ? QString("1 modification") : QString("%1 modifications").arg(entries);
}

} // namespace

class TestJournalWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> site;
    // The module whose connection the windows get; `db` is a second connection used for setup and
    // for checking what was written.
    std::unique_ptr<TDataModule1> data;
    std::unique_ptr<da::Connection> db;
    ScriptedDialogs* dialogs = nullptr;

    QString path() const { return site->site().workingFolderPath("ATELIER.TRV"); }

    // `sample` is passed to addWorkingFolder; the record screen test calls this twice in one test,
    // after resetting data and db in between.
    void open(bool sample, bool administrator = true) {
        site->addWorkingFolder("ATELIER.TRV", sample);
        db = site->connect();
        data = std::make_unique<TDataModule1>();
        data->openDatabase(path());
        // The session user applies only to data's connection, so changes through it are logged as
        // ADMIN; changes through `db` carry no session user and are listed as "hors programme".
        journal::JournalSession::of(data->connection())
            .setUser(administrator ? "ADMIN" : "KARIM", administrator);
    }

    // One sealing pass from another connection; how many entries it sealed.
    int sealAll() {
        // Opened on the same folder but apart from the window's and the fixture's connections.
        da::Connection sealing;
        sealing.open(path());
        journal::JournalSealer sealer;
        return sealer.seal(sealing);
    }

    // Entries written by three users on three connections, two of them last year.
    void writeHistory() {
        // Each connection gets its own session user, so its entries carry KARIM or SAMIA.
        da::Connection karim, samia;
        karim.open(path());
        samia.open(path());
        journal::JournalSession::of(karim).setUser("KARIM", false);
        journal::JournalSession::of(samia).setUser("SAMIA", false);
        karim.execute("insert into VEHICULE (ID_VEHICULE, NOM_VEHICULE) values (1, 'Hilux')");
        karim.execute("update VEHICULE set NOM_VEHICULE = 'Hilux 4x4' where ID_VEHICULE = 1");
        // Backdates the entries still in the inbox, which at this point are Karim's two, to 15
        // March 2023; the date filters rely on these two being the old ones.
        db->execute("update JOURNAL_ATTENTE set DATE_JOURNAL = timestamp '2023-03-15 10:20:30'");
        samia.execute(
            "insert into REPARATION (ID_REPARATION, MONTANT_REPARATION, NUM_FACTURE) values (5, 1500.5, "
            "'')");
        samia.execute(
            "insert into REPARATION_PIECES (ID_RP, ID_REPARATION, LIB_PIECES) values (7, 5, 'Filtre')");
        // One update of three columns gives one entry and three rows in the window; DATE_FACTURE
        // had no value before.
        samia.execute("update REPARATION set MONTANT_REPARATION = 1750, NUM_FACTURE = 'F-12', DATE_FACTURE = "
                      "date '2024-05-07' where ID_REPARATION = 5");
        // A deletion through `db`, with no session user, is the newest of the six entries: two
        // additions, two changes, one more addition and this deletion.
        db->execute("delete from VEHICULE where ID_VEHICULE = 1");
    }

private slots:
    // Values as the grid shows them: dates as "dd/MM/yyyy" in the locale's digits, a text that
    // is not a date of the calendar as it stands, amounts grouped with two decimals at least.
    void valuesAsShown_data() {
        // Each row gives the text the engine returns for a value and what displayValue must make
        // of it; valuesAsShown also checks a missing value for every row.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("shown");
        const QLocale french(QLocale::French, QLocale::France);
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        const int date = int(journal::ColumnKind::Date);
        const int number = int(journal::ColumnKind::Double);
        QTest::newRow("a date") << french << date << "2024-05-07"
                                << "07/05/2024";
        QTest::newRow("a date before the year 1000") << french << date << "0999-12-31"
                                                     << "31/12/0999";
        QTest::newRow("the 29th of February of a leap year") << french << date << "2024-02-29"
                                                             << "29/02/2024";
        // 2023 is not a leap year, so the text comes back unchanged rather than as a date.
        QTest::newRow("no 29th of February") << french << date << "2023-02-29"
                                             << "2023-02-29";
        QTest::newRow("no 13th month") << french << date << "2023-13-01"
                                       << "2023-13-01";
        QTest::newRow("not a date") << french << date << "2023-O5-01"
                                    << "2023-O5-01";
        // Only the date part is read and the time is dropped.
        QTest::newRow("a date, then a time") << french << date << "2023-05-01 10:00"
                                             << "01/05/2023";
        // An empty text is shown as "(vide)", which a missing value, giving an empty string, is
        // not.
        QTest::newRow("the empty text") << french << date << ""
                                        << "(vide)";
        // The expected text is built with the same locale, so the row holds whatever digits that
        // locale writes.
        QTest::newRow("a date in Arabic digits")
            << arabic << date << "2024-05-07" << arabic.toString(QDate(2024, 5, 7), "dd/MM/yyyy");
        // Trailing zeros are cut down to two decimals: "15000.50000000000" gives "15000.50", while
        // "2.125000000000000" keeps its third decimal and gives "2.125".
        QTest::newRow("an amount") << QLocale::c() << number << "15000.50000000000"
                                   << "15000.50";
        QTest::newRow("an amount with more decimals") << QLocale::c() << number << "2.125000000000000"
                                                      << "2.125";
        QTest::newRow("not an amount") << QLocale::c() << number << "abc"
                                       << "abc";
    }
    void valuesAsShown() {
        QFETCH(QLocale, locale);
        QFETCH(int, kind);
        QFETCH(QString, engineText);
        QFETCH(QString, shown);
        // A column named COLONNE with the row's kind is all displayValue is given.
        const journal::JournalColumn column{"COLONNE", journal::ColumnKind(kind)};
        QCOMPARE(journal::displayValue(&column, engineText, locale), shown);
        // A missing value gives an empty string whatever the kind and locale.
        QCOMPARE(journal::displayValue(&column, std::nullopt, locale), QString());
    }

    void init() {
        site = std::make_unique<TestSite>();
        // The current folder is the site's for the test; cleanup moves it to the temporary folder
        // before the site is reset.
        QDir::setCurrent(site->path());
        dialogs = ScriptedDialogs::install();
    }
    void cleanup() {
        // Both connections are closed before the site they point into is removed.
        data.reset();
        db.reset();
        QDir::setCurrent(QDir::tempPath());
        site.reset();
    }

    // Each filter lists the entries it names, newest first; the models hold together.
    void filtersListTheirEntries_data() {
        QTest::addColumn<journal::JournalFilter>("filter");
        QTest::addColumn<QStringList>("expected"); // "TABLE ACTION USER" of each entry, newest first
        const QString host = QSysInfo::machineHostName();
        // The six entries of writeHistory, newest first: index 0 is the deletion through `db`, 1
        // to 3 are Samia's, 4 and 5 are Karim's dated 15 March 2023.
        const QStringList all{"VEHICULE S hors programme", "REPARATION M SAMIA", "REPARATION_PIECES A SAMIA",
                              "REPARATION A SAMIA",        "VEHICULE M KARIM",   "VEHICULE A KARIM"};
        // Builds a filter by applying the given change to a default one.
        const auto filter = [](auto change) {
            journal::JournalFilter f;
            change(f);
            return f;
        };
        // A default filter has no bounds; the window itself opens on the current month, but
        // setFilter replaces that.
        QTest::newRow("everything") << journal::JournalFilter{} << all;
        QTest::newRow("March 2023") << filter([](auto& f) {
            f.from = QDate(2023, 3, 1);
            f.to = QDate(2023, 3, 31);
        }) << all.mid(4);
        QTest::newRow("the day itself, both ends included")
            << filter([](auto& f) { f.from = f.to = QDate(2023, 3, 15); }) << all.mid(4);
        QTest::newRow("since the day after")
            << filter([](auto& f) { f.from = QDate(2023, 3, 16); }) << all.mid(0, 4);
        QTest::newRow("a user") << filter([](auto& f) { f.user = "SAMIA"; }) << all.mid(1, 3);
        QTest::newRow("outside the program")
            << filter([](auto& f) { f.user = "hors programme"; }) << all.mid(0, 1);
        // The first three letters of the host name are enough to match; the deletion through `db`
        // is not among the results.
        QTest::newRow("this workstation")
            << filter([&](auto& f) { f.workstation = host.left(3); }) << all.mid(1);
        QTest::newRow("another workstation")
            << filter([](auto& f) { f.workstation = "PC-INCONNU"; }) << QStringList{};
        QTest::newRow("a table") << filter([](auto& f) { f.table = "REPARATION_PIECES"; }) << all.mid(2, 1);
        QTest::newRow("an order with its lines") << filter([](auto& f) {
            f.recordTable = "REPARATION";
            f.recordKey = "5";
        }) << all.mid(1, 3);
        // Vehicle 1 brings its deletion and Karim's two entries.
        QTest::newRow("a vehicle") << filter([](auto& f) {
            f.recordTable = "VEHICULE";
            f.recordKey = "1";
        }) << (QStringList{all[0]} + all.mid(4));
        QTest::newRow("deletions") << filter([](auto& f) { f.action = journal::Action::Removed; })
                                   << all.mid(0, 1);
        // Both conditions must hold: Samia's two additions, not her change.
        QTest::newRow("additions by SAMIA") << filter([](auto& f) {
            f.user = "SAMIA";
            f.action = journal::Action::Added;
        }) << all.mid(2, 2);
    }
    void filtersListTheirEntries() {
        QFETCH(journal::JournalFilter, filter);
        QFETCH(QStringList, expected);
        open(false);
        writeHistory();
        // The model testers are attached before setFilter and refresh, so they check every signal
        // the models emit while refreshing.
        TF_Journal_Modifications window(data->connection());
        QAbstractItemModelTester entriesTester(window.entries());
        QAbstractItemModelTester gridTester(window.grid()->model());
        window.setFilter(filter);
        // filter() is read back from the boxes, so equality shows the boxes took the filter.
        QCOMPARE(window.filter(), filter); // the boxes show it
        QVERIFY(window.refresh());

        QCOMPARE(listedEntries(window, *db), expected);
        // The label counts entries, not the rows of changed values.
        QCOMPARE(window.countLabel->text(), countText(expected.size()));
    }

    // The entries the sealer moved into the journal and those still in the inbox the triggers
    // write are listed together, newest first, each once: an entry just written shows at once.
    void listsTheInboxWithTheJournal_data() {
        QTest::addColumn<journal::JournalFilter>("filter");
        QTest::addColumn<QStringList>("expected"); // "TABLE ACTION USER" of each entry, newest first
        // Eight entries: the two ADMIN ones written after sealing on top of the six of
        // writeHistory.
        const QStringList all{"REPARATION M ADMIN", "VEHICULE A ADMIN",          "VEHICULE S hors programme",
                              "REPARATION M SAMIA", "REPARATION_PIECES A SAMIA", "REPARATION A SAMIA",
                              "VEHICULE M KARIM",   "VEHICULE A KARIM"};
        journal::JournalFilter since;
        since.from = QDate(2023, 3, 16);
        journal::JournalFilter order;
        order.recordTable = "REPARATION";
        order.recordKey = "5";
        journal::JournalFilter admin;
        admin.user = "ADMIN";
        QTest::newRow("everything") << journal::JournalFilter{} << all;
        QTest::newRow("a period") << since << all.mid(0, 6);
        // Order 5 gives ADMIN's new change to 1800 and Samia's three entries.
        QTest::newRow("an order with its lines") << order << (QStringList{all[0]} + all.mid(3, 3));
        // None of the sealed entries are by ADMIN, so this filter lists only what is still in the
        // inbox.
        QTest::newRow("what is still in the inbox") << admin << all.mid(0, 2);
    }
    void listsTheInboxWithTheJournal() {
        QFETCH(journal::JournalFilter, filter);
        QFETCH(QStringList, expected);
        open(false);
        writeHistory();
        QCOMPARE(sealAll(), 6);
        // The window is made before the two new changes, so refresh has to pick them up from the
        // inbox.
        TF_Journal_Modifications window(data->connection());
        QAbstractItemModelTester entriesTester(window.entries());
        data->connection().execute("insert into VEHICULE (ID_VEHICULE, NOM_VEHICULE) values (2, 'Hilux')");
        data->connection().execute("update REPARATION set MONTANT_REPARATION = 1800 where ID_REPARATION = 5");
        // Nothing has been sealed since, so both new entries are still in the inbox.
        QCOMPARE(db->scalar("select count(*) from JOURNAL_ATTENTE").toInt(), 2);
        window.setFilter(filter);
        QVERIFY(window.refresh());
        QCOMPARE(listedEntries(window, *db), expected);
        QCOMPARE(window.countLabel->text(), countText(expected.size()));
    }

    // One row per value changed, its old and new values as the user reads them.
    void changesShowOldAndNewValues() {
        open(false);
        writeHistory();
        TF_Journal_Modifications window(data->connection());
        journal::JournalFilter filter;
        // Only REPARATION changes: Samia's single update of three columns.
        filter.table = "REPARATION";
        filter.action = journal::Action::Changed;
        window.setFilter(filter);
        QVERIFY(window.refresh());
        QStringList rows;
        for (int row = 0; row < window.entries()->count(); ++row)
            rows << QString("%1|%2|%3|%4|%5")
                        .arg(window.entries()->value(row, "ACTION").toString(),
                             window.entries()->value(row, "COLONNE").toString(),
                             window.entries()->value(row, "ANCIENNE_VALEUR").toString(),
                             window.entries()->value(row, "NOUVELLE_VALEUR").toString(),
                             window.entries()->value(row, "TABLE_LIBELLE").toString());
        // The expected amounts are formatted with the default locale, the one the rows are
        // compared with.
        const QLocale locale;
        // DATE_FACTURE had no old value, so its old text is empty, while NUM_FACTURE held '' and
        // shows "(vide)".
        QCOMPARE(rows,
                 (QStringList{QString("Modification|MONTANT_REPARATION|%1|%2|Bons de réparation")
                                  .arg(locale.toString(1500.5, 'f', 2), locale.toString(1750.0, 'f', 2)),
                              "Modification|NUM_FACTURE|(vide)|F-12|Bons de réparation",
                              "Modification|DATE_FACTURE||07/05/2024|Bons de réparation"}));
        // The grid shows them under its columns, and the filter row narrows them.
        QCOMPARE(window.grid()->visibleRowCount(), 3);
        // "facture" matches NUM_FACTURE and DATE_FACTURE but not MONTANT_REPARATION, so 3 visible
        // rows become 2; the match ignores case.
        window.grid()->setColumnFilterText("COLONNE", "facture");
        QCOMPARE(window.grid()->visibleRowCount(), 2);
    }

    // The boxes of the filters are captioned for assistive tools and the dates are checked.
    void filtersAreLabelledAndChecked() {
        open(false);
        TF_Journal_Modifications window(data->connection());
        // Each filter box must be the buddy of some QLabel; the record key box is checked by its
        // accessible name instead.
        for (QWidget* box : std::initializer_list<QWidget*>{window.dateFrom, window.dateTo, window.userBox,
                                                            window.workstationBox, window.tableBox,
                                                            window.recordTableBox, window.actionBox}) {
            bool labelled = false;
            for (const QLabel* label : window.findChildren<QLabel*>())
                labelled = labelled || label->buddy() == box;
            QVERIFY2(labelled, qPrintable(box->objectName()));
        }
        QVERIFY(!window.recordKeyBox->accessibleName().isEmpty());
        // It opens on the current month.
        QCOMPARE(window.filter().from, QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        QCOMPARE(window.filter().to, QDate::currentDate());
        // With from after to, refresh must refuse and show its message through the scripted
        // dialogs.
        window.dateFrom->setDate(QDate(2024, 6, 1));
        window.dateTo->setDate(QDate(2024, 5, 1));
        QVERIFY(!window.refresh());
        QVERIFY(dialogs->lastMessage().contains("après la date de fin"));
    }

    // "Historique" on every record screen opens the journal on the selected record, over all
    // time, with the rows that belong to it; users other than the administrator do not see it.
    void recordScreensOpenTheirHistory_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        // Each row gives a screen class, its table and the key column the history filter must
        // name.
        QTest::newRow("vehicles") << "TF_vehicule"
                                  << "VEHICULE"
                                  << "ID_VEHICULE";
        QTest::newRow("drivers") << "TF_chauffeur"
                                 << "CHAUFFEUR"
                                 << "ID_CHAUFFEUR";
        QTest::newRow("subdivisions") << "TF_subdivision"
                                      << "SUBDIVISION"
                                      << "ID_SUBDIVISION";
        QTest::newRow("providers") << "TF_entretien"
                                   << "ENTRETIEN"
                                   << "ID_ENTRETIEN";
        QTest::newRow("workshops") << "TF_entretien_interne"
                                   << "ENTRETIEN_INTERNE"
                                   << "ID_ENTRETIEN_INTERNE";
        QTest::newRow("parts") << "TF_Operation_entretion"
                               << "BIB_PIECES"
                               << "ID_PIECES";
        QTest::newRow("families") << "TF_famille"
                                  << "FAMILLIES_PIECES"
                                  << "ID_FAMILLIE_PIECES";
        QTest::newRow("company") << "TF_entreprise"
                                 << "ENTREPRISE"
                                 << "CLE_ENTREPRISE";
        QTest::newRow("banks") << "TF_banque"
                               << "COMPTE_BANQUE"
                               << "CLE_BANQUE";
    }
    void recordScreensOpenTheirHistory() {
        QFETCH(QString, screen);
        QFETCH(QString, table);
        QFETCH(QString, key);
        // Runs once as a plain user, then as administrator, each time on a freshly opened folder.
        for (const bool administrator : {false, true}) {
            open(true, administrator);
            // A change of the second row, so that its history holds something of this test's own.
            const QVariant second =
                db->scalar(QString("select first 1 skip 1 %1 from %2 order by %1").arg(key, table));
            QVERIFY(!second.isNull());
            // Setting the key to itself; whether that writes an entry is left to the journal, so
            // the expected set is read back later and may be empty, and for the company and banks
            // a real text change is made so there is at least one entry.
            db->execute(QString("update %1 set %2 = %2 where %2 = :K").arg(table, key), {{"K", second}});
            const QString column = table == "ENTREPRISE"      ? "RAISON_SOCIALE"
                                   : table == "COMPTE_BANQUE" ? "BANQUE"
                                                              : QString();
            if (!column.isEmpty())
                db->execute(
                    QString("update %1 set %2 = %2 || ' (bis)' where %3 = :K").arg(table, column, key),
                    {{"K", second}});

            // The screen is owned here; `list` is its dataset, whose current row picks the record
            // the button uses.
            std::unique_ptr<QDialog> window;
            da::Dataset* list = nullptr;
            da::Connection& connection = data->connection();
            if (screen == "TF_entreprise") {
                auto* company = new TF_entreprise(connection);
                list = company->dataset();
                window.reset(company);
            } else if (screen == "TF_banque") {
                auto* banks = new TF_banque(connection);
                list = banks->dataset();
                window.reset(banks);
            } else {
                // The other screens share RecordMaintenanceScreen, which gives their list.
                reference::RecordMaintenanceScreen* record = nullptr;
                if (screen == "TF_vehicule")
                    record = new TF_vehicule(connection);
                else if (screen == "TF_chauffeur")
                    record = new TF_chauffeur(connection);
                else if (screen == "TF_subdivision")
                    record = new TF_subdivision(connection);
                else if (screen == "TF_entretien")
                    record = new TF_entretien(connection);
                else if (screen == "TF_entretien_interne")
                    record = new TF_entretien_interne(connection);
                else if (screen == "TF_Operation_entretion")
                    record = new TF_Operation_entretion(connection);
                else
                    record = new TF_famille(connection);
                list = record->list();
                window.reset(record);
            }
            // Shown so that isVisible reflects the button's own visibility.
            window->show();
            auto* history = window->findChild<journal::HistoryButton*>("historyButton");
            QVERIFY(history);
            QCOMPARE(history->isVisible(), administrator);
            // The window goes before data, whose connection it uses, and both connections are
            // closed so the next pass can reopen.
            if (!administrator) {
                window.reset();
                data.reset();
                db.reset();
                continue;
            }
            // Moves the list to the second record, the one whose history must open.
            QVERIFY(list->locate(key, second));
            QVERIFY(history->isEnabled());
            Seen seen;
            // The watch is installed before the click, since the click blocks in the modal
            // window's loop.
            watchHistory(seen);
            QTest::mouseClick(history, Qt::LeftButton);
            QVERIFY(seen.opened);
            QCOMPARE(seen.filter.recordTable, table);
            QCOMPARE(seen.filter.recordKey, second.toString());
            // Invalid dates mean no bound, so the history covers all time.
            QVERIFY(!seen.filter.from.isValid());
            QVERIFY(!seen.filter.to.isValid());
            const QSet<qlonglong> expected = entriesOfRecord(*db, table, second.toString());
            QCOMPARE(seen.entries, expected);
            if (!column.isEmpty())
                QVERIFY(!expected.isEmpty());
            // Every row listed belongs to this record alone.
            QCOMPARE(seen.records,
                     expected.isEmpty() ? QSet<QString>{} : QSet<QString>{table + '/' + second.toString()});
        }
    }

    // The order windows open the history of their order, its lines with it: the register on
    // its current order, the modification dialog on its own, the entry screen once its header
    // is saved.
    void orderWindowsOpenTheOrderHistory() {
        open(true);
        // The latest order that has at least one line.
        const QVariant order =
            db->scalar("select first 1 ID_REPARATION from REPARATION r where exists (select 1 "
                       "from REPARATION_PIECES p where p.ID_REPARATION = r.ID_REPARATION) "
                       "order by ID_REPARATION desc");
        db->execute("update REPARATION set MONTANT_REPARATION = 123.45 where ID_REPARATION = :K",
                    {{"K", order}});
        // A change to the lines too, so the order's history must include line entries: at least
        // two entries in all.
        db->execute("update REPARATION_PIECES set QTE_PIECES = QTE_PIECES + 1 where ID_REPARATION = :K",
                    {{"K", order}});
        const QSet<qlonglong> expected = entriesOfRecord(*db, "REPARATION", order.toString());
        QVERIFY(expected.size() >= 2);

        TF_Liste_Bon_Suivi list(data->connection());
        list.show();
        // Lists every order so that locate can find this one.
        list.listAll();
        QVERIFY(list.orders()->locate("ID_REPARATION", order));
        auto* history = list.findChild<journal::HistoryButton*>("historyButton");
        QVERIFY(history && history->isEnabled());
        Seen fromRegister;
        watchHistory(fromRegister);
        QTest::mouseClick(history, Qt::LeftButton);
        QVERIFY(fromRegister.opened);
        QCOMPARE(fromRegister.entries, expected);
        // Entries of the lines are listed under the order's own table and key, so one record name
        // covers every row.
        QVERIFY(fromRegister.records.size() == 1 &&
                fromRegister.records.contains("REPARATION/" + order.toString()));

        // The dialog is made on the register's current order.
        TF_Modifier_Bon dialog(data->connection(), *list.orders());
        auto* dialogHistory = dialog.findChild<journal::HistoryButton*>("historyButton");
        QVERIFY(dialogHistory && dialogHistory->isEnabled());
        Seen fromDialog;
        watchHistory(fromDialog);
        // Called directly; the dialog itself is never shown.
        dialogHistory->showHistory();
        QCOMPARE(fromDialog.entries, expected);

        // A new entry screen has no saved order to show the history of.
        TF_Bon_Suivi_Auto entry(data->connection());
        entry.show();
        auto* entryHistory = entry.findChild<journal::HistoryButton*>("historyButton");
        QVERIFY(entryHistory);
        QVERIFY(!entryHistory->isEnabled()); // no order saved yet
    }

    // The print lists the entries with their values and the filter in its title.
    void printShowsTheEntries() {
        // The print needs the template database.
        site->addTemplateDatabase();
        open(false);
        writeHistory();
        TF_Journal_Modifications window(data->connection());
        journal::JournalFilter filter;
        filter.recordTable = "REPARATION";
        filter.recordKey = "5";
        window.setFilter(filter);
        QVERIFY(window.refresh());
        // On failure the report's errors become the message.
        QVERIFY2(window.prepareReport(), qPrintable(window.report().errors().join('\n')));
        const QStringList texts = kit_test::allTexts(window.report().prepared());
        const QString joined = texts.join('\n');
        for (const QString& text : {QString("JOURNAL DES MODIFICATIONS"), QString("Bons de réparation n° 5"),
                                    QString("MONTANT_REPARATION"), QString("F-12"), QString("SAMIA"),
                                    QString("Lignes des bons n° 7"), QString("Filtre")})
            QVERIFY2(joined.contains(text), qPrintable(text + " missing in:\n" + joined));
    }

    // The export writes the rows shown under the grid's captions.
    void exportWritesTheRowsShown() {
        open(false);
        writeHistory();
        TF_Journal_Modifications window(data->connection());
        // An empty filter covers all time, unlike the window's opening month.
        window.setFilter({});
        QVERIFY(window.refresh());
        const QString file = QDir(site->path()).filePath("journal.xlsx");
        const kit::GridExportResult result = kit::exportGrid(*window.grid(), file, "Journal");
        QCOMPARE(result.status, kit::GridExportResult::Status::Written);
        // The file holds one more row than was written: the captions.
        QCOMPARE(result.rows, window.grid()->visibleRowCount());
        const sheets::ReadResult read = sheets::read(file);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.table.rowCount(), result.rows + 1);
        // The header holds the caption "Nouvelle valeur", not the column name NOUVELLE_VALEUR.
        QVERIFY(read.table.rows.first().contains(QVariant(QString("Nouvelle valeur"))));
    }

    // "Vérifier le journal" names the entry altered, and says when everything matches.
    void verificationFromTheWindow() {
        open(false);
        writeHistory();
        QCOMPARE(sealAll(), 6);
        TF_Journal_Modifications window(data->connection());
        // verify shows its verdict in a message and returns it.
        journal::Verification result = window.verify();
        QVERIFY(result.intact());
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Information);
        QVERIFY(dialogs->lastMessage().contains("intact"));

        // The third sealed entry, as journalAfter returns them; changing its user name after
        // sealing must be detected.
        const qlonglong altered = journalAfter(*db)[2].id;
        db->execute("update JOURNAL_MODIFICATION set NOM_UTILISATEUR = 'KARIM' where ID_JOURNAL = :K",
                    {{"K", altered}});
        result = window.verify();
        QVERIFY(!result.intact());
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Warning);
        // The space after the number keeps, for example, entry 3 from matching "n° 31".
        QVERIFY2(dialogs->lastMessage().contains(QString("l'entrée n° %1 ").arg(altered)),
                 qPrintable(dialogs->lastMessage()));
    }

    // The verification runs off the window's thread behind a progress window: the window keeps
    // answering, and "Annuler" stops it without a verdict.
    void verificationCanBeCancelled() {
        open(false);
        // 30000 inserts in one block, so the verification is still running when the cancel comes.
        db->execute("execute block as declare k integer = 1; begin while (k <= 30000) do begin "
                    "insert into PIECES (ID_PIECES, LIB_PIECES) values (:k, 'p'); k = k + 1; end end");
        TF_Journal_Modifications window(data->connection());
        window.show();
        bool sawProgress = false;
        // Runs on the first pass of the event loop inside verify; if the progress window is not up
        // then, sawProgress stays false and the test fails.
        QTimer::singleShot(0, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress || progress->objectName() != "verificationProgress")
                return;
            sawProgress = true;
            progress->cancel();
        });
        // Counted before, so any message shown by verify would raise the count.
        const int messages = dialogs->messages().size();
        const journal::Verification result = window.verify();
        QVERIFY(sawProgress);
        QVERIFY(result.cancelled);
        QCOMPARE(dialogs->messages().size(), messages); // no verdict on a stopped verification
    }
};

// Creates the QApplication the widgets need and runs every private slot.
QTEST_MAIN(TestJournalWindow)
#include "tst_journal_window.moc"
