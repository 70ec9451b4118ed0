/*
 * Builds and reads the two option rows that carry a folder's last verified backup and last run
 * result, each starting with the folder label and split by '|'. evaluate parses both rows,
 * ignoring rows of another label, and picks a level in a fixed order: a failure at least as recent
 * as the verified backup, then the backup's age, then an incomplete run. The short text and the
 * longer details are built together so both always agree.
 */
#include "backups/BackupStatus.h"

#include "backups/BackupSettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace backups {

namespace {

// A local tr, so these messages translate under the "BackupStatus" context.
QString tr(const char* text) {
    return QCoreApplication::translate("BackupStatus", text);
}

const QChar separator('|');

// The fields of a row after its label, empty when the row is another folder's.
QStringList fieldsFor(const QString& label, const QString& row) {
    // A row of another label, or one with no field after the label, yields an empty list, which
    // evaluate treats as no row.
    QStringList fields = row.split(separator);
    if (fields.size() < 2 || fields.first() != label)
        return {};
    fields.removeFirst();
    return fields;
}

QString shown(const QDateTime& time) {
    return QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace

QString BackupStatus::lastVerifiedValue(const QString& label, const QDateTime& taken) {
    return label + separator + taken.toString(Qt::ISODate);
}

QString BackupStatus::lastResultValue(const QString& label, const QDateTime& at, const QString& state,
                                      const QString& reason) {
    QString value = label + separator + at.toString(Qt::ISODate) + separator + state + separator;
    // The row holds what fits; the whole reason is in the journal beside the backups.
    QString shortReason = reason.simplified();
    // A '|' inside the reason would add fields to the row, so it becomes '/'.
    shortReason.replace(separator, QLatin1Char('/'));
    // room is what remains of the option's 100 characters after the fixed part; a longer reason is
    // cut to room−1 characters plus an ellipsis, and when room is zero or less only the ellipsis
    // remains.
    const int room = BackupSettings::maxPathLength - int(value.size());
    if (shortReason.size() > room)
        shortReason = shortReason.left(qMax(0, room - 1)) + QChar(0x2026);
    return value + shortReason;
}

BackupStatus BackupStatus::evaluate(const QString& label, const QString& lastVerifiedRow,
                                    const QString& lastResultRow, const QDateTime& now) {
    const QStringList verified = fieldsFor(label, lastVerifiedRow);
    const QDateTime taken =
        verified.isEmpty() ? QDateTime() : QDateTime::fromString(verified.at(0), Qt::ISODate);
    const QStringList result = fieldsFor(label, lastResultRow);
    const QDateTime resultAt =
        result.isEmpty() ? QDateTime() : QDateTime::fromString(result.at(0), Qt::ISODate);
    // value() gives an empty string for a missing field, so a short result row leaves state and
    // reason empty.
    const QString state = result.value(1);
    const QString reason = result.value(2);

    BackupStatus status;
    const QString when = taken.isValid() ? shown(taken) : tr("aucune");
    status.text = tr("Dernière sauvegarde vérifiée : %1").arg(when);
    QStringList details;
    details << (taken.isValid() ? tr("Dernière sauvegarde vérifiée : prise le %1.").arg(shown(taken))
                                : tr("Aucune sauvegarde vérifiée de ce dossier."));
    // Seconds from the verified backup to now, -1 when there is none.
    const qint64 age = taken.isValid() ? taken.secsTo(now) : -1;
    // The result row holds only the last run, so a failure counts only when no later backup was
    // verified: a failure at 14:00 with a verified backup at 10:00 shows red, a failure before it
    // does not.
    const bool lastFailed =
        state == failedState() && resultAt.isValid() && (!taken.isValid() || resultAt >= taken);
    if (lastFailed) {
        status.level = Level::Failed;
        status.text += tr(" — échec");
        details
            << tr("Échec de la dernière sauvegarde ou vérification, le %1 : %2").arg(shown(resultAt), reason);
    } else if (!taken.isValid() || age >= 7 * 24 * 3600) {
        status.level = Level::Failed;
        status.text += tr(" — en retard");
        details << tr("Plus de 7 jours sans sauvegarde vérifiée.");
    } else if (age >= 24 * 3600) {
        status.level = Level::Late;
        status.text += tr(" — en retard");
        details << tr("Plus de 24 heures sans sauvegarde vérifiée.");
    } else if (state == incompleteState()) {
        status.level = Level::Late;
        status.text += tr(" — incomplète");
        details << tr("Le %1, une place n'a pas reçu la sauvegarde : %2").arg(shown(resultAt), reason);
    } else {
        status.level = Level::Good;
    }
    status.details = details.join('\n');
    return status;
}

} // namespace backups
