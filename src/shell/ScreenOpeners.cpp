#include "shell/ScreenOpeners.h"

#include "backups/U_Sauvegardes.h"
#include "checks/U_Controles.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "journal/U_Journal_Modifications.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "orders/OrderListing.h"
#include "orders/ReferenceDialogs.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "orders/U_Modifier_Bon.h"
#include "planning/Session.h"
#include "planning/U_Entretiens_A_Prevoir.h"
#include "reference/Entreprise.h"
#include "reference/U_Operation_entretion.h"
#include "reference/U_chauffeur.h"
#include "reference/U_entretien.h"
#include "reference/U_entretien_enterne.h"
#include "reference/U_famille.h"
#include "reference/U_subdivision.h"
#include "reference/U_vehicule.h"
#include "reports/U_Fiches_Suivi.h"
#include "reports/U_Fiches_Suivi2.h"
#include "reports/U_Tableau_Bord.h"
#include "shell/GestionUtils.h"
#include "shell/NC.h"
#include "shell/Option.h"

#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QVBoxLayout>

namespace {
QHash<QString, ScreenOpeners::Opener>& table() {
    static QHash<QString, ScreenOpeners::Opener> openers;
    return openers;
}
} // namespace

void ScreenOpeners::set(const QString& entry, Opener opener) {
    table().insert(entry, std::move(opener));
}

bool ScreenOpeners::has(const QString& entry) {
    return table().contains(entry);
}

bool ScreenOpeners::open(const QString& entry, QWidget* parent, TDataModule1& data) {
    const auto it = table().constFind(entry);
    if (it == table().constEnd() || !*it)
        return false;
    const Opener opener = *it; // the opener may change the table while it runs
    opener(parent, data);
    return true;
}

void ScreenOpeners::clear() {
    table().clear();
}

void ScreenOpeners::embedInMainWindow(QWidget* screen) {
    if (TMenu_principale* main = TMenu_principale::instance())
        main->embed(screen);
    else
        delete screen;
}

namespace {
// Whether the user logged in may open that entry of the main window.
bool userMayOpen(const QString& entry) {
    TMenu_principale* main = TMenu_principale::instance();
    const QWidget* button = main ? main->entry(entry) : nullptr;
    return button && button->isEnabledTo(main);
}

// A reference screen opened from an order screen: anyone entering orders may add a record
// there, but "Importer…" stays with the users whose rights open the screen from the main window.
template <typename Screen>
void runReferenceScreen(da::Connection& connection, QWidget* parent, const QString& entry) {
    Screen screen(connection, parent);
    screen.setImportAllowed(userMayOpen(entry));
    screen.exec();
}

// The reference screens opened from the order screens' "+" and "Bibliotheque" buttons; they
// work on the connection the order screen holds.
void openReferenceScreen(orders::ReferenceTable table, da::Connection& connection, QWidget* parent) {
    using orders::ReferenceTable;
    switch (table) {
    case ReferenceTable::Subdivisions:
        return runReferenceScreen<TF_subdivision>(connection, parent, QStringLiteral("cxButton3"));
    case ReferenceTable::Vehicles:
        return runReferenceScreen<TF_vehicule>(connection, parent, QStringLiteral("cxButton2"));
    case ReferenceTable::Drivers:
        return runReferenceScreen<TF_chauffeur>(connection, parent, QStringLiteral("cxButton1"));
    case ReferenceTable::Workshops:
        // The workshops have no entry of their own: the order entry is the one that opens them.
        return runReferenceScreen<TF_entretien_interne>(connection, parent,
                                                        QStringLiteral("dxTileControl2Item4"));
    case ReferenceTable::Providers:
        return runReferenceScreen<TF_entretien>(connection, parent, QStringLiteral("cxButton4"));
    case ReferenceTable::Parts:
        return runReferenceScreen<TF_Operation_entretion>(connection, parent, QStringLiteral("cxButton5"));
    }
}
// The current user's key, as the register reads its operation permissions.
QString currentUserKey() {
    const TMenu_principale* main = TMenu_principale::instance();
    return main ? main->currentUserKey() : QString();
}

// The orders behind a figure of the dashboard, in a register window of their own over it; the
// register's own right is needed, as from the main window.
void openOrdersOfFigure(const OrderSelection& selection, QWidget* parent) {
    TMenu_principale* main = TMenu_principale::instance();
    if (!main || !userMayOpen(QStringLiteral("dxTileControl2Item12"))) {
        kit::dialogs().message(parent, kit::DialogService::Icon::Information,
                               QStringLiteral("Tableau de bord"),
                               QStringLiteral("Vos droits n'ouvrent pas la FICHE DE SUIVI : les bons de ce "
                                              "chiffre ne peuvent pas être listés."));
        return;
    }
    auto* orders = new TF_Liste_Bon_Suivi(main->dataModule()->connection(), currentUserKey);
    orders->setAttribute(Qt::WA_DeleteOnClose);
    orders->setWindowModality(Qt::ApplicationModal);
    orders->setWindowTitle(QStringLiteral("FICHES DE SUIVI — %1").arg(selection.caption));
    orders->resize(main->size());
    orders->listSelection(selection);
    orders->show();
}

// The due list's way to the order screens.
void openOrderForModification(da::Connection& connection, const QVariant& order, QWidget* parent) {
    da::Dataset listed(&connection, QStringLiteral("BON_SUIVI"), orders::OrderListing::rowSql());
    listed.setParam(QStringLiteral("ID_REPARATION"), order);
    if (!kit::ErrorDisplay::run([&] { listed.open(); }, parent) || listed.isEmpty())
        return;
    TF_Modifier_Bon dialog(connection, listed, parent);
    dialog.exec();
}

// A record screen over the checks window, on the record of a finding.
template <typename Screen>
bool openRecordScreen(da::Connection& connection, const QString& keyField, const QVariant& key,
                      QWidget* parent, const QString& entry) {
    Screen screen(connection, parent);
    screen.setImportAllowed(userMayOpen(entry));
    screen.list()->locate(keyField, key);
    screen.exec();
    return true;
}

// What a double click on a finding opens: the order it concerns, else the record itself.
bool openFindingRecord(da::Connection& connection, const checks::Finding& finding, QWidget* parent) {
    if (!finding.order.isNull()) {
        openOrderForModification(connection, finding.order, parent);
        return true;
    }
    if (finding.table == QLatin1String("VEHICULE"))
        return openRecordScreen<TF_vehicule>(connection, QStringLiteral("ID_VEHICULE"), finding.key, parent,
                                             QStringLiteral("cxButton2"));
    if (finding.table == QLatin1String("CHAUFFEUR"))
        return openRecordScreen<TF_chauffeur>(connection, QStringLiteral("ID_CHAUFFEUR"), finding.key, parent,
                                              QStringLiteral("cxButton1"));
    if (finding.table == QLatin1String("BIB_PIECES"))
        return openRecordScreen<TF_Operation_entretion>(connection, QStringLiteral("ID_PIECES"), finding.key,
                                                        parent, QStringLiteral("cxButton5"));
    return false;
}

// The entry screen in a window of its own over the due list, closed by its "Retour".
class OrderEntryWindow : public QDialog {
public:
    OrderEntryWindow(da::Connection& connection, QWidget* parent)
        : QDialog(parent), screen_(new TF_Bon_Suivi_Auto(connection, this)) {
        setWindowTitle(screen_->windowTitle());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen_);
        screen_->installEventFilter(this);
        resize(1280, 720);
    }
    TF_Bon_Suivi_Auto* screen() const { return screen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == screen_ && event->type() == QEvent::Close)
            accept();
        return QDialog::eventFilter(watched, event);
    }

private:
    TF_Bon_Suivi_Auto* screen_;
};

void openNewOrder(da::Connection& connection, const QVariant& vehicle, const QVariant& part,
                  QWidget* parent) {
    OrderEntryWindow window(connection, parent);
    window.screen()->startOrderFor(vehicle, part);
    window.exec();
}
} // namespace

void registerScreenOpeners() {
    orders::setReferenceDialogOpener(openReferenceScreen);
    planning::setOrderScreens({.modifyOrder = openOrderForModification, .newOrder = openNewOrder});
    // Readings and completions name the user who recorded them; the user's settings go by key.
    planning::setSessionProvider([]() -> planning::SessionUser {
        const TMenu_principale* main = TMenu_principale::instance();
        if (!main)
            return {};
        return {main->currentUserKey().toInt(), main->userName()};
    });
    // Reference data, company identity and users: modal dialogs.
    ScreenOpeners::setModal<TF_subdivision>(QStringLiteral("cxButton3"));
    ScreenOpeners::setModal<TF_chauffeur>(QStringLiteral("cxButton1"));
    ScreenOpeners::setModal<TF_entretien>(QStringLiteral("cxButton4"));
    ScreenOpeners::setModal<TF_vehicule>(QStringLiteral("cxButton2"));
    ScreenOpeners::setModal<TF_famille>(QStringLiteral("cxButton6"));
    ScreenOpeners::setModal<TF_Operation_entretion>(QStringLiteral("cxButton5"));
    ScreenOpeners::setModal<TF_entreprise>(QStringLiteral("cxButton14"));
    ScreenOpeners::setModal<TGUtils>(QStringLiteral("BitBtn1"));
    // Repair order entry: embedded in the main window.
    ScreenOpeners::setEmbedded<TF_Bon_Suivi_Auto>(QStringLiteral("dxTileControl2Item4"));
    // The repair order register: embedded, its operation permissions those of the user logged
    // in when it is activated.
    ScreenOpeners::set(QStringLiteral("dxTileControl2Item12"), [](QWidget*, TDataModule1& data) {
        ScreenOpeners::embedInMainWindow(new TF_Liste_Bon_Suivi(data.connection(), currentUserKey));
    });
    // What is due: embedded like the lists; the notice is worked out again once it closes.
    ScreenOpeners::set(TMenu_principale::dueEntry(), [](QWidget*, TDataModule1& data) {
        auto* screen = new TF_Entretiens_A_Prevoir(data.connection());
        if (TMenu_principale* main = TMenu_principale::instance())
            QObject::connect(screen, &QObject::destroyed, main, &TMenu_principale::refreshDueNotice);
        ScreenOpeners::embedInMainWindow(screen);
    });
    // Statistics sheets and the consumption list: embedded in the main window.
    ScreenOpeners::setEmbedded<TF_Fiches_Suivi>(QStringLiteral("dxTileControl2Item1"));
    ScreenOpeners::setEmbedded<TF_Fiches_Suivi2>(QStringLiteral("dxTileControl2Item6"));
    // The cost dashboard: embedded, its figures opening the register on their orders.
    TF_Tableau_Bord::setOrderOpener(openOrdersOfFigure);
    ScreenOpeners::setEmbedded<TF_Tableau_Bord>(QStringLiteral("TableauDeBord"));
    // Archive parameters.
    ScreenOpeners::setModal<TOptions>(QStringLiteral("cxButton13"));
    // The backups of the open folder; a restored folder opens in place of it when asked.
    ScreenOpeners::set(QStringLiteral("cxButtonSauvegardes"), [](QWidget* parent, TDataModule1& data) {
        TMenu_principale* main = TMenu_principale::instance();
        if (!main || !main->backupDesk())
            return;
        backups::TF_Sauvegardes window(*main->backupDesk(), parent);
        window.setFolderOpener([main, &data](const QString& label) {
            if (!data.openWorkingFolder(label, main))
                return false;
            main->setPanelText(TMenu_principale::FolderPanel, label);
            return true;
        });
        window.exec();
    });
    // The checks: a modal window, its findings opening their records.
    checks::setRecordOpener(openFindingRecord);
    checks::setUserNameProvider([] {
        const TMenu_principale* main = TMenu_principale::instance();
        return main ? main->userName() : QString();
    });
    ScreenOpeners::set(TMenu_principale::checksEntry(), [](QWidget* parent, TDataModule1& data) {
        TF_Controles window(data.connection(), parent);
        window.exec();
    });
    // The change journal, listing the current month at once.
    ScreenOpeners::set(QStringLiteral("cxButtonJournal"), [](QWidget* parent, TDataModule1& data) {
        TF_Journal_Modifications journal(data.connection(), parent);
        journal.refresh();
        journal.exec();
    });
}
