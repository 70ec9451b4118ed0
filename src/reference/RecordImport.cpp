#include "reference/RecordImport.h"

#include "dataaccess/Connection.h"
#include "dataaccess/StoredProc.h"
#include "kit/SearchText.h"
#include "kit/TextRule.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace reference {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("reference::RecordImport", text);
}

QString captionOf(const EntryField& field) {
    return field.caption.isEmpty() ? field.accessibleName : field.caption;
}

// Letters to capitals one by one, as the screen's boxes turn them while typed.
QString capitals(QString text) {
    for (QChar& c : text)
        c = c.toUpper();
    return text;
}

QVariant nullKey() {
    return QVariant(QMetaType::fromType<int>());
}

} // namespace

RecordImport::RecordImport(const da::Connection& connection, ScreenDescription description)
    : connection_(connection), description_(std::move(description)) {
    for (const EntryField& field : std::as_const(description_.fields)) {
        const bool requiredLookup =
            field.kind == FieldKind::Lookup && !field.lookup.requiredMessage.isEmpty();
        fields_ << kit::ImportField{.key = fieldKey(field),
                                    .caption = captionOf(field),
                                    .aliases = field.importAliases,
                                    .required = field.importRequired || requiredLookup};
    }
}

// A lookup's cell is the name of the referenced row; the key found for it is written under the
// field's column.
QString RecordImport::fieldKey(const EntryField& field) {
    return field.kind == FieldKind::Lookup ? field.lookup.displayField : field.column;
}

QString RecordImport::fold(const QString& text) {
    return kit::foldForSearch(text.simplified());
}

QList<kit::ImportOption> RecordImport::options() const {
    QList<kit::ImportOption> options;
    for (const EntryField& field : std::as_const(description_.fields))
        if (field.kind == FieldKind::Lookup && !field.lookup.createMissingCaption.isEmpty())
            options << kit::ImportOption{field.column, field.lookup.createMissingCaption};
    return options;
}

void RecordImport::prepare(const QSet<QString>& options) {
    lookups_.clear();
    for (const EntryField& field : std::as_const(description_.fields)) {
        if (field.kind != FieldKind::Lookup)
            continue;
        Lookup lookup;
        lookup.createMissing = options.contains(field.column) && !field.lookup.table.isEmpty();
        const da::ResultSet names = connection_.select(field.lookup.sql);
        const int name = int(names.fields.indexOf(field.lookup.displayField));
        const int key = int(names.fields.indexOf(field.lookup.keyField));
        if (name >= 0 && key >= 0)
            for (const da::Row& row : names.rows) {
                const QString folded = fold(row.value(name).toString());
                // Two rows of one name: the first one, as the screen's drop-down would find it.
                if (!folded.isEmpty() && !lookup.rows.contains(folded))
                    lookup.rows.insert(folded, {row.value(key), row.value(name).toString()});
            }
        lookups_.insert(field.column, lookup);
    }
    stored_.clear();
    if (!description_.importKey.isEmpty()) {
        const da::ResultSet keys = connection_.select(
            QStringLiteral("select %1 from %2").arg(description_.importKey, description_.table));
        for (const da::Row& row : keys.rows)
            stored_.insert(fold(row.value(0).toString()));
    }
}

bool RecordImport::isStored(const QString& key) const {
    return stored_.contains(fold(key));
}

QString RecordImport::checkLength(const QString& caption, const QString& table, const QString& column,
                                  const QString& text) const {
    const int limit = connection_.textColumnLength(table, column);
    const int length = kit::characterCount(text);
    if (limit > 0 && length > limit)
        return tr("« %1 » a %2 caractères ; la colonne %3 en admet %4 au plus.")
            .arg(caption)
            .arg(length)
            .arg(column)
            .arg(limit);
    return {};
}

QString RecordImport::check(kit::ImportRow& row) const {
    for (const EntryField& field : std::as_const(description_.fields)) {
        const QString key = fieldKey(field);
        const QString caption = captionOf(field);
        QString text = row.text(key);
        switch (field.kind) {
        case FieldKind::Text:
            break;
        case FieldKind::Choice: {
            if (text.isEmpty()) {
                // What a new record shows in the box when nothing is typed.
                text = field.textOnNew.value_or(field.initialText);
                break;
            }
            const QString folded = fold(text);
            auto match = std::find_if(field.choices.cbegin(), field.choices.cend(),
                                      [&](const QString& choice) { return fold(choice) == folded; });
            if (match != field.choices.cend())
                text = *match;
            else if (field.coded)
                return tr("« %1 » : « %2 » n'est pas une valeur permise (%3).")
                    .arg(caption, text, field.choices.join(QStringLiteral(", ")));
            break;
        }
        case FieldKind::Lookup: {
            static const Lookup unread;
            const auto held = lookups_.constFind(field.column);
            const Lookup& lookup = held == lookups_.constEnd() ? unread : *held;
            if (text.isEmpty()) {
                row.values.insert(field.column, nullKey());
                continue;
            }
            const auto found = lookup.rows.constFind(fold(text));
            if (found != lookup.rows.constEnd()) {
                row.values.insert(field.column, found->first);
                row.values.insert(key, found->second); // the preview shows the name found
                continue;
            }
            if (!lookup.createMissing)
                return tr("« %1 » : « %2 » n'existe pas.").arg(caption, text);
            const QString tooLong = checkLength(caption, field.lookup.table, field.lookup.displayField, text);
            if (!tooLong.isEmpty())
                return tooLong;
            row.values.insert(field.column, nullKey());
            row.message = tr("« %1 » : « %2 » sera créé.").arg(caption, text);
            continue;
        }
        }
        if (field.capitals)
            text = capitals(text);
        const QString tooLong = checkLength(caption, description_.table, field.column, text);
        if (!tooLong.isEmpty())
            return tooLong;
        // An empty cell, whatever the file, is written as the screen writes a blank box: an
        // empty text, never a null.
        row.values.insert(field.column, text.isNull() ? QStringLiteral("") : text);
    }
    return {};
}

kit::ImportWriter RecordImport::writer() {
    written_.clear();
    createdAny_ = false;
    // Names created by this import, so that the rows naming one again share it.
    auto created = std::make_shared<QHash<QString, QVariant>>();
    return [this, created](const kit::ImportRow& row) {
        da::StoredProc insert(connection_, description_.insertProcedure());
        for (const EntryField& field : std::as_const(description_.fields)) {
            QVariant value = row.values.value(field.column);
            if (field.kind == FieldKind::Lookup && value.isNull()) {
                const QString name = row.text(field.lookup.displayField);
                if (!name.isEmpty()) {
                    const QString createdKey = field.column + QLatin1Char('\n') + fold(name);
                    auto known = created->constFind(createdKey);
                    if (known == created->constEnd()) {
                        const QVariantHash outputs = da::StoredProc(connection_, field.lookup.table + "_INS")
                                                         .set(field.lookup.displayField, name)
                                                         .execute();
                        known = created->insert(createdKey, outputs.value(QStringLiteral("NOUVELLE_CLE")));
                        createdAny_ = true;
                    }
                    value = *known;
                }
            }
            insert.set(field.column, value);
        }
        written_ << insert.execute().value(QStringLiteral("NOUVELLE_CLE"));
    };
}

} // namespace reference
