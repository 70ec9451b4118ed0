#pragma once

#include "kit/ImportDialog.h"
#include "reference/ScreenDescription.h"

#include <QHash>
#include <QSet>

namespace da {
class Connection;
}

namespace reference {

// The import of a spreadsheet into a record-maintenance screen's table, read from the screen's
// description: its boxes are the fields, a row is checked as the screen would take it when typed
// (the same capitals, texts held to their column, coded choices, lookups by name) and written
// through the same insert procedure. A lookup's missing names can be created in the same
// transaction when the user ticks the lookup's option.
class RecordImport : public kit::ImportTarget {
public:
    RecordImport(const da::Connection& connection, ScreenDescription description);

    QList<kit::ImportField> fields() const override { return fields_; }
    QString keyField() const override { return description_.importKey; }
    QList<kit::ImportOption> options() const override;
    void prepare(const QSet<QString>& options) override;
    QString check(kit::ImportRow& row) const override;
    bool isStored(const QString& key) const override;
    kit::ImportWriter writer() override;

    // The keys the last import gave its records, in file order (meaningful once it committed).
    const QVariantList& writtenKeys() const { return written_; }
    // Whether the last import created names in a lookup's table.
    bool createdLookupRows() const { return createdAny_; }

private:
    struct Lookup {
        QHash<QString, QPair<QVariant, QString>> rows; // folded name -> key and name as stored
        bool createMissing = false;
    };
    static QString fieldKey(const EntryField& field);
    static QString fold(const QString& text);
    QString checkLength(const QString& caption, const QString& table, const QString& column,
                        const QString& text) const;

    const da::Connection& connection_;
    ScreenDescription description_;
    QList<kit::ImportField> fields_;
    QHash<QString, Lookup> lookups_; // by column
    QSet<QString> stored_;           // folded keys of the records already stored
    QVariantList written_;
    bool createdAny_ = false;
};

} // namespace reference
