#pragma once

#include "FileHelpers.h"
#include "sheets/Table.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// Spreadsheet files for the tests, made the way office programs write them: a zip package
// written member by member, a workbook through libxlsxwriter, an OpenDocument spreadsheet, a
// legacy BIFF8 workbook in its compound-file container.

void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members, bool deflated = false);
// The day number a spreadsheet gives a date.
int serial(const QDate& date);

// One sheet of rows through libxlsxwriter: texts as shared strings, numbers, dates under a
// "dd/mm/yyyy" format; a formatted blank cell on the row blankRow when one is given.
void writeXlsx(const QString& path, const QVector<sheets::Row>& rows,
               const QString& sheet = QStringLiteral("Feuil1"), int blankRow = -1);
// An OpenDocument spreadsheet whose first table is a note and whose second, named sheet, holds
// the rows (texts, floats, dates).
void writeOds(const QString& path, const QVector<sheets::Row>& rows, const QString& sheet);
// A BIFF8 workbook whose first sheet "Notes" holds a note and whose second, "Parc", the rows.
QByteArray biff8Workbook(const QVector<sheets::Row>& rows);
