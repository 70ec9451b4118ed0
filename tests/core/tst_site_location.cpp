// Which folder the program takes as its site, from the command line, the folder it was started
// in, the user's settings and the user's data folder.
#include "core/SiteLocation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each case builds a scratch tree with a "start" folder and a home configuration folder, fills the
// inputs SiteLocation reads from them, and checks both the root it picks and which source it says
// gave that root.
class TestSiteLocation : public QObject {
    Q_OBJECT

private slots:
    // The rows walk the order of precedence: the command line, then an ini file in the start
    // folder, then the user's settings, then the user's data folder as the last fallback.
    void siteIsChosen_data() {
        QTest::addColumn<QString>("commandLine");   // relative to the scratch folder; empty: none
        QTest::addColumn<QString>("iniInStartDir"); // name of the ini in the start folder; empty: none
        QTest::addColumn<QString>("settingsSite");  // value of site/dossier; "-": no settings file
        QTest::addColumn<QString>("expected");      // relative to the scratch folder
        // The source travels as an int, so the rows need no metatype for SiteLocation::Source.
        QTest::addColumn<int>("source");

        using S = SiteLocation::Source;
        QTest::newRow("menu start, nothing named") << ""
                                                   << ""
                                                   << "-"
                                                   << "home/.local/share/reparation" << int(S::UserData);
        QTest::newRow("--site wins over everything") << "sites/a"
                                                     << "reparation.ini"
                                                     << "/srv/x"
                                                     << "sites/a" << int(S::CommandLine);
        QTest::newRow("started in a site folder") << ""
                                                  << "reparation.ini"
                                                  << "/srv/x"
                                                  << "start" << int(S::CurrentDirectory);
        QTest::newRow("ini name in capitals") << ""
                                              << "REPARATION.INI"
                                              << "-"
                                              << "start" << int(S::CurrentDirectory);
        // A relative folder in the settings is taken from the settings file's own folder, so
        // "shared/site" becomes home/.config/reparation/shared/site.
        QTest::newRow("settings name a folder")
            << ""
            << ""
            << "shared/site"
            << "home/.config/reparation/shared/site" << int(S::UserSettings);
        // A settings file whose key is empty counts as naming no folder, just as having no
        // settings file at all does.
        QTest::newRow("settings without a folder") << ""
                                                   << ""
                                                   << ""
                                                   << "home/.local/share/reparation" << int(S::UserData);
    }
    void siteIsChosen() {
        QFETCH(QString, commandLine);
        QFETCH(QString, iniInStartDir);
        QFETCH(QString, settingsSite);
        QFETCH(QString, expected);
        QFETCH(int, source);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QDir root(scratch.path());
        QVERIFY(root.mkpath("start"));
        // The configuration folder must exist before QSettings can write the file inside it.
        QVERIFY(root.mkpath("home/.config/reparation"));
        // The ini is left empty, because only its presence in the start folder counts.
        if (!iniInStartDir.isEmpty()) {
            QFile ini(root.filePath("start/" + iniInStartDir));
            QVERIFY(ini.open(QIODevice::WriteOnly));
        }
        SiteLocation::Inputs inputs;
        // An empty row value becomes a null string, which stands for no --site argument.
        inputs.commandLineSite = commandLine.isEmpty() ? QString() : root.filePath(commandLine);
        inputs.currentDirectory = root.filePath("start");
        inputs.userSettingsFile = root.filePath("home/.config/reparation/reparation.ini");
        inputs.userDataFolder = root.filePath("home/.local/share/reparation");
        // "-" leaves no settings file on disk, which differs from a file that exists but holds an
        // empty value.
        if (settingsSite != "-") {
            QSettings settings(inputs.userSettingsFile, QSettings::IniFormat);
            settings.setValue(SiteLocation::settingsKey(), settingsSite);
        }

        const SiteLocation location(inputs);
        // Both sides go through cleanPath, so separators and "." parts left by filePath do not
        // affect the comparison.
        QCOMPARE(location.root(), QDir::cleanPath(root.filePath(expected)));
        QCOMPARE(int(location.source()), source);
    }

    // An absolute folder in the settings is returned as written and is not joined to the settings
    // file's folder.
    void absoluteFolderInSettingsIsKept() {
        QTemporaryDir scratch;
        SiteLocation::Inputs inputs;
        inputs.currentDirectory = scratch.path();
        inputs.userSettingsFile = QDir(scratch.path()).filePath("reparation.conf");
        inputs.userDataFolder = QDir(scratch.path()).filePath("data");
        // The temporary QSettings is destroyed at the end of this statement, which writes the file
        // before SiteLocation reads it.
        QSettings(inputs.userSettingsFile, QSettings::IniFormat)
            .setValue(SiteLocation::settingsKey(), "/srv/reparation");
        QCOMPARE(SiteLocation(inputs).root(), QString("/srv/reparation"));
    }
};

QTEST_GUILESS_MAIN(TestSiteLocation)
#include "tst_site_location.moc"
