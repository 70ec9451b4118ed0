#pragma once

#include <QDate>
#include <QString>
#include <QVariantHash>
#include <optional>

// The repair orders behind a figure of the statistics: the orders completed in a period
// (DATE_ACHEVEMENT, both bounds included) that hold at least one part line matching the
// figure's keys. The cost figures add exactly those lines, so a figure and the orders it opens
// are read through the same condition: lineCondition() for the lines a figure adds,
// orderCondition() for the orders that hold them.
struct OrderSelection {
    // A key an order or a line must carry: any, none (a null column) or one value.
    class Key {
    public:
        static Key any() { return Key(); }
        static Key none() { return Key(true, std::nullopt); }
        static Key of(int value) { return Key(true, value); }
        // A value read from a grouping column: null gives none().
        static Key fromValue(const QVariant& value) { return value.isNull() ? none() : of(value.toInt()); }

        bool isAny() const { return !set_; }
        bool isNone() const { return set_ && !value_; }
        int value() const { return value_.value_or(0); }
        bool operator==(const Key& other) const = default;

    private:
        Key() = default;
        Key(bool set, std::optional<int> value) : set_(set), value_(value) {}
        bool set_ = false;
        std::optional<int> value_;
    };

    // Who did a line (TYPE_REP): "Interne", "Externe", or any other text (a typed one, or none).
    enum class Work { Any, Internal, External, Unspecified };

    QDate from;
    QDate to;
    Key subdivision = Key::any(); // REPARATION.ID_SUBDIVISION
    Key vehicle = Key::any();     // REPARATION.ID_VEHICULE
    Key family = Key::any();      // the family of the line's catalogue part; none: no family known
    Work work = Work::Any;
    // What the figure is, for whoever lists its orders: "Coût TTC de mars 2026, travaux externes".
    QString caption;

    bool operator==(const OrderSelection& other) const = default;

    // The condition on a line `line` of the order `order` (table names or aliases); `family` is
    // the FAMILLIES_PIECES row reached from the line's part by left joins (familyJoin()). Its
    // parameters are those of params() with the same prefix, so that two selections can share
    // a statement.
    QString lineCondition(const QString& order, const QString& line, const QString& family,
                          const QString& prefix = QStringLiteral("SEL")) const;
    // The condition on an order `order`: completed in the period and holding a matching line.
    QString orderCondition(const QString& order) const;
    // The left joins from a line `line` to its part's family row, named `family`.
    static QString familyJoin(const QString& line, const QString& family);
    // The parameters the conditions use, named prefix + "_FROM", "_TO", "_SUB", "_VEH", "_FAM".
    QVariantHash params(const QString& prefix = QStringLiteral("SEL")) const;
};
