/*
 * Keeps the JSON journal of one backup folder, which lives in the subfolder of a place named by
 * the label. Entries are held in ascending order of start time, because put inserts each one
 * before the first entry that started later. load replaces the list from the file, save writes it
 * back through QSaveFile, and find and newestVerified search the list by name or from the newest
 * end. toJson and fromJson map entries to the French-keyed JSON and back.
 */
#include "backups/BackupJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace backups {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("BackupJournal", text);
}

// Verification results are stored as these words; any other text, including an empty one, reads
// back as None.
const QString passed = QStringLiteral("réussie");
const QString failed = QStringLiteral("échec");

// An invalid time is stored as an empty string, which timeOf parses back to an invalid time, so it
// survives a round trip.
QString timeText(const QDateTime& time) {
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

QDateTime timeOf(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

QJsonObject toJson(const BackupEntry& entry) {
    QJsonObject check;
    const Verification& verification = entry.verification;
    check.insert(QStringLiteral("resultat"), verification.result == Verification::Result::Passed ? passed
                                             : verification.result == Verification::Result::Failed
                                                 ? failed
                                                 : QString());
    check.insert(QStringLiteral("heure"), timeText(verification.at));
    // JSON numbers are doubles, so durations, sizes and row counts are stored as doubles and read
    // back by truncating to qint64.
    check.insert(QStringLiteral("duree_ms"), double(verification.durationMs));
    if (!verification.reason.isEmpty())
        check.insert(QStringLiteral("raison"), verification.reason);
    QJsonObject counts;
    for (auto it = verification.rowCounts.cbegin(); it != verification.rowCounts.cend(); ++it)
        counts.insert(it.key(), double(it.value()));
    check.insert(QStringLiteral("lignes_par_table"), counts);
    check.insert(QStringLiteral("comptes_compares_au_dossier"), verification.countsCompared);

    QJsonObject object;
    object.insert(QStringLiteral("fichier"), entry.file);
    object.insert(QStringLiteral("prise"), timeText(entry.taken));
    object.insert(QStringLiteral("occasion"), entry.occasion);
    object.insert(QStringLiteral("taille"), double(entry.size));
    object.insert(QStringLiteral("blake2b_256"), entry.checksum);
    object.insert(QStringLiteral("verification"), check);
    return object;
}

// A missing key reads back as an empty string, zero, None or false, so an incomplete entry still
// loads.
BackupEntry fromJson(const QJsonObject& object) {
    BackupEntry entry;
    entry.file = object.value(QStringLiteral("fichier")).toString();
    entry.taken = timeOf(object.value(QStringLiteral("prise")));
    entry.occasion = object.value(QStringLiteral("occasion")).toString();
    entry.size = qint64(object.value(QStringLiteral("taille")).toDouble());
    entry.checksum = object.value(QStringLiteral("blake2b_256")).toString();
    const QJsonObject check = object.value(QStringLiteral("verification")).toObject();
    Verification& verification = entry.verification;
    const QString result = check.value(QStringLiteral("resultat")).toString();
    verification.result = result == passed   ? Verification::Result::Passed
                          : result == failed ? Verification::Result::Failed
                                             : Verification::Result::None;
    verification.at = timeOf(check.value(QStringLiteral("heure")));
    verification.durationMs = qint64(check.value(QStringLiteral("duree_ms")).toDouble());
    verification.reason = check.value(QStringLiteral("raison")).toString();
    const QJsonObject counts = check.value(QStringLiteral("lignes_par_table")).toObject();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        verification.rowCounts.insert(it.key(), qint64(it.value().toDouble()));
    verification.countsCompared = check.value(QStringLiteral("comptes_compares_au_dossier")).toBool();
    return entry;
}

} // namespace

QString BackupJournal::folderFor(const QString& place, const QString& label) {
    return QDir(QDir(place).filePath(subfolder())).filePath(label);
}

QString BackupJournal::backupName(const QString& label, const QDateTime& taken) {
    // The file name is the label, an underscore, the start time as
    // year-month-day_hour-minute-second, then the suffix; the catalog's label_* filter matches
    // this pattern.
    return label + taken.toString(QStringLiteral("_yyyy-MM-dd_HH-mm-ss")) + suffix();
}

BackupJournal::BackupJournal(const QString& folder) : folder_(folder) {}

QString BackupJournal::path() const {
    return filePath(fileName());
}

QString BackupJournal::filePath(const QString& file) const {
    return QDir(folder_).filePath(file);
}

bool BackupJournal::load(QString* problem) {
    // Entries are cleared first, so a failed load leaves the journal empty. A missing file is an
    // empty journal, not a problem.
    entries_.clear();
    QFile file(path());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = tr("le journal %1 ne peut pas être lu : %2").arg(path(), file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (problem)
            *problem = tr("le journal %1 est abîmé : %2").arg(path(), error.errorString());
        return false;
    }
    for (const QJsonValue& value : document.object().value(QStringLiteral("sauvegardes")).toArray())
        put(fromJson(value.toObject()));
    return true;
}

bool BackupJournal::save(QString* problem) const {
    QJsonArray list;
    for (const BackupEntry& entry : entries_)
        list.append(toJson(entry));
    QJsonObject document;
    // The "dossier" key holds the last component of the folder path, which is the label when the
    // folder comes from folderFor.
    document.insert(QStringLiteral("dossier"), QFileInfo(folder_).fileName());
    document.insert(QStringLiteral("sauvegardes"), list);
    // QSaveFile replaces the journal only when commit succeeds, so a failed write leaves the
    // previous file in place.
    QSaveFile file(path());
    if (file.open(QIODevice::WriteOnly) &&
        file.write(QJsonDocument(document).toJson(QJsonDocument::Indented)) >= 0 && file.commit())
        return true;
    if (problem)
        *problem = tr("le journal %1 ne peut pas être écrit : %2").arg(path(), file.errorString());
    return false;
}

const BackupEntry* BackupJournal::find(const QString& file) const {
    for (const BackupEntry& entry : entries_)
        if (entry.file == file)
            return &entry;
    return nullptr;
}

void BackupJournal::put(const BackupEntry& entry) {
    // An entry for the same file is removed first, so put both adds and replaces. An entry with a
    // start time equal to an existing one goes after it.
    remove(entry.file);
    const auto later = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const BackupEntry& held) { return held.taken > entry.taken; });
    entries_.insert(later, entry);
}

void BackupJournal::remove(const QString& file) {
    entries_.removeIf([&](const BackupEntry& entry) { return entry.file == file; });
}

const BackupEntry* BackupJournal::newestVerified() const {
    // Scans from the newest end and returns the first verified entry whose file still exists with
    // its recorded size.
    for (auto it = entries_.crbegin(); it != entries_.crend(); ++it) {
        const QFileInfo file(filePath(it->file));
        if (it->isVerified() && file.isFile() && file.size() == it->size)
            return &*it;
    }
    return nullptr;
}

} // namespace backups
