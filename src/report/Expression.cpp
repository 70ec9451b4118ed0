/*
 * Compiles report texts and expressions and evaluates them. A Lexer turns the source into tokens,
 * a recursive-descent Parser builds a tree of Expr nodes (literals, variables, unary, binary and
 * function calls here, plus field and aggregate nodes declared elsewhere), and each node's eval
 * reads values from an EvalContext. compileText splits a text into literal runs and bracketed
 * expressions. The value helpers at the top set the coercion rules every node uses. Syntax errors
 * are thrown as ParseError while compiling; while evaluating, cases such as division by zero or an
 * unreadable date give a null QVariant instead of throwing.
 */
#include "report/Expression.h"

#include "kit/Money.h"
#include "kit/NumberFormat.h"
#include "report/Format.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cmath>

namespace report {

bool isNumber(const QVariant& value) {
    return kit::isNumeric(value);
}

// Any numeric type other than double or float counts as whole, so it can take the integer paths in
// negation and arithmetic.
static bool isWhole(const QVariant& value) {
    return isNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

// Coerces loosely: numbers as they are, booleans as 1 or 0, otherwise the trimmed text parsed as a
// double. Unparseable text gives 0, so " 12.5 " is 12.5 and "abc" is 0.
double toNumber(const QVariant& value) {
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

// Only a real boolean, a non-zero number, "true" in any case, or the text "1" is true; "yes" or
// "2" as text are false.
bool toBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// When both sides are numbers or null (but not both null), they compare numerically, with null
// read as 0; compareValues(null, 5) gives -1. Two dates compare by date. Everything else,
// including two nulls, compares as text, case-sensitively.
int compareValues(const QVariant& a, const QVariant& b) {
    if ((isNumber(a) || a.isNull()) && (isNumber(b) || b.isNull()) && !(a.isNull() && b.isNull())) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int order = QString::compare(a.toString(), b.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

namespace {

// ---- tokens ----

struct Token {
    // Operator covers punctuation and comparison signs; the words and, or, not, div and mod arrive
    // as Identifier and are recognised by the parser.
    enum class Kind { End, Number, Text, QuotedName, Identifier, Operator };
    Kind kind = Kind::End;
    QString text;
    double number = 0;
    // True when the number literal had no '.', so the parser can turn it into an integer.
    bool whole = false;
};

// Keeps exactly one token of lookahead: peek shows it, take returns it and reads the next.
class Lexer {
public:
    // Reads the first token at once, so a bad first token throws from the constructor.
    explicit Lexer(const QString& source) : s_(source) { advance(); }
    const Token& peek() const { return current_; }
    Token take() {
        Token token = current_;
        advance();
        return token;
    }

private:
    [[noreturn]] void fail(const QString& message) { throw ParseError(message.toStdString()); }

    // Skips whitespace and fills current_; at the end of the source it leaves an End token.
    void advance() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        current_ = Token();
        if (pos_ >= s_.size())
            return;
        const QChar c = s_[pos_];
        // A leading '.' starts a number only when a digit follows, so ".5" is a number while a
        // lone '.' stays an operator for dataset.field.
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.')))
                ++pos_;
            const QString digits = s_.mid(start, pos_ - start);
            bool ok = false;
            current_.kind = Token::Kind::Number;
            current_.number = digits.toDouble(&ok);
            current_.whole = !digits.contains(QLatin1Char('.'));
            if (!ok)
                fail(QStringLiteral("Nombre incorrect : « %1 ».").arg(digits));
            return;
        }
        // Single quotes give literal text, double quotes a quoted name; inside either, a doubled
        // quote stands for one quote, so 'it''s' reads as it's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            QString text;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size())
                    fail(QStringLiteral("Texte non terminé dans l'expression « %1 ».").arg(s_));
                if (s_[pos_] == quote) {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == quote) {
                        text += quote;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += s_[pos_++];
            }
            current_.kind = quote == QLatin1Char('"') ? Token::Kind::QuotedName : Token::Kind::Text;
            current_.text = text;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = pos_;
            // '#' may follow the first character, which lets names such as page# and totalpages#
            // be single identifiers.
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('_') ||
                                        s_[pos_] == QLatin1Char('#')))
                ++pos_;
            current_.kind = Token::Kind::Identifier;
            current_.text = s_.mid(start, pos_ - start);
            return;
        }
        static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        const QString two = s_.mid(pos_, 2);
        current_.kind = Token::Kind::Operator;
        // Two-character operators are tried first so that "<=" is not split into "<" and "=".
        if (twoChar.contains(two)) {
            current_.text = two;
            pos_ += 2;
            return;
        }
        if (QStringLiteral("+-*/=<>(),.").contains(c)) {
            current_.text = c;
            ++pos_;
            return;
        }
        // Any character not handled above, such as '!' or '[', ends compilation with an error.
        fail(QStringLiteral("Caractère inattendu « %1 » dans l'expression « %2 ».").arg(c).arg(s_));
    }

    QString s_;
    int pos_ = 0;
    Token current_;
};

// ---- nodes ----

class LiteralExpr : public Expr {
public:
    explicit LiteralExpr(QVariant value) : value_(std::move(value)) {}
    QVariant eval(EvalContext&) const override { return value_; }

private:
    QVariant value_;
};

// Holds one of the built-in report variables; the value comes from the context on each evaluation,
// and usesVariable finds these nodes by type.
class VariableExpr : public Expr {
public:
    explicit VariableExpr(Variable variable) : variable_(variable) {}
    QVariant eval(EvalContext& context) const override { return context.variable(variable_); }
    Variable variable() const { return variable_; }

private:
    Variable variable_;
};

class UnaryExpr : public Expr {
public:
    UnaryExpr(QChar op, ExprPtr operand) : op_(op), operand_(std::move(operand)) {}
    // '!' is logical not. For '-', null stays null, whole values stay integers (-(3) gives
    // qlonglong -3) and anything else is negated as a double.
    QVariant eval(EvalContext& context) const override {
        const QVariant value = operand_->eval(context);
        if (op_ == QLatin1Char('!'))
            return !toBool(value);
        if (value.isNull())
            return value;
        if (isWhole(value))
            return -value.toLongLong();
        return -toNumber(value);
    }
    void visit(const std::function<void(const Expr&)>& visitor) const override {
        visitor(*this);
        operand_->visit(visitor);
    }

private:
    QChar op_;
    ExprPtr operand_;
};

bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

// The operator is held as text: and, or, + - * /, div, mod, or one of the six comparisons, as
// produced by the parser.
class BinaryExpr : public Expr {
public:
    BinaryExpr(QString op, ExprPtr left, ExprPtr right)
        : op_(std::move(op)), left_(std::move(left)), right_(std::move(right)) {}

    QVariant eval(EvalContext& context) const override {
        // and and or short-circuit through the C++ operators, so the right side is not evaluated
        // when the left decides.
        if (op_ == QLatin1String("and"))
            return toBool(left_->eval(context)) && toBool(right_->eval(context));
        if (op_ == QLatin1String("or"))
            return toBool(left_->eval(context)) || toBool(right_->eval(context));
        const QVariant a = left_->eval(context);
        const QVariant b = right_->eval(context);
        if (op_ == QLatin1String("+")) {
            // If either side is text or a date, '+' concatenates the formatted values, so 'Total:
            // ' + 5 gives "Total: 5" as text.
            if (isText(a) || isText(b) || a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
                return formatValue(a, {}) + formatValue(b, {});
            return arithmetic(a, b);
        }
        if (op_.size() == 1 && QStringLiteral("-*/").contains(op_))
            return arithmetic(a, b);
        if (op_ == QLatin1String("div") || op_ == QLatin1String("mod")) {
            // div and mod truncate both sides to integers first: 7.9 div 2 is 7 div 2, giving 3; a
            // divisor of 0 gives null.
            const qlonglong x = qlonglong(toNumber(a)), y = qlonglong(toNumber(b));
            if (y == 0)
                return QVariant();
            return op_ == QLatin1String("div") ? x / y : x % y;
        }
        const int order = compareValues(a, b);
        if (op_ == QLatin1String("="))
            return order == 0;
        if (op_ == QLatin1String("<>"))
            return order != 0;
        if (op_ == QLatin1String("<"))
            return order < 0;
        if (op_ == QLatin1String(">"))
            return order > 0;
        if (op_ == QLatin1String("<="))
            return order <= 0;
        // Only ">=" reaches this point, as the parser creates no other operator.
        return order >= 0;
    }

    void visit(const std::function<void(const Expr&)>& visitor) const override {
        visitor(*this);
        left_->visit(visitor);
        right_->visit(visitor);
    }

private:
    QVariant arithmetic(const QVariant& a, const QVariant& b) const {
        const QChar op = op_.at(0);
        // Integers stay integers for + - *, but '/' always divides as doubles, so 7 / 2 gives 3.5.
        if (isWhole(a) && isWhole(b) && op != QLatin1Char('/')) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return op == QLatin1Char('+') ? x + y : (op == QLatin1Char('-') ? x - y : x * y);
        }
        const double x = toNumber(a), y = toNumber(b);
        switch (op.unicode()) {
        case '+':
            return x + y;
        case '-':
            return x - y;
        case '*':
            return x * y;
        default:
            // Division by zero gives null rather than an infinity.
            return y == 0 ? QVariant() : QVariant(x / y);
        }
    }

    QString op_;
    ExprPtr left_, right_;
};

// A date-time gives its date; text is tried as dd/MM/yyyy first and then as an ISO date, and
// anything else gives an invalid QDate.
QDate toDate(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    return date;
}

// Calls one of the built-in functions; the name is stored lowercased and the argument count was
// checked against arity while parsing.
class CallExpr : public Expr {
public:
    CallExpr(QString name, QVector<ExprPtr> args) : name_(std::move(name)), args_(std::move(args)) {}

    // Returns the required argument count, or -1 for an unknown name; the name must already be
    // lowercase.
    static int arity(const QString& lowerName) {
        static const QHash<QString, int> known = {
            {QStringLiteral("yearof"), 1},      {QStringLiteral("monthof"), 1},
            {QStringLiteral("dayof"), 1},       {QStringLiteral("iif"), 3},
            {QStringLiteral("formatfloat"), 2}, {QStringLiteral("formatdatetime"), 2},
            {QStringLiteral("uppercase"), 1},   {QStringLiteral("lowercase"), 1},
            {QStringLiteral("trim"), 1},        {QStringLiteral("length"), 1},
            {QStringLiteral("round"), 1},       {QStringLiteral("abs"), 1},
            {QStringLiteral("str"), 1},
        };
        return known.value(lowerName, -1);
    }

    QVariant eval(EvalContext& context) const override {
        // iif evaluates only the chosen branch, so the unused one has no effect on the result.
        if (name_ == QLatin1String("iif"))
            return toBool(args_[0]->eval(context)) ? args_[1]->eval(context) : args_[2]->eval(context);
        // Every remaining function has at least one argument, so the first is evaluated once
        // before dispatch.
        const QVariant a = args_[0]->eval(context);
        if (name_ == QLatin1String("yearof") || name_ == QLatin1String("monthof") ||
            name_ == QLatin1String("dayof")) {
            const QDate date = toDate(a);
            if (!date.isValid())
                return QVariant();
            return name_ == QLatin1String("yearof")
                       ? date.year()
                       : (name_ == QLatin1String("monthof") ? date.month() : date.day());
        }
        if (name_ == QLatin1String("formatfloat") || name_ == QLatin1String("formatdatetime"))
            return formatValue(args_[1]->eval(context), a.toString());
        if (name_ == QLatin1String("uppercase"))
            return a.toString().toUpper();
        if (name_ == QLatin1String("lowercase"))
            return a.toString().toLower();
        if (name_ == QLatin1String("trim"))
            return a.toString().trimmed();
        if (name_ == QLatin1String("length"))
            return a.toString().size();
        if (name_ == QLatin1String("round")) {
            const std::optional<qint64> rounded = kit::roundedUnits(toNumber(a), 0);
            // An empty result from roundedUnits gives null instead of a number.
            return rounded ? QVariant(qlonglong(*rounded)) : QVariant();
        }
        if (name_ == QLatin1String("abs"))
            return std::abs(toNumber(a));
        // The arity table admits only "str" as the remaining name, so it formats its argument with
        // no format text.
        return formatValue(a, {}); // str
    }

    void visit(const std::function<void(const Expr&)>& visitor) const override {
        visitor(*this);
        for (const auto& arg : args_)
            arg->visit(visitor);
    }

private:
    QString name_;
    QVector<ExprPtr> args_;
};

// ---- parser: or < and < not < comparison < additive < multiplicative < unary < primary ----

class Parser {
public:
    // text_ is declared before lexer_, so it is set first and available to error messages from the
    // start.
    explicit Parser(const QString& text) : text_(text), lexer_(text) {}

    // Fails on an empty source and also when tokens remain after a full expression, so "a b" or a
    // chained "a < b < c" is reported here.
    ExprPtr parseAll() {
        if (lexer_.peek().kind == Token::Kind::End)
            fail(QStringLiteral("Expression vide."));
        ExprPtr expr = parseOr();
        if (lexer_.peek().kind != Token::Kind::End)
            fail(QStringLiteral("Expression incorrecte : « %1 » (près de « %2 »).")
                     .arg(text_, lexer_.peek().text));
        return expr;
    }

private:
    [[noreturn]] void fail(const QString& message) { throw ParseError(message.toStdString()); }

    // Keywords match case-insensitively, so AND, And and and are the same word.
    bool isWord(const char* word) const {
        return lexer_.peek().kind == Token::Kind::Identifier &&
               lexer_.peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const {
        return lexer_.peek().kind == Token::Kind::Operator && lexer_.peek().text == QLatin1String(op);
    }
    void expectOp(const char* op) {
        if (!isOp(op))
            fail(QStringLiteral("« %1 » attendu dans l'expression « %2 ».").arg(QLatin1String(op), text_));
        lexer_.take();
    }

    ExprPtr parseOr() {
        ExprPtr left = parseAnd();
        while (isWord("or")) {
            lexer_.take();
            left = std::make_shared<BinaryExpr>(QStringLiteral("or"), left, parseAnd());
        }
        return left;
    }
    ExprPtr parseAnd() {
        ExprPtr left = parseNot();
        while (isWord("and")) {
            lexer_.take();
            left = std::make_shared<BinaryExpr>(QStringLiteral("and"), left, parseNot());
        }
        return left;
    }
    // Recursive, so "not not x" nests two negations.
    ExprPtr parseNot() {
        if (isWord("not")) {
            lexer_.take();
            return std::make_shared<UnaryExpr>(QLatin1Char('!'), parseNot());
        }
        return parseComparison();
    }
    // Takes at most one comparison; a second comparison sign is left for parseAll to reject.
    ExprPtr parseComparison() {
        ExprPtr left = parseAdditive();
        for (const char* op : {"=", "<>", "<=", ">=", "<", ">"})
            if (isOp(op)) {
                lexer_.take();
                return std::make_shared<BinaryExpr>(QLatin1String(op), left, parseAdditive());
            }
        return left;
    }
    ExprPtr parseAdditive() {
        ExprPtr left = parseMultiplicative();
        while (isOp("+") || isOp("-")) {
            const QString op = lexer_.take().text;
            left = std::make_shared<BinaryExpr>(op, left, parseMultiplicative());
        }
        return left;
    }
    ExprPtr parseMultiplicative() {
        ExprPtr left = parseUnary();
        while (isOp("*") || isOp("/") || isWord("div") || isWord("mod")) {
            // div and mod are lowercased so BinaryExpr compares them in one spelling.
            const QString op = lexer_.take().text.toLower();
            left = std::make_shared<BinaryExpr>(op, left, parseUnary());
        }
        return left;
    }
    ExprPtr parseUnary() {
        // A leading '-' becomes a negation node, so "-5" is a negated integer 5; a leading '+' is
        // dropped.
        if (isOp("-")) {
            lexer_.take();
            return std::make_shared<UnaryExpr>(QLatin1Char('-'), parseUnary());
        }
        if (isOp("+")) {
            lexer_.take();
            return parseUnary();
        }
        return parsePrimary();
    }

    // Accepts "()" as zero arguments; the caller checks the count against the function's arity.
    QVector<ExprPtr> parseArguments() {
        QVector<ExprPtr> args;
        expectOp("(");
        if (isOp(")")) {
            lexer_.take();
            return args;
        }
        for (;;) {
            args << parseOr();
            if (isOp(",")) {
                lexer_.take();
                continue;
            }
            expectOp(")");
            return args;
        }
    }

    // The optional second argument names a band as an identifier or a single-quoted text, as in
    // sum(Orders.Amount, Detail). Only count may be left empty, as count(), which gives a null
    // argument.
    ExprPtr parseAggregate(AggregateExpr::Kind kind, const QString& name) {
        expectOp("(");
        ExprPtr argument;
        QString band;
        if (!isOp(")")) {
            argument = parseOr();
            if (isOp(",")) {
                lexer_.take();
                const Token token = lexer_.take();
                if (token.kind != Token::Kind::Identifier && token.kind != Token::Kind::Text)
                    fail(QStringLiteral("Nom de bande attendu dans %1(...).").arg(name));
                band = token.text;
            }
        }
        expectOp(")");
        if (!argument && kind != AggregateExpr::Kind::Count)
            fail(QStringLiteral("%1 demande une expression.").arg(name));
        return std::make_shared<AggregateExpr>(kind, argument, band);
    }

    ExprPtr parsePrimary() {
        const Token token = lexer_.peek();
        switch (token.kind) {
        case Token::Kind::End:
            fail(QStringLiteral("Expression incomplète : « %1 ».").arg(text_));
        case Token::Kind::Number:
            lexer_.take();
            // Whole literals under 1e15 become qlonglong and others stay double, so "2.0" remains
            // a double while "2" is an integer.
            return std::make_shared<LiteralExpr>(token.whole && std::abs(token.number) < 1e15
                                                     ? QVariant(qlonglong(token.number))
                                                     : QVariant(token.number));
        case Token::Kind::Text:
        // A double-quoted name not following a dot is used as literal text.
        case Token::Kind::QuotedName:
            lexer_.take();
            return std::make_shared<LiteralExpr>(token.text);
        case Token::Kind::Operator:
            if (token.text == QLatin1String("(")) {
                lexer_.take();
                ExprPtr inner = parseOr();
                expectOp(")");
                return inner;
            }
            fail(QStringLiteral("« %1 » inattendu dans l'expression « %2 ».").arg(token.text, text_));
        case Token::Kind::Identifier:
            break;
        }
        lexer_.take();
        const QString name = token.text;
        const QString lower = name.toLower();
        // A name followed by '.' is a field of a dataset, and the field may be a quoted name
        // containing spaces.
        if (isOp(".")) {
            lexer_.take();
            const Token fieldToken = lexer_.take();
            if (fieldToken.kind != Token::Kind::QuotedName && fieldToken.kind != Token::Kind::Identifier)
                fail(QStringLiteral("Nom de champ attendu après « %1. ».").arg(name));
            return std::make_shared<FieldExpr>(name, fieldToken.text);
        }
        static const QHash<QString, Variable> variables = {
            {QStringLiteral("line#"), Variable::Line},
            {QStringLiteral("line"), Variable::Line},
            {QStringLiteral("page#"), Variable::Page},
            {QStringLiteral("page"), Variable::Page},
            {QStringLiteral("totalpages#"), Variable::TotalPages},
            {QStringLiteral("date"), Variable::Date},
            {QStringLiteral("time"), Variable::Time},
            {QStringLiteral("continued#"), Variable::Continued},
        };
        static const QHash<QString, AggregateExpr::Kind> aggregates = {
            {QStringLiteral("sum"), AggregateExpr::Kind::Sum},
            {QStringLiteral("count"), AggregateExpr::Kind::Count},
            {QStringLiteral("min"), AggregateExpr::Kind::Min},
            {QStringLiteral("max"), AggregateExpr::Kind::Max},
            {QStringLiteral("avg"), AggregateExpr::Kind::Avg},
        };
        // A call is checked before variables and constants, so "date(" is reported as an unknown
        // function rather than read as the date variable.
        if (isOp("(")) {
            if (aggregates.contains(lower))
                return parseAggregate(aggregates.value(lower), name);
            const int expected = CallExpr::arity(lower);
            if (expected < 0)
                fail(QStringLiteral("Fonction inconnue : « %1 ».").arg(name));
            QVector<ExprPtr> args = parseArguments();
            if (args.size() != expected)
                fail(QStringLiteral("La fonction « %1 » attend %2 argument(s).").arg(name).arg(expected));
            return std::make_shared<CallExpr>(lower, std::move(args));
        }
        if (variables.contains(lower))
            return std::make_shared<VariableExpr>(variables.value(lower));
        if (lower == QLatin1String("true") || lower == QLatin1String("false"))
            return std::make_shared<LiteralExpr>(lower == QLatin1String("true"));
        fail(QStringLiteral("Nom inconnu dans l'expression : « %1 ».").arg(name));
    }

    QString text_;
    Lexer lexer_;
};

// Index of the ']' closing the '[' at `open`, skipping quoted texts and nested brackets; -1 if none.
int closingBracket(const QString& text, int open) {
    // Starting at the '[' itself, the first step raises depth to 1; quotes are skipped without any
    // escape handling, so "[iif(x, ']', '')]" closes at its last character.
    int depth = 0;
    QChar quote;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']') && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

// Walks every node of every segment and notes whether any of them is this variable.
bool usesVariable(const CompiledText& text, Variable variable) {
    bool found = false;
    text.visit([&](const Expr& node) {
        if (const auto* leaf = dynamic_cast<const VariableExpr*>(&node))
            found = found || leaf->variable() == variable;
    });
    return found;
}

ExprPtr parseExpression(const QString& text) {
    QString source = text.trimmed();
    // One outer pair of brackets is removed only when it spans the whole text: "[Sum(x)]" becomes
    // "Sum(x)", while "[a] + [b]" is left as it is.
    if (source.startsWith(QLatin1Char('[')) && closingBracket(source, 0) == source.size() - 1)
        source = source.mid(1, source.size() - 2);
    return Parser(source).parseAll();
}

// Splits a text into literal segments and parsed bracketed expressions: "Page [Page#] of
// [TotalPages#]" gives "Page ", an expression, " of " and an expression.
CompiledText compileText(const QString& text) {
    CompiledText compiled;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), i);
        const int close = open < 0 ? -1 : closingBracket(text, open);
        // A '[' with no matching ']' and everything after it are kept as literal text.
        if (open < 0 || close < 0) {
            literal += text.mid(i);
            break;
        }
        literal += text.mid(i, open - i);
        // Empty literal runs, such as between two adjacent brackets, are not stored.
        if (!literal.isEmpty())
            compiled.segments.append({literal, nullptr});
        literal.clear();
        // The text inside the brackets is parsed on its own, so "[]" throws the empty-expression
        // error and any syntax error propagates to the caller.
        compiled.segments.append({QString(), Parser(text.mid(open + 1, close - open - 1)).parseAll()});
        i = close + 1;
    }
    if (!literal.isEmpty())
        compiled.segments.append({literal, nullptr});
    return compiled;
}

} // namespace report
