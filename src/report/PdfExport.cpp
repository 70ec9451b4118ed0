#include "report/Export.h"
#include "report/PagePainter.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {
constexpr int kPdfDpi = 600;
}

bool exportPdf(const PreparedReport& report, const QString& path, QString* error, const Progress& progress) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Impossible d'exporter en PDF vers « %1 » : %2").arg(path, reason);
        return false;
    };
    if (error)
        error->clear();
    // Written beside the target and put in its place only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const int pageCount = int(report.pages.size());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setCreator(QStringLiteral("Reparation"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const QSizeF firstSize = report.pages.empty() ? QSizeF(210, 297) : report.pages.front().size;
        writer.setPageSize(QPageSize(firstSize, QPageSize::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("écriture refusée"));
        const PagePainter pagePainter(report);
        for (int i = 0; i < pageCount; ++i) {
            if (progress && !progress(i, pageCount)) {
                painter.end();
                file.cancelWriting();
                return false;
            }
            if (i > 0) {
                writer.setPageSize(QPageSize(report.pages[i].size, QPageSize::Millimeter));
                writer.newPage();
            }
            pagePainter.paint(painter, i);
        }
        if (!painter.end())
            return fail(QStringLiteral("écriture interrompue"));
    }
    if (!file.commit())
        return fail(file.errorString());
    if (progress)
        progress(pageCount, pageCount);
    return true;
}

} // namespace report
