#pragma once

#include "report/DataBindings.h"
#include "report/Model.h"
#include "report/PreparedReport.h"
#include "report/Progress.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace da {
class Dataset;
}

namespace report {

// What a window uses to print: load a template, replace its script, bind datasets by name,
// prepare, then preview or export.
//
//   report::Report r;
//   r.load(site.etatDir() + "/liste_operation.fr3");
//   r.setScript("Memo16.visible:=false;");
//   r.bind(&listeOperation);            // under the dataset's own name
//   r.bind(&entete, "entete1");         // or under another one
//   r.showPreview(this);                // prepares, reports problems, opens the preview
//
// Problems found while preparing (unknown dataset, field, object in the script, malformed
// statement or expression) are kept in errors(); showPreview() shows them in one message.
class Report {
public:
    // Opens the designer on a report; true when the template was saved (the preview then
    // prepares the report again). The designer installs one for every report.
    using DesignerHook = std::function<bool(Report& report, QWidget* parent)>;

    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Discards the template, then reads the file. A missing file leaves an empty report and
    // is no error; an unreadable one is reported in errors() and gives false.
    bool load(const QString& path);
    // Saves the template back to its file (or to `path`).
    bool save(const QString& path = {});
    QString fileName() const { return fileName_; }

    ReportTemplate& definition() { return template_; }
    const ReportTemplate& definition() const { return template_; }
    void setDefinition(const ReportTemplate& definition) {
        template_ = definition;
        loadErrors_.clear();
    }

    // Replaces the whole script; it runs on a copy of the template at each prepare().
    void setScript(const QString& script) { template_.script = script; }
    QString script() const { return template_.script; }

    void bind(da::Dataset* dataset, const QString& name = {}) { bindings_.bind(dataset, name); }
    DataBindings& bindings() { return bindings_; }

    // Lays out the pages again, discarding the previous ones; false when problems were found
    // or when `progress` stopped the work (then no pages are kept and cancelled() is true).
    bool prepare(const Progress& progress = {});
    bool cancelled() const { return cancelled_; }
    const QStringList& errors() const { return errors_; }
    const PreparedReport& prepared() const { return prepared_; }
    int pageCount() const { return int(prepared_.pages.size()); }

    // Prepared pages are used as they are (prepared first when there are none yet). False when
    // the file could not be written (the reason in errors()) or when `progress` stopped the
    // work (cancelled(); no file written, an existing one left as it was).
    bool exportPdf(const QString& path, const Progress& progress = {});
    bool exportXlsx(const QString& path, const Progress& progress = {});
    // Page `page` (0-based) as a PNG picture at `dotsPerInch`.
    bool renderPage(int page, const QString& pngPath, double dotsPerInch = 110);

    // Prepares, shows any problem through the dialog service, then opens the preview modally.
    void showPreview(QWidget* parent = nullptr);

    void setDesignerHook(DesignerHook hook) { designer_ = std::move(hook); }
    DesignerHook designerHook() const { return designer_ ? designer_ : defaultDesigner(); }
    static void setDefaultDesigner(DesignerHook hook);
    static DesignerHook defaultDesigner();

private:
    bool ensurePrepared(const Progress& progress);

    ReportTemplate template_;
    QString fileName_;
    DataBindings bindings_;
    PreparedReport prepared_;
    bool isPrepared_ = false;
    bool cancelled_ = false;
    QStringList errors_;
    QStringList loadErrors_;
    DesignerHook designer_;
};

} // namespace report
