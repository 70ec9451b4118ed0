// What each reference screen has of its own: defaults kept through "Nouveau", capitals,
// columns that stay null, the required subdivision, the parts catalogue's family button.
#include "ScreenFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

using Mode = RecordMaintenanceScreen::Mode;

// Each slot builds its own ScreenFixture, opens a reference screen by its class name, drives it
// through the buttons named cxButton…, then reads the saved row back by column and key through the
// fixture. Edits made directly through f.check bypass the screen.
class TestReferenceScreens : public QObject {
    Q_OBJECT

private slots:
    // Three steps run in order on one screen: create a vehicle, create a second one to see which
    // fields "Nouveau" carries over, then modify and cancel.
    void vehicleKeepsTypeAndKindButResetsState() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_vehicule");
        f.click("cxButtonNouveau");
        // "Nouveau" puts "Active" in the state box before anything is typed. A later "Nouveau"
        // sets it back to "Active" even after a save with "Bloque".
        QCOMPARE(s->fieldText("BLOQUE_VEHICULE"), QString("Active"));
        f.type("NOM_VEHICULE", "Niveleuse 120K");
        f.type("TYPE_VEHICULE", "L'Engin");
        f.type("MAT_SERIE", "Numéro de serie");
        f.type("IMATRTICULE_VEHICULE", "cat-120k-000981");
        f.type("BLOQUE_VEHICULE", "Bloque");
        s->lookup("ID_SUBDIVISION")->selectByText("Annexe Est — Sétif");
        f.click("cxButtonValider");
        const int first = f.maxKey();
        // The registration is stored in capitals, so "cat-120k-000981" is read back as
        // "CAT-120K-000981".
        QCOMPARE(f.stored("IMATRTICULE_VEHICULE", first).toString(), QString("CAT-120K-000981"));
        QCOMPARE(f.stored("BLOQUE_VEHICULE", first).toString(), QString("Bloque"));
        // The subdivision is stored as its key, not its text. The test expects key 2 for "Annexe
        // Est — Sétif".
        QCOMPARE(f.stored("ID_SUBDIVISION", first).toInt(), 2);

        // The second vehicle: type and kind as for the first, state back to "Active",
        // subdivision to be chosen again.
        f.click("cxButtonNouveau");
        // Type and serial-number kind are carried over from the vehicle just saved. State,
        // subdivision and registration are not carried over.
        QCOMPARE(s->fieldText("TYPE_VEHICULE"), QString("L'Engin"));
        QCOMPARE(s->fieldText("MAT_SERIE"), QString("Numéro de serie"));
        QCOMPARE(s->fieldText("BLOQUE_VEHICULE"), QString("Active"));
        QVERIFY(s->lookup("ID_SUBDIVISION")->isEmpty());
        QCOMPARE(s->fieldText("IMATRTICULE_VEHICULE"), QString());
        f.type("NOM_VEHICULE", "Niveleuse 140K");
        s->lookup("ID_SUBDIVISION")->selectByText("Annexe Centrale");
        f.click("cxButtonValider");
        const int second = f.maxKey();
        QCOMPARE(f.stored("TYPE_VEHICULE", second).toString(), QString("L'Engin"));
        QCOMPARE(f.stored("MAT_SERIE", second).toString(), QString("Numéro de serie"));
        // The second vehicle is saved as "Active" even though the first one was saved as "Bloque".
        // This is the state reset, read back from the table.
        QCOMPARE(f.stored("BLOQUE_VEHICULE", second).toString(), QString("Active"));

        // "Annuler" keeps state, type and kind.
        f.click("cxButtonModifier");
        // The state is changed while modifying, then cancelled. After "Annuler" the screen still
        // shows the typed "Bloque", the type is kept, and the name and subdivision are blank.
        f.type("BLOQUE_VEHICULE", "Bloque");
        f.click("cxButtonAnnuler");
        QCOMPARE(s->fieldText("BLOQUE_VEHICULE"), QString("Bloque"));
        QCOMPARE(s->fieldText("TYPE_VEHICULE"), QString("L'Engin"));
        QCOMPARE(s->fieldText("NOM_VEHICULE"), QString());
        QVERIFY(s->lookup("ID_SUBDIVISION")->isEmpty());
    }

    void vehicleNeverGetsADriver() {
        ScreenFixture f;
        // The driver is set directly in the table, behind the screen's back, so the next save
        // through the screen shows that it clears the column.
        f.check->execute("update VEHICULE set ID_CHAUFFEUR = 3 where ID_VEHICULE = 1");
        RecordMaintenanceScreen* s = f.open("TF_vehicule");
        QVERIFY(f.list()->locate(f.key(), 1));
        f.click("cxButtonModifier");
        f.type("MARQUE_VEHICULE", "Renault Trucks");
        f.click("cxButtonValider");
        // Modifying only the make still leaves ID_CHAUFFEUR null, even though it held 3 before.
        QVERIFY(f.stored("ID_CHAUFFEUR", 1).isNull());
        f.click("cxButtonNouveau");
        f.type("NOM_VEHICULE", "Fourgon");
        // This fills the lookups left empty, so the subdivision check does not stop the save.
        f.chooseEmptyLookups();
        f.click("cxButtonValider");
        QVERIFY(f.stored("ID_CHAUFFEUR", f.maxKey()).isNull());
        Q_UNUSED(s);
    }

    void vehicleListShowsTheSubdivisionAndTheNumberOfEitherKind() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_vehicule");
        // Key 5 is expected to be a vehicle whose kind is "Numéro de serie".
        QVERIFY(f.list()->locate(f.key(), 5)); // a machine known by its serial number
        QCOMPARE(f.list()->text("LEB_SUBDIVISION"), QString("Annexe Centrale"));
        QCOMPARE(s->lookup("ID_SUBDIVISION")->text(), QString("Annexe Centrale"));
        QCOMPARE(s->fieldText("MAT_SERIE"), QString("Numéro de serie"));
        // Grid column 1 shows the serial number for this row.
        QCOMPARE(f.grid()->model()->displayText(f.list()->currentRow(), 1), QString("CAT0428FKRT01834"));
        // The footer under ID_VEHICULE shows the number of vehicles, which is 8 with the fixture
        // data.
        QCOMPARE(f.grid()->summaryText("ID_VEHICULE"), QString("8"));
        QVERIFY(f.grid()->isFilterRowVisible());
        // A width of 70 is expected for the state column.
        QCOMPARE(f.grid()->columnWidth("BLOQUE_VEHICULE"), 70);
    }

    // A vehicle or driver saved while its subdivision box shows nothing would land in
    // whatever subdivision the hidden list stands on: the screen asks for one instead.
    void subdivisionMustBeChosen_data() {
        // The same check runs on the vehicle screen and the driver screen. Each row names the
        // screen class and a text column to type into.
        QTest::addColumn<QString>("screenClass");
        QTest::addColumn<QString>("textColumn");
        QTest::newRow("vehicles") << "TF_vehicule"
                                  << "NOM_VEHICULE";
        QTest::newRow("drivers") << "TF_chauffeur"
                                 << "NOM_CHAUFFEUR";
    }
    // The test saves with the subdivision cleared, expects the refusal, then chooses one and saves
    // the same entry.
    void subdivisionMustBeChosen() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        const int before = f.count();
        f.click("cxButtonNouveau");
        f.type(textColumn, "Sans annexe");
        s->lookup("ID_SUBDIVISION")->clear();
        f.click("cxButtonValider");
        // There is exactly one message. The refused save shows the prompt once, and nothing else
        // is reported.
        QCOMPARE(f.dialogs->messages(), QStringList{"Sélectionnez l'Annexe"});
        // The row count is unchanged, so nothing was written.
        QCOMPARE(f.count(), before);
        // The screen stays in entry mode and puts the focus on the subdivision box. The text
        // already typed is kept, so the user only has to pick.
        QCOMPARE(s->mode(), Mode::Entering);
        QCOMPARE(QApplication::focusWidget(), s->field("ID_SUBDIVISION"));
        QCOMPARE(s->fieldText(textColumn), QString("Sans annexe"));
        // Once chosen, the same entry saves.
        s->lookup("ID_SUBDIVISION")->selectByText("Annexe Centrale");
        f.click("cxButtonValider");
        QCOMPARE(f.count(), before + 1);
        // "Annexe Centrale" is expected to be key 1.
        QCOMPARE(f.stored("ID_SUBDIVISION", f.maxKey()).toInt(), 1);
    }

    // The driver screen keeps the last subdivision for the next "Nouveau" and never fills its copy
    // column. The list reads the name from the subdivision table instead.
    void driverKeepsSubdivisionAndLeavesItsCopyNull() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_chauffeur");
        f.click("cxButtonNouveau");
        f.type("NOM_CHAUFFEUR", "Nabil AMRANI");
        f.type("TEL_CHAUFFEUR", "0550 aa 11");
        s->lookup("ID_SUBDIVISION")->selectByText("Annexe Ouest — Bordj Bou Arréridj");
        f.click("cxButtonValider");
        const int first = f.maxKey();
        // The phone number is stored in capitals. Only the letters change, so "0550 aa 11" becomes
        // "0550 AA 11".
        QCOMPARE(f.stored("TEL_CHAUFFEUR", first).toString(), QString("0550 AA 11"));
        // The driver's own copy of the subdivision name stays null. The list's LEB_SUBDIVISION
        // comes from somewhere else.
        QVERIFY(f.stored("LEB_SUBDIVISION_CHAUFFEUR", first).isNull());
        QCOMPARE(f.list()->text("LEB_SUBDIVISION"), QString("Annexe Ouest — Bordj Bou Arréridj"));

        f.click("cxButtonNouveau");
        // "Nouveau" keeps the subdivision just used, key 3, so the next driver saves without
        // choosing one again.
        QCOMPARE(s->lookup("ID_SUBDIVISION")->keyValue(), QVariant(3));
        f.type("NOM_CHAUFFEUR", "Karim SAADI");
        f.click("cxButtonValider");
        QCOMPARE(f.stored("ID_SUBDIVISION", f.maxKey()).toInt(), 3);
        f.click("cxButtonNouveau");
        // Starting a new entry and cancelling it leaves the kept subdivision at 3.
        f.click("cxButtonAnnuler");
        QCOMPARE(s->lookup("ID_SUBDIVISION")->keyValue(), QVariant(3));

        // Renaming the subdivision shows at once in the drivers' list.
        f.check->execute("update SUBDIVISION set LEB_SUBDIVISION = 'Annexe Ouest' where ID_SUBDIVISION = 3");
        f.list()->refresh();
        QVERIFY(f.list()->locate(f.key(), first));
        QCOMPARE(f.list()->text("LEB_SUBDIVISION"), QString("Annexe Ouest"));
        QVERIFY(f.stored("LEB_SUBDIVISION_CHAUFFEUR", first).isNull());
    }

    // Capitals apply to email and contact but not to the name. A blank entry must save empty
    // strings, not nulls.
    void subdivisionCapitalsAndBlankTexts() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_subdivision");
        f.click("cxButtonNouveau");
        f.type("LEB_SUBDIVISION", "Annexe Nord");
        f.type("EMAIL_SUBDIVISION", "nord@dtp-setif.dz");
        f.type("CONTACT_SUBDIVISION", "saïd");
        f.click("cxButtonValider");
        const int key = f.maxKey();
        // The name is saved as typed, with its lower case intact.
        QCOMPARE(f.stored("LEB_SUBDIVISION", key).toString(), QString("Annexe Nord")); // no capitals here
        QCOMPARE(f.stored("EMAIL_SUBDIVISION", key).toString(), QString("NORD@DTP-SETIF.DZ"));
        // Accented letters are capitalised too, so "saïd" becomes "SAÏD".
        QCOMPARE(f.stored("CONTACT_SUBDIVISION", key).toString(), QString("SAÏD"));

        // Every box blank: empty texts, not nulls.
        f.click("cxButtonNouveau");
        f.click("cxButtonValider");
        const int blank = f.maxKey();
        // A save with every box blank still adds exactly one row, the next key after the last one.
        QCOMPARE(blank, key + 1);
        // Every column the screen's description lists is checked. A failure names the column
        // through QVERIFY2.
        for (const reference::EntryField& field : s->description().fields) {
            const QVariant value = f.stored(field.column, blank);
            QVERIFY2(!value.isNull() && value.toString().isEmpty(), qPrintable(field.column));
        }
    }

    void subdivisionRenamedKeepsItsVehicles() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_subdivision");
        QVERIFY(f.list()->locate(f.key(), 1));
        f.click("cxButtonModifier");
        f.type("LEB_SUBDIVISION", "Annexe Centrale — Sétif");
        f.click("cxButtonValider");
        // After the rename, subdivision 1 still has its 3 vehicles, because vehicles point to it
        // by key.
        QCOMPARE(f.check->scalar("select count(*) from VEHICULE where ID_SUBDIVISION = 1").toInt(), 3);
        // The highest key stays 4, so the modification updated the row in place and created no new
        // one.
        QCOMPARE(f.check->scalar("select max(ID_SUBDIVISION) from SUBDIVISION").toInt(), 4);
        Q_UNUSED(s);
    }

    // On the provider screen, "Nouveau" clears name, address, phone and fax. It keeps activity,
    // register, tax and bank fields from the selected provider, and it does not move the
    // selection.
    void providerNewKeepsRegisterTaxAndBankFields() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_entretien");
        // Row 2 supplies the values that should survive "Nouveau". They are captured from the
        // boxes before the click.
        f.clickRow(2);
        QHash<QString, QString> kept;
        for (const char* column : {"ACTIVITE_ENTRETIEN", "RC_ENTRETIEN", "NIF_ENTRETIEN", "NIS_ENTRETIEN",
                                   "ART_ENTRETIEN", "NATURE_ENTRETIEN", "RIB_ENTRETIEN", "BANQUE_ENTRETIEN"})
            kept.insert(column, s->fieldText(column));
        const int selected = f.list()->currentRow();
        f.click("cxButtonNouveau");
        // The current row is the same before and after "Nouveau".
        QCOMPARE(f.list()->currentRow(), selected); // no move to the last row here
        for (const char* column : {"NOM_ENTRETIEN", "ADRESSE_ENTRETIEN", "TEL_ENTRETIEN", "FAX_ENTRETIEN"})
            QCOMPARE(s->fieldText(column), QString());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            QCOMPARE(s->fieldText(it.key()), it.value());
        f.type("NOM_ENTRETIEN", "SARL Vulcanisation du Centre");
        f.type("NIF_ENTRETIEN", "nif 0001");
        f.click("cxButtonValider");
        const int key = f.maxKey();
        // The NIF is stored in capitals. The bank fields were not retyped, so they are saved with
        // the values carried over.
        QCOMPARE(f.stored("NIF_ENTRETIEN", key).toString(), QString("NIF 0001"));
        QCOMPARE(f.stored("BANQUE_ENTRETIEN", key).toString(), kept.value("BANQUE_ENTRETIEN"));
        QCOMPARE(f.stored("RIB_ENTRETIEN", key).toString(), kept.value("RIB_ENTRETIEN"));
        // Unlike the vehicle list, this grid has no filter row and no footer.
        QVERIFY(!f.grid()->isFilterRowVisible());
        QVERIFY(!f.grid()->hasFooter());
    }

    // On the parts screen, "Nouveau" keeps family and unit. A part may be saved with no family at
    // all.
    void partsKeepFamilyAndUnitAndMayHaveNoFamily() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_Operation_entretion");
        f.click("cxButtonNouveau");
        // "Nouveau" puts the focus on the reference box first.
        QCOMPARE(QApplication::focusWidget(), s->field("REF_PIECES"));
        s->lookup("ID_FAMILLIE_PIECES")->selectByText("Électricité");
        f.type("UNITE_PIECES", "U");
        f.type("REF_PIECES", "AMP-H4");
        f.type("LIBELLE_PIECES", "Ampoule H4");
        f.click("cxButtonValider");
        // "Électricité" is expected to be family key 3.
        QCOMPARE(f.stored("ID_FAMILLIE_PIECES", f.maxKey()).toInt(), 3);

        f.click("cxButtonNouveau");
        QCOMPARE(s->fieldText("ID_FAMILLIE_PIECES"), QString("Électricité"));
        QCOMPARE(s->fieldText("UNITE_PIECES"), QString("U"));
        // The reference is cleared, so each new part needs its own reference. Family and unit are
        // carried over.
        QCOMPARE(s->fieldText("REF_PIECES"), QString());
        f.type("LIBELLE_PIECES", "Ampoule H7");
        f.click("cxButtonValider");
        QCOMPARE(f.stored("ID_FAMILLIE_PIECES", f.maxKey()).toInt(), 3);
        QCOMPARE(f.stored("UNITE_PIECES", f.maxKey()).toString(), QString("U"));
        QCOMPARE(f.list()->text("FAMILLIE_PIECES"), QString("Électricité"));

        // No family shown: no family saved, not the one the hidden list stands on.
        f.click("cxButtonNouveau");
        // Clearing the family is accepted without a message, unlike the subdivision, and saves a
        // null family.
        s->lookup("ID_FAMILLIE_PIECES")->clear();
        f.type("LIBELLE_PIECES", "Divers");
        f.click("cxButtonValider");
        QVERIFY(f.dialogs->messages().isEmpty());
        QVERIFY(f.stored("ID_FAMILLIE_PIECES", f.maxKey()).isNull());

        f.click("cxButtonModifier");
        // "Modifier" puts the focus on the label box, not on the reference box.
        QCOMPARE(QApplication::focusWidget(), s->field("LIBELLE_PIECES"));
    }

    // The family tool button opens the family screen as a modal window. A family added there must
    // show up in the parts lookup without losing the current choice.
    void familyButtonOpensFamiliesAndTheLookupReadsThemAgain() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_Operation_entretion");
        f.click("cxButtonNouveau");
        s->lookup("ID_FAMILLIE_PIECES")->selectByText("Freinage et liaison au sol");
        // The count taken before opening the family screen is used to check that the lookup
        // reloads its rows.
        const int familiesBefore = s->lookup("ID_FAMILLIE_PIECES")->count();

        QString seen;
        // The timer is queued before the click, so it runs once the modal family screen is
        // spinning events. It adds "Pneumatiques", saves it, and closes with "Fermer", which lets
        // the click below return.
        QTimer::singleShot(0, this, [&] {
            auto* families = qobject_cast<RecordMaintenanceScreen*>(QApplication::activeModalWidget());
            // If no modal screen is active, "seen" stays empty and the comparison below fails.
            if (!families)
                return;
            seen = families->objectName();
            families->findChild<QPushButton*>("cxButtonNouveau")->click();
            qobject_cast<QLineEdit*>(families->field("FAMILLIE_PIECES"))->setText("Pneumatiques");
            families->findChild<QPushButton*>("cxButtonValider")->click();
            families->findChild<QPushButton*>("cxButtonFermer")->click();
        });
        // The family button is a QToolButton found by its object name, so the mouse clicks it
        // directly rather than going through f.click.
        QTest::mouseClick(s->findChild<QToolButton*>("cxButtonFamille"), Qt::LeftButton);
        QCOMPARE(seen, QString("TF_famille"));
        kit::LookupCombo* family = s->lookup("ID_FAMILLIE_PIECES");
        // The lookup now holds one more row, so it reread the families after the family screen
        // closed.
        QCOMPARE(family->count(), familiesBefore + 1);
        // The reload does not change the selection; the family chosen before opening is still
        // shown.
        QCOMPARE(family->text(), QString("Freinage et liaison au sol")); // the choice stays
        QVERIFY(family->selectByText("Pneumatiques"));
        f.type("LIBELLE_PIECES", "Pneu 315/80 R22.5");
        f.click("cxButtonValider");
        // The stored family key equals the lookup's key for "Pneumatiques", and the list shows its
        // name.
        QCOMPARE(f.stored("ID_FAMILLIE_PIECES", f.maxKey()), family->keyValue());
        QCOMPARE(f.list()->text("FAMILLIE_PIECES"), QString("Pneumatiques"));
    }

    // The print button's caption is checked. It stays enabled in browsing and in entry mode.
    void printButtonWorksInEveryState() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_Operation_entretion");
        auto* print = s->findChild<QPushButton*>("cxButtonImprimer");
        QVERIFY(print);
        QCOMPARE(print->text(), QString("Liste des Pieces"));
        QVERIFY(print->isEnabled());
        f.click("cxButtonNouveau");
        // While entering it is still enabled and visible, unlike buttons that are swapped out by
        // mode.
        QVERIFY(print->isEnabled() && print->isVisible());
        // It shares a parent with "Supprimer", so it sits on the same button bar.
        QCOMPARE(print->parentWidget(), s->findChild<QPushButton*>("cxButtonSupprimer")->parentWidget());
    }

    // The check covers all seven reference screens, opened one after another in one fixture.
    void everyBoxHasItsCaptionAsBuddy() {
        ScreenFixture f;
        for (const char* screen : {"TF_vehicule", "TF_chauffeur", "TF_subdivision", "TF_entretien",
                                   "TF_entretien_interne", "TF_Operation_entretion", "TF_famille"}) {
            RecordMaintenanceScreen* s = f.open(screen);
            for (const reference::EntryField& field : s->description().fields) {
                QWidget* box = s->field(field.column);
                // Every box needs an accessible name, even one with no caption. A failure names
                // the column.
                QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(field.column));
                // Fields with an empty caption have no label to check, so only the accessible name
                // is required for them.
                if (field.caption.isEmpty())
                    continue;
                // Each caption is a QLabel named "Label_" followed by the column. Its buddy must
                // be the box itself, and its text must be exactly the caption from the
                // description.
                auto* label = s->findChild<QLabel*>("Label_" + field.column);
                QVERIFY2(label && label->buddy() == box, qPrintable(field.column));
                QCOMPARE(label->text(), field.caption);
            }
        }
    }
};

// QTEST_MAIN creates the application the screens need and runs every slot of the class, each with
// a fresh fixture.
QTEST_MAIN(TestReferenceScreens)
#include "tst_reference_screens.moc"
