#pragma once

#include "report/Report.h"

#include <QWidget>

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class Grid;
}

// "LISTE DE CONSOMMATION": the total quantity used of every part over all repair orders.
class TF_Fiches_Suivi2 : public QWidget {
    Q_OBJECT
public:
    explicit TF_Fiches_Suivi2(da::Connection& connection, QWidget* parent = nullptr);

    // "Filter": reads the totals again.
    void filter();
    // Loads the template over the rows as they stand; false when the report found problems.
    bool prepareList();
    // "Imprimer": the list as fetched, in the preview.
    void print();

    report::Report& report() { return report_; }
    da::Dataset* listeOperation() const { return listeOperation_; }

private:
    void loadList();

    da::Dataset* listeOperation_;
    report::Report report_;
    kit::Grid* cxGrid2 = nullptr;
};
