#include "orders/OrderDocuments.h"

#include "core/CompanyIdentity.h"
#include "core/SiteFolder.h"
#include "dataaccess/Dataset.h"
#include "kit/ErrorDisplay.h"
#include "orders/OrderLook.h"

#include <QDir>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace orders {

namespace {

const QString kInternal = QStringLiteral("interne");
const QString kExternal = QStringLiteral("externe");
const QString kBoth = QStringLiteral("interne et externe");

// A print button with room for the drop-down arrow beside its caption.
QToolButton* printButton(const QString& name, const QString& caption, QWidget* owner) {
    QToolButton* button = orderLook::toolButton(name, caption, owner);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 16px 2px 8px; }"));
    return button;
}

// The right-click menu also opens from the keyboard's menu key.
void attachRightClickMenu(QToolButton* button, QMenu* menu) {
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(button, &QWidget::customContextMenuRequested, menu,
                     [button, menu](const QPoint& pos) { menu->popup(button->mapToGlobal(pos)); });
}

QMenu* menu(const QString& name, QWidget* button) {
    auto* menu = new QMenu(button);
    menu->setObjectName(name);
    return menu;
}

} // namespace

OrderDocuments::OrderDocuments(da::Connection& connection, QWidget* parent)
    : parent_(parent), company_(companyIdentity(connection, QStringLiteral("entete1"))) {}

OrderDocuments::~OrderDocuments() = default;

void OrderDocuments::bind(da::Dataset* orders, da::Dataset* lines, da::Dataset* externalLines) {
    orders_ = orders;
    lines_ = lines;
    externalLines_ = externalLines;
}

OrderDocuments::Commands OrderDocuments::makeCommands(QWidget* owner) {
    const auto print = [this](QMenu* menu, const QString& text, Document document) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu,
                         [this, document] { preview(document); });
    };
    const auto designer = [this](QMenu* menu, const QString& text, Template which) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu, [this, which] { design(which); });
    };

    Commands commands{printButton(QStringLiteral("cxButton1"), QStringLiteral("Bon Réparation"), owner),
                      printButton(QStringLiteral("cxButton6"), QStringLiteral("Facture"), owner),
                      printButton(QStringLiteral("cxButton7"), QStringLiteral("Bon de Mantenance"), owner)};

    QMenu* withPrices = menu(QStringLiteral("PopupMenu2"), commands.repair);
    print(withPrices, QStringLiteral("Avec Prix et Quantité"), Document::RepairWithPrices);
    print(withPrices, QStringLiteral("Sans Prix et Quantité"), Document::RepairWithoutPrices);
    commands.repair->setMenu(withPrices);
    commands.repair->setPopupMode(QToolButton::InstantPopup);
    QMenu* orderModels = menu(QStringLiteral("PopupMenu3"), commands.repair);
    designer(orderModels, QStringLiteral("Modifier le Modele Bon de Réparation ( Avec Prix et Quantité )"),
             Template::RepairWithPrices);
    designer(orderModels, QStringLiteral("Modifier le Modele Bon de Réparation ( Sans Prix et Quantité  )"),
             Template::RepairWithoutPrices);
    attachRightClickMenu(commands.repair, orderModels);

    QMenu* invoiceModel = menu(QStringLiteral("PopupMenu4"), commands.invoice);
    designer(invoiceModel, QStringLiteral("Modifier le Modele"), Template::Invoice);
    attachRightClickMenu(commands.invoice, invoiceModel);
    QObject::connect(commands.invoice, &QToolButton::clicked, commands.invoice,
                     [this] { preview(Document::Invoice); });

    QMenu* voucherModel = menu(QStringLiteral("PopupMenu5"), commands.voucher);
    designer(voucherModel, QStringLiteral("Modifier le Modele"), Template::Voucher);
    attachRightClickMenu(commands.voucher, voucherModel);
    QObject::connect(commands.voucher, &QToolButton::clicked, commands.voucher,
                     [this] { preview(Document::Voucher); });
    return commands;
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
