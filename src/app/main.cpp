// The program's entry point: site folder, configuration, then the main window.
#include "core/Base_agence.h"
#include "core/SiteFolder.h"
#include "core/SiteLocation.h"
#include "dataaccess/DbError.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/ProgramLocale.h"
#include "kit/ProgramPalette.h"
#include "report/DesignerHook.h"
#include "shell/NC.h"
#include "shell/ScreenOpeners.h"
#include "shell/SnapshotRunner.h"
#include "shell/TerminationSignals.h"

#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <cstring>

namespace {

// Scans the raw arguments because the platform has to be chosen before the application object
// exists, which is before the parser can run; both "--snapshot DIR" and "--snapshot=DIR" count.
bool asksForSnapshots(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--snapshot") == 0 || std::strncmp(argv[i], "--snapshot=", 11) == 0)
            return true;
    return false;
}

// "1024x600" as a size; an invalid size for anything else.
QSize snapshotSize(const QString& text) {
    // "1024x600" splits into two parts and gives 1024 by 600; an empty value splits into one part
    // and gives the default-constructed size.
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2)
        return {};
    return {parts[0].toInt(), parts[1].toInt()};
}

void loadFrenchTranslation(QApplication& app) {
    // The translator is a child of the application, so it is deleted with it; it is installed only
    // when the catalogue loads.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

// Prepares the site: template database, report templates, and on request a sample folder
// when the site has no working folder yet.
void prepareSite(bool sample) {
    const SiteFolder site;
    site.prepare();
    // The sample folder is created only when the data folder holds no file matching *.TRV.
    if (sample && QDir(site.dataDir()).entryList({QStringLiteral("*.TRV")}, QDir::Files).isEmpty())
        site.createSampleFolder(QStringLiteral("EXEMPLE.TRV"));
}

} // namespace

int main(int argc, char** argv) {
    // Snapshots need no screen.
    if (asksForSnapshots(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    kit::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("reparation"));
    QApplication::setApplicationDisplayName(QStringLiteral("REPARATION"));
    QApplication::setDesktopFileName(QStringLiteral("fr.parc.reparation"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/packaging/icons/reparation-256.png")));
    kit::applyProgramLocale();
    kit::applyProgramPalette();
    loadFrenchTranslation(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Suivi de la maintenance du parc"));
    parser.addHelpOption();
    const QCommandLineOption siteOption(QStringLiteral("site"), QStringLiteral("Dossier du site."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption roleOption(QStringLiteral("role"), QStringLiteral("Poste : SERVEUR ou CLIENT."),
                                        QStringLiteral("ROLE"));
    const QCommandLineOption orgOption(QStringLiteral("org"), QStringLiteral("Nom de l'organisme."),
                                       QStringLiteral("NOM"));
    const QCommandLineOption snapshotOption(
        QStringLiteral("snapshot"), QStringLiteral("Rend chaque fenêtre en DIR/<classe>.png et quitte."),
        QStringLiteral("DIR"));
    const QCommandLineOption snapshotSizeOption(
        QStringLiteral("snapshot-size"),
        QStringLiteral(
            "Avec --snapshot : rend chaque fenêtre à cette taille (1024x600), comme sur un petit écran."),
        QStringLiteral("LxH"));
    const QCommandLineOption sampleOption(
        QStringLiteral("sample"),
        QStringLiteral("Crée le dossier d'exemple EXEMPLE.TRV quand le site n'en a aucun."));
    parser.addOptions({siteOption, roleOption, orgOption, snapshotOption, snapshotSizeOption, sampleOption});
    parser.process(app);

    // Snapshots build their own sample site; they only move when --site names a folder.
    const SiteLocation location(SiteLocation::standardInputs(parser.value(siteOption)));
    // The site folder is created and made current unless snapshot mode runs without --site.
    // Everything below resolves paths against this current folder, and the backup code's default
    // site root is taken from it.
    if (!parser.isSet(snapshotOption) || location.source() == SiteLocation::Source::CommandLine) {
        const QString site = location.root();
        // If the folder can't be created or entered, a critical message is shown and the program
        // exits with 1 before any configuration is read.
        if (!QDir().mkpath(site) || !QDir::setCurrent(site)) {
            kit::dialogs().message(nullptr, kit::DialogService::Icon::Critical,
                                   QApplication::applicationDisplayName(),
                                   QStringLiteral("Le dossier du site %1 n'est pas accessible.").arg(site));
            return 1;
        }
    }

    // The ini file is matched case-insensitively in the site folder. When none exists, the default
    // path there is used, and each key then reads as empty except the password, which falls back
    // to its literal default.
    QString iniPath = SiteFolder::findCaseInsensitive(QDir::currentPath(), QStringLiteral("reparation.ini"));
    if (iniPath.isEmpty())
        iniPath = QDir::current().filePath(QStringLiteral("reparation.ini"));
    const QSettings ini(iniPath, QSettings::IniFormat);
    MainWindowOptions options;
    options.role = ini.value(QStringLiteral("poste/role")).toString().trimmed();
    options.organisation = ini.value(QStringLiteral("poste/organisation")).toString().trimmed();
    options.serverHost = ini.value(QStringLiteral("firebird/serveur")).toString().trimmed();
    options.databasePassword =
        ini.value(QStringLiteral("firebird/password"), QStringLiteral("masterkey")).toString().trimmed();
    // A --role or --org on the command line overrides the value read from the ini file.
    if (parser.isSet(roleOption))
        options.role = parser.value(roleOption);
    if (parser.isSet(orgOption))
        options.organisation = parser.value(orgOption);

    report::installDesignerAsDefault();
    // Snapshot mode returns here, after the designer hook is installed but before signal handlers,
    // site preparation or the main window. An unset --snapshot-size gives the default-constructed
    // size.
    if (parser.isSet(snapshotOption))
        return runSnapshotMode(parser.value(snapshotOption), options.organisation,
                               snapshotSize(parser.value(snapshotSizeOption)));

    shell::TerminationSignals::install();
    kit::ErrorDisplay::run([&] { prepareSite(parser.isSet(sampleOption)); });
    shell::TerminationSignals::reinstall(); // creating the template database loaded the engine
    registerScreenOpeners();
    TMenu_principale window(options);
    // The termination handlers get the window's database connection only once the window, and with
    // it its data module, exists.
    shell::TerminationSignals::setConnection(&window.dataModule()->connection());
    window.showMaximized();
    return app.exec();
}
