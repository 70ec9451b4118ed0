#pragma once

// Expressions of templates. A text object holds literal text with expressions in brackets:
//   "Véhicule : [Liste_operation."NOM_VEHICULE"]"
//   "[piece_temp1."QTE_PIECES" * piece_temp1."PRIX_U_PIECES"]"   "Page [Page#] / [TotalPages#]"
//   "[SUM(Liste_operation."QTE_PIECES" * Liste_operation."PRIX_U_PIECES")]"   "[YearOf(x."DATE")]"
// Operators: + (numbers add, texts join), - * / div mod, = <> < > <= >=, and or not, unary -.
// Literals: numbers, 'texts' ('' inside for a quote). Variables: Line#, Page#, TotalPages#, Date,
// Time, Continued# (true in a band printed again at the top of a page, for a "(suite)").
// Functions: SUM COUNT MIN MAX AVG (aggregates, optional second argument: the data band's name),
// YearOf MonthOf DayOf, IIF(c, a, b), FormatFloat('0.00', x), FormatDateTime('dd/mm/yyyy', d),
// UpperCase LowerCase Trim Length Round Abs Str.
// Texts are parsed once into trees; evaluation goes through an EvalContext.

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

namespace report {

class Expr;
class AggregateExpr;
class FieldExpr;
using ExprPtr = std::shared_ptr<Expr>;

enum class Variable { Line, Page, TotalPages, Date, Time, Continued };

// What an expression reads while it is evaluated.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant field(const FieldExpr& field) = 0;
    virtual QVariant variable(Variable variable) = 0;
    virtual QVariant aggregate(const AggregateExpr& aggregate) = 0;
};

class Expr {
public:
    virtual ~Expr() = default;
    virtual QVariant eval(EvalContext& context) const = 0;
    // Visits this node and every node below it.
    virtual void visit(const std::function<void(const Expr&)>& visitor) const { visitor(*this); }
};

// DATASET."FIELD". The layout resolves `source` and `column` once before evaluating.
class FieldExpr : public Expr {
public:
    FieldExpr(QString dataset, QString fieldName)
        : dataset(std::move(dataset)), fieldName(std::move(fieldName)) {}
    QVariant eval(EvalContext& context) const override { return context.field(*this); }

    const QString dataset;
    const QString fieldName;
    mutable int source = -1; // index of the bound dataset, -1 when unknown
    mutable int column = -1; // field index; kRecId for the record number
    static constexpr int kRecId = -2;
};

class AggregateExpr : public Expr {
public:
    enum class Kind { Sum, Count, Min, Max, Avg };
    AggregateExpr(Kind kind, ExprPtr argument, QString band)
        : kind(kind), argument(std::move(argument)), bandName(std::move(band)) {}
    QVariant eval(EvalContext& context) const override { return context.aggregate(*this); }
    void visit(const std::function<void(const Expr&)>& visitor) const override {
        visitor(*this);
        if (argument)
            argument->visit(visitor);
    }

    const Kind kind;
    const ExprPtr argument; // null for COUNT()
    const QString bandName; // the data band summed; empty: the one the host band belongs to
    mutable int slot = -1;  // accumulator, given by the layout
};

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses one expression (the text between brackets). Throws ParseError with a French message.
ExprPtr parseExpression(const QString& text);

// A text with bracketed expressions, parsed once.
struct CompiledText {
    struct Segment {
        QString literal;
        ExprPtr expr; // set for an expression segment
    };
    QVector<Segment> segments;
    bool constant() const { return segments.size() <= 1 && (segments.isEmpty() || !segments.first().expr); }
    // The single expression when the whole text is one "[expr]", else null.
    ExprPtr soleExpression() const {
        return segments.size() == 1 && segments.first().expr ? segments.first().expr : nullptr;
    }
    void visit(const std::function<void(const Expr&)>& visitor) const {
        for (const auto& segment : segments)
            if (segment.expr)
                segment.expr->visit(visitor);
    }
};

// Splits literal text and [expressions]; an unmatched '[' stays literal. Throws ParseError.
CompiledText compileText(const QString& text);

// True when the text reads the variable somewhere.
bool usesVariable(const CompiledText& text, Variable variable);

// Value helpers shared by the evaluator and the layout.
bool isNumber(const QVariant& value);
double toNumber(const QVariant& value);
bool toBool(const QVariant& value);
// Numbers by value, dates by date, anything else as text: -1, 0 or 1.
int compareValues(const QVariant& a, const QVariant& b);

} // namespace report
