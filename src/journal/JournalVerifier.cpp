/*
 * Checks the journal's seal chain. verify reads, in one transaction, the inbox keys, the journal
 * entries and the seals, each ordered by key, and merges them into a single walk in key order.
 * Walk recomputes each seal with JournalChain::Sealer and holds unsealed keys until a seal or the
 * end settles them. It writes its counts and first finding into the caller's Verification, which
 * message turns into the user's text.
 */
#include "journal/JournalVerifier.h"

#include "dataaccess/Connection.h"
#include "dataaccess/Transaction.h"
#include "journal/JournalChain.h"

#include <QCoreApplication>
#include <QLocale>
#include <QVector>

namespace journal {

namespace {

// Looks strings up under the "JournalVerifier" context; n goes on for plural forms, -1 meaning
// none.
QString tr(const char* text, int n = -1) {
    return QCoreApplication::translate("JournalVerifier", text, nullptr, n);
}

QString number(qint64 value) {
    return QLocale().toString(value);
}

constexpr int kProgressEvery = 1024;

// The walk along the keys: entries and seals side by side.
class Walk {
public:
    explicit Walk(Verification& result) : result_(result) {}

    void sealedEntry(qint64 key, const QByteArray& content, const std::optional<qint64>& previousKey,
                     const QByteArray& seal) {
        ++result_.sealed;
        passSeal();
        // previousKey_ is the key of the last seal walked. Example: seals chained 10, 11, 12, with
        // entry 11 and its seal both gone. At 12 the stored previous is 11 and previousKey_ is 10,
        // so 11 is reported Removed. A lower stored previous reports this entry as Changed.
        if (previousKey != previousKey_) {
            // The seal was made after another entry than the one now before it.
            if (previousKey && (!previousKey_ || *previousKey > *previousKey_))
                find(*previousKey, Verification::Problem::Removed);
            else
                find(key, Verification::Problem::Changed);
        } else if (chain_.expected(content) != seal) {
            find(key, Verification::Problem::Changed);
        }
        // Go on from the seal as stored: one altered entry is one finding, not all that follow.
        chain_.restartFrom(seal);
        previousKey_ = key;
    }

    // A later seal turns it into OutOfOrder; the end counts it as unsealed.
    void unsealedEntry(qint64 key) { unsealed_.append(key); }

    // A seal at a key with no entry: the entry it sealed is gone.
    void orphanSeal(qint64 key, const QByteArray& seal) {
        passSeal();
        find(key, Verification::Problem::Removed);
        chain_.restartFrom(seal);
        previousKey_ = key;
    }

    void end() { result_.unsealed = unsealed_.size(); }

private:
    // Entries without a seal before a seal were slipped in after it was made.
    void passSeal() {
        for (qint64 pending : std::as_const(unsealed_))
            find(pending, Verification::Problem::OutOfOrder);
        unsealed_.clear();
    }

    void find(qint64 key, Verification::Problem problem) {
        // Only the first finding of the walk is kept; every finding is counted.
        if (!result_.first)
            result_.first = Verification::Finding{key, problem};
        ++result_.findings;
    }

    Verification& result_;
    JournalChain::Sealer chain_;
    std::optional<qint64> previousKey_;
    QVector<qint64> unsealed_;
};

} // namespace

Verification JournalVerifier::verify(da::Connection& connection, const Progress& progress) {
    Verification result;
    // One transaction: entries and seals seen at the same moment.
    da::Transaction transaction(connection);
    // gen_id with an increment of 0 reads the key sequence without moving it; with the lowest
    // entry key it bounds the progress fraction.
    const da::ResultSet span = connection.select(
        QStringLiteral("select (select min(ID_JOURNAL) from %1), gen_id(%2, 0) from RDB$DATABASE")
            .arg(JournalChain::entryTable(), JournalChain::sequence()));
    // The inbox's entries are not sealed yet: they count among those waiting, or, slipped in
    // before a sealed key, as inserted out of order. The sealer keeps the inbox short.
    QVector<qint64> waiting;
    for (const da::Row& row :
         connection
             .select(QStringLiteral("select ID_JOURNAL from %1 order by 1").arg(JournalChain::inboxTable()))
             .rows)
        waiting.append(row[0].toLongLong());
    auto nextWaiting = waiting.cbegin();
    const QVariant firstEntry = span.rows[0][0];
    // The lowest key of journal and inbox; min is null on an empty journal, and with an empty
    // inbox too this gives 0.
    const double first = waiting.isEmpty()     ? firstEntry.toDouble()
                         : firstEntry.isNull() ? double(waiting.first())
                                               : qMin(firstEntry.toDouble(), double(waiting.first()));
    // At least 1, so the division never is by zero. Example: first 100 and sequence 5100 give
    // 5000, and key 2600 reports 0.5.
    const double width = qMax(1.0, span.rows[0][1].toDouble() - first);

    JournalChain::Entries entries(connection,
                                  QStringLiteral("select %1 from %2 J order by J.ID_JOURNAL")
                                      .arg(JournalChain::contentColumns(), JournalChain::entryTable()));
    JournalChain::Lots seals(
        connection, QStringLiteral("select ID_JOURNAL, ID_PRECEDENT, SCEAU from %1 order by ID_JOURNAL")
                        .arg(JournalChain::sealTable()));
    const auto sealKey = [&seals] { return seals.lot().value(seals.row(), 0).toLongLong(); };
    // A null seal gives an empty array; a text column is read as UTF-8 straight from the lot, any
    // other kind through its QVariant.
    const auto seal = [&seals] {
        const da::Column& column = seals.lot().column(2);
        const int row = seals.row();
        if (column.isNull(row))
            return QByteArray();
        return column.kind() == da::Column::Kind::Text ? JournalChain::fromText(column.utf8(row))
                                                       : JournalChain::fromText(column.at(row).toString());
    };
    bool entryHere = entries.next();
    bool sealHere = seals.next();
    Walk walk(result);
    int sinceProgress = 0;
    // Each turn consumes one item from one stream, or an entry and its seal together.
    while (entryHere || sealHere || nextWaiting != waiting.cend()) {
        const qint64 entryKey = entryHere ? entries.key() : 0;
        const qint64 sealedKey = sealHere ? sealKey() : 0;
        // An inbox key goes first when it is not after the current entry and is before the current
        // seal.
        if (nextWaiting != waiting.cend() && (!entryHere || *nextWaiting <= entryKey) &&
            (!sealHere || *nextWaiting < sealedKey)) {
            walk.unsealedEntry(*nextWaiting++);
        } else if (entryHere && (!sealHere || entryKey < sealedKey)) {
            walk.unsealedEntry(entryKey);
            entryHere = entries.next();
        } else if (sealHere && (!entryHere || sealedKey < entryKey)) {
            walk.orphanSeal(sealedKey, seal());
            sealHere = seals.next();
        } else {
            const QVariant previous = seals.lot().value(seals.row(), 1);
            walk.sealedEntry(entryKey, entries.content(),
                             previous.isNull() ? std::nullopt : std::optional<qint64>(previous.toLongLong()),
                             seal());
            entryHere = entries.next();
            sealHere = seals.next();
        }
        if (progress && ++sinceProgress == kProgressEvery) {
            sinceProgress = 0;
            // The next key to be read, or the last seal key once entries and inbox are used up.
            const qint64 at = entryHere                       ? entries.key()
                              : nextWaiting != waiting.cend() ? *nextWaiting
                                                              : sealedKey;
            // Cancelling returns at once without walk.end(), so unsealed stays 0 and intact() is
            // false.
            if (!progress(qBound(0.0, (double(at) - first) / width, 1.0))) {
                result.cancelled = true;
                return result;
            }
        }
    }
    walk.end();
    if (progress)
        progress(1.0);
    return result;
}

QString Verification::message() const {
    if (cancelled)
        return tr("La vérification du journal a été arrêtée avant la fin.");
    QString text;
    if (first) {
        const QString entry = number(first->entry);
        switch (first->problem) {
        case Problem::Changed:
            text = tr("Le journal a été modifié : l'entrée n° %1 ne correspond plus à son sceau "
                      "(elle, ou son sceau, a été changée après avoir été scellée).")
                       .arg(entry);
            break;
        case Problem::Removed:
            text = tr("Le journal a été modifié : l'entrée n° %1 a été supprimée après avoir été scellée.")
                       .arg(entry);
            break;
        case Problem::OutOfOrder:
            text = tr("Le journal a été modifié : l'entrée n° %1 a été insérée hors de l'ordre (elle n'est "
                      "pas scellée alors que des entrées suivantes le sont).")
                       .arg(entry);
            break;
        }
        // The first finding is told in full; the total is added only when there are others.
        if (findings > 1)
            text += '\n' + tr("%1 entrées en tout ne correspondent plus.").arg(number(findings));
    } else {
        // With no finding the sealed count is given, with its own sentence for exactly one.
        text = sealed == 1 ? tr("Le journal est intact : 1 entrée scellée vérifiée.")
                           : tr("Le journal est intact : %1 entrées scellées vérifiées.").arg(number(sealed));
    }
    if (unsealed == 1)
        text += '\n' + tr("1 entrée récente n'est pas encore scellée.");
    else if (unsealed > 1)
        text += '\n' + tr("%1 entrées récentes ne sont pas encore scellées.").arg(number(unsealed));
    return text;
}

} // namespace journal
