/*
 * Strips comments and an optional begin ... end wrapper from a report script, then applies each
 * semicolon-separated statement that sets an object's visibility, collecting one message per
 * statement it cannot apply.
 */
#include "report/Script.h"

#include <QRegularExpression>

namespace report {

namespace {

QString withoutComments(QString text) {
    static const QRegularExpression lineComment(QStringLiteral("//[^\n]*"));
    // Brace comments do not nest: "{ a { b } c }" loses everything up to the first closing brace
    // and keeps " c }".
    static const QRegularExpression braceComment(QStringLiteral("\\{[^}]*\\}"));
    text.remove(lineComment);
    text.remove(braceComment);
    return text;
}

QString withoutBlock(QString text) {
    static const QRegularExpression begin(QStringLiteral("^\\s*begin\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression end(QStringLiteral("\\bend\\s*\\.?\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto opening = begin.match(text);
    if (!opening.hasMatch())
        return text;
    // The end keyword is looked for only after a leading begin, so a script without begin keeps
    // any trailing end, which then fails as a statement.
    text.remove(0, opening.capturedEnd());
    const auto closing = end.match(text);
    if (closing.hasMatch())
        text.truncate(closing.capturedStart());
    return text;
}

} // namespace

QStringList applyScript(const QString& script, ReportTemplate& report) {
    static const QRegularExpression statement(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*visible\\s*:=\\s*(true|false)$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList errors;
    const QStringList parts = withoutBlock(withoutComments(script)).split(QLatin1Char(';'));
    for (const QString& part : parts) {
        // Simplifying lets spacing and line breaks inside a statement vary, e.g. "Memo16 . visible
        // := FALSE" still matches and hides Memo16.
        const QString text = part.simplified();
        if (text.isEmpty())
            continue;
        const auto match = statement.match(text);
        if (!match.hasMatch()) {
            errors << QStringLiteral("Instruction incorrecte dans le script de l'état : « %1 ».").arg(text);
            continue;
        }
        ReportObject* object = report.findObject(match.captured(1));
        if (!object) {
            errors
                << QStringLiteral("Objet inconnu dans le script de l'état : « %1 ».").arg(match.captured(1));
            continue;
        }
        object->visible = match.captured(2).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return errors;
}

} // namespace report
