// The road of one repair order through the main window: the tile, the header, "Valider", two
// lines picked in the picking window, one removed, "Nouvelle Maintenance", "Retour", and the
// rows that reach the database.
#include "../report/ReportTestKit.h"
#include "KeyInput.h"
#include "core/DeletionPassword.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "kit/NumberFormat.h"
#include "kit/TileMenu.h"
#include "orders/OrderDocuments.h"
#include "orders/PartSearch.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "orders/U_Modifier_Bon.h"
#include "orders/U_Modifier_Operation_entretion.h"
#include "orders/U_Modifier_Operation_entretion2.h"
#include "shell/ScreenOpeners.h"
#include "shell/ShellFixture.h"

#include <QCheckBox>

class TestOrderRoad : public QObject, public ShellFixture {
    Q_OBJECT

    static void press(QWidget* box, Qt::Key key = Qt::Key_Return) { QTest::keyClick(box, key); }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static QString focusedName() { return focused() ? focused()->objectName() : QString(); }
    static bool waitForRows(TF_Choix_Operation_entretion* window) {
        return QTest::qWaitFor([window] { return !window->search()->isPending(); }, 10000);
    }

private slots:
    void init() {
        setUpSite();
        registerScreenOpeners();
    }
    void cleanup() {
        ScreenOpeners::clear();
        tearDownSite();
    }

    // Drives one order from the tile to the database and then hands it to the register part, so
    // both halves share the site, the main window and the queued dialog answers.
    void oneOrderWithItsLines() {
        startWithFolder();
        // Only the repair-order tile is enabled, so the click below can open nothing but that
        // screen.
        main->enableEntries({"dxTileControl2Item4"});
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        // Clicking the tile embeds the order screen in the main window and hides the panel and the
        // tile control, which the next checks confirm.
        QTest::mouseClick(child<QWidget>(main.get(), "dxTileControl2Item4"), Qt::LeftButton);
        auto* screen = main->findChild<TF_Bon_Suivi_Auto*>("TF_Bon_Suivi_Auto");
        QVERIFY(screen && screen->isVisible());
        QVERIFY(!main->Panel1->isVisible());
        QVERIFY(!main->dxTileControl2->isVisible());

        // B1 starts a new order and puts focus on E1. Each Enter then moves focus to the next
        // header box, which the focus-name checks follow step by step.
        QTest::mouseClick(child<QPushButton>(screen, "B1"), Qt::LeftButton);
        QCOMPARE(focusedName(), QString("E1"));
        typeText(focused(), "0007/2024");
        press(focused());
        QCOMPARE(focusedName(), QString("E3"));
        press(focused(), Qt::Key_Down); // the first subdivision
        press(focused());
        QCOMPARE(focusedName(), QString("E4"));
        // Two Down presses choose the second vehicle of the chosen subdivision. The stored header
        // later expects ID_VEHICULE 3 and its name, so the list position and the key are not the
        // same number.
        press(focused(), Qt::Key_Down);
        press(focused(), Qt::Key_Down); // its second vehicle
        press(focused());
        // One Down on the driver box; the stored header later expects ID_CHAUFFEUR 1.
        press(focused(), Qt::Key_Down);
        // The choice box is filled by typing its text. Focus is then set directly on the later
        // boxes, skipping any box in between.
        auto* type = child<kit::ChoiceBox>(screen, "E20");
        type->setFocus();
        typeText(type, "externe");
        // Enter from E5 leads to E6, where one Down picks the first entry; the stored header later
        // expects ID_ENTRETIEN 1 and ID_ENTRETIEN_INTERNE 0.
        child<QWidget>(screen, "E5")->setFocus();
        press(focused());
        QCOMPARE(focusedName(), QString("E6"));
        press(focused(), Qt::Key_Down);
        // The three texts typed here come back as NUM_BON_COMMANDE, NUM_FACTURE and NUM_CHEQUE.
        // DATE_BON_COMMANDE is stored as today, and DATE_FACTURE stays null because no invoice
        // date is entered.
        child<QWidget>(screen, "E7")->setFocus();
        typeText(focused(), "BC-2024-07");
        child<QWidget>(screen, "E15")->setFocus();
        typeText(focused(), "F-33");
        child<QWidget>(screen, "E14")->setFocus();
        typeText(focused(), "Chèque 1187");

        // Enter in the last box runs "Valider", which opens the picking window.
        QStringList seen;
        // Stays at -1 if the handler leaves early, so a window that never got focus or search rows
        // fails the later compare with 2.
        int orderLinesSeen = -1;
        // The handler runs while the picking window's modal loop is active. Each early exit
        // rejects the window, so the Enter press further down always returns.
        whenModal<TF_Choix_Operation_entretion>([&](TF_Choix_Operation_entretion* w) {
            // Keys are only sent once the window has given focus to its search box, waiting two
            // seconds at most.
            if (!QTest::qWaitFor([w] { return QApplication::focusWidget() == w->searchBox(); }, 2000))
                return w->reject();
            seen << focusedName();
            // A line typed by hand, no part picked in the window yet.
            typeText(w->searchBox(), "Soudure châssis");
            // Tab leaves the search box and keeps its hand-typed text as the line's label; the
            // name of the box that gets focus is recorded in seen.
            press(w->searchBox(), Qt::Key_Tab);
            seen << focusedName();
            // Three Enters walk to the unit price and leave the quantity at 1, which the stored
            // QTE_PIECES of 1.0 confirms.
            press(focused());
            press(focused());
            press(focused());
            // Selecting the whole box first makes the typed 2000 replace its content instead of
            // being added to it.
            w->unitPrice()->selectAll();
            typeText(focused(), "2000");
            press(focused());
            typeText(focused(), "Atelier Benali");
            press(focused()); // Observation: "Valider"
            // After validation, focus comes back to the search box (cxTextEdit2), ready for the
            // next line.
            seen << focusedName();
            // A part picked from the catalogue.
            w->searchBox()->selectAll();
            // A partial text starts the catalogue search. Down reaches its first row, and Enter
            // picks it, which fills the search box with the part's full label.
            typeText(w->searchBox(), "huile mo");
            if (!waitForRows(w))
                return w->reject();
            // Down only reaches a row once waitForRows has seen the search finish; pressing it
            // earlier would act on an empty list.
            press(w->searchBox(), Qt::Key_Down);
            press(focused());
            seen << w->searchBox()->text() << focusedName();
            // Quantity 7 at 620 gives 4340 for this line. With the 2000 line, the screen total
            // checked later is 6340.
            w->quantity()->selectAll();
            typeText(focused(), "7");
            press(focused());
            press(focused());
            press(focused());
            w->unitPrice()->selectAll();
            typeText(focused(), "620");
            press(focused());
            press(focused());
            // The count is read before Escape closes the window, while both validated lines are in
            // the screen's lines model.
            orderLinesSeen = screen->lines()->count();
            press(w, Qt::Key_Escape);
        });
        // This Enter, in the last header box E14, runs "Valider" and opens the picking window, so
        // the handler above runs inside this call.
        press(focused());
        QCOMPARE(seen, (QStringList{"cxTextEdit2", "E3", "cxTextEdit2", "Huile moteur 15W40", "E3"}));
        QCOMPARE(orderLinesSeen, 2);
        // Not a single message box came up during the whole entry.
        QVERIFY(dialogs->messages().isEmpty());

        // Line entry: the lines and their total on screen, the stored amount still 0.
        const QVariant order = screen->currentOrderId();
        auto db = site->connect();
        // The header row is already stored at this point, as the newest REPARATION row.
        QCOMPARE(db->scalar("select max(ID_REPARATION) from REPARATION").toInt(), order.toInt());
        QCOMPARE(screen->lines()->count(), 2);
        auto* total = child<kit::AmountBox>(screen, "E9");
        // The screen shows 620 × 7 + 2000 = 6340 with two decimals, while MONTANT_REPARATION stays
        // at 0: adding lines does not write the header's amount.
        QCOMPARE(total->text(), kit::formatNumber(620.0 * 7 + 2000, "0.00"));
        QCOMPARE(
            db->scalar("select MONTANT_REPARATION from REPARATION where ID_REPARATION = :ID", {{"ID", order}})
                .toDouble(),
            0.0);

        // "Retirer une Piece" on the picked line, confirmed.
        QVERIFY(screen->lines()->locate("ID_PIECES", 4));
        // The answer is queued before the click, because the confirmation is modal and the click
        // only returns once it has been answered.
        dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>(screen, "cxButton4"), Qt::LeftButton);
        QCOMPARE(dialogs->lastMessage(), QString("Voulez vous supprimer L'Opération.........."));
        // Only the hand-typed line is left, so the total falls back to 2000.
        QCOMPARE(total->text(), kit::formatNumber(2000, "0.00"));

        // B5 ("Nouvelle Maintenance") puts the screen back into its waiting state and clears the
        // total. The stored order stays in the database, and B7 ("Retour") then closes the screen.
        QTest::mouseClick(child<QPushButton>(screen, "B5"), Qt::LeftButton);
        QCOMPARE(screen->state(), TF_Bon_Suivi_Auto::State::Waiting);
        QCOMPARE(total->text(), kit::formatNumber(0, "0.00"));
        QTest::mouseClick(child<QPushButton>(screen, "B7"), Qt::LeftButton);
        // The screen goes away asynchronously, so QTRY polls until the main window no longer holds
        // it.
        QTRY_VERIFY(main->findChild<TF_Bon_Suivi_Auto*>() == nullptr);
        QVERIFY(main->Panel1->isVisible());
        QVERIFY(main->dxTileControl2->isVisible());

        const QVariantHash header =
            db->execute("select * from REPARATION where ID_REPARATION = :ID", {{"ID", order}});
        QCOMPARE(header["NUM_REPARATION"].toString(), QString("0007/2024"));
        QCOMPARE(header["ID_SUBDIVISION"].toInt(), 1);
        QCOMPARE(header["ID_VEHICULE"].toInt(), 3);
        QCOMPARE(header["NOM_VEHICULE"].toString(), QString("Camion benne 19 T"));
        QCOMPARE(header["ID_CHAUFFEUR"].toInt(), 1);
        QCOMPARE(header["INT_EXT"].toString(), QString("externe"));
        QCOMPARE(header["ID_ENTRETIEN"].toInt(), 1);
        QCOMPARE(header["NOM_ENTRETIEN"].toString(), QString("SARL Garage El Amel"));
        QCOMPARE(header["ID_ENTRETIEN_INTERNE"].toInt(), 0);
        QCOMPARE(header["NUM_BON_COMMANDE"].toString(), QString("BC-2024-07"));
        QCOMPARE(header["DATE_BON_COMMANDE"].toDate(), QDate::currentDate());
        QCOMPARE(header["NUM_FACTURE"].toString(), QString("F-33"));
        QVERIFY(header["DATE_FACTURE"].isNull());
        QCOMPARE(header["NUM_CHEQUE"].toString(), QString("Chèque 1187"));
        // Still 0: nothing on the entry screen writes the lines' total into the header.
        QCOMPARE(header["MONTANT_REPARATION"].toDouble(), 0.0);

        const da::ResultSet lines =
            db->select("select ID_PIECES, LIB_PIECES, QTE_PIECES, PRIX_U_PIECES, MONTANT_HT_PIECES, "
                       "MONTANT_TTC_PIECES, UNITE_PIECES, TYPE_REP, OBSERVATION_PIECES "
                       "from REPARATION_PIECES where ID_REPARATION = :ID",
                       {{"ID", order}});
        // One line is left, the hand-typed one, with part 0. Quantity 1 at 2000 gives HT and TTC
        // both at 2000. UNITE_PIECES "P" and TYPE_REP "Interne" are set by the window, since
        // nothing was typed into those fields.
        QCOMPARE(lines.rows.size(), 1);
        const da::Row line = lines.rows.first();
        QCOMPARE(line[0].toInt(), 0);
        QCOMPARE(line[1].toString(), QString("Soudure châssis"));
        QCOMPARE(line[2].toDouble(), 1.0);
        QCOMPARE(line[3].toDouble(), 2000.0);
        QCOMPARE(line[4].toDouble(), 2000.0);
        QCOMPARE(line[5].toDouble(), 2000.0);
        QCOMPARE(line[6].toString(), QString("P"));
        QCOMPARE(line[7].toString(), QString("Interne"));
        QCOMPARE(line[8].toString(), QString("Atelier Benali"));

        // Continues on the same site and main window, so the register steps depend on everything
        // above.
        theOrderInTheRegister(order.toInt());
    }

private:
    // The same order found in the register, printed, changed, its lines added, edited and
    // removed, and finally deleted, as a user with every right does it.
    void theOrderInTheRegister(int order) {
        auto db = site->connect();
        // The user's key is read from UTILISATEUR so that setUser gets whatever key the site holds
        // for that user.
        const QString karim =
            db->scalar("select CLE_USER from UTILISATEUR where UTILISATEUR = 'KARIM'").toString();
        main->setUser("KARIM", karim);
        main->enableEntries({"dxTileControl2Item4", "dxTileControl2Item12"});
        // Tile 12 opens the order register inside the main window.
        QTest::mouseClick(child<QWidget>(main.get(), "dxTileControl2Item12"), Qt::LeftButton);
        auto* list = main->findChild<TF_Liste_Bon_Suivi*>();
        QVERIFY(list && list->isVisible());
        // cxButton13 loads the orders; the new order must be among them, with its single line.
        QTest::mouseClick(child<QAbstractButton>(list, "cxButton13"), Qt::LeftButton);
        QVERIFY(list->orders()->locate("ID_REPARATION", order));
        QCOMPARE(list->lines()->count(), 1);

        // Printed with prices: the order's line is on the page.
        site->addTemplateDatabase(); // the site's starting templates
        // prepare fails when the document can't be built. Once it succeeds, the first page must
        // carry the line's label.
        QVERIFY(list->documents().prepare(orders::OrderDocuments::Document::RepairWithPrices));
        QVERIFY(list->documents().report().pageCount() >= 1);
        QVERIFY(kit_test::pageTexts(list->documents().report().prepared().pages.front())
                    .join(' ')
                    .contains("Soudure châssis"));

        // The header changed: amount and amount in words typed in the modification dialog.
        bool saved = false;
        // The handler fills the dialog's boxes directly and saves through save(). Rejecting when
        // the save fails keeps the modal loop from hanging.
        whenModal<TF_Modifier_Bon>([&saved](TF_Modifier_Bon* dialog) {
            child<QLineEdit>(dialog, "E17")->setText("Deux mille dinars");
            child<QLineEdit>(dialog, "E9")->setText("2000");
            saved = dialog->save();
            if (!saved)
                dialog->reject();
        });
        // cxButton10 opens the modification dialog for the current order. Afterwards the same
        // order stays current and shows the amount in words.
        QTest::mouseClick(child<QAbstractButton>(list, "cxButton10"), Qt::LeftButton);
        QVERIFY(saved);
        QCOMPARE(list->orders()->field("ID_REPARATION").toInt(), order);
        QCOMPARE(list->orders()->text("LETTRE_FACTURE"), QString("Deux mille dinars"));
        // The header amount is now 2000, unlike the 0 left by the entry screen.
        QCOMPARE(
            db->scalar("select MONTANT_REPARATION from REPARATION where ID_REPARATION = :ID", {{"ID", order}})
                .toDouble(),
            2000.0);

        // A line added through the picking window.
        whenModal<TF_Modifier_Operation_entretion>([this](TF_Modifier_Operation_entretion* w) {
            typeText(w->searchBox(), "Peinture cabine");
            w->quantity()->setText("2");
            w->unitPrice()->setText("1500");
            w->validateLine();
            press(w, Qt::Key_Escape);
        });
        // cxButton5 opens the picking window for the current order. After it closes, the grid's
        // TTC summary is 2000 + 3000 = 5000.
        QTest::mouseClick(child<QAbstractButton>(list, "cxButton5"), Qt::LeftButton);
        QCOMPARE(list->lines()->count(), 2);
        QCOMPARE(child<kit::Grid>(list, "cxGrid2")->summaryText("MONTANT_TTC_PIECES"),
                 kit::formatNumber(2000 + 3000, "0.00"));

        // The first line edited: both amounts computed again.
        QVERIFY(list->lines()->locate("LIB_PIECES", "Soudure châssis"));
        saved = false;
        whenModal<TF_Modifier_Operation_entretion2>([&saved](TF_Modifier_Operation_entretion2* editor) {
            // Quantity 3 at 2000 gives 6000, so the order's TTC sum becomes 6000 + 3000 = 9000.
            child<QLineEdit>(editor, "E3")->setText("3");
            saved = editor->save();
            if (!saved)
                editor->reject();
        });
        QTest::mouseClick(child<QAbstractButton>(list, "cxButton8"), Qt::LeftButton);
        QVERIFY(saved);
        QCOMPARE(db->scalar("select sum(MONTANT_TTC_PIECES) from REPARATION_PIECES where ID_REPARATION = :ID",
                            {{"ID", order}})
                     .toDouble(),
                 6000.0 + 3000.0);

        // The order refused deletion while it has lines; then its lines removed one by one.
        child<QCheckBox>(list, "cxCheckBox1")->setChecked(true);
        // With lines still attached, the deletion of the order is refused with this message.
        QTest::mouseClick(child<QAbstractButton>(list, "cxButton3"), Qt::LeftButton);
        QCOMPARE(
            dialogs->lastMessage(),
            QString(
                "Vous devez d'abord supprimer les Articles liés avant de supprimer le Bon de reparation"));
        // Each line deletion asks for the deletion password and then for a confirmation, and both
        // are queued before the click. The count must drop by one each time; a failed compare ends
        // the helper, so the loop can't spin forever.
        while (list->lines()->count() > 0) {
            dialogs->answerInput(deletionPassword);
            dialogs->answer(QMessageBox::Yes);
            const int before = list->lines()->count();
            QTest::mouseClick(child<QAbstractButton>(list, "cxButton4"), Qt::LeftButton);
            QCOMPARE(list->lines()->count(), before - 1);
        }
        // With no lines left, the same button asks for confirmation and deletes the order. The
        // list model then drops the row, so find returns -1.
        dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(child<QAbstractButton>(list, "cxButton3"), Qt::LeftButton);
        QCOMPARE(dialogs->lastMessage(), QString("Voulez vous supprimer le Bon de Reparation"));
        QCOMPARE(
            db->scalar("select count(*) from REPARATION where ID_REPARATION = :ID", {{"ID", order}}).toInt(),
            0);
        QCOMPARE(list->orders()->find({{"ID_REPARATION", order}}), -1);

        // cxButton2 closes the register and gives the tile control back to the main window.
        QTest::mouseClick(child<QAbstractButton>(list, "cxButton2"), Qt::LeftButton);
        QTRY_VERIFY(main->findChild<TF_Liste_Bon_Suivi*>() == nullptr);
        QVERIFY(main->dxTileControl2->isVisible());
    }
};

QTEST_MAIN(TestOrderRoad)
#include "tst_order_road.moc"
