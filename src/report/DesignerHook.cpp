#include "report/DesignerHook.h"

#include "dataaccess/Dataset.h"
#include "report/DesignerWindow.h"
#include "report/Report.h"

#include <QDialog>
#include <exception>

namespace report {

void installDesignerAsDefault() {
    Report::setDefaultDesigner([](Report& report, QWidget* parent) {
        // The field list offers each dataset under the name the template uses, which may not be
        // the dataset's own (the order list is bound as BON_SUIVI1), with its fields known even
        // when the report has not opened it yet (the company identity).
        QObject standIns;
        QList<da::Dataset*> datasets;
        for (const QString& name : report.bindings().names()) {
            da::Dataset* dataset = report.bindings().find(name);
            if (!dataset)
                continue;
            if (!dataset->isOpen() && dataset->connection() && !dataset->sql().isEmpty()) {
                try {
                    dataset->open();
                } catch (const std::exception&) {
                    // listed without its fields; preparing the report says why
                }
            }
            if (dataset->name().compare(name, Qt::CaseInsensitive) != 0)
                dataset = new da::Dataset(name, dataset->fieldNames(), &standIns);
            datasets << dataset;
        }
        if (DesignerWindow::edit(parent, report.fileName(), datasets) != QDialog::Accepted)
            return false;
        const QString script = report.script();
        report.load(report.fileName());
        if (!script.isEmpty())
            report.setScript(script); // a script set by the window outlives the reload
        return true;
    });
}

} // namespace report
