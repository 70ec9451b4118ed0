/*
 * Turns an engine error met while opening a working folder into French guidance chosen by the
 * error's kind. The folder is named by its file name and, for a "host:/path" name, by its server.
 * The engine's own message follows as a detail, or stands alone for kinds that have no guidance.
 */
#include "core/OpenFailure.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Every text of this file is translated in the "OpenFailure" context.
QString tr(const char* text) {
    return QCoreApplication::translate("OpenFailure", text);
}

// The colon must sit past index 1, so "C:\data\x.fdb" (colon at 1) counts as local and gives no
// host, while "srv:/data/x.fdb" gives "srv".
QString hostOf(const QString& databaseName) {
    const qsizetype colon = databaseName.indexOf(':');
    return colon > 1 ? databaseName.left(colon) : QString();
}

} // namespace

QString OpenFailure::explain(const QString& databaseName, const da::DbError& error) {
    using Kind = da::DbError::Kind;
    const QString host = hostOf(databaseName);
    // The host and its colon are stripped before the file name is taken, so "srv:/data/x.fdb"
    // gives "x.fdb".
    const QString label = QFileInfo(databaseName.mid(host.isEmpty() ? 0 : host.size() + 1)).fileName();
    QString text;
    switch (error.kind()) {
    case Kind::FileInUse:
        text = tr("Le dossier de travail %1 est déjà ouvert par un autre programme ou sur un autre poste.\n"
                  "Fermez-le là-bas, ou faites passer tous les postes par le serveur Firebird, puis "
                  "choisissez de nouveau le dossier.")
                   .arg(label);
        break;
    case Kind::ReadOnly:
        text = tr("Le dossier de travail %1 est en lecture seule : le programme ne pourrait rien y "
                  "enregistrer.\nDonnez le droit d'écriture sur le fichier et sur le dossier data "
                  "(ou copiez-le sur un disque modifiable), puis choisissez-le de nouveau.")
                   .arg(label);
        break;
    case Kind::Damaged:
        text = tr("Le fichier %1 n'est pas un dossier de travail lisible : il est endommagé ou ce n'est pas "
                  "une base de ce programme.\nChoisissez un autre dossier, ou reprenez ce dossier depuis une "
                  "archive du dossier ARCHIVE_SERVICE.")
                   .arg(label);
        break;
    case Kind::ConnectionLost:
        text = tr("Le serveur « %1 » ne répond pas.\nVérifiez le nom du serveur (ligne 1 du fichier Ch.txt), "
                  "que ce poste est allumé, relié au réseau, et que Firebird y fonctionne (port 3050).")
                   .arg(host);
        break;
    case Kind::LoginRefused:
        text = tr("Le serveur refuse le mot de passe de la base.\nMettez le mot de passe SYSDBA du serveur "
                  "dans la section [firebird] de reparation.ini.");
        break;
    case Kind::FileGone:
        // For a missing file, the message is chosen by whether the name carried a server: a local
        // path names the file, a remote one names the server and the folder.
        text = host.isEmpty()
                   ? tr("Le dossier de travail %1 est introuvable : le fichier %2 n'existe pas.")
                         .arg(label, databaseName)
                   : tr("Le serveur « %1 » ne trouve pas le dossier de travail %2.\nVérifiez le chemin écrit "
                        "à la ligne 1 du fichier Ch.txt : %3")
                         .arg(host, label, databaseName);
        break;
    // Kinds without guidance return the engine's message alone, with no "Détail" prefix.
    default:
        return error.message();
    }
    // The guidance and the engine's message are separated by a blank line.
    return text + QStringLiteral("\n\n") + tr("Détail : %1").arg(error.message());
}

QString OpenFailure::notAWorkingFolder(const QString& databaseName) {
    return tr("Le fichier %1 est une base Firebird, mais pas un dossier de travail de ce programme : "
              "ses tables manquent.\nChoisissez un autre dossier.")
        .arg(QFileInfo(databaseName).fileName());
}
