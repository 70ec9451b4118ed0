#pragma once

#include "orders/OrderListing.h"

#include <QDate>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class DateBox;
class Grid;
} // namespace kit
namespace orders {
class OrderDocuments;
class OrderLines;
} // namespace orders

// "FICHE DE SUIVI": the register of repair orders. Lists the orders of a range of order dates
// or all of them, shows the lines of the order under the cursor, and is where a stored order
// and its lines are changed, deleted and printed. Embedded in the main window. Its writes go
// through the order store, whose announcements it follows.
class TF_Liste_Bon_Suivi : public QWidget {
    Q_OBJECT
public:
    // The entries of the period menu of "Tous les Fiches".
    using Period = orders::Period;

    // currentUserKey gives the key of the user logged in now; the operation permissions are read
    // for that user each time the window is activated.
    explicit TF_Liste_Bon_Suivi(da::Connection& connection, std::function<QString()> currentUserKey = {},
                                QWidget* parent = nullptr);
    ~TF_Liste_Bon_Suivi() override;

    // The order list, the lines of its current order (all, and the outside-work ones only) and
    // the company identity: the datasets the documents of an order are printed from.
    da::Dataset* orders() const { return orders_; }
    da::Dataset* lines() const;
    da::Dataset* externalLines() const { return externalLines_; }
    da::Dataset* companyHeader() const;
    orders::OrderDocuments& documents() const { return *documents_; }

public slots:
    void listPeriod(); // "Periode"
    void listAll();    // "Tous les Fiches"
    void listMenuPeriod(Period period);
    // Lists the orders behind a figure of the statistics, the figure named above the list until
    // another listing replaces them.
    void listSelection(const OrderSelection& selection);
    // Enables the commands the current user's operation permissions allow (never disables).
    void readPermissions();

    void modifyOrder();         // "Modifier Fiche de Suivi"
    void modifyOrderFromMenu(); // the order grid's "Modifier Bon de Réparation"
    void deleteOrder();         // "Supprimer une FICHE DE SUIVI"
    void addLine();             // "Ajouter Opération"
    void modifyLine();          // "Modifier Opération"
    void deleteLine();          // "Supprimer Opération"

    // Reads the current order's row / the current line's row again, alone (the store's writes
    // are followed by themselves; these are for changes made on another workstation).
    void refreshCurrentOrder();
    void refreshCurrentLine();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildCommandBar();
    QWidget* buildOrderSide();
    QWidget* buildLineSide();
    QWidget* buildBottomBar();
    void followStore();

    // `caption` names what is listed when it is not the range of the date boxes.
    void list(const orders::OrderListing& listing, const QString& caption = {});
    void followOrder(bool always);
    void showObservations();
    void openOrderDialog();
    QVariant currentOrderId() const;
    void refreshOrder(const QVariant& order);

    da::Connection& connection_;
    std::function<QString()> currentUserKey_;
    da::Dataset* orders_;
    orders::OrderLines* lines_;
    da::Dataset* externalLines_;
    std::unique_ptr<orders::OrderDocuments> documents_;
    QVariant shownOrder_; // the order whose lines are read; null before the first read
    // The listing shown: a cancelled or failed listing goes back to it.
    orders::OrderListing listed_;
    bool started_ = false;

    QToolButton* cxButton13 = nullptr;
    kit::DateBox* cxDateEdit2 = nullptr;
    kit::DateBox* cxDateEdit3 = nullptr;
    QPushButton* cxButton12 = nullptr;
    QLabel* selectionCaption_ = nullptr;
    QToolButton* cxButton1 = nullptr;
    QToolButton* cxButton6 = nullptr;
    QToolButton* cxButton7 = nullptr;
    QToolButton* designButton_ = nullptr;
    QMenu* periodMenu_ = nullptr;
    QMenu* orderMenu_ = nullptr;

    kit::Grid* cxGrid1 = nullptr;
    QPushButton* cxButton10 = nullptr;
    QCheckBox* CH1 = nullptr;
    QLineEdit* orderObservation_ = nullptr;

    kit::Grid* cxGrid2 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QPushButton* cxButton5 = nullptr;
    QPushButton* cxButton8 = nullptr;
    QLineEdit* lineObservation_ = nullptr;

    QPushButton* cxButton3 = nullptr;
    QCheckBox* cxCheckBox1 = nullptr;
};
