/*
 * Turns a schema script into a list of statements in two passes. withoutComments first drops the
 * line and block comments that lie outside single-quoted texts. splitSqlScript then cuts what is
 * left at each terminator found outside quotes, and switches terminator whenever a statement reads
 * SET TERM.
 */
#include "dataaccess/SqlScript.h"

#include <QRegularExpression>

namespace da {

namespace {

QString withoutComments(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inString = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            out += c;
            if (c == '\'')
                inString = false;
            continue;
        }
        if (c == '\'') {
            inString = true;
            out += c;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            // Stops on the newline itself. The loop's ++i then steps over it, and the newline
            // written below stands in for it, even when the comment runs to the end of the text.
            while (i < text.size() && text[i] != '\n')
                ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? int(text.size()) : end + 1;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QStringList splitSqlScript(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = withoutComments(script);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    bool inString = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A doubled quote inside a text toggles twice, so in 'it''s;' the ';' still counts as
        // inside the text.
        if (c == '\'')
            inString = !inString;
        if (!inString && text.mid(i, terminator.size()) == terminator) {
            const QString statement = current.trimmed();
            current.clear();
            i += int(terminator.size()) - 1;
            // The check runs on the trimmed statement. With ';' in force, "SET TERM ^ ;" gives
            // "SET TERM ^", so '^' becomes the terminator, and a later "SET TERM ; ^" gives ';'
            // back. Neither statement is kept.
            const auto match = setTerm.match(statement);
            if (match.hasMatch())
                terminator = match.captured(1);
            else if (!statement.isEmpty())
                statements << statement;
            continue;
        }
        current += c;
    }
    // A last statement with no terminator after it is still kept.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

} // namespace da
