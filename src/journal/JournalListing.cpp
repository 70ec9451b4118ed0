#include "journal/JournalListing.h"

#include "dataaccess/Connection.h"
#include "journal/JournalChain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMetaType>
#include <algorithm>

namespace journal {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("JournalListing", text);
}

enum Field {
    EntryKey,
    When,
    WhenText,
    User,
    Workstation,
    TableName,
    TableCaption,
    RowKey,
    RecordTable,
    RecordKey,
    ActionText,
    Column,
    Before,
    After,
    FieldCount
};

QString caption(const QString& table) {
    const JournalTable* known = journalTable(table);
    return known ? known->caption : table;
}

// "dd/MM/yyyy HH:mm:ss" from the engine's text of a timestamp, "yyyy-MM-dd HH:mm:ss.zzzz": a
// month of entries would otherwise spend its time in time zone conversions.
QString whenText(const QString& engineText) {
    if (engineText.size() < 19)
        return engineText;
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    const QChar* in = engineText.constData();
    std::copy_n(in + 8, 2, out);
    out[2] = '/';
    std::copy_n(in + 5, 2, out + 3);
    out[5] = '/';
    std::copy_n(in, 4, out + 6);
    std::copy_n(in + 10, 9, out + 10);
    return text;
}

// The column of a table named in an entry. The triggers write an entry's columns in the
// table's order, so each is looked for from the one found before (`from`), then from the start.
const JournalColumn* findColumn(const JournalTable* table, const QString& name, qsizetype& from) {
    if (!table)
        return nullptr;
    const QList<JournalColumn>& columns = table->columns;
    for (qsizetype pass = 0, i = from; pass < columns.size(); ++pass, i = (i + 1) % columns.size()) {
        if (columns[i].name == name) {
            from = i + 1 == columns.size() ? 0 : i + 1;
            return &columns[i];
        }
    }
    return nullptr;
}

// A period is read as the date index finds its entries, unsorted: in the order of the keys the
// engine would first sort the month's entries, every column of them, and that sort is most of a
// month's time. The rows are put newest first afterwards.
bool readsByDate(const JournalFilter& filter) {
    return filter.from.isValid() || filter.to.isValid();
}

} // namespace

QStringList JournalListing::fields() {
    return {QStringLiteral("ID_JOURNAL"),      QStringLiteral("DATE_JOURNAL"),
            QStringLiteral("DATE_HEURE"),      QStringLiteral("NOM_UTILISATEUR"),
            QStringLiteral("POSTE"),           QStringLiteral("NOM_TABLE"),
            QStringLiteral("TABLE_LIBELLE"),   QStringLiteral("CLE_ENREGISTREMENT"),
            QStringLiteral("TABLE_FICHE"),     QStringLiteral("CLE_FICHE"),
            QStringLiteral("ACTION"),          QStringLiteral("COLONNE"),
            QStringLiteral("ANCIENNE_VALEUR"), QStringLiteral("NOUVELLE_VALEUR")};
}

QString JournalListing::sql(const JournalFilter& filter, QVariantHash& params) {
    QStringList where;
    if (filter.from.isValid()) {
        where << QStringLiteral("J.DATE_JOURNAL >= :DU");
        params.insert(QStringLiteral("DU"), filter.from.startOfDay());
    }
    if (filter.to.isValid()) {
        where << QStringLiteral("J.DATE_JOURNAL < :AVANT");
        params.insert(QStringLiteral("AVANT"), filter.to.addDays(1).startOfDay());
    }
    if (!filter.user.isEmpty()) {
        where << QStringLiteral("J.NOM_UTILISATEUR = cast(:UTILISATEUR as varchar(255))");
        params.insert(QStringLiteral("UTILISATEUR"), filter.user);
    }
    if (!filter.workstation.isEmpty()) {
        where << QStringLiteral("(J.NOM_POSTE containing cast(:POSTE as varchar(255)) or "
                                "J.ADRESSE_POSTE containing cast(:POSTE as varchar(255)))");
        params.insert(QStringLiteral("POSTE"), filter.workstation);
    }
    if (!filter.table.isEmpty()) {
        where << QStringLiteral("J.NOM_TABLE = cast(:NOM_TABLE as varchar(255))");
        params.insert(QStringLiteral("NOM_TABLE"), filter.table);
    }
    if (!filter.recordTable.isEmpty()) {
        where << QStringLiteral("J.TABLE_FICHE = cast(:TABLE_FICHE as varchar(255))");
        params.insert(QStringLiteral("TABLE_FICHE"), filter.recordTable);
        if (!filter.recordKey.isEmpty()) {
            where << QStringLiteral("J.CLE_FICHE = cast(:CLE_FICHE as varchar(255))");
            params.insert(QStringLiteral("CLE_FICHE"), filter.recordKey);
        }
    }
    if (filter.action) {
        where << QStringLiteral("J.ACTION_JOURNAL = cast(:ACTION_JOURNAL as char(1))");
        params.insert(QStringLiteral("ACTION_JOURNAL"), QString(actionLetter(*filter.action)));
    }
    // The entries sealed or waiting to be, and those still in the inbox the triggers write: the
    // statement's one snapshot sees each entry in one table or the other, never in both.
    const QString select =
        QStringLiteral("select J.ID_JOURNAL, J.DATE_JOURNAL, J.NOM_UTILISATEUR, J.NOM_POSTE, "
                       "J.ADRESSE_POSTE, J.NOM_TABLE, J.CLE_ENREGISTREMENT, J.TABLE_FICHE, J.CLE_FICHE, "
                       "J.ACTION_JOURNAL, J.VALEURS, J.VALEURS_LONGUES, CAST(J.DATE_JOURNAL AS "
                       "VARCHAR(24)) from %1 J")
            .append(where.isEmpty() ? QString()
                                    : QStringLiteral(" where ") + where.join(QStringLiteral(" and ")));
    return select.arg(JournalChain::entryTable()) + QStringLiteral(" union all ") +
           select.arg(JournalChain::inboxTable()) +
           (readsByDate(filter) ? QString() : QStringLiteral(" order by 1 desc"));
}

std::optional<JournalListing::Rows> JournalListing::read(const da::Connection& connection,
                                                         const JournalFilter& filter,
                                                         const std::function<bool(int)>& step) {
    QVariantHash params;
    const QString statement = sql(filter, params);
    QVector<QMetaType> types(FieldCount, QMetaType::fromType<QString>());
    types[EntryKey] = QMetaType::fromType<qlonglong>();
    types[When] = QMetaType::fromType<QDateTime>();
    Rows rows{fields(), da::ColumnStore(types), 0};
    da::Cursor cursor(connection, statement, params);
    QVector<QVariant> row(FieldCount);
    // Read by date, the rows wait to be put newest first.
    const bool byDate = readsByDate(filter);
    QVector<QVector<QVariant>> pending;
    const auto keep = [&](const QVector<QVariant>& values) {
        if (byDate)
            pending.append(values);
        else
            rows.store.appendRow(values);
    };
    // Most entries are of a handful of tables: each looked up once.
    QHash<QString, const JournalTable*> tables;
    const QLocale locale;
    while (cursor.next()) {
        const QString table = cursor.value(5).toString();
        const auto seen = tables.constFind(table);
        const JournalTable* known =
            seen != tables.cend() ? *seen : *tables.insert(table, journalTable(table));
        const QString letter = cursor.value(9).toString();
        const std::optional<Action> parsed = letter.isEmpty() ? std::nullopt : actionOf(letter.at(0));
        // An unknown letter (a row altered by hand) shows as it stands, its values undecoded.
        const bool actionKnown = parsed.has_value();
        const Action action = parsed.value_or(Action::Changed);
        row[EntryKey] = cursor.value(0);
        row[When] = cursor.value(1);
        row[WhenText] = whenText(cursor.value(12).toString());
        row[User] = cursor.value(2);
        row[Workstation] = workstationText(cursor.value(3).toString(), cursor.value(4).toString());
        row[TableName] = table;
        row[TableCaption] = known ? known->caption : table;
        row[RowKey] = cursor.value(6);
        row[RecordTable] = cursor.value(7);
        row[RecordKey] = cursor.value(8);
        row[ActionText] = actionKnown ? actionCaption(action) : cursor.value(9).toString();
        const QVariant longValues = cursor.value(11);
        const QString values = longValues.isNull() ? cursor.value(10).toString() : longValues.toString();
        std::optional<QList<ValueChange>> changes;
        if (actionKnown)
            changes = decodeValues(values, action);
        if (!changes) {
            // Not in the triggers' form: shown as it stands rather than hidden.
            row[Column] = QString();
            row[Before] = QString();
            row[After] = values;
            keep(row);
        } else if (changes->isEmpty()) {
            row[Column] = row[Before] = row[After] = QVariant(QMetaType::fromType<QString>());
            keep(row);
        } else if (action != Action::Changed) {
            // A row added or removed takes one line, its values side by side: a month of orders
            // typed would otherwise list some twenty lines for each.
            const bool added = action == Action::Added;
            QStringList values;
            values.reserve(changes->size());
            qsizetype from = 0;
            for (const ValueChange& change : *changes) {
                const JournalColumn* column = findColumn(known, change.column, from);
                values << change.column + QStringLiteral(" : ") +
                              displayValue(column, added ? change.after : change.before, locale);
            }
            const QString text = values.join(QStringLiteral(" ; "));
            const QVariant none(QMetaType::fromType<QString>());
            row[Column] = none;
            row[Before] = added ? none : QVariant(text);
            row[After] = added ? QVariant(text) : none;
            keep(row);
        } else {
            qsizetype from = 0;
            for (const ValueChange& change : *changes) {
                const JournalColumn* column = findColumn(known, change.column, from);
                row[Column] = change.column;
                // A password shows once that it changed: as the new value, or as the old one when
                // it was taken away.
                const bool secret = column && column->kind == ColumnKind::Secret;
                row[Before] =
                    secret && change.after ? QString() : displayValue(column, change.before, locale);
                row[After] = displayValue(column, change.after, locale);
                keep(row);
            }
        }
        ++rows.entries;
        if (step && rows.entries % 256 == 0 && !step(rows.entries))
            return std::nullopt;
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const QVector<QVariant>& a, const QVector<QVariant>& b) {
                         return a[EntryKey].toLongLong() > b[EntryKey].toLongLong();
                     });
    for (const QVector<QVariant>& values : std::as_const(pending))
        rows.store.appendRow(values);
    rows.store.squeeze();
    return rows;
}

QString JournalListing::workstationText(const QString& host, const QString& address) {
    if (!host.isEmpty() && !address.isEmpty() && host != address)
        return QStringLiteral("%1 (%2)").arg(host, address);
    if (!host.isEmpty())
        return host;
    if (!address.isEmpty())
        return address;
    return tr("accès direct au fichier");
}

QString JournalListing::recordCaption(const QString& recordTable, const QString& recordKey) {
    const QString table = caption(recordTable);
    return recordKey.isEmpty() ? table : tr("%1 n° %2").arg(table, recordKey);
}

} // namespace journal
