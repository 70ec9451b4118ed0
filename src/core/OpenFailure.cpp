#include "core/OpenFailure.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("OpenFailure", text);
}

bool says(const QString& message, const char* words) {
    return message.contains(QLatin1String(words), Qt::CaseInsensitive);
}

QString hostOf(const QString& databaseName) {
    const qsizetype colon = databaseName.indexOf(':');
    return colon > 1 ? databaseName.left(colon) : QString();
}

} // namespace

QString OpenFailure::explain(const QString& databaseName, const QString& engineMessage) {
    const QString label =
        QFileInfo(databaseName.mid(hostOf(databaseName).isEmpty() ? 0 : hostOf(databaseName).size() + 1))
            .fileName();
    QString text;
    if (says(engineMessage, "already opened with engine instance"))
        text = tr("Le dossier de travail %1 est déjà ouvert par un autre programme ou sur un autre poste.\n"
                  "Fermez-le là-bas, ou faites passer tous les postes par le serveur Firebird, puis "
                  "choisissez de nouveau le dossier.")
                   .arg(label);
    else if (says(engineMessage, "read-write access") || says(engineMessage, "read-only") ||
             says(engineMessage, "Permission denied"))
        text = tr("Le dossier de travail %1 est en lecture seule : le programme ne pourrait rien y "
                  "enregistrer.\nDonnez le droit d'écriture sur le fichier et sur le dossier data "
                  "(ou copiez-le sur un disque modifiable), puis choisissez-le de nouveau.")
                   .arg(label);
    else if (says(engineMessage, "not a valid database") || says(engineMessage, "on-disk structure") ||
             says(engineMessage, "File size is less than expected") ||
             says(engineMessage, "during \"read\" operation") ||
             says(engineMessage, "database file appears corrupt"))
        text = tr("Le fichier %1 n'est pas un dossier de travail lisible : il est endommagé ou ce n'est pas "
                  "une base de ce programme.\nChoisissez un autre dossier, ou reprenez ce dossier depuis une "
                  "archive du dossier ARCHIVE_SERVICE.")
                   .arg(label);
    else if (says(engineMessage, "Failed to locate host") || says(engineMessage, "Failed to establish") ||
             says(engineMessage, "Unable to complete network request"))
        text = tr("Le serveur « %1 » ne répond pas.\nVérifiez le nom du serveur (ligne 1 du fichier Ch.txt), "
                  "que ce poste est allumé, relié au réseau, et que Firebird y fonctionne (port 3050).")
                   .arg(hostOf(databaseName));
    else if (says(engineMessage, "user name and password are not defined"))
        text = tr("Le serveur refuse le mot de passe de la base.\nMettez le mot de passe SYSDBA du serveur "
                  "dans la section [firebird] de reparation.ini.");
    else if (says(engineMessage, "No such file or directory") || says(engineMessage, "during \"open\""))
        text = hostOf(databaseName).isEmpty()
                   ? tr("Le dossier de travail %1 est introuvable : le fichier %2 n'existe pas.")
                         .arg(label, databaseName)
                   : tr("Le serveur « %1 » ne trouve pas le dossier de travail %2.\nVérifiez le chemin écrit "
                        "à la ligne 1 du fichier Ch.txt : %3")
                         .arg(hostOf(databaseName), label, databaseName);
    else
        return engineMessage;
    return text + QStringLiteral("\n\n") + tr("Détail : %1").arg(engineMessage);
}

QString OpenFailure::notAWorkingFolder(const QString& databaseName) {
    return tr("Le fichier %1 est une base Firebird, mais pas un dossier de travail de ce programme : "
              "ses tables manquent.\nChoisissez un autre dossier.")
        .arg(QFileInfo(databaseName).fileName());
}
