#pragma once

#include "report/Report.h"

#include <QPointer>
#include <QString>
#include <memory>

class QToolButton;
class QWidget;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace orders {

// The documents of one repair order: the repair order with or without prices, the invoice and
// the maintenance voucher, printed from the order register, and the designer on their
// templates. The templates receive the register's order list as BON_SUIVI1 (the order under its
// cursor), the order's lines as piece_temp1, its outside-work lines as piece_temp_externe1, and
// the company identity as entete1, which the report opens only when a template uses it.
//
//   orders::OrderDocuments documents(connection, this);
//   documents.bind(BON_SUIVI, Liste_operation, Liste_operation_externe);
//   documents.preview(orders::OrderDocuments::Document::Invoice);
//   documents.design(orders::OrderDocuments::Template::FollowUpDischarge);
class OrderDocuments {
public:
    enum class Document { RepairWithPrices, RepairWithoutPrices, Invoice, Voucher };
    enum class Template { RepairWithPrices, RepairWithoutPrices, Invoice, Voucher, FollowUpDischarge };

    // `parent` owns the preview and the designer windows.
    OrderDocuments(da::Connection& connection, QWidget* parent);
    ~OrderDocuments();
    OrderDocuments(const OrderDocuments&) = delete;
    OrderDocuments& operator=(const OrderDocuments&) = delete;

    // The datasets the documents print; they stay the caller's.
    void bind(da::Dataset* orders, da::Dataset* lines, da::Dataset* externalLines);

    // The register's print commands, made as children of `owner`: "Bon Réparation", whose menu
    // prints the repair order with or without prices, "Facture" and "Bon de Mantenance", which
    // print at a click; each has a right-click menu that opens the designer on its templates.
    struct Commands {
        QToolButton* repair;  // cxButton1
        QToolButton* invoice; // cxButton6
        QToolButton* voucher; // cxButton7
    };
    Commands makeCommands(QWidget* owner);

    // The template file a document prints for the order under the cursor; empty when it prints
    // nothing (an invoice of an order whose maintenance type is none of the three).
    QString templateFileFor(Document document) const;
    static QString templateFile(Template which);
    // The invoice of a maintenance type: the outside-work invoice for outside work.
    static QString invoiceFile(const QString& maintenanceType);

    // Loads the document's template with the datasets bound and lays out its pages; false when
    // the document prints nothing or when problems were found (kept in report().errors()).
    bool prepare(Document document);
    // Loads the template again and opens the preview; an invoice of an order without a known
    // maintenance type shows nothing.
    void preview(Document document);
    // Loads the template and opens the designer on it, modally.
    void design(Template which);

    report::Report& report() { return report_; }
    // The company identity (entete1): the row flagged as used by default is its current row,
    // the first row when none is flagged.
    da::Dataset* company() const { return company_.get(); }
    // The template's full path in the site's etat folder, whatever the case of its name.
    static QString templatePath(const QString& fileName);

private:
    bool load(const QString& fileName);

    QPointer<QWidget> parent_;
    std::unique_ptr<da::Dataset> company_;
    QPointer<da::Dataset> orders_;
    QPointer<da::Dataset> lines_;
    QPointer<da::Dataset> externalLines_;
    report::Report report_;
};

} // namespace orders
