#include "kit/GridExport.h"

#include "kit/Grid.h"
#include "kit/Money.h"
#include "kit/NumberFormat.h"
#include "kit/ProgressDisplay.h"
#include "sheets/XlsxWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QThread>
#include <atomic>
#include <thread>

namespace kit {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("kit::Grid", text);
}

} // namespace

GridExportResult exportGrid(const Grid& grid, const QString& path, const QString& sheetName,
                            ProgressDisplay* progress) {
    GridExportResult result;
    const GridModel* model = grid.model();
    da::Dataset* dataset = grid.dataset();
    const QHeaderView* header = grid.view()->horizontalHeader();
    QVector<int> columns;  // logical, in the order the user sees them
    QVector<int> decimals; // of each column's format, -1 without one
    QVector<sheets::WrittenColumn> written;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || grid.view()->isColumnHidden(column))
            continue;
        const GridColumn& shown = model->columns().at(column);
        columns << column;
        decimals << formatDecimals(shown.format);
        written.append({shown.caption.isEmpty() ? shown.field : shown.caption, shown.format});
    }
    // The rows as they stand now; any change of the dataset meanwhile would shift them.
    const QVector<int> rows = model->sourceRows();
    bool changed = false;
    QList<QMetaObject::Connection> watches;
    if (dataset) {
        const auto stop = [&changed] { changed = true; };
        watches << QObject::connect(dataset, &QAbstractItemModel::modelAboutToBeReset, stop)
                << QObject::connect(dataset, &QAbstractItemModel::layoutAboutToBeChanged, stop)
                << QObject::connect(dataset, &QAbstractItemModel::rowsAboutToBeRemoved, stop)
                << QObject::connect(dataset, &QAbstractItemModel::rowsAboutToBeInserted, stop)
                << QObject::connect(dataset, &QObject::destroyed, stop);
    }
    const auto unwatch = qScopeGuard([&watches] {
        for (const QMetaObject::Connection& watch : std::as_const(watches))
            QObject::disconnect(watch);
    });

    QElapsedTimer clock;
    clock.start();
    sheets::XlsxWriter writer(path, sheetName, written);
    sheets::Row cells(columns.size());
    for (int i = 0; i < rows.size() && writer.ok(); ++i) {
        if (progress && !progress->step(i)) {
            result.status = GridExportResult::Status::Cancelled;
            return result;
        }
        if (changed) {
            result.error = tr("La liste a changé pendant l'exportation : rien n'a été écrit.");
            return result;
        }
        for (qsizetype c = 0; c < columns.size(); ++c) {
            cells[c] = model->value(rows[i], columns[c]);
            // A cell holds the amount the grid shows (5800.21), which the footer adds up, not
            // the stored binary value (5800.20499…).
            if (decimals[c] >= 0 && isNumeric(cells[c]))
                cells[c] = roundedValue(cells[c].toDouble(), decimals[c]);
        }
        writer.addRow(cells);
    }
    // Compressing a large workbook takes seconds: it runs aside while the window stays
    // painted, and a cancel meanwhile still leaves no file.
    std::atomic<bool> closing = true;
    bool closed = false;
    std::thread closer([&] {
        closed = writer.close();
        closing = false;
    });
    // The bar moves on as the compression usually goes: about two thirds of the time the rows took.
    const double expectedMs = std::max(1.0, clock.elapsed() * 0.7);
    clock.restart();
    bool cancelled = false;
    while (closing) {
        if (progress && !cancelled) {
            const double share = std::min(1.0, clock.elapsed() / expectedMs);
            cancelled =
                !progress->step(int(rows.size()) + int(share * exportCompressionShare(int(rows.size()))));
        }
        QThread::msleep(10);
    }
    closer.join();
    if (cancelled) {
        result.status = GridExportResult::Status::Cancelled;
        return result;
    }
    if (!closed || !writer.commit()) {
        result.error = writer.error();
        return result;
    }
    result.status = GridExportResult::Status::Written;
    result.rows = writer.rowsWritten();
    return result;
}

int exportCompressionShare(int rows) {
    return rows / 2;
}

QString exportFileName(const QString& caption) {
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    QString name = QString(caption).replace(refused, QStringLiteral(" ")).simplified();
    if (name.isEmpty())
        name = tr("Liste");
    return name + QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".xlsx");
}

} // namespace kit
