// Writes the journal's triggers from the list of journalled tables (src/journal/JournalTables.cpp).
//
//   journal_triggers                   prints those of db/schema.sql
//   journal_triggers --write FILE...   puts them between the marker lines of each file: an
//                                      upgrade step (NNN_what.sql) gets the triggers of the
//                                      tables it journals first, any other file all of them
//
// The upgrade steps that journal tables and db/schema.sql hold them between their marker
// lines; tests/journal checks that each matches what this program writes for it.
#include "journal/JournalTriggerScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fputs(journal::JournalTriggerScript::schemaBlock().toUtf8().constData(), stdout);
        return 0;
    }
    if (files.takeFirst() != QLatin1String("--write") || files.isEmpty()) {
        std::fputs("usage: journal_triggers [--write FILE...]\n", stderr);
        return 2;
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot read\n", qPrintable(path));
            return 1;
        }
        const QString script = QString::fromUtf8(file.readAll());
        file.close();
        if (journal::JournalTriggerScript::extract(script).isEmpty()) {
            std::fprintf(stderr, "%s: no marker lines\n", qPrintable(path));
            return 1;
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            return 1;
        }
        const QString block = journal::JournalTriggerScript::blockFor(path);
        if (block.isEmpty()) {
            std::fprintf(stderr, "%s: this step journals no table\n", qPrintable(path));
            return 1;
        }
        file.write(journal::JournalTriggerScript::replace(script, block).toUtf8());
    }
    return 0;
}
