#include "report/DesignerHook.h"

#include "report/DesignerWindow.h"
#include "report/Report.h"

#include <QDialog>

namespace report {

void installDesignerAsDefault() {
    Report::setDefaultDesigner([](Report& report, QWidget* parent) {
        QList<da::Dataset*> datasets;
        for (const QString& name : report.bindings().names())
            datasets << report.bindings().find(name);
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
