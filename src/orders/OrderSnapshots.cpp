/*
 * Registers, under screen names, builders that the snapshot mode calls with the data module to get
 * a top-level widget filled in as a user would see it. The repair order entry comes bare, with a
 * header typed in, and with the header saved and lines added, lineEntry building on headerEntry.
 * The picking window waits for its search results. The register is listed and placed on an order.
 * The two modification windows open datasets on the sample folder's third order. The header and
 * line builders write to the connected database through the screen and the order store.
 */
#include "orders/OrderSnapshots.h"

#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "dataaccess/Dataset.h"
#include "kit/ChoiceBox.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/OrderStore.h"
#include "orders/PartSearch.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "orders/U_Modifier_Bon.h"
#include "orders/U_Modifier_Operation_entretion2.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Sets the box to the key in column 0 of its first dataset row. A missing box or an empty lookup
// leaves the box unset.
void chooseFirst(TF_Bon_Suivi_Auto* screen, const QString& box) {
    auto* lookup = screen->findChild<kit::LookupCombo*>(box);
    if (lookup && lookup->dataset()->count() > 0)
        lookup->setKeyValue(lookup->dataset()->value(0, 0));
}

// A header as a user fills it in, on the sample folder's first subdivision.
TF_Bon_Suivi_Auto* headerEntry(da::Connection& connection) {
    // Fields are typed only after newOrder has put the screen into a new order.
    auto* screen = new TF_Bon_Suivi_Auto(connection);
    // A fixed size, so each snapshot of this screen has the same dimensions.
    screen->resize(1280, 720);
    screen->newOrder();
    screen->findChild<kit::TextBox*>(QStringLiteral("E1"))->setText(QStringLiteral("0142/2024"));
    screen->findChild<kit::ChoiceBox*>(QStringLiteral("E20"))->setText(QStringLiteral("interne et externe"));
    // These boxes take the first row of their lookups, so the header shown depends on the sample
    // folder's data.
    chooseFirst(screen, QStringLiteral("E3"));
    chooseFirst(screen, QStringLiteral("E4"));
    chooseFirst(screen, QStringLiteral("E5"));
    chooseFirst(screen, QStringLiteral("E6"));
    chooseFirst(screen, QStringLiteral("E21"));
    screen->findChild<kit::TextBox*>(QStringLiteral("E7"))->setText(QStringLiteral("BC-2024-0311"));
    screen->findChild<kit::TextBox*>(QStringLiteral("E11"))->setText(QStringLiteral("Vidange et freinage"));
    screen->findChild<kit::TextBox*>(QStringLiteral("E15"))->setText(QStringLiteral("F-0457"));
    screen->findChild<kit::ChoiceBox*>(QStringLiteral("E12"))->setText(QStringLiteral("Cheque"));
    return screen;
}

// The saved header with two lines, as after two picked parts.
TF_Bon_Suivi_Auto* lineEntry(da::Connection& connection) {
    TF_Bon_Suivi_Auto* screen = headerEntry(connection);
    // Lines need the saved order's key; if the header is not written, the screen is returned with
    // its header only.
    if (!screen->writeHeader())
        return screen;
    // Each line goes through the shared store, so it runs in its own transaction with the store's
    // participants and throws OrderRefused when the order is gone.
    const auto addLine = [&](int part, const QString& label, double price, double quantity,
                             const QString& unit, const QString& type) {
        orders::OrderLine line;
        line.order = screen->currentOrderId();
        line.part = part;
        line.label = label;
        line.unitPrice = price;
        line.quantity = quantity;
        line.unit = unit;
        line.repairedBy = type;
        orders::OrderStore::of(connection).addLine(line);
    };
    addLine(1, QStringLiteral("Filtre à huile"), 850, 1, QStringLiteral("P"), QStringLiteral("Interne"));
    addLine(4, QStringLiteral("Huile moteur 15W40"), 620, 7, QStringLiteral("L"), QStringLiteral("Interne"));
    addLine(0, QStringLiteral("Rectification des disques"), 3500, 1, QStringLiteral("U"),
            QStringLiteral("Externe"));
    // Shown as when the screen comes back to the order: its first line under the cursor.
    screen->reloadLines();
    return screen;
}

// The picking window with the rows of a typed fragment listed under the search box.
QWidget* pickingWithList(da::Connection& connection) {
    auto* window = new TF_Choix_Operation_entretion(connection, {});
    window->show();
    window->searchBox()->setText(QStringLiteral("fil"));
    // Waits until resultsShown, or at most 5000 ms, so the snapshot never hangs. The loop runs
    // only while the search is pending, so results already shown cost no wait.
    QEventLoop loop;
    QObject::connect(window->search(), &orders::PartSearch::resultsShown, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (window->search()->isPending())
        loop.exec();
    return window;
}

// The register with every order of the sample folder listed, the cursor on one with lines of
// both kinds, as a user allowed everything sees it.
TF_Liste_Bon_Suivi* orderRegister(da::Connection& connection, bool moreDetail) {
    // The key of the named user, captured by value; the window's callback returns it each time it
    // asks who is working.
    const QString user =
        connection.scalar(QStringLiteral("select CLE_USER from UTILISATEUR where UTILISATEUR = 'KARIM'"))
            .toString();
    auto* window = new TF_Liste_Bon_Suivi(connection, [user] { return user; });
    window->resize(1360, 720);
    window->show();
    // Every order is listed first, then the cursor moves to ID_REPARATION 3.
    window->listAll();
    window->orders()->locate(QStringLiteral("ID_REPARATION"), 3);
    // CH1 is the only difference between the plain and the detailed register snapshots.
    window->findChild<QCheckBox*>(QStringLiteral("CH1"))->setChecked(moreDetail);
    return window;
}

// The sample folder's third order: both sides, invoiced, its amount in words typed.
const int sampleOrder = 3;

QWidget* orderModification(da::Connection& connection) {
    // The window receives an already opened dataset holding the single REPARATION row of the
    // sample order.
    da::Dataset orders(&connection, QStringLiteral("BON_SUIVI"),
                       QStringLiteral("select * from REPARATION where ID_REPARATION = :ID"));
    orders.setParam(QStringLiteral("ID"), sampleOrder);
    orders.open();
    return new TF_Modifier_Bon(connection, orders);
}

QWidget* lineEditing(da::Connection& connection) {
    // The sample order's lines, sorted by TYPE_REP descending; the last column reads the part's
    // catalogue label with a scalar subquery.
    da::Dataset lines(
        &connection, QStringLiteral("Liste_operation"),
        QStringLiteral("select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, QTE_PIECES, "
                       "TVA_PIECES, MONTANT_HT_PIECES,UNITE_PIECES,TYPE_REP, MONTANT_TTC_PIECES, "
                       "OBSERVATION_PIECES, (select LIB_PIECES from PIECES where PIECES.ID_PIECES = "
                       "REPARATION_PIECES.ID_PIECES) from REPARATION_PIECES where ID_REPARATION = :P "
                       "order by TYPE_REP desc"));
    lines.setParam(QStringLiteral("P"), sampleOrder);
    lines.open();
    return new TF_Modifier_Operation_entretion2(connection, lines);
}

} // namespace

// Each key is a screen class name, with a suffix for a variant; each lambda builds a new widget on
// every call.
void registerOrderSnapshots(SnapshotRegistry& registry) {
    // The bare entry screen, shown without newOrder.
    registry.add(QStringLiteral("TF_Bon_Suivi_Auto"), [](TDataModule1& data) {
        auto* screen = new TF_Bon_Suivi_Auto(data.connection());
        screen->resize(1280, 720);
        return screen;
    });
    registry.add(QStringLiteral("TF_Bon_Suivi_Auto-entete"),
                 [](TDataModule1& data) { return headerEntry(data.connection()); });
    registry.add(QStringLiteral("TF_Bon_Suivi_Auto-lignes"),
                 [](TDataModule1& data) { return lineEntry(data.connection()); });
    registry.add(QStringLiteral("TF_Choix_Operation_entretion"),
                 [](TDataModule1& data) { return pickingWithList(data.connection()); });
    registry.add(QStringLiteral("TF_Liste_Bon_Suivi"),
                 [](TDataModule1& data) { return orderRegister(data.connection(), false); });
    registry.add(QStringLiteral("TF_Liste_Bon_Suivi-detail"),
                 [](TDataModule1& data) { return orderRegister(data.connection(), true); });
    registry.add(QStringLiteral("TF_Modifier_Bon"),
                 [](TDataModule1& data) { return orderModification(data.connection()); });
    registry.add(QStringLiteral("TF_Modifier_Operation_entretion2"),
                 [](TDataModule1& data) { return lineEditing(data.connection()); });
}
