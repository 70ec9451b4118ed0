/*
 * Lists every part's total quantity over all repair part lines, in a grid whose filter row narrows
 * each column on its own, and previews a printed report over the same rows. The constructor binds
 * the grid to one dataset that holds only its three field names until "Filter" sets the totals
 * query on it and opens it under a progress display. "Imprimer" and prepareList() both go through
 * loadList(), which loads the template and binds that dataset, so the report shows whatever rows
 * the dataset holds at that moment, none before the first filter. Fetching and previewing both run
 * through the error display.
 */
#include "reports/U_Fiches_Suivi2.h"

#include "core/SiteFolder.h"
#include "dataaccess/Dataset.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/ProgressDisplay.h"
#include "reports/ReportLook.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every part ever used, with its total quantity; a part since deleted from the catalogue still
// counts, with an empty label.
const QString kConsumptionSql = QStringLiteral(
    "select ID_PIECES,sum(QTE_PIECES)as tot_qte,(select LIBELLE_PIECES from BIB_PIECES where "
    "BIB_PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES ) as LIBELLE_PIECES from REPARATION_PIECES group by "
    "ID_PIECES");

// The same three names the query returns, in the same order; declaring them before any fetch lets
// the grid columns and the report binding find them while the list is still empty.
const QStringList kFields{QStringLiteral("ID_PIECES"), QStringLiteral("TOT_QTE"),
                          QStringLiteral("LIBELLE_PIECES")};

} // namespace

TF_Fiches_Suivi2::TF_Fiches_Suivi2(da::Connection& connection, QWidget* parent)
    : QWidget(parent),
      listeOperation_(new da::Dataset(&connection, QStringLiteral("Liste_operation"), {}, this)) {
    setObjectName(QStringLiteral("TF_Fiches_Suivi2"));
    setWindowTitle(QStringLiteral("LISTE DE CONSOMMATION"));
    // Until the first "Filter" the list is empty but has its fields, so a print shows an empty
    // list; without a query text the report does not fetch it by itself.
    listeOperation_->setFields(kFields);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TitleBar"));
    reportLook::fill(bar, reportLook::titleBar);
    bar->setFixedHeight(52);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    // Buttons appear left to right in call order, ahead of the stretch that pushes the title to
    // the right; autoDefault is off so none of them becomes a default button.
    auto addButton = [row](const QString& name, const QString& text) {
        auto* button = new QPushButton(text);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setMinimumWidth(100);
        row->addWidget(button);
        return button;
    };
    connect(addButton(QStringLiteral("cxButton2"), QStringLiteral("Retour")), &QPushButton::clicked, this,
            &QWidget::close);
    connect(addButton(QStringLiteral("cxButton13"), QStringLiteral("Filter")), &QPushButton::clicked, this,
            &TF_Fiches_Suivi2::filter);
    connect(addButton(QStringLiteral("cxButton1"), QStringLiteral("Imprimer")), &QPushButton::clicked, this,
            &TF_Fiches_Suivi2::print);
    row->addStretch();
    auto* title = new QLabel(QStringLiteral("LISTE DE CONSOMMATION"));
    title->setObjectName(QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("color: #FFE451; font-size: 22px; font-weight: bold;"));
    row->addWidget(title);
    layout->addWidget(bar);

    cxGrid2 = new kit::Grid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setDataset(listeOperation_);
    cxGrid2->setColumns({{QStringLiteral("ID_PIECES"), QStringLiteral("N° Piece"), 80},
                         {QStringLiteral("LIBELLE_PIECES"), QStringLiteral("Pieces"), 400},
                         {QStringLiteral("TOT_QTE"), QStringLiteral("Quantité"), 100}});
    cxGrid2->setAutoWidth(true);
    // Column by column: each cell of the filter row narrows its own column.
    cxGrid2->setFilterMode(kit::Grid::FilterMode::PerColumn);
    cxGrid2->setFilterRowVisible(true);
    cxGrid2->setFilterPrompt(QStringLiteral("Recherche ici..."));
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(cxGrid2);
    layout->addWidget(holder, 1);
}

// The query text is set again on each press, so every press reads the totals afresh; the progress
// display lives only inside the lambda, so it ends when the open returns or throws.
void TF_Fiches_Suivi2::filter() {
    kit::ErrorDisplay::run(
        [this] {
            kit::ProgressDisplay progress(this, QStringLiteral("Lecture des pièces..."));
            progress.watch(*listeOperation_);
            listeOperation_->setSql(kConsumptionSql);
            listeOperation_->open();
        },
        this);
}

// A case-insensitive match in the site's report folder wins; when there is none, the plain path is
// still handed to load(). Bindings are cleared first so repeated prints do not bind the dataset
// twice.
void TF_Fiches_Suivi2::loadList() {
    const SiteFolder site;
    const QString file = QStringLiteral("liste_operation2.fr3");
    QString path = SiteFolder::findCaseInsensitive(site.etatDir(), file);
    if (path.isEmpty())
        path = QDir(site.etatDir()).filePath(file);
    report_.load(path);
    report_.bindings().clear();
    report_.bind(listeOperation_);
}

// Binds and prepares without showing anything; the rows are not fetched again.
bool TF_Fiches_Suivi2::prepareList() {
    loadList();
    return report_.prepare();
}

void TF_Fiches_Suivi2::print() {
    kit::ErrorDisplay::run(
        [this] {
            loadList();
            report_.showPreview(this);
        },
        this);
}
