// The rules that concern one order, run by the order windows before they write it: one message
// listing what was found, "Corriger" leaving the window as it was with nothing written,
// "Enregistrer quand même" writing.
#include "CheckFixture.h"
#include "checks/OrderCheck.h"
#include "dataaccess/Dataset.h"
#include "kit/ChoiceBox.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/OrderListing.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "orders/U_Modifier_Bon.h"

#include <QPushButton>

using Setup = std::function<QVariant(CheckFixture&)>;
// Setup builds one order through the fixture and returns its ID_REPARATION key. Registering it as
// a metatype lets QTest rows carry it as a column.
Q_DECLARE_METATYPE(Setup)

namespace {

// A fixed order date. Row 5 dates its invoice two days before it. Row 2 puts its other order in
// the same year, on 2024-01-05.
const QDate day{2024, 3, 1};

} // namespace

class TestSaveChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<CheckFixture> f;
    // Kept as a member so the listing row outlives openOrder's call. cleanup drops it before the
    // fixture whose connection it was built on.
    std::unique_ptr<da::Dataset> listed;

    // Opens the listing query restricted to the one order through its ID_REPARATION parameter,
    // then shows the modification dialog on that row, as the order windows do.
    std::unique_ptr<TF_Modifier_Bon> openOrder(const QVariant& order) {
        listed = std::make_unique<da::Dataset>(&f->connection(), "BON_SUIVI", orders::OrderListing::rowSql());
        listed->setParam("ID_REPARATION", order);
        listed->open();
        auto dialog = std::make_unique<TF_Modifier_Bon>(f->connection(), *listed);
        dialog->show();
        return dialog;
    }
    // The order's row as the database holds it, read through the fixture's own connection. It is
    // compared before and after each save.
    QVariantHash stored(const QVariant& order) const {
        return f->check->execute("select * from REPARATION where ID_REPARATION = :O", {{"O", order}});
    }
    // The message shown before the save, if any.
    QString warning() const {
        // Walks every dialog shown and returns the text of the first that offers a Save button,
        // which is the confirmation listing the findings. Other messages are passed over. The
        // result is empty when no confirmation appeared.
        for (const ScriptedDialogs::Shown& shown : f->dialogs->shown())
            if (shown.buttons.testFlag(QMessageBox::Save))
                return shown.text;
        return {};
    }

private slots:
    void init() { f = std::make_unique<CheckFixture>(); }
    void cleanup() {
        // Reset before the fixture, because the dataset was opened on the fixture's connection.
        listed.reset();
        f.reset();
    }

    // Each rule that concerns the order being saved warns before the modification writes it;
    // "Corriger" writes nothing and keeps what was typed.
    void modificationWarnsBeforeTheSave_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("expected"); // empty: no warning

        QTest::newRow("1 amount differs from its lines") << Setup([](CheckFixture& f) {
            const QVariant order = f.addOrder(day, {{"MONTANT_REPARATION", 1000.0}});
            f.addLine(order, 100, 5);
            return order;
        }) << "Montant différent des lignes";
        // The two numbers differ only in case, "BC-7" and "bc-7", and still count as the same
        // purchase order within 2024.
        QTest::newRow("2 purchase order twice in a year") << Setup([](CheckFixture& f) {
            f.addOrder(QDate(2024, 1, 5), {{"NUM_BON_COMMANDE", "BC-7"}});
            return f.addOrder(day, {{"NUM_BON_COMMANDE", "bc-7"}});
        }) << "Même n° de bon de commande";
        QTest::newRow("4 line without quantity") << Setup([](CheckFixture& f) {
            const QVariant order = f.addOrder(day);
            f.addLine(order, 10, 0);
            return order;
        }) << "Quantité nulle";
        QTest::newRow("5 invoice before the purchase order") << Setup([](CheckFixture& f) {
            return f.addOrder(day, {{"DATE_FACTURE", day.addDays(-2)}});
        }) << "Facture datée avant la commande";
        // The order is placed in the north subdivision but names a vehicle registered to the south
        // one.
        QTest::newRow("7 vehicle of another subdivision") << Setup([](CheckFixture& f) {
            const QVariant north = f.addSubdivision("ANNEXE NORD");
            const QVariant south = f.addSubdivision("ANNEXE SUD");
            const QVariant vehicle = f.addVehicle("CAMION A", "123-45", south);
            return f.addOrder(day, {{"ID_SUBDIVISION", north},
                                    {"LEB_SUBDIVISION", "ANNEXE NORD"},
                                    {"ID_VEHICULE", vehicle},
                                    {"NOM_VEHICULE", "CAMION A"},
                                    {"IMATRTICULE_VEHICULE", "123-45"}});
        }) << "Véhicule d'une autre annexe";
        // An external provider whose key is 0 while a name is still filled in.
        QTest::newRow("8 provider without key but with a name") << Setup([](CheckFixture& f) {
            return f.addOrder(
                day, {{"INT_EXT", "externe"}, {"ID_ENTRETIEN", 0}, {"NOM_ENTRETIEN", "GARAGE DISPARU"}});
        }) << "Prestataire sans clé";
        // The words say a thousand while the amount is 900.
        QTest::newRow("10 words for another amount") << Setup([](CheckFixture& f) {
            return f.addOrder(day, {{"MONTANT_REPARATION", 900.0}, {"LETTRE_FACTURE", "Mille dinars"}});
        }) << "ne dit pas le Montant HT";
        // Every rule above is kept: one line of 5 at 100, an amount of 595, and words for that
        // amount.
        QTest::newRow("nothing wrong") << Setup([](CheckFixture& f) {
            // The amount with tax of its lines, in words as typed.
            const QVariant order = f.addOrder(
                day, {{"MONTANT_REPARATION", 595.0}, {"LETTRE_FACTURE", "cinq cent quatre vingt quinze DA"}});
            f.addLine(order, 100, 5);
            return order;
        }) << "";
    }
    void modificationWarnsBeforeTheSave() {
        QFETCH(Setup, setup);
        QFETCH(QString, expected);
        const QVariant order = setup(*f);
        // No workshop to choose: the orders here name no maintenance type of the list.
        f->run("update REPARATION set INT_EXT = '' where INT_EXT = 'interne'");
        // Snapshot taken before anything is typed, so that after "Corriger" the whole row can be
        // shown unchanged.
        const QVariantHash before = stored(order);
        auto dialog = openOrder(order);
        auto* observation = child<kit::TextBox>(dialog.get(), "E11");
        // The text typed in E11 is what lands in OBSERVATION_REPARATION, so it shows whether the
        // save wrote.
        observation->setText("VIDANGE FAITE");
        f->dialogs->answer(QMessageBox::Cancel); // "Corriger"
        const bool saved = dialog->save();
        // With no finding, no question is asked, so the Cancel queued above is never used and the
        // save must go through.
        if (expected.isEmpty()) {
            QVERIFY(warning().isEmpty());
            QVERIFY(saved);
            QCOMPARE(stored(order).value("OBSERVATION_REPARATION").toString(), QString("VIDANGE FAITE"));
            return;
        }
        // On failure, every message shown is printed, joined, to show what appeared instead.
        QVERIFY2(warning().contains(expected), qPrintable(f->dialogs->messages().join(" | ")));
        QVERIFY(!saved);
        QCOMPARE(stored(order), before);
        QCOMPARE(observation->text(), QString("VIDANGE FAITE"));
        // The window stays open so the user can correct the order.
        QVERIFY(dialog->isVisible());

        // The first confirmation is dropped before the second attempt is scripted.
        f->dialogs->clear();
        f->dialogs->answer(QMessageBox::Save); // "Enregistrer quand même"
        QVERIFY(dialog->save());
        QCOMPARE(stored(order).value("OBSERVATION_REPARATION").toString(), QString("VIDANGE FAITE"));
    }

    // A finding accepted in the checks window is not asked about again.
    void anAcceptedFindingIsNotAskedAgain() {
        const QVariant order = f->addOrder(day, {{"DATE_FACTURE", day.addDays(-2)}, {"INT_EXT", ""}});
        // The check runs directly, with settings read from the database, to obtain the finding's
        // fingerprint that the acceptance must record.
        const checks::OrderCheck check(f->connection(), checks::CheckSettings::read(f->connection()));
        QList<checks::Finding> found = check.check(stored(order));
        QCOMPARE(found.size(), 1);
        // Records the acceptance under rule code 5 for this REPARATION key, given as text. The
        // later save must then go through without any confirmation.
        f->run("insert into CONTROLE_ACCEPTE (CODE_REGLE, TABLE_FICHE, CLE_FICHE, EMPREINTE, UTILISATEUR) "
               "values (5, 'REPARATION', :K, :E, 'ADMIN')",
               {{"K", order.toString()}, {"E", found.first().fingerprint()}});
        auto dialog = openOrder(order);
        QVERIFY(dialog->save());
        QVERIFY(warning().isEmpty());
    }

    // The entry screen warns of a purchase order number already used this year before the
    // header is written; "Corriger" writes no order.
    void entryWarnsOfADoubledPurchaseOrder() {
        // Dated today, so the number is already used in the current year when the new order is
        // entered.
        f->addOrder(QDate::currentDate(), {{"NUM_BON_COMMANDE", "BC-99"}});
        const QVariant subdivision = f->addSubdivision("ANNEXE NORD");
        f->addVehicle("CAMION A", "123-45", subdivision);
        TF_Bon_Suivi_Auto screen(f->connection());
        screen.resize(1280, 720);
        screen.show();
        screen.newOrder();
        child<kit::TextBox>(&screen, "E1")->setText("0142/2024");
        child<kit::TextBox>(&screen, "E7")->setText("BC-99");
        child<kit::ChoiceBox>(&screen, "E20")->setText("");
        // Row count before the attempt, proving afterwards that "Corriger" wrote no header.
        const int before = f->check->scalar("select count(*) from REPARATION").toInt();
        f->dialogs->answer(QMessageBox::Cancel);
        QVERIFY(!screen.writeHeader());
        QVERIFY2(warning().contains("Même n° de bon de commande"), qPrintable(warning()));
        QCOMPARE(f->check->scalar("select count(*) from REPARATION").toInt(), before);
        // The doubled number typed in E7 is still there to be corrected.
        QCOMPARE(child<kit::TextBox>(&screen, "E7")->text(), QString("BC-99"));

        f->dialogs->clear();
        f->dialogs->answer(QMessageBox::Save);
        QVERIFY(screen.writeHeader());
        // "Enregistrer quand même" writes exactly one new order.
        QCOMPARE(f->check->scalar("select count(*) from REPARATION").toInt(), before + 1);
    }
};

QTEST_MAIN(TestSaveChecks)
#include "tst_save_checks.moc"
