/*
 * Writes and reads the two-line file that tells a client workstation which database to connect to
 * and which working-folder label to use. write removes a differently-cased copy, then writes
 * through QSaveFile so the file appears whole or not at all. read finds the file whatever the case
 * of its name and returns at most two lines, with an error text when it is missing, unreadable or
 * short.
 */
#include "core/ClientPathFile.h"

#include "core/SiteFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool ClientPathFile::write(const QString& folder, const QString& connectionString, const QString& label) {
    // An earlier file may be spelled in another case: it is the same file on the client.
    const QString existing = SiteFolder::findCaseInsensitive(folder, writtenName());
    // Removing the other spelling first keeps two case variants from sitting side by side in a
    // case-sensitive folder.
    if (!existing.isEmpty() && QFileInfo(existing).fileName() != writtenName())
        QFile::remove(existing);
    QSaveFile file(QDir(folder).filePath(writtenName()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((connectionString + QStringLiteral("\r\n") + label + QStringLiteral("\r\n")).toUtf8());
    return file.commit();
}

ClientPathFile::Content ClientPathFile::read(const QString& folder) {
    Content content;
    const QString path = SiteFolder::findCaseInsensitive(folder, readName());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        content.error =
            QCoreApplication::translate("ClientPathFile", "Impossible de lire le fichier %1 : %2")
                .arg(QDir(folder).filePath(readName()),
                     path.isEmpty() ? QCoreApplication::translate("ClientPathFile", "fichier introuvable")
                                    : file.errorString());
        return content;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A last empty line is only the end of the previous one.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    content.lines = lines.mid(0, 2);
    if (content.lines.size() < 2)
        content.error = QCoreApplication::translate(
                            "ClientPathFile", "Le fichier %1 est incomplet : il lui manque la ligne %2.")
                            .arg(QFileInfo(path).fileName())
                            .arg(content.lines.size() + 1);
    return content;
}
