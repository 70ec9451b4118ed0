#pragma once

#include "kit/GridModel.h"

#include <QSize>
#include <QStringList>
#include <optional>
#include <utility>

namespace reference {

enum class FieldKind {
    Text,   // a single-line edit
    Choice, // a drop-down of fixed choices that also accepts a typed text
    Lookup, // a drop-down over the rows of another table, saved by their key
};

// Where a lookup takes its rows from.
struct LookupSource {
    QString sql{};
    QString displayField{};
    QString keyField{};
    // When set, saving while the lookup shows nothing shows this message and writes nothing;
    // otherwise the key is saved as null.
    QString requiredMessage{};
    // Imports: the table the names come from, whose insert procedure creates a missing one
    // (named by displayField), and the caption of the option that allows it.
    QString table{};
    QString createMissingCaption{};
};

// One entry box of a record-maintenance screen, named after the table column it edits.
struct EntryField {
    QString column{};
    QString caption{};
    FieldKind kind = FieldKind::Text;
    bool capitals = false;
    QStringList choices{};
    QString initialText{};              // a choice's text when the screen opens
    std::optional<QString> textOnNew{}; // the text "Nouveau" gives it
    // The box keeps what it shows through "Nouveau", "Annuler" and a save.
    bool kept = false;
    LookupSource lookup{};
    // Place in the entry panel (a box spans `span` columns) and a name for a box without caption.
    int row = 0;
    int col = 0;
    int span = 1;
    QString accessibleName{};
    // The box stands in the place of that other field's caption instead of having its own place.
    QString inCaptionOf{};
    // Imports: other spreadsheet headers meaning this column; whether a row needs it; whether
    // only the choices are valid (a coded value) rather than any typed text.
    QStringList importAliases{};
    bool importRequired = false;
    bool coded = false;
};

enum class CaptionPlacement { Above, Left };

// Everything that makes one record-maintenance screen different from the others.
struct ScreenDescription {
    QString className;
    QString table;
    QString keyColumn;
    QString listSql;
    QString windowCaption;
    QString headerCaption;
    QString deleteButtonCaption;
    QString deletionTitle;
    QString deletionQuestion;
    // Put before the deletion question when other records use the one to delete, %1 standing
    // for them ("Cette annexe est utilisée par %1.").
    QString usedBy;
    QSize size;
    QList<EntryField> fields;
    QList<kit::GridColumn> listColumns;
    bool newMovesToLastRow = true;
    bool filterRow = true;
    bool rowCount = true;
    QString firstFieldOnNew;
    QString firstFieldOnModify;
    QStringList enterOrder;
    CaptionPlacement captions = CaptionPlacement::Above;
    int panelColumns = 3;
    // The column that tells two records apart for an import (a registration, a reference): a
    // row repeating one already stored or earlier in the file is refused.
    QString importKey;

    // The table's procedures follow one naming rule.
    QString insertProcedure() const { return table + QStringLiteral("_INS"); }
    QString updateProcedure() const { return table + QStringLiteral("_UPD"); }
    QString deleteProcedure() const { return table + QStringLiteral("_DEL"); }
    const EntryField* field(const QString& column) const {
        for (const EntryField& f : fields)
            if (f.column == column)
                return &f;
        return nullptr;
    }
    EntryField* field(const QString& column) {
        return const_cast<EntryField*>(std::as_const(*this).field(column));
    }
    // Sets what an import needs to know of a column.
    void importAs(const QString& column, const QStringList& aliases, bool required = false) {
        EntryField* f = field(column);
        Q_ASSERT(f);
        f->importAliases = aliases;
        f->importRequired = required;
    }
};

} // namespace reference
