#include "orders/OrderDocuments.h"

#include "core/CompanyIdentity.h"
#include "core/SiteFolder.h"
#include "dataaccess/Dataset.h"
#include "kit/ErrorDisplay.h"

#include <QDir>
#include <QWidget>

namespace orders {

namespace {

const QString kInternal = QStringLiteral("interne");
const QString kExternal = QStringLiteral("externe");
const QString kBoth = QStringLiteral("interne et externe");

} // namespace

OrderDocuments::OrderDocuments(da::Connection& connection, QWidget* parent)
    : parent_(parent), company_(companyIdentity(connection, QStringLiteral("entete1"))) {}

OrderDocuments::~OrderDocuments() = default;

void OrderDocuments::bind(da::Dataset* orders, da::Dataset* lines, da::Dataset* externalLines) {
    orders_ = orders;
    lines_ = lines;
    externalLines_ = externalLines;
}

QString OrderDocuments::invoiceFile(const QString& maintenanceType) {
    if (maintenanceType == kInternal)
        return QStringLiteral("facture.fr3");
    if (maintenanceType == kExternal || maintenanceType == kBoth)
        return QStringLiteral("facture_externe.fr3");
    return {};
}

QString OrderDocuments::templateFile(Template which) {
    switch (which) {
    case Template::RepairWithPrices:
        break;
    case Template::RepairWithoutPrices:
        return QStringLiteral("bon_suivi_sans_prix.fr3");
    case Template::Invoice:
        return QStringLiteral("facture.fr3");
    case Template::Voucher:
        return QStringLiteral("decharge.fr3");
    case Template::FollowUpDischarge:
        return QStringLiteral("decharge_suivi.fr3");
    }
    return QStringLiteral("bon_suivi.fr3");
}

QString OrderDocuments::templateFileFor(Document document) const {
    switch (document) {
    case Document::RepairWithPrices:
        break;
    case Document::RepairWithoutPrices:
        return templateFile(Template::RepairWithoutPrices);
    case Document::Invoice:
        return invoiceFile(orders_ && orders_->hasField(QStringLiteral("INT_EXT"))
                               ? orders_->text(QStringLiteral("INT_EXT"))
                               : QString());
    case Document::Voucher:
        return templateFile(Template::Voucher);
    }
    return templateFile(Template::RepairWithPrices);
}

QString OrderDocuments::templatePath(const QString& fileName) {
    const SiteFolder site;
    const QString found = SiteFolder::findCaseInsensitive(site.etatDir(), fileName);
    return found.isEmpty() ? QDir(site.etatDir()).filePath(fileName) : found;
}

bool OrderDocuments::load(const QString& fileName) {
    const bool read = report_.load(templatePath(fileName));
    report_.bindings().clear();
    report_.bind(orders_, QStringLiteral("BON_SUIVI1"));
    report_.bind(lines_, QStringLiteral("piece_temp1"));
    report_.bind(externalLines_, QStringLiteral("piece_temp_externe1"));
    // Read again at each print, so that a changed identity is printed.
    company_->close();
    report_.bind(company_.get(), QStringLiteral("entete1"));
    return read;
}

bool OrderDocuments::prepare(Document document) {
    const QString file = templateFileFor(document);
    if (file.isEmpty())
        return false;
    const bool read = load(file);
    return report_.prepare() && read;
}

void OrderDocuments::preview(Document document) {
    const QString file = templateFileFor(document);
    if (file.isEmpty())
        return;
    kit::ErrorDisplay::run(
        [this, &file] {
            load(file);
            report_.showPreview(parent_);
        },
        parent_);
}

void OrderDocuments::design(Template which) {
    kit::ErrorDisplay::run(
        [this, which] {
            load(templateFile(which));
            if (const report::Report::DesignerHook designer = report_.designerHook())
                designer(report_, parent_);
        },
        parent_);
}

} // namespace orders
