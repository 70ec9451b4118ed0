// The rules around the backups: which backups the rotation lets go, what the status bar says
// from the folder's rows, who counts as another workstation, the journal beside the backups and
// the settings in the folder's option store.
#include "FileHelpers.h"
#include "TestSite.h"
#include "backups/BackupJournal.h"
#include "backups/BackupSettings.h"
#include "backups/BackupStatus.h"
#include "backups/Rotation.h"
#include "backups/Workstations.h"
#include "core/Base_agence.h"

#include <QtTest>

using namespace backups;

namespace {

// "v3" a backup verified three days before now, "f3" one whose check failed, "v3h" three hours.
QList<BackupEntry> entries(const QDateTime& now, const QStringList& codes) {
    // Builds one entry per code, so Rotation sees only the age and the check result of each
    // backup; "v3" is 3 days before now and "f3h" is 3 hours before now, with a failed check.
    QList<BackupEntry> list;
    for (const QString& code : codes) {
        BackupEntry entry;
        const bool hours = code.endsWith('h');
        // Strips the letter and any trailing 'h': "v30h" has size 4, so mid(1, 2) gives "30", and
        // "v3" gives mid(1, 1), which is "3".
        const int amount = code.mid(1, code.size() - 1 - (hours ? 1 : 0)).toInt();
        entry.taken = hours ? now.addSecs(-3600 * amount) : now.addDays(-amount);
        // The file name is the code itself, so the names Rotation::expendable returns can be
        // compared with the "gone" column directly.
        entry.file = code;
        entry.verification.result =
            code.startsWith('v') ? Verification::Result::Passed : Verification::Result::Failed;
        list.prepend(entry); // oldest first
    }
    // Sorting by taken puts the list oldest first, whatever order the codes are written in within
    // a row.
    std::sort(list.begin(), list.end(),
              [](const BackupEntry& a, const BackupEntry& b) { return a.taken < b.taken; });
    return list;
}

} // namespace

// Checks the backup rules with no working folder, except in the settings test: rotation against a
// fixed clock, status text from hand-written option rows, the naming of other attachments, the
// journal's JSON round trip and the clamping of settings.
class TestBackupRules : public QObject {
    Q_OBJECT

private slots:
    // Now is Wednesday 15 May 2024, 10:00.
    void rotationKeepsWhatTheSettingsSay_data() {
        QTest::addColumn<QStringList>("backups");
        QTest::addColumn<QList<int>>("keep"); // days, weeks, months
        // Codes Rotation::expendable should let go, oldest first.
        QTest::addColumn<QStringList>("gone");
        QTest::newRow("nothing verified: nothing goes")
            << QStringList{"f1", "f2", "f30"} << QList<int>{0, 0, 0} << QStringList{};
        // With all keeps at zero, only v2, the newest verified backup, is kept.
        QTest::newRow("the newest verified stays whatever the settings")
            << QStringList{"v2", "v3", "v40"} << QList<int>{0, 0, 0} << QStringList{"v40", "v3"};
        // v20h falls on 14 May yet stays because it is within 24 hours; v30h, at 04:00 on 14 May,
        // is older than that and goes.
        QTest::newRow("the last 24 hours all stay")
            << QStringList{"v3h", "v7h", "v20h", "v30h"} << QList<int>{1, 0, 0} << QStringList{"v30h"};
        // Three days keep 15, 14 and 13 May (v0, v1, v2); v3 on 12 May and v4 on 11 May go.
        QTest::newRow("one a day for the last days")
            << QStringList{"v0", "v1", "v2", "v3", "v4"} << QList<int>{3, 0, 0} << QStringList{"v4", "v3"};
        // This matches weeks from Monday to Sunday. v0 covers this week, v3 (Sunday 12 May) beats
        // v4 and v9 for the week before, and v10 (Sunday 5 May) beats v16 (29 April) for the one
        // before that.
        QTest::newRow("a week's newest for the last weeks")
            << QStringList{"v0", "v3", "v4", "v9", "v10", "v16"} << QList<int>{1, 3, 0}
            << QStringList{"v16", "v9", "v4"};
        // v0 covers May and v40 (5 April) covers April. March has no backup, so February counts as
        // the third month, and v100 (5 February) beats v101 (4 February). v400 falls in April of
        // the year before.
        QTest::newRow("a month's newest, months without one skipped")
            << QStringList{"v0", "v40", "v100", "v101", "v400"} << QList<int>{1, 0, 3}
            << QStringList{"v400", "v101"};
        // f2 is older than v1, so it goes. f0 has no newer verified backup and stays. v1 and v3
        // are within the seven days.
        QTest::newRow("a failed one goes once a verified one is newer")
            << QStringList{"f0", "v1", "f2", "v3"} << QList<int>{7, 4, 12} << QStringList{"f2"};
    }
    void rotationKeepsWhatTheSettingsSay() {
        QFETCH(QStringList, backups);
        QFETCH(QList<int>, keep);
        QFETCH(QStringList, gone);
        const QDateTime now(QDate(2024, 5, 15), QTime(10, 0));
        BackupSettings settings;
        settings.keepDaily = keep.at(0);
        settings.keepWeekly = keep.at(1);
        settings.keepMonthly = keep.at(2);
        // The same "now" feeds both the ages of the entries and the rotation, so each row's
        // outcome does not depend on when the test runs.
        QCOMPARE(Rotation::expendable(entries(now, backups), settings, now), gone);
    }

    // The verified column holds "label|time" and the result column holds
    // "label|time|state|reason"; an empty string stands for a missing row.
    void statusSaysWhatTheRowsSay_data() {
        QTest::addColumn<QString>("verified");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("words");
        const QString label = "ATELIER.TRV|";
        QTest::newRow("two hours ago")
            << label + "2024-05-15T08:00:00" << label + "2024-05-15T08:01:00|réussie|"
            << int(BackupStatus::Level::Good) << "15/05/2024 08:00";
        // 04:00 on 14 May is 30 hours before 10:00 on the 15th, which is late but not yet red.
        QTest::newRow("thirty hours ago is late")
            << label + "2024-05-14T04:00:00" << QString() << int(BackupStatus::Level::Late) << "en retard";
        QTest::newRow("eight days ago is red")
            << label + "2024-05-07T10:00:00" << QString() << int(BackupStatus::Level::Failed) << "en retard";
        QTest::newRow("none at all") << QString() << QString() << int(BackupStatus::Level::Failed)
                                     << "aucune — en retard";
        // The failed check at 09:00 is newer than the verified backup at 08:00, so the failure
        // wins.
        QTest::newRow("a failed check after the last verified one")
            << label + "2024-05-15T08:00:00" << label + "2024-05-15T09:00:00|échec|fichier tronqué"
            << int(BackupStatus::Level::Failed) << "— échec";
        // Here the verified backup at 09:30 is newer than the failure at 09:00, so the status is
        // good again.
        QTest::newRow("a failure since mended")
            << label + "2024-05-15T09:30:00" << label + "2024-05-15T09:00:00|échec|disque plein"
            << int(BackupStatus::Level::Good) << "09:30";
        QTest::newRow("a place not written")
            << label + "2024-05-15T08:00:00" << label + "2024-05-15T08:01:00|incomplète|clé absente"
            << int(BackupStatus::Level::Late) << "incomplète";
        // Rows that carry another label are ignored, so ATELIER.TRV has no backup at all.
        QTest::newRow("another folder's rows")
            << "AUTRE.TRV|2024-05-15T08:00:00"
            << "AUTRE.TRV|2024-05-15T08:01:00|réussie|" << int(BackupStatus::Level::Failed) << "aucune";
    }
    void statusSaysWhatTheRowsSay() {
        QFETCH(QString, verified);
        QFETCH(QString, result);
        QFETCH(int, level);
        QFETCH(QString, words);
        // French defaults make the short date format read "15/05/2024 08:00", which the first row
        // expects.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const BackupStatus status = BackupStatus::evaluate("ATELIER.TRV", verified, result,
                                                           QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        QCOMPARE(int(status.level), level);
        QVERIFY2(status.text.startsWith("Dernière sauvegarde vérifiée : "), qPrintable(status.text));
        QVERIFY2(status.text.contains(words), qPrintable(status.text));
        // The colour is never the only sign.
        if (status.level != BackupStatus::Level::Good)
            QVERIFY(status.text.contains("en retard") || status.text.contains("échec") ||
                    status.text.contains("incomplète"));
        // section('|', 3) is the reason after the state, for example "fichier tronqué"; the click
        // details must repeat it.
        if (result.contains("échec") && status.level == BackupStatus::Level::Failed)
            QVERIFY(status.details.contains(result.section('|', 3)));
    }

    // A 300-character reason is cut so that the whole value is exactly maxPathLength characters,
    // while the label, time and state in front stay whole.
    void resultRowFitsItsColumn() {
        const QString value =
            BackupStatus::lastResultValue("ATELIER.TRV", QDateTime(QDate(2024, 5, 15), QTime(10, 0)),
                                          BackupStatus::failedState(), QString(300, QChar(0xE9)));
        QCOMPARE(value.size(), BackupSettings::maxPathLength);
        QVERIFY(value.startsWith("ATELIER.TRV|2024-05-15T10:00:00|échec|"));
    }

    void otherWorkstationsAreNamed_data() {
        using A = Workstations::Attachment;
        QTest::addColumn<QVector<A>>("attachments");
        QTest::addColumn<QStringList>("names");
        // The fifth value equals the process number 4242 and no remote address is given, so these
        // are this program's own connections.
        QTest::newRow("this program's embedded connections")
            << QVector<A>{{"", "", "", 0, 4242}, {"", "", "", 0, 4242}} << QStringList{};
        // The host is "bureau" and the fourth value is 4242, so this is this program again, even
        // over TCP.
        QTest::newRow("this program through its own server")
            << QVector<A>{{"bureau", "127.0.0.1/50100", "TCPv4", 4242, 900}} << QStringList{};
        QTest::newRow("two clients, one twice")
            << QVector<A>{{"atelier", "192.168.1.20/50000", "TCPv4", 77, 900},
                          {"atelier", "192.168.1.20/50002", "TCPv4", 78, 900},
                          {"", "192.168.1.31/50001", "TCPv4", 12, 900}}
            << QStringList{"atelier", "192.168.1.31/50001"};
        // The same process number on another host still counts as another workstation.
        QTest::newRow("another computer with the same process number")
            << QVector<A>{{"magasin", "192.168.1.40/50000", "TCPv4", 4242, 900}} << QStringList{"magasin"};
        // A connection with no address whose process number is not 4242 is named as the server
        // itself.
        QTest::newRow("a tool inside the server")
            << QVector<A>{{"", "", "", 0, 900}} << QStringList{"le serveur Firebird lui-même"};
    }
    void otherWorkstationsAreNamed() {
        QFETCH(QVector<Workstations::Attachment>, attachments);
        QFETCH(QStringList, names);
        QCOMPARE(Workstations::others(attachments, 4242, "bureau"), names);
    }

    void journalKeepsEveryEntryAndReplacesItWhole() {
        QTemporaryDir dir;
        BackupJournal journal(dir.path());
        // A folder with no journal yet loads successfully, as an empty journal.
        QVERIFY(journal.load()); // none yet
        BackupEntry entry;
        entry.taken = QDateTime(QDate(2024, 5, 15), QTime(10, 0));
        entry.file = BackupJournal::backupName("ATELIER.TRV", entry.taken);
        QCOMPARE(entry.file, QString("ATELIER.TRV_2024-05-15_10-00-00.fbk"));
        entry.occasion = "programmée";
        // Five billion does not fit in 32 bits, so the comparison at 513 shows that the size is
        // kept as a 64-bit number.
        entry.size = 5000000000;
        entry.checksum = QString(64, 'a');
        entry.verification.result = Verification::Result::Passed;
        entry.verification.at = entry.taken.addSecs(30);
        entry.verification.rowCounts = {{"REPARATION", 50000}, {"REPARATION_PIECES", 200000}};
        entry.verification.countsCompared = true;
        BackupEntry older = entry;
        older.taken = entry.taken.addDays(-1);
        older.file = "older.fbk";
        older.verification.result = Verification::Result::Failed;
        older.verification.reason = "fichier tronqué";
        journal.put(entry);
        // older is put second but is read back first, so the journal is ordered by time taken, not
        // by insertion.
        journal.put(older);
        QVERIFY(journal.save());
        BackupJournal read(dir.path());
        QVERIFY(read.load());
        QCOMPARE(read.entries().size(), 2);
        QCOMPARE(read.entries().first().file, QString("older.fbk"));
        const BackupEntry& back = read.entries().last();
        QCOMPARE(back.size, entry.size);
        QCOMPARE(back.taken, entry.taken);
        QCOMPARE(back.verification.rowCounts, entry.verification.rowCounts);
        QVERIFY(back.verification.countsCompared);
        QCOMPARE(read.entries().first().verification.reason, QString("fichier tronqué"));
        // Only a file still there at its size is the newest verified one.
        QCOMPARE(read.newestVerified(), nullptr);
        QVERIFY(writeFile(read.filePath(entry.file), "x"));
        // A one-byte file does not match the recorded size of five billion, so it is still
        // refused.
        QCOMPARE(read.newestVerified(), nullptr);

        // Overwrites the saved journal with broken JSON; the reload must fail and report the
        // problem.
        QVERIFY(writeFile(journal.path(), "{ pas du json"));
        QString problem;
        QVERIFY(!read.load(&problem));
        QVERIFY(problem.contains("abîmé"));
    }

    void settingsLiveInTheFolderAndKeepTheirBounds() {
        TestSite site;
        site.addWorkingFolder();
        // The working folder is opened by its label alone while the site is the current directory;
        // the current directory moves away again at 554, before the site is destroyed.
        QDir::setCurrent(site.path());
        TDataModule1 data;
        data.openWorkingFolder("ATELIER.TRV");
        // A folder with no backup options yet loads the defaults.
        QCOMPARE(BackupSettings::load(data), BackupSettings());
        BackupSettings settings;
        settings.intervalHours = 6;
        settings.keepDaily = 10;
        settings.extraPlaces = {"/media/cle", "/srv/partage"};
        settings.scratchFolder = "/var/tmp";
        settings.save(data);
        QCOMPARE(BackupSettings::load(data), settings);
        // A place removed is gone from the folder's rows too.
        settings.extraPlaces = {"/srv/partage"};
        settings.save(data);
        QCOMPARE(BackupSettings::load(data).extraPlaces, QStringList{"/srv/partage"});
        // Values typed by hand in the rows keep within their bounds.
        data.writeOption(BackupSettings::intervalOption(), "0");
        // A value that is not a number falls back to the default.
        data.writeOption(BackupSettings::keepMonthlyOption(), "deux");
        const BackupSettings read = BackupSettings::load(data);
        QCOMPARE(read.intervalHours, 1);
        QCOMPARE(read.keepMonthly, BackupSettings().keepMonthly);
        data.connection().close();
        QDir::setCurrent(QDir::tempPath());
    }
};

// No widgets are needed, so this runs without a GUI application.
QTEST_GUILESS_MAIN(TestBackupRules)
#include "tst_backup_rules.moc"
