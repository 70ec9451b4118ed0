#include "report/Export.h"
#include "report/PagePainter.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {
constexpr int kPdfDpi = 600;
}

bool exportPdf(const PreparedReport& report, const QString& path, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Impossible d'exporter en PDF vers « %1 » : %2").arg(path, reason);
        return false;
    };
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return fail(probe.errorString());
    }
    QPdfWriter writer(path);
    writer.setResolution(kPdfDpi);
    writer.setCreator(QStringLiteral("Reparation"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const QSizeF firstSize = report.pages.empty() ? QSizeF(210, 297) : report.pages.front().size;
    writer.setPageSize(QPageSize(firstSize, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("écriture refusée"));
    const PagePainter pagePainter(report);
    for (int i = 0; i < int(report.pages.size()); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(report.pages[i].size, QPageSize::Millimeter));
            writer.newPage();
        }
        pagePainter.paint(painter, i);
    }
    if (!painter.end())
        return fail(QStringLiteral("écriture interrompue"));
    return true;
}

} // namespace report
