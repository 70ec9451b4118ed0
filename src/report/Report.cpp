/*
 * Holds one report's template, data bindings and prepared pages, and runs the work on them:
 * loading or saving the template file, preparing pages by running the script on a copy and laying
 * it out, exporting or rendering those pages, and showing the preview. The isPrepared_ flag lets
 * exports and rendering reuse pages already made, and cancelled_ records whether the last progress
 * callback stopped the work. Problems gather in errors_; a load failure is kept apart in
 * loadErrors_ so every preparation repeats it.
 */
#include "report/Report.h"

#include "kit/DialogService.h"
#include "report/Export.h"
#include "report/Layout.h"
#include "report/PagePainter.h"
#include "report/PreviewWindow.h"
#include "report/ProgressWindow.h"
#include "report/Script.h"
#include "report/TemplateXml.h"

#include <QDir>
#include <QFileInfo>

namespace report {

namespace {
// One hook shared by every Report, made on first use; a report's own hook takes precedence through
// designerHook().
Report::DesignerHook& installedDesigner() {
    static Report::DesignerHook hook;
    return hook;
}
} // namespace

Report::Report() = default;
Report::~Report() = default;

void Report::setDefaultDesigner(DesignerHook hook) {
    installedDesigner() = std::move(hook);
}

Report::DesignerHook Report::defaultDesigner() {
    return installedDesigner();
}

bool Report::load(const QString& path) {
    template_.clear();
    prepared_.clear();
    isPrepared_ = false;
    errors_.clear();
    loadErrors_.clear();
    fileName_ = path;
    if (!QFileInfo::exists(path))
        return true; // an empty report, as the program expects of a missing template
    QString error;
    if (!TemplateXml::load(path, template_, &error)) {
        loadErrors_ << QStringLiteral("Le modèle %1 ne peut pas être lu : rien ne peut en être imprimé.\n%2")
                           .arg(QDir::toNativeSeparators(path), error);
        errors_ = loadErrors_;
        return false;
    }
    if (template_.name.isEmpty())
        template_.name = QFileInfo(path).completeBaseName();
    return true;
}

bool Report::save(const QString& path) {
    const QString target = path.isEmpty() ? fileName_ : path;
    QString error;
    if (target.isEmpty() || !TemplateXml::save(target, template_, &error)) {
        errors_ << (error.isEmpty() ? QStringLiteral("Aucun fichier de modèle à enregistrer.") : error);
        return false;
    }
    fileName_ = target;
    return true;
}

bool Report::prepare(const Progress& progress) {
    errors_ = loadErrors_; // an unreadable template is said at every preparation, not lost in it
    prepared_.clear();     // the old pages go before the new ones are made
    // The script runs on a copy so its visibility changes never reach the template; each
    // preparation starts again from the saved values.
    ReportTemplate scripted = template_;
    errors_ << applyScript(scripted.script, scripted);
    prepared_ = Layout::prepare(scripted, bindings_, QFileInfo(fileName_).absolutePath(), errors_, progress,
                                &cancelled_);
    // Cancelled work keeps no pages, so ensurePrepared will prepare again next time.
    isPrepared_ = !cancelled_;
    return isPrepared_ && errors_.isEmpty();
}

bool Report::ensurePrepared(const Progress& progress) {
    cancelled_ = false;
    // Problems found while preparing do not stop an export; only a cancelled preparation does.
    if (!isPrepared_)
        prepare(progress);
    return isPrepared_;
}

bool Report::exportPdf(const QString& path, const Progress& progress) {
    if (!ensurePrepared(progress))
        return false;
    QString error;
    if (!report::exportPdf(prepared_, path, &error, progress)) {
        // An export that fails without a message was stopped by progress.
        cancelled_ = error.isEmpty();
        if (!cancelled_)
            errors_ << error;
        return false;
    }
    return true;
}

bool Report::exportXlsx(const QString& path, const Progress& progress) {
    if (!ensurePrepared(progress))
        return false;
    QString error;
    if (!report::exportXlsx(prepared_, path, &error, progress)) {
        cancelled_ = error.isEmpty();
        if (!cancelled_)
            errors_ << error;
        return false;
    }
    return true;
}

bool Report::renderPage(int page, const QString& pngPath, double dotsPerInch) {
    ensurePrepared({});
    QImage image = PagePainter(prepared_).toImage(page, dotsPerInch);
    if (image.isNull()) { // an empty report: a blank sheet of its paper
        const QSizeF size = template_.page.pageSize();
        // Millimetres to pixels: a 210 mm width at 110 dpi gives 210 / 25.4 * 110 = 909.4, so 909
        // pixels.
        image = QImage(qRound(size.width() / 25.4 * dotsPerInch), qRound(size.height() / 25.4 * dotsPerInch),
                       QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    return image.save(pngPath, "PNG");
}

void Report::showPreview(QWidget* parent) {
    {
        ProgressWindow window(parent, QStringLiteral("Préparation de l'état..."));
        prepare(window.progress());
    }
    if (cancelled_)
        return;
    if (!errors_.isEmpty())
        kit::dialogs().message(parent, kit::DialogService::Icon::Warning, QStringLiteral("Etat"),
                               errors_.join(QLatin1Char('\n')));
    PreviewWindow preview(this, parent);
    preview.exec();
}

} // namespace report
