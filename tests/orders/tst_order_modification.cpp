// Changing a stored order's header and one of its lines: what is written back, the choice of
// the order's own entries in the drop-downs, the checks, and a refused write.
#include "OrderFixture.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/LookupCombo.h"
#include "kit/NumberFormat.h"
#include "kit/TextBox.h"
#include "orders/OrderHeader.h"
#include "orders/ReferenceDialogs.h"
#include "orders/U_Choix_Operation_entretion_Liste.h"
#include "orders/U_Modifier_Bon.h"
#include "orders/U_Modifier_Operation_entretion2.h"

#include <QPushButton>

namespace {

// The fields the order list delivers, and no key it does not.
const QString orderListSql = QStringLiteral(
    "select ID_REPARATION, NUM_BON_COMMANDE, DATE_BON_COMMANDE, DATE_ACHEVEMENT, TYPE_REPARATION, "
    "NOM_ENTRETIEN, MONTANT_REPARATION, OBSERVATION_REPARATION, NUM_REPARATION, LEB_SUBDIVISION, "
    "IMATRTICULE_VEHICULE, NOM_VEHICULE, NOM_CHAUFFEUR, ID_ENTRETIEN, INTERNE, EXTERNE, MODE_PAIMENT, "
    "DATE_PAIMENT, NUM_CHEQUE, NUM_FACTURE, LETTRE_FACTURE, DATE_FACTURE, TYPE_VEHICULE, INT_EXT, "
    "NOM_ENTRETIEN_INTERNE, MAT_SERIE, (select NOM_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = "
    "ENTRETIEN.ID_ENTRETIEN ) from REPARATION order by DATE_BON_COMMANDE");

// Lines of the order bound to :P, ordered by TYPE_REP descending, with the catalogue label of each
// line's part as the last field.
const QString linesSql = QStringLiteral(
    "select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, QTE_PIECES, TVA_PIECES, "
    "MONTANT_HT_PIECES,UNITE_PIECES,TYPE_REP, MONTANT_TTC_PIECES, OBSERVATION_PIECES, (select LIB_PIECES "
    "from PIECES where PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES) from REPARATION_PIECES where "
    "ID_REPARATION = :P order by TYPE_REP desc");

} // namespace

// Each test opens a dataset the way the order list or the line list does, positions it on one row,
// and builds the dialog or editor on it.
class TestOrderModification : public QObject {
    Q_OBJECT

    std::unique_ptr<OrderFixture> f;
    // Members, so each dataset outlives the dialog built on it, which is a local of the test;
    // cleanup drops them.
    std::unique_ptr<da::Dataset> orders;
    std::unique_ptr<da::Dataset> lines;

    // Equal values, or both null whatever their types.
    static bool same(const QVariant& a, const QVariant& b) {
        // QVariant == on two nulls of different types can fail, and a null and an empty text must
        // stay different, so nulls are matched by isNull alone.
        return a.isNull() ? b.isNull() : (!b.isNull() && a == b);
    }
    QVariantHash storedOrder(int id) const {
        // Gives the row as a hash keyed by column name, which lets a whole row be compared at
        // once.
        return f->check->execute("select * from REPARATION where ID_REPARATION = :ID", {{"ID", id}});
    }
    QVariantHash storedLine(int id) const {
        return f->check->execute("select * from REPARATION_PIECES where ID_RP = :ID", {{"ID", id}});
    }
    // The dialog reads the dataset's current row, so the locate must succeed first; qFatal stops
    // the whole run rather than only this test.
    std::unique_ptr<TF_Modifier_Bon> openOrder(int id) {
        orders = std::make_unique<da::Dataset>(&f->connection(), "BON_SUIVI", orderListSql);
        orders->open();
        if (!orders->locate("ID_REPARATION", id))
            qFatal("no order %d", id);
        auto dialog = std::make_unique<TF_Modifier_Bon>(f->connection(), *orders);
        dialog->show();
        return dialog;
    }
    // The line's own order is read first, because the list is opened for one order at a time.
    std::unique_ptr<TF_Modifier_Operation_entretion2> openLine(int line) {
        const int order = storedLine(line).value("ID_REPARATION").toInt();
        lines = std::make_unique<da::Dataset>(&f->connection(), "Liste_operation", linesSql);
        lines->setParam("P", order);
        lines->open();
        if (!lines->locate("ID_RP", line))
            qFatal("no line %d", line);
        auto editor = std::make_unique<TF_Modifier_Operation_entretion2>(f->connection(), *lines);
        editor->show();
        return editor;
    }
    // Both amounts are written as price × quantity whatever the rate: at 100 × 1 and rate 19, HT
    // and TTC are both 100, which lets a test see whether the editor computes them again.
    int addLine(int order, const QString& label, double price, double quantity, int rate,
                const QString& unit) {
        const double amount = price * quantity;
        da::StoredProc(*f->check, "REPARATION_PIECES_INS")
            .set("ID_REPARATION", order)
            .set("ID_PIECES", 1)
            .set("LIB_PIECES", label)
            .set("PRIX_U_PIECES", price)
            .set("QTE_PIECES", quantity)
            .set("TVA_PIECES", rate)
            .set("MONTANT_HT_PIECES", amount)
            .set("MONTANT_TTC_PIECES", amount)
            .set("OBSERVATION_PIECES", "Côté gauche")
            .set("UNITE_PIECES", unit)
            .set("TYPE_REP", "Externe")
            .execute();
        // The new line is taken to be the one with the largest ID_RP.
        return f->check->scalar("select max(ID_RP) from REPARATION_PIECES").toInt();
    }
    template <typename T = QWidget> static T* box(QWidget* window, const QString& name) {
        return child<T>(window, name);
    }
    static void click(QWidget* window, const QString& button) {
        QTest::mouseClick(box<QPushButton>(window, button), Qt::LeftButton);
    }
    // A choice as the user makes it in the drop-down.
    static void pick(kit::LookupCombo* lookup, int key) {
        // The lists' keys are their first fields.
        for (int r = 0; r < lookup->count(); ++r) {
            if (lookup->dataset()->value(r, 0) == key) {
                lookup->setCurrentIndex(r);
                emit lookup->activated(r);
                return;
            }
        }
        // No row with that key: the run stops.
        qFatal("no entry %d", key);
    }

private slots:
    // Dialogs are not built here; each test opens the order or line it needs.
    void init() { f = std::make_unique<OrderFixture>(); }
    // The reference opener is set back to its empty default, because tests set it to lambdas that
    // capture their own locals by reference.
    void cleanup() {
        orders.reset();
        lines.reset();
        orders::setReferenceDialogOpener({});
        f.reset();
    }

    // An order saved as it was opened keeps every value; only the flags left null become "0"
    // and the unused repair type is cleared.
    void unchangedOrderIsWrittenBackAsItWas_data() {
        // Four sample orders with different mixes of type, flags, names and dates.
        QTest::addColumn<int>("order");
        QTest::newRow("interne, flags null") << 1;
        QTest::newRow("externe, invoiced") << 2;
        QTest::newRow("both sides") << 3;
        QTest::newRow("arabic names, empty dates") << 11;
    }
    // The update gives the order a repair type to be cleared and an amount with three decimals,
    // which must come back intact.
    void unchangedOrderIsWrittenBackAsItWas() {
        QFETCH(int, order);
        // Decimals beyond the two shown must survive the save.
        f->check->execute("update REPARATION set TYPE_REPARATION = 'ANCIEN', MONTANT_REPARATION = 47825.125 "
                          "where ID_REPARATION = :ID",
                          {{"ID", order}});
        // The row as stored, adjusted below to what a save without changes should leave.
        QVariantHash expected = storedOrder(order);
        // A box shows a null text as blank, and blank boxes are written as empty texts.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (it->isNull() && it->typeId() == QMetaType::QString)
                *it = QString("");
        // Only an empty or null INTERNE or EXTERNE is expected to come back as "0".
        for (const char* flag : {"INTERNE", "EXTERNE"})
            if (expected.value(flag).toString().isEmpty())
                expected.insert(flag, "0");
        // The old repair type is expected back as null.
        expected.insert("TYPE_REPARATION", QVariant());
        auto dialog = openOrder(order);
        // Every question the checks ask must offer Save, which the scripted dialogs take as the
        // default answer.
        click(dialog.get(), "B2");
        // The amount no longer matches the lines: the checks ask first, and their default saves.
        for (const ScriptedDialogs::Shown& shown : f->dialogs->shown())
            QVERIFY2(shown.buttons.testFlag(QMessageBox::Save), qPrintable(shown.text));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const QVariantHash after = storedOrder(order);
        // Only columns present before the save are compared, each with same.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(same(after.value(it.key()), it.value()),
                     qPrintable(it.key() + ": " + after.value(it.key()).toString() + " instead of " +
                                it.value().toString()));
    }

    // Order 3 has both types, so both panels show; its total 49250 appears with two decimals, next
    // to the words in E17.
    void boxesShowTheOrder() {
        auto dialog = openOrder(3);
        QWidget* d = dialog.get();
        QCOMPARE(d->windowTitle(), QString("MODIFIER LE BON DE REPARATION"));
        QCOMPARE(box<kit::TextBox>(d, "E1")->text(), QString("003/2025"));
        QCOMPARE(box<kit::ChoiceBox>(d, "E20")->text(), QString("interne et externe"));
        QVERIFY(box(d, "P1")->isVisible() && box(d, "P2")->isVisible());
        QCOMPARE(box<kit::LookupCombo>(d, "E4")->text(), QString("Chargeuse-pelleteuse 428F"));
        QCOMPARE(box<QLineEdit>(d, "EditTypeVehicule")->text(), QString("L'Engin"));
        QCOMPARE(box<kit::LookupCombo>(d, "E6")->text(), QString("Ets Benaïssa Hydraulique"));
        QCOMPARE(box<kit::LookupCombo>(d, "E21")->text(), QString("Atelier Central"));
        // The sample states the order's total with VAT, which its words spell.
        QCOMPARE(box<kit::AmountBox>(d, "E9")->text(), kit::formatNumber(49250, "0.00"));
        QCOMPARE(box<kit::DateBox>(d, "E16")->date(), QDate(2025, 3, 27));
        QCOMPARE(box<kit::TextBox>(d, "E17")->text(),
                 QString("Quarante-neuf mille deux cent cinquante dinars"));
        QCOMPARE(box<kit::TextBox>(d, "E14")->text(), QString("Paiement à 60 jours"));
        // The vehicle and driver lists are not limited to the order's subdivision.
        QCOMPARE(box<kit::LookupCombo>(d, "E4")->count(), 8);
        QCOMPARE(box<kit::LookupCombo>(d, "E5")->count(), 6);
    }

    // Order 2 opens as externe, so only P2 shows; the select-all makes the typed text replace the
    // old type.
    void typeChangedToInterneDropsTheProvider() {
        auto dialog = openOrder(2);
        QWidget* d = dialog.get();
        QVERIFY(!box(d, "P1")->isVisible() && box(d, "P2")->isVisible());
        auto* type = box<kit::ChoiceBox>(d, "E20");
        type->setFocus();
        type->lineEdit()->selectAll();
        typeText(type, "interne");
        QVERIFY(box(d, "P1")->isVisible() && !box(d, "P2")->isVisible());
        pick(box<kit::LookupCombo>(d, "E21"), 2);
        click(d, "B2");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const QVariantHash after = storedOrder(2);
        QCOMPARE(after.value("INT_EXT").toString(), QString("interne"));
        // The dropped provider comes back as 0 or null, with an empty name that is not null.
        QCOMPARE(after.value("ID_ENTRETIEN").toInt(), 0);
        QVERIFY(!after.value("NOM_ENTRETIEN").isNull());
        QCOMPARE(after.value("NOM_ENTRETIEN").toString(), QString());
        QCOMPARE(after.value("ID_ENTRETIEN_INTERNE").toInt(), 2);
        QCOMPARE(after.value("NOM_ENTRETIEN_INTERNE").toString(), QString("Atelier Mécanique Est"));
    }

    // The dates cleared become null, the untouched order date keeps its value, and the words are
    // stored with their spaces, neither trimmed nor rebuilt from the amount.
    void clearedDatesAreNullAndTypedAmountsAreKept() {
        auto dialog = openOrder(3);
        QWidget* d = dialog.get();
        box<kit::DateBox>(d, "E16")->clear();
        box<kit::DateBox>(d, "E13")->clear();
        auto* words = box<kit::TextBox>(d, "E17");
        words->clear();
        words->setFocus();
        typeText(words, "  Mille deux cents dinars, zéro centime ");
        // The dot is read as the decimal separator, and the typed 1200.5 is stored rather than a
        // total worked out from the lines.
        box<kit::AmountBox>(d, "E9")->setText("1200.5"); // read in every locale
        click(d, "B2");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const QVariantHash after = storedOrder(3);
        QVERIFY(after.value("DATE_FACTURE").isNull());
        QVERIFY(after.value("DATE_PAIMENT").isNull());
        QCOMPARE(after.value("DATE_BON_COMMANDE").toDate(), QDate(2025, 3, 18));
        QCOMPARE(after.value("LETTRE_FACTURE").toString(),
                 QString("  Mille deux cents dinars, zéro centime "));
        QCOMPARE(after.value("MONTANT_REPARATION").toDouble(), 1200.5);
    }

    // Another vehicle and another driver now bear the names the order copied: the order's own
    // entries are kept, whichever comes first in the lists.
    void theOrdersOwnEntryAmongSameNames() {
        // Vehicle 20 and driver 20 take names already used by other entries; order 2 then points
        // at them.
        f->check->execute(
            "insert into VEHICULE (ID_VEHICULE, IMATRTICULE_VEHICULE, NOM_VEHICULE, TYPE_VEHICULE, "
            "MAT_SERIE, ID_SUBDIVISION) values (20, '07777-312-19', 'Camion benne 19 T', "
            "'Le Tracteur', 'Immatricule', 2)");
        f->check->execute("insert into CHAUFFEUR (ID_CHAUFFEUR, ID_SUBDIVISION, NOM_CHAUFFEUR) "
                          "values (20, 2, 'Rachid HAMIDI')");
        f->check->execute("update REPARATION set ID_VEHICULE = 20, IMATRTICULE_VEHICULE = '07777-312-19', "
                          "TYPE_VEHICULE = 'Le Tracteur', ID_CHAUFFEUR = 20 where ID_REPARATION = 2");
        auto dialog = openOrder(2);
        QWidget* d = dialog.get();
        // The boxes select by the stored ids, 20, and not by the first entry with the same name.
        QCOMPARE(box<kit::LookupCombo>(d, "E4")->keyValue().toInt(), 20);
        QCOMPARE(box<kit::LookupCombo>(d, "E5")->keyValue().toInt(), 20);
        QCOMPARE(box<QLineEdit>(d, "EditTypeVehicule")->text(), QString("Le Tracteur"));
        click(d, "B2");
        const QVariantHash after = storedOrder(2);
        QCOMPARE(after.value("ID_VEHICULE").toInt(), 20);
        QCOMPARE(after.value("IMATRTICULE_VEHICULE").toString(), QString("07777-312-19"));
        QCOMPARE(after.value("TYPE_VEHICULE").toString(), QString("Le Tracteur"));
        QCOMPARE(after.value("ID_CHAUFFEUR").toInt(), 20);
    }

    // The vehicle and the provider changed names since the order was entered: the boxes stay
    // empty and the order keeps what it holds, until the user chooses another entry.
    void aNameNoLongerListedKeepsTheStoredEntry() {
        // After these renames, no entry in E4 or E6 bears the names order 2 holds.
        f->check->execute(
            "update VEHICULE set NOM_VEHICULE = 'Camion benne (réformé)' where ID_VEHICULE = 3");
        f->check->execute("update ENTRETIEN set NOM_ENTRETIEN = 'Garage El Amel' where ID_ENTRETIEN = 1");
        const QVariantHash before = storedOrder(2);
        auto dialog = openOrder(2);
        QWidget* d = dialog.get();
        auto* vehicle = box<kit::LookupCombo>(d, "E4");
        QVERIFY(vehicle->isEmpty());
        QVERIFY(box<kit::LookupCombo>(d, "E6")->isEmpty());
        // The empty vehicle box shows the stored name as its placeholder.
        QCOMPARE(vehicle->placeholderText(), QString("Camion benne 19 T"));
        click(d, "B2");
        QVERIFY(f->dialogs->messages().isEmpty()); // the kept provider answers the check
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVariantHash after = storedOrder(2);
        // Saving with the boxes empty writes back the stored vehicle and provider values
        // unchanged.
        for (const char* column : {"ID_VEHICULE", "NOM_VEHICULE", "IMATRTICULE_VEHICULE", "TYPE_VEHICULE",
                                   "MAT_SERIE", "ID_ENTRETIEN", "NOM_ENTRETIEN"})
            QVERIFY2(after.value(column) == before.value(column), column);

        // A second round, opened on the saved row: a vehicle picked by the user replaces all its
        // copied values, while the provider untouched keeps its id.
        dialog = openOrder(2);
        pick(box<kit::LookupCombo>(dialog.get(), "E4"), 1);
        click(dialog.get(), "B2");
        after = storedOrder(2);
        QCOMPARE(after.value("ID_VEHICULE").toInt(), 1);
        QCOMPARE(after.value("NOM_VEHICULE").toString(), QString("Renault Kangoo"));
        QCOMPARE(after.value("IMATRTICULE_VEHICULE").toString(), QString("01234-114-19"));
        QCOMPARE(after.value("ID_ENTRETIEN").toInt(), 1);
    }

    // Order 1 is set to externe and order 2 to interne, each without the list that type needs.
    void checksKeepTheDialogOpen_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("externe without provider") << 1 << "externe"
                                                  << "Sélectionnez l'Entretien externe"
                                                  << "E6";
        QTest::newRow("interne without workshop") << 2 << "interne"
                                                  << "Sélectionnez l'Entretien interne"
                                                  << "E21";
        QTest::newRow("both, workshop missing") << 2 << "interne et externe"
                                                << "Sélectionnez l'Entretien interne"
                                                << "E21";
    }
    // The window must be active, since the test checks where the focus lands after a refused
    // check.
    void checksKeepTheDialogOpen() {
        QFETCH(int, order);
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        const QVariantHash before = storedOrder(order);
        auto dialog = openOrder(order);
        QWidget* d = dialog.get();
        QVERIFY(QTest::qWaitForWindowActive(d));
        box<kit::ChoiceBox>(d, "E20")->setText(type);
        // The words typed in E17 must still be there after the refusal.
        box<kit::TextBox>(d, "E17")->setText("Cent dinars");
        click(d, "B2");
        QCOMPARE(f->dialogs->messages(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QVERIFY(d->isVisible());
        QCOMPARE(box<kit::TextBox>(d, "E17")->text(), QString("Cent dinars"));
        // Comparing whole rows proves that the refused check wrote nothing.
        QCOMPARE(storedOrder(order), before);
    }

    void aRefusedWriteKeepsTheDialogAsTyped() {
        f->check->execute("CREATE EXCEPTION BON_REFUSE 'Bon verrouillé'");
        // This trigger makes every update of REPARATION raise the exception.
        f->check->execute(
            "CREATE TRIGGER REFUSE_BON FOR REPARATION BEFORE UPDATE AS BEGIN EXCEPTION BON_REFUSE; END");
        const QVariantHash before = storedOrder(3);
        auto dialog = openOrder(3);
        QWidget* d = dialog.get();
        box<kit::TextBox>(d, "E17")->setText("Tapé à la main");
        click(d, "B2");
        // The checks' question on the words typed (saved by its default), then the refusal.
        QCOMPARE(f->dialogs->messages().size(), 2);
        QVERIFY(f->dialogs->shown().first().buttons.testFlag(QMessageBox::Save));
        QVERIFY(f->dialogs->lastMessage().contains("Bon verrouillé"));
        QVERIFY(d->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(box<kit::TextBox>(d, "E17")->text(), QString("Tapé à la main"));
        QCOMPARE(storedOrder(3), before);

        // Without the trigger the same open dialog saves on a second click.
        f->check->execute("DROP TRIGGER REFUSE_BON");
        click(d, "B2");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(storedOrder(3).value("LETTRE_FACTURE").toString(), QString("Tapé à la main"));
        // After a successful write, save returns false.
        QVERIFY(!dialog->save()); // written once: a late second "Valider" does nothing
    }

    // The order disappears while its dialog is open: saving shows one message, keeps the dialog
    // open and does not write the row back.
    void anOrderDeletedMeanwhileIsNotReportedAsSaved() {
        auto dialog = openOrder(5);
        f->check->execute("delete from REPARATION_PIECES where ID_REPARATION = 5");
        f->check->execute("delete from REPARATION where ID_REPARATION = 5");
        click(dialog.get(), "B2");
        QCOMPARE(f->dialogs->messages(), QStringList{"Ce bon de réparation n'existe plus."});
        QVERIFY(dialog->isVisible());
        QCOMPARE(f->count("select count(*) from REPARATION where ID_REPARATION = 5"), 0);
    }

    // Same limits as on the entry screen, for the three boxes this dialog checks.
    void textBoxesHoldNoMoreThanTheirColumns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length");
        QTest::newRow("N°") << "E1" << 20;
        QTest::newRow("En lettre") << "E17" << 200;
        QTest::newRow("lower Observation") << "E14" << 30;
    }
    void textBoxesHoldNoMoreThanTheirColumns() {
        QFETCH(QString, name);
        QFETCH(int, length);
        auto dialog = openOrder(3);
        auto* edit = box<kit::TextBox>(dialog.get(), name);
        // Cleared first, since the box already holds the order's text.
        edit->clear();
        edit->setFocus();
        typeText(edit, QString(length + 5, QChar(u'é')));
        QCOMPARE(edit->text().size(), length);
        click(dialog.get(), "B2");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // Enter walks from E7 to E14 one box at a time; in E14 it goes no further, saves nothing and
    // leaves the dialog open.
    void enterMovesAlongTheChainAndStopsAtTheLowerObservation() {
        const QVariantHash before = storedOrder(3);
        auto dialog = openOrder(3);
        QWidget* d = dialog.get();
        QVERIFY(QTest::qWaitForWindowActive(d));
        box(d, "E7")->setFocus();
        for (const char* next : {"E8", "E9", "E10", "E11", "E15", "E16", "E17", "E12", "E13", "E14"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("E14"));
        QCOMPARE(storedOrder(3), before);
    }

    // Order 1's number is not a plain whole number, and it is shown and written back as the text
    // it was.
    void aNumberThatIsNoWholeNumberIsKeptAsText() {
        auto dialog = openOrder(1);
        QCOMPARE(box<kit::TextBox>(dialog.get(), "E1")->text(), QString("001/2025"));
        click(dialog.get(), "B2");
        QCOMPARE(storedOrder(1).value("NUM_REPARATION").toString(), QString("001/2025"));
    }

    // Each plus button must open exactly one reference screen, that of its table.
    void plusButtonsOpenTheirReferenceScreens_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("table");
        QTest::newRow("subdivisions") << "C1" << int(orders::ReferenceTable::Subdivisions);
        QTest::newRow("vehicles") << "C2" << int(orders::ReferenceTable::Vehicles);
        QTest::newRow("drivers") << "cxButton3" << int(orders::ReferenceTable::Drivers);
        QTest::newRow("workshops") << "cxButton1" << int(orders::ReferenceTable::Workshops);
        QTest::newRow("providers") << "cxButton2" << int(orders::ReferenceTable::Providers);
    }
    void plusButtonsOpenTheirReferenceScreens() {
        QFETCH(QString, button);
        QFETCH(int, table);
        QList<int> opened;
        // The opener records which table was asked for and inserts workshop 30, so after the
        // workshops screen the E21 list must be read again.
        orders::setReferenceDialogOpener([&](orders::ReferenceTable which, da::Connection&, QWidget*) {
            opened << int(which);
            f->check->execute("insert into ENTRETIEN_INTERNE (ID_ENTRETIEN_INTERNE, NOM_ENTRETIEN_INTERNE) "
                              "values (30, 'Atelier Sud')");
        });
        auto dialog = openOrder(3);
        auto* workshop = box<kit::LookupCombo>(dialog.get(), "E21");
        click(dialog.get(), button);
        QCOMPARE(opened, QList<int>{table});
        // With the list read again: 3 workshops, and the order's choice still shown.
        if (table == int(orders::ReferenceTable::Workshops)) {
            QCOMPARE(workshop->count(), 3);
            QCOMPARE(workshop->text(), QString("Atelier Central")); // the choice stays
        }
    }

    // ---- one line ---------------------------------------------------------------------------

    void aLineIsWrittenWithItsAmountsComputedAgain_data() {
        // At rate 0, 50 × 3 = 150 before and after tax; at rate 19, 100 × 2 = 200 and 200 × 1.19 =
        // 238.
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("beforeTax");
        QTest::addColumn<double>("withTax");
        QTest::newRow("rate 0") << 0 << 50.0 << "3" << 150.0 << 150.0;
        QTest::newRow("rate 19") << 19 << 100.0 << "2" << 200.0 << 238.0;
    }
    void aLineIsWrittenWithItsAmountsComputedAgain() {
        QFETCH(int, rate);
        QFETCH(double, price);
        QFETCH(QString, quantity);
        QFETCH(double, beforeTax);
        QFETCH(double, withTax);
        // Quantity 1, so both stored amounts equal the price, even at rate 19.
        const int line = addLine(4, "Pneu 195/65 R15", price, 1, rate, "P");
        auto editor = openLine(line);
        QWidget* e = editor.get();
        QCOMPARE(e->windowTitle(), QString("Modifier l'Opération 2"));
        QVERIFY(QTest::qWaitForWindowActive(e));
        // The editor opens with the cursor in E3.
        QCOMPARE(QApplication::focusWidget(), box(e, "E3"));
        auto* amount = box<kit::AmountBox>(e, "E10");
        QCOMPARE(amount->text(), kit::formatNumber(price, "0.00"));
        auto* quantityBox = box<QLineEdit>(e, "E3");
        quantityBox->selectAll();
        typeText(quantityBox, quantity);
        // E10 keeps the stored amount while the quantity is typed; the amounts are worked out
        // again only when the line is saved.
        QCOMPARE(amount->text(), kit::formatNumber(price, "0.00")); // the stored amount, not followed
        click(e, "cxButton2");
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        const QVariantHash after = storedLine(line);
        QCOMPARE(after.value("QTE_PIECES").toDouble(), quantity.toDouble());
        QCOMPARE(after.value("MONTANT_HT_PIECES").toDouble(), beforeTax);
        QCOMPARE(after.value("MONTANT_TTC_PIECES").toDouble(), withTax);
        QCOMPARE(after.value("TVA_PIECES").toInt(), rate);
        QCOMPARE(after.value("LIB_PIECES").toString(), QString("Pneu 195/65 R15"));
        QCOMPARE(after.value("OBSERVATION_PIECES").toString(), QString("Côté gauche"));
        QCOMPARE(after.value("TYPE_REP").toString(), QString("Externe"));
        QCOMPARE(after.value("ID_REPARATION").toInt(), 4);
    }

    // A sample line with a quantity of 6.5 and whole amounts: saved untouched, nothing changes.
    void anUntouchedLineKeepsItsValues() {
        const int line =
            f->check
                ->scalar("select ID_RP from REPARATION_PIECES where ID_REPARATION = 10 and QTE_PIECES = 6.5")
                .toInt();
        f->check->execute("update REPARATION_PIECES set PRIX_U_PIECES = 650.125 where ID_RP = :ID",
                          {{"ID", line}});
        const QVariantHash before = storedLine(line);
        auto editor = openLine(line);
        click(editor.get(), "cxButton2");
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        const QVariantHash after = storedLine(line);
        for (const char* column : {"QTE_PIECES", "PRIX_U_PIECES", "LIB_PIECES", "ID_PIECES", "UNITE_PIECES",
                                   "TYPE_REP", "TVA_PIECES", "OBSERVATION_PIECES"})
            QVERIFY2(after.value(column) == before.value(column), column);
        QCOMPARE(after.value("MONTANT_HT_PIECES").toDouble(), 650.125 * 6.5);
    }

    // The search is waited on before validating, since the choice needs rows to pick from.
    void changingTheProductKeepsThePrice() {
        const int line = addLine(4, "Pneu 195/65 R15", 50, 2, 0, "P");
        auto editor = openLine(line);
        QWidget* e = editor.get();
        whenModal<TF_Choix_Operation_entretion_Liste>([](TF_Choix_Operation_entretion_Liste* picking) {
            picking->searchBox()->setText("batterie");
            waitForRows(picking->search());
            picking->validateChoice();
        });
        click(e, "cxButton1");
        QCOMPARE(box<QLineEdit>(e, "E66")->text(), QString("Batterie 12V 100Ah"));
        QCOMPARE(box<kit::ChoiceBox>(e, "E7")->text(), QString("U"));
        click(e, "cxButton2");
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        const QVariantHash after = storedLine(line);
        // The part, label and unit come from the new choice; price 50 and quantity 2 are kept, so
        // the amount stays 100.
        QCOMPARE(after.value("ID_PIECES").toInt(), 13);
        QCOMPARE(after.value("LIB_PIECES").toString(), QString("Batterie 12V 100Ah"));
        QCOMPARE(after.value("UNITE_PIECES").toString(), QString("U"));
        QCOMPARE(after.value("PRIX_U_PIECES").toDouble(), 50.0);
        QCOMPARE(after.value("QTE_PIECES").toDouble(), 2.0);
        QCOMPARE(after.value("MONTANT_TTC_PIECES").toDouble(), 100.0);
    }

    // Rejecting the picking leaves both the label and the unit as they were.
    void aCancelledProductChoiceChangesNothing() {
        const int line = addLine(4, "Pneu 195/65 R15", 50, 2, 0, "P");
        auto editor = openLine(line);
        whenModal<TF_Choix_Operation_entretion_Liste>(
            [](TF_Choix_Operation_entretion_Liste* picking) { picking->reject(); });
        click(editor.get(), "cxButton1");
        QCOMPARE(box<QLineEdit>(editor.get(), "E66")->text(), QString("Pneu 195/65 R15"));
        QCOMPARE(box<kit::ChoiceBox>(editor.get(), "E7")->text(), QString("P"));
    }

    // One box is emptied per row; each gives its own message.
    void lineChecksKeepTheEditorOpen_data() {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity") << "E3"
                                  << "Entrer la Quantité";
        QTest::newRow("price") << "E4"
                               << "Entrer le Prix";
        QTest::newRow("designation") << "E66"
                                     << "Sélectionnez l'Operation";
    }
    // A refused line leaves a single message, the editor open and the stored line unchanged.
    void lineChecksKeepTheEditorOpen() {
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        const int line = addLine(4, "Pneu 195/65 R15", 50, 2, 0, "P");
        const QVariantHash before = storedLine(line);
        auto editor = openLine(line);
        box<QLineEdit>(editor.get(), emptied)->clear();
        click(editor.get(), "cxButton2");
        QCOMPARE(f->dialogs->messages(), QStringList{message});
        QVERIFY(editor->isVisible());
        QCOMPARE(storedLine(line), before);
    }

    void aRefusedLineKeepsTheEditorAsTyped() {
        const int line = addLine(4, "Pneu 195/65 R15", 50, 2, 0, "P");
        f->check->execute("CREATE EXCEPTION LIGNE_REFUSEE 'Ligne verrouillée'");
        // This trigger makes every update of REPARATION_PIECES fail.
        f->check->execute("CREATE TRIGGER REFUSE_LIGNE FOR REPARATION_PIECES BEFORE UPDATE AS BEGIN "
                          "EXCEPTION LIGNE_REFUSEE; END");
        const QVariantHash before = storedLine(line);
        auto editor = openLine(line);
        box<QLineEdit>(editor.get(), "E3")->setText("7");
        click(editor.get(), "cxButton2");
        QVERIFY(f->dialogs->lastMessage().contains("Ligne verrouillée"));
        QVERIFY(editor->isVisible());
        QCOMPARE(box<QLineEdit>(editor.get(), "E3")->text(), QString("7"));
        QCOMPARE(storedLine(line), before);
    }

    // Enter walks E3, E7, E8, E4 and the save button; Enter on the button saves, and 50 × 4 at
    // rate 0 gives 200.
    void enterWalksTheEditorToValider() {
        const int line = addLine(4, "Pneu 195/65 R15", 50, 1, 0, "P");
        auto editor = openLine(line);
        QWidget* e = editor.get();
        QVERIFY(QTest::qWaitForWindowActive(e));
        box<QLineEdit>(e, "E3")->setText("4");
        for (const char* next : {"E7", "E8", "E4", "cxButton2"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        QCOMPARE(storedLine(line).value("MONTANT_TTC_PIECES").toDouble(), 200.0);
    }

    void libraryOpensThePartsCatalogue() {
        QList<int> opened;
        // The opener only records the table, so nothing opens.
        orders::setReferenceDialogOpener(
            [&](orders::ReferenceTable which, da::Connection&, QWidget*) { opened << int(which); });
        auto editor = openLine(addLine(4, "Pneu", 50, 2, 0, "P"));
        click(editor.get(), "cxButton7");
        QCOMPARE(opened, QList<int>{int(orders::ReferenceTable::Parts)});
    }
};

// QTEST_MAIN provides main(); the .moc include is needed for the Q_OBJECT class declared in this
// .cpp.
QTEST_MAIN(TestOrderModification)
#include "tst_order_modification.moc"
