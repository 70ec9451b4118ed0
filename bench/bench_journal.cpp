// Times the change journal:
// - what its triggers add to an order saved through the order store (header, then four lines,
//   each its own transaction as the windows write them), on a copy of the large working folder,
//   the journal's triggers on and off in turns: medians of elapsed and processor time, target
//   ratio <= 1.10;
// - on a folder whose journal holds a million entries over ten years (made once, sealed by the
//   program's own sealer, which is timed then): "Journal des modifications" listing a month, a
//   month of one user and the history of one order, until painted (target <= 200 ms);
// - "Vérifier le journal" over the million entries (target <= 10 s), with its progress.
//
// Usage: bench_journal LARGE.TRV JOURNAL.TRV SCHEMA.SQL [entries]
//   LARGE.TRV is copied, never changed (the copy is upgraded first when it is of an older
//   version); JOURNAL.TRV is made when missing, upgraded in place when older. BENCH_JOURNAL_PART=saves,
//   listing or verification times that part alone.

#include "BenchTiming.h"
#include "core/SchemaUpgrade.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"
#include "journal/JournalListing.h"
#include "journal/JournalSealer.h"
#include "journal/JournalSession.h"
#include "journal/JournalTables.h"
#include "journal/JournalTriggerScript.h"
#include "journal/JournalVerifier.h"
#include "journal/U_Journal_Modifications.h"
#include "kit/Grid.h"
#include "orders/OrderLine.h"
#include "orders/OrderStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

using bench::maximum;
using bench::median;
using bench::msSince;
using bench::paintNow;
using bench::verdict;

// Times the change journal from three sides and prints each result against its target. `main`
// picks the parts from `BENCH_JOURNAL_PART`. `benchOrderSaves` copies and upgrades the large
// folder, then alternates `setTriggers` with `saveOrders` to compare per-order save times with the
// journal's triggers active and inactive. `makeJournalFolder` builds the journal folder in chunks
// of `fillBlock` and then seals it. `benchListing` and `benchVerification` open that finished
// folder afterwards. Processor times throughout come from `cpuMs`, which reads the whole process's
// CPU clock in milliseconds, so work done by the embedded engine inside this process is counted
// too.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Switches the trigger of every table that `journalTables()` lists, one `ALTER TRIGGER` statement
// each. The trigger name comes from the same `triggerName` the trigger script uses, so the names
// match the installed triggers.
void setTriggers(const da::Connection& connection, bool active) {
    for (const journal::JournalTable& table : journal::journalTables())
        connection.execute(QStringLiteral("ALTER TRIGGER %1 %2")
                               .arg(journal::JournalTriggerScript::triggerName(table.name),
                                    active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

// Both fields are averages over the orders of one call, in milliseconds: wall-clock time and
// process CPU time.
struct SaveTimes {
    double elapsed = 0; // ms per order, header and lines
    double cpu = 0;
};

// Saves `count` orders of four lines each through the store, as the entry screen does.
SaveTimes saveOrders(da::Connection& connection, int count) {
    orders::OrderStore& store = orders::OrderStore::of(connection);
    QElapsedTimer clock;
    clock.start();
    // The CPU reading is taken right after the wall clock starts, so both cover the same orders.
    const double cpuStart = cpuMs();
    for (int i = 0; i < count; ++i) {
        // The key returned for the header is what ties the four lines below to this order.
        const QVariant order =
            store.addOrder({{"ID_SUBDIVISION", 1},
                            {"ID_VEHICULE", 1},
                            {"ID_CHAUFFEUR", 1},
                            {"NUM_BON_COMMANDE", QStringLiteral("BC-%1").arg(i)},
                            {"DATE_BON_COMMANDE", QDate(2024, 5, 7)},
                            {"DATE_ACHEVEMENT", QDate(2024, 5, 9)},
                            {"ID_ENTRETIEN", 1},
                            {"NOM_ENTRETIEN", QStringLiteral("GARAGE CENTRAL")},
                            {"MONTANT_REPARATION", 15000.5},
                            {"OBSERVATION_REPARATION", QStringLiteral("vidange et filtres")},
                            {"NUM_REPARATION", QStringLiteral("N-%1").arg(i)},
                            {"LEB_SUBDIVISION", QStringLiteral("Annexe Centrale")},
                            {"IMATRTICULE_VEHICULE", QStringLiteral("01234-114-19")},
                            {"NOM_VEHICULE", QStringLiteral("Renault Kangoo")},
                            {"NOM_CHAUFFEUR", QStringLiteral("Mourad BENALI")},
                            {"MODE_PAIMENT", QStringLiteral("Espece")},
                            {"NUM_FACTURE", QStringLiteral("F-%1").arg(i)},
                            {"DATE_FACTURE", QDate(2024, 5, 10)},
                            {"TYPE_VEHICULE", QStringLiteral("Le Vehicule")},
                            {"INT_EXT", QStringLiteral("externe")},
                            {"NOM_ENTRETIEN_INTERNE", QString()},
                            {"ID_ENTRETIEN_INTERNE", 0},
                            {"MAT_SERIE", QStringLiteral("Immatricule")}});
        for (int l = 0; l < 4; ++l) {
            orders::OrderLine line;
            line.order = order;
            line.part = l + 1;
            line.label = QStringLiteral("FILTRE A HUILE %1").arg(l);
            line.unitPrice = 1200.0 + l;
            line.quantity = 2;
            line.rate = 19;
            line.unit = QStringLiteral("U");
            line.repairedBy = QStringLiteral("Externe");
            store.addLine(line);
        }
    }
    // `count` must be positive, since both totals are divided by it; for example, 20 orders taking
    // 300 ms in all give 15 ms an order.
    return {msSince(clock) / count, (cpuMs() - cpuStart) / count};
}

void benchOrderSaves(const QString& large) {
    // The scratch directory sits beside the large folder, so the copy lands on the same disk, and
    // it is removed with its contents when `scratch` goes out of scope at the end of this
    // function.
    QTemporaryDir scratch(QDir(QFileInfo(large).absolutePath()).filePath(QStringLiteral("journal-XXXXXX")));
    const QString copy = QDir(scratch.path()).filePath(QStringLiteral("COPIE.TRV"));
    // A failed copy is thrown as a `DbError` so that `main`'s single catch reports it like a
    // database failure.
    if (!QFile::copy(large, copy))
        throw da::DbError(QStringLiteral("cannot copy %1").arg(large));
    // The copy may carry the source's read-only permissions; owner read and write lets the engine
    // open it for writing.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // A folder of an older version gets the triggers of this program, as its users' folders do.
    const SchemaUpgrade::Outcome upgrade = SchemaUpgrade(copy, QStringLiteral("masterkey")).run();
    // Only an upgraded or already current folder is accepted; any other result stops the bench
    // with the upgrader's detail.
    if (upgrade.result != SchemaUpgrade::Result::Upgraded &&
        upgrade.result != SchemaUpgrade::Result::UpToDate)
        throw da::DbError(QStringLiteral("cannot upgrade the copy: %1").arg(upgrade.detail));
    da::Connection connection;
    connection.open(copy);
    // The journal session gets its user before any save is made through this connection.
    journal::JournalSession::of(connection).setUser(QStringLiteral("KARIM"), false);
    // An unset, zero or negative `BENCH_JOURNAL_ORDERS` falls back to 20 orders a turn;
    // `BENCH_RUNS` falls back to 7 turns in the same way.
    const int orders = qEnvironmentVariableIntValue("BENCH_JOURNAL_ORDERS") > 0
                           ? qEnvironmentVariableIntValue("BENCH_JOURNAL_ORDERS")
                           : 20;
    const int rounds =
        qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 7;
    saveOrders(connection, 5); // warm the caches
    QVector<double> on, off, ratios, cpuOn, cpuOff, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        // Each pair in both orders in turn, so that a slow moment of the machine weighs on both.
        SaveTimes with, without;
        // Even turns save with the triggers on first, odd turns with them off first; with 7 turns,
        // four start with the journal on and three with it off.
        if (round % 2 == 0) {
            setTriggers(connection, true);
            with = saveOrders(connection, orders);
            setTriggers(connection, false);
            without = saveOrders(connection, orders);
        } else {
            setTriggers(connection, false);
            without = saveOrders(connection, orders);
            setTriggers(connection, true);
            with = saveOrders(connection, orders);
        }
        on << with.elapsed;
        off << without.elapsed;
        // The ratio is taken within each turn and the median of those ratios is judged, not a
        // ratio of the two medians; for example, 11.0 ms on against 10.0 ms off gives 1.10, which
        // still passes.
        ratios << with.elapsed / without.elapsed;
        cpuOn << with.cpu;
        cpuOff << without.cpu;
        cpuRatios << with.cpu / without.cpu;
    }
    // The triggers are left active after the last turn, whichever order that turn used.
    setTriggers(connection, true);
    std::printf("Order saved through the order store (header + 4 lines, 5 transactions), %d orders a turn, "
                "%d turns\n",
                orders, rounds);
    std::printf(
        "  elapsed:   journal on %7.2f ms, off %7.2f ms per order   ratio %.3f   target <= 1.10  %s\n",
        median(on), median(off), median(ratios), verdict(median(ratios) <= 1.10));
    std::printf("  processor: journal on %7.2f ms, off %7.2f ms per order   ratio %.3f\n", median(cpuOn),
                median(cpuOff), median(cpuRatios));
}

// Entries spread over ten years, as eight users on five workstations write them.
QString fillBlock(qint64 from, qint64 to, qint64 total) {
    // Writes entries `from` to `to` inclusive, using the entry number `i` as `ID_JOURNAL`. Time is
    // spread over ten 365-day years (315,360,000 seconds) in proportion to `i / total`; for
    // example, with a total of 1,000,000, entry 500,000 falls 157,680,000 seconds (1,825 days)
    // after the start. `mod(i, 10)` chooses the table: 0 to 3 order lines, 4 to 6 orders, 7 to 9
    // the other three tables. `mod(i, 7)` chooses the action: 4 and 5 give 'M', 6 gives 'S', and
    // the rest give 'A'. Each value in `VALEURS` is preceded by its character count.
    return QStringLiteral(
               "execute block as\n"
               "declare i bigint = %1;\n"
               "declare k integer;\n"
               "declare d timestamp;\n"
               "declare u varchar(40);\n"
               "declare h varchar(255);\n"
               "declare t varchar(31);\n"
               "declare rt varchar(31);\n"
               "declare ky varchar(120);\n"
               "declare rk varchar(100);\n"
               "declare a char(1);\n"
               "declare v varchar(1000);\n"
               "begin\n"
               "  while (i <= %2) do begin\n"
               "    d = dateadd(cast(i * 315360000.0 / %3 as bigint) second to timestamp '2015-01-01 "
               "07:00:00');\n"
               "    k = mod(i, 8);\n"
               "    u = decode(k, 0, 'ADMIN', 1, 'KARIM', 2, 'SAMIA', 3, 'NADIA', 4, 'RACHID', 5, 'YACINE', "
               "6, "
               "'FARID', 'hors programme');\n"
               "    h = decode(mod(i * 7, 5), 0, 'PC-ACCUEIL', 1, 'PC-ATELIER', 2, 'PC-COMPTA', 3, "
               "'PC-PARC', "
               "'SERVEUR');\n"
               "    a = decode(mod(i, 7), 4, 'M', 5, 'M', 6, 'S', 'A');\n"
               "    k = mod(i, 10);\n"
               "    if (k < 4) then begin\n"
               "      t = 'REPARATION_PIECES'; rt = 'REPARATION'; ky = i; rk = i / 5;\n"
               "      v = iif(a = 'M', 'QTE_PIECES "
               "17=2.00000000000000017=3.000000000000000;MONTANT_TTC_PIECES "
               "17=2856.00000000000017=4284.000000000000;', 'ID_REPARATION ' || char_length(i / 5) || '=' || "
               "(i / 5) || ';ID_PIECES 3=412;LIB_PIECES 14=FILTRE A HUILE;PRIX_U_PIECES 17=1200.000000000000;"
               "QTE_PIECES 17=2.000000000000000;TVA_PIECES 2=19;MONTANT_HT_PIECES 17=2400.000000000000;"
               "MONTANT_TTC_PIECES 17=2856.000000000000;OBSERVATION_PIECES 0=;UNITE_PIECES 1=U;TYPE_REP "
               "7=Externe;');\n"
               "    end else if (k < 7) then begin\n"
               "      t = 'REPARATION'; rt = t; ky = i / 5; rk = ky;\n"
               "      v = iif(a = 'M', 'MONTANT_REPARATION "
               "17=15000.5000000000017=15750.00000000000;NUM_FACTURE "
               "0=6=F-1234;', 'ID_SUBDIVISION 1=2;ID_VEHICULE 2=17;ID_CHAUFFEUR 1=4;NUM_BON_COMMANDE "
               "7=BC-2231;"
               "DATE_BON_COMMANDE 10=2019-06-12;DATE_ACHEVEMENT 10=2019-06-14;ID_ENTRETIEN 1=3;NOM_ENTRETIEN "
               "14=GARAGE CENTRAL;MONTANT_REPARATION 17=15000.50000000000;OBSERVATION_REPARATION 18=vidange "
               "et "
               "filtres;NUM_REPARATION 5=N-221;LEB_SUBDIVISION 15=Annexe Centrale;IMATRTICULE_VEHICULE "
               "12=01234-114-19;NOM_VEHICULE 14=Renault Kangoo;NOM_CHAUFFEUR 13=Mourad BENALI;MODE_PAIMENT "
               "6=Espece;NUM_FACTURE 6=F-1234;DATE_FACTURE 10=2019-06-20;TYPE_VEHICULE 11=Le "
               "Vehicule;INT_EXT "
               "7=externe;NOM_ENTRETIEN_INTERNE 0=;ID_ENTRETIEN_INTERNE 1=0;MAT_SERIE 11=Immatricule;');\n"
               "    end else begin\n"
               "      t = decode(k, 7, 'VEHICULE', 8, 'BIB_PIECES', 'CHAUFFEUR'); rt = t; ky = mod(i, 2000); "
               "rk "
               "= ky;\n"
               "      v = iif(a = 'M', 'OBSERVATION_VEHICULE 0=22=Vidange faite le 12/06;', 'NOM_VEHICULE "
               "14=Renault Kangoo;MARQUE_VEHICULE 7=Renault;BLOQUE_VEHICULE 6=Active;ID_SUBDIVISION 1=2;');\n"
               "    end\n"
               "    insert into JOURNAL_MODIFICATION (ID_JOURNAL, DATE_JOURNAL, NOM_UTILISATEUR, "
               "ADRESSE_POSTE, "
               "NOM_POSTE, NOM_TABLE, CLE_ENREGISTREMENT, TABLE_FICHE, CLE_FICHE, ACTION_JOURNAL, VALEURS)\n"
               "    values (:i, :d, :u, '192.168.1.' || (10 + mod(:i * 7, 5)), :h, :t, :ky, :rt, :rk, :a, "
               ":v);\n"
               "    i = i + 1;\n"
               "  end\n"
               "end")
        .arg(from)
        .arg(to)
        .arg(total);
}

// Made under another name and renamed when whole, so that a run stopped half-way leaves nothing
// to be taken for the journal next time.
void makeJournalFolder(const QString& finalPath, const QString& schemaPath, qint64 entries) {
    // A `.part` file left by an interrupted run is removed first, so creation starts from nothing.
    const QString path = finalPath + QStringLiteral(".part");
    QFile::remove(path);
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly))
        throw da::DbError(QStringLiteral("cannot read %1").arg(schemaPath));
    QElapsedTimer clock;
    clock.start();
    // The elapsed time printed after the fill includes this creation from the schema as well as
    // the inserts.
    da::DatabaseCreator::create(path, {QString::fromUtf8(schema.readAll())});
    {
        da::Connection connection;
        connection.open(path);
        // Each chunk is its own statement of 100,000 entries; a million entries take ten blocks, 1
        // to 100,000 up to 900,001 to 1,000,000, and the last block is cut short at `entries` when
        // the count is not a multiple.
        const qint64 chunk = 100000;
        for (qint64 from = 1; from <= entries; from += chunk)
            connection.execute(fillBlock(from, qMin(entries, from + chunk - 1), entries));
        // The fill wrote its IDs explicitly, so the generator is moved forward by `entries`; IDs
        // it hands out later then do not land on the entries already written.
        connection.execute(
            QStringLiteral("select gen_id(GEN_JOURNAL_MODIFICATION, %1) from RDB$DATABASE").arg(entries));
        std::printf("  %lld entries written in %.1f s\n", entries, clock.elapsed() / 1000.0);
        clock.restart();
        // Sealing gets its own wall-clock and processor timing, separate from the fill.
        const double cpu = cpuMs();
        journal::JournalSealer sealer;
        const int sealed = sealer.seal(connection);
        std::printf("  %d entries sealed by the program's sealer in %.1f s (processor %.1f s)\n", sealed,
                    clock.elapsed() / 1000.0, (cpuMs() - cpu) / 1000.0);
    }
    // The inner block has ended the connection's scope, so the rename happens with the connection
    // already gone; only a complete, sealed folder ever gets the final name.
    if (!QFile::rename(path, finalPath))
        throw da::DbError(QStringLiteral("cannot rename %1").arg(path));
}

// A journal folder made by an older program gets this one's tables, as its users' folders do.
// It is the bench's own file: upgraded in place, without keeping the backup made first.
void upgradeJournalFolder(const QString& path) {
    const SchemaUpgrade::Outcome upgrade = SchemaUpgrade(path, QStringLiteral("masterkey")).run();
    if (upgrade.result != SchemaUpgrade::Result::Upgraded &&
        upgrade.result != SchemaUpgrade::Result::UpToDate)
        throw da::DbError(QStringLiteral("cannot upgrade %1: %2").arg(path, upgrade.detail));
    // The upgrader's backup is deleted whenever it reports one, since this folder can be rebuilt.
    if (!upgrade.backupFile.isEmpty())
        QFile::remove(upgrade.backupFile);
    // Version numbers are printed only when an upgrade took place, not when the folder was already
    // current.
    if (upgrade.result == SchemaUpgrade::Result::Upgraded)
        std::printf("  upgraded from version %d to %d\n", upgrade.found, upgrade.version);
}

void benchListing(const QString& path) {
    da::Connection connection;
    connection.open(path);
    // The session's user is set before the window is built, so the window works under that user
    // from the start.
    journal::JournalSession::of(connection).setUser(QStringLiteral("ADMIN"), true);
    // The opening time covers building the window, showing it and painting it once.
    QElapsedTimer opening;
    opening.start();
    TF_Journal_Modifications window(connection);
    window.resize(1280, 800);
    window.show();
    paintNow(&window);
    std::printf("  opening the window (its lists of users and workstations) %7.1f ms\n", msSince(opening));
    const int runs =
        qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 7;
    // Each run sets the filter before the clock starts, so only the refresh and the paint are
    // timed. Rows come from the grid's count. The entry count is taken from the first
    // space-separated word of the count label with its non-digits stripped; for example, "1234
    // entrées" gives 1234. Both counts keep the values of the last run only.
    const auto measure = [&](const char* what, const journal::JournalFilter& filter) {
        QVector<double> times, processor;
        int rows = 0;
        int entries = 0;
        for (int run = 0; run < runs; ++run) {
            window.setFilter(filter);
            QElapsedTimer clock;
            clock.start();
            const double cpu = cpuMs();
            window.refresh();
            paintNow(&window);
            times << msSince(clock);
            processor << cpuMs() - cpu;
            rows = window.entries()->count();
            entries = QString(window.countLabel->text().section(' ', 0, 0))
                          .remove(QRegularExpression("\\D"))
                          .toInt();
        }
        std::printf("  %-34s %6d entries, %6d rows  %7.1f ms (median of %d; max %.1f; processor %.1f)  "
                    "target <= 200 ms  %s\n",
                    what, entries, rows, median(times), runs, maximum(times), median(processor),
                    verdict(median(times) <= 200));
    };
    journal::JournalFilter month;
    month.from = QDate(2019, 6, 1);
    month.to = QDate(2019, 6, 30);
    measure("a month", month);
    // Where a month's time goes: the reading and decoding alone, without the window.
    QVector<double> reading, readingCpu;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpuMs();
        // The result is thrown away; only the time of reading and decoding matters here.
        journal::JournalListing::read(connection, month);
        reading << msSince(clock);
        readingCpu << cpuMs() - cpu;
    }
    std::printf("    of which reading and decoding  %7.1f ms, processor %.1f ms (medians of %d)\n",
                median(reading), median(readingCpu), runs);
    // The user filter starts as a copy of the month, so the two listings differ only by the user.
    journal::JournalFilter user = month;
    user.user = QStringLiteral("SAMIA");
    measure("a month of one user", user);
    journal::JournalFilter workstation = month;
    workstation.workstation = QStringLiteral("PC-COMPTA");
    workstation.action = journal::Action::Changed;
    measure("a month, workstation and action", workstation);
    // With no dates set, the whole journal is searched for this one record. In a folder filled by
    // `fillBlock`, orders and their lines get keys of `i / 5`, so this key is present only when
    // the journal holds at least about 494,000 entries.
    journal::JournalFilter order;
    order.recordTable = QStringLiteral("REPARATION");
    order.recordKey = QStringLiteral("98765");
    measure("the history of an order", order);
}

void benchVerification(const QString& path) {
    da::Connection connection;
    connection.open(path);
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuMs();
    int steps = 0;
    // The callback counts the progress reports and returns true on each one.
    const journal::Verification result = journal::JournalVerifier::verify(connection, [&](double) {
        ++steps;
        return true;
    });
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("  %lld sealed entries verified in %.2f s (processor %.2f s), %d progress steps; %s\n"
                "  target <= 10 s  %s\n",
                result.sealed, seconds, (cpuMs() - cpu) / 1000.0, steps,
                result.intact() ? "intact" : qPrintable(result.message()), verdict(seconds <= 10));
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the caller has already set one, so the window can
    // paint without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Line-buffered standard output lets each result appear as soon as it is printed, even when
    // the output goes to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_journal LARGE.TRV JOURNAL.TRV SCHEMA.SQL [entries]\n");
        return 2;
    }
    // Without a fourth argument the journal gets a million entries; this count is used only when
    // the folder has to be made.
    const qint64 entries = args.size() > 4 ? args.at(4).toLongLong() : 1000000;
    const QString part = qEnvironmentVariable("BENCH_JOURNAL_PART");
    // An empty `BENCH_JOURNAL_PART` selects every part; otherwise only the part whose name matches
    // exactly is timed.
    const auto timed = [&part](const char* name) { return part.isEmpty() || part == QLatin1String(name); };
    try {
        if (timed("saves"))
            benchOrderSaves(args.at(1));
        std::printf("\nJournal of %lld entries: %s\n", entries, qPrintable(args.at(2)));
        // A missing journal folder is made whatever part is chosen, even with
        // `BENCH_JOURNAL_PART=saves`. An existing folder is upgraded only when the listing or the
        // verification will use it.
        if (!QFile::exists(args.at(2)))
            makeJournalFolder(args.at(2), args.at(3), entries);
        else if (timed("listing") || timed("verification"))
            upgradeJournalFolder(args.at(2));
        if (timed("listing")) {
            std::printf("\"Journal des modifications\" listing, until painted\n");
            benchListing(args.at(2));
        }
        if (timed("verification")) {
            std::printf("\"Vérifier le journal\"\n");
            benchVerification(args.at(2));
        }
    } catch (const da::DbError& error) {
        // Only the first 500 characters of the failing statement are printed, since a fill block
        // alone runs to several thousand.
        std::fprintf(stderr, "bench_journal: %s\n%s\n", qPrintable(error.message()),
                     qPrintable(error.statement().left(500)));
        return 1;
    }
    return 0;
}
