// The behaviour that the seven reference screens share, run over each of them: states and
// buttons, new, modify, cancel, delete with its password and question, the list lock while
// entering, Enter order, column widths and a refusal by the database.
#include "ScreenFixture.h"
#include "kit/BoxNotice.h"
#include "kit/TextRule.h"

#include <QApplication>
#include <QClipboard>

using Mode = RecordMaintenanceScreen::Mode;

namespace {

const QStringList browsingWithRow{"cxButtonNouveau", "cxButtonModifier", "cxButtonFermer"};
const QStringList browsingEmpty{"cxButtonNouveau", "cxButtonFermer"};
const QStringList entering{"cxButtonValider", "cxButtonAnnuler"};

// The screens and, for each, a text box to type in (not turned to capitals, emptied by "Nouveau").
void addScreens() {
    QTest::addColumn<QString>("screenClass");
    QTest::addColumn<QString>("textColumn");
    QTest::newRow("vehicles") << "TF_vehicule"
                              << "NOM_VEHICULE";
    QTest::newRow("drivers") << "TF_chauffeur"
                             << "NOM_CHAUFFEUR";
    QTest::newRow("subdivisions") << "TF_subdivision"
                                  << "LEB_SUBDIVISION";
    QTest::newRow("providers") << "TF_entretien"
                               << "NOM_ENTRETIEN";
    QTest::newRow("workshops") << "TF_entretien_interne"
                               << "NOM_ENTRETIEN_INTERNE";
    QTest::newRow("parts") << "TF_Operation_entretion"
                           << "LIBELLE_PIECES";
    QTest::newRow("families") << "TF_famille"
                              << "FAMILLIE_PIECES";
}

} // namespace

class TestRecordMaintenance : public QObject {
    Q_OBJECT

private slots:
    void openingShowsTheFirstRowReadOnly_data() { addScreens(); }
    // Opening selects row 0 and fills the fields from it, with the fields disabled. The key goes
    // into the hidden EditId box. The screen gets a fixed size: its size equals the description's
    // size, and its minimum equals its maximum.
    void openingShowsTheFirstRowReadOnly() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        QCOMPARE(s->objectName(), screenClass);
        QCOMPARE(f.shownButtons(), browsingWithRow);
        // test() is 0 after opening and after "Nouveau", and becomes 1 after "Modifier". The
        // modify test shows that it stays 1 after the modification is saved.
        QCOMPARE(s->test(), 0);
        QCOMPARE(s->mode(), Mode::Browsing);
        QVERIFY(!s->field(textColumn)->isEnabled());
        // The hidden id is compared with the list's key turned to text, so a key of 7 must show as
        // "7".
        QCOMPARE(f.hiddenId(), f.list()->value(0, f.key()).toString());
        QCOMPARE(s->fieldText(textColumn), f.list()->value(0, textColumn).toString());
        // The list holds the whole table: its count equals f.count(), which is taken from the
        // database.
        QCOMPARE(f.list()->count(), f.count());
        QCOMPARE(f.grid()->view()->model()->headerData(0, Qt::Horizontal).toString(), QString("N°"));
        QVERIFY(s->findChild<QWidget*>("EditId")->isHidden());
        QCOMPARE(s->size(), s->description().size);
        QCOMPARE(s->minimumSize(), s->maximumSize());
    }

    void newRecordIsInsertedAndShown_data() { addScreens(); }
    // Covers the insert path. "Nouveau" empties and enables the fields, locks the grid and focuses
    // the first field for a new record. "Valider" writes the row, rereads the list and returns to
    // browsing on the new record.
    void newRecordIsInsertedAndShown() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        const int before = f.count();
        f.click("cxButtonNouveau");
        QCOMPARE(f.shownButtons(), entering);
        QCOMPARE(s->test(), 0);
        QCOMPARE(s->mode(), Mode::Entering);
        // While a new record is entered the grid is locked. The modify test below expects the
        // opposite while modifying.
        QVERIFY(f.grid()->isLocked());
        QVERIFY(s->field(textColumn)->isEnabled());
        QCOMPARE(f.hiddenId(), QString());
        QCOMPARE(s->fieldText(textColumn), QString());
        // Focus goes to the description's firstFieldOnNew. "Modifier" uses firstFieldOnModify
        // instead, so the two may name different fields.
        QCOMPARE(QApplication::focusWidget(), s->field(s->description().firstFieldOnNew));

        f.type(textColumn, "Élément d'essai n°1");
        // Lookup fields are never typed into here. Every save in these tests lets the fixture
        // settle them first, and the width test skips them.
        f.chooseEmptyLookups();
        f.click("cxButtonValider");
        // QVERIFY2 prints the last dialog text, so a save refused by the database shows its reason
        // instead of only a list mismatch.
        QVERIFY2(f.dialogs->messages().isEmpty(), qPrintable(f.dialogs->lastMessage()));
        QCOMPARE(f.count(), before + 1);
        // The new record is found as the table's largest key, so this relies on each insert
        // getting a key above all existing ones.
        const int newKey = f.maxKey();
        QCOMPARE(f.stored(textColumn, newKey).toString(), QString("Élément d'essai n°1"));
        // The list is read again and stands on the new record, which the fields show.
        QCOMPARE(f.list()->count(), before + 1);
        QCOMPARE(f.list()->field(f.key()).toInt(), newKey);
        // The grid's selected source row must match the list's current row, so the view and the
        // list agree on the new record.
        QCOMPARE(f.grid()->selectedSourceRow(), f.list()->currentRow());
        QCOMPARE(f.hiddenId(), QString::number(newKey));
        QCOMPARE(s->fieldText(textColumn), QString("Élément d'essai n°1"));
        QCOMPARE(f.shownButtons(), browsingWithRow);
        QCOMPARE(s->mode(), Mode::Browsing);
        QCOMPARE(s->test(), 0);
        QVERIFY(!f.grid()->isLocked());
        QVERIFY(!s->field(textColumn)->isEnabled());
    }

    void modifySavesTheSelectedRowAndStaysOnIt_data() { addScreens(); }
    // The last row is selected and then row 0, so the save must reach the row selected now and not
    // one loaded before it. The last row's stored text has to come out unchanged.
    void modifySavesTheSelectedRowAndStaysOnIt() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        const int last = f.list()->count() - 1;
        const QVariant lastKey = f.list()->value(last, f.key());
        const QVariant firstKey = f.list()->value(0, f.key());
        const QVariant lastBefore = f.stored(textColumn, lastKey);
        f.clickRow(last);
        f.clickRow(0);
        QCOMPARE(f.hiddenId(), firstKey.toString());
        f.click("cxButtonModifier");
        // Unlike "Nouveau", "Modifier" sets test() to 1 and leaves the grid unlocked.
        QCOMPARE(s->test(), 1);
        QCOMPARE(s->mode(), Mode::Modifying);
        QCOMPARE(f.shownButtons(), entering);
        QVERIFY(!f.grid()->isLocked());
        QCOMPARE(QApplication::focusWidget(), s->field(s->description().firstFieldOnModify));
        f.type(textColumn, "Nom changé");
        f.chooseEmptyLookups();
        f.click("cxButtonValider");
        QVERIFY2(f.dialogs->messages().isEmpty(), qPrintable(f.dialogs->lastMessage()));
        QCOMPARE(f.stored(textColumn, firstKey).toString(), QString("Nom changé"));
        QCOMPARE(f.stored(textColumn, lastKey), lastBefore);
        // Positioned on the updated row, which is not the last one.
        QCOMPARE(f.list()->field(f.key()), firstKey);
        QCOMPARE(f.hiddenId(), firstKey.toString());
        QCOMPARE(s->fieldText(textColumn), QString("Nom changé"));
        QCOMPARE(f.shownButtons(), browsingWithRow);
        QCOMPARE(s->test(), 1);
    }

    void cancelEmptiesTheFieldsAndTheRowCanBeShownAgain_data() { addScreens(); }
    // "Annuler" after "Nouveau" writes nothing. It shows no record: fields empty and disabled,
    // hidden id empty, focus on the grid view. Only "Nouveau" and "Fermer" remain until a row is
    // clicked again.
    void cancelEmptiesTheFieldsAndTheRowCanBeShownAgain() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        const int before = f.count();
        const int selected = f.list()->currentRow();
        f.click("cxButtonNouveau");
        f.type(textColumn, "Jamais enregistré");
        f.click("cxButtonAnnuler");
        QCOMPARE(f.count(), before);
        QCOMPARE(f.shownButtons(), browsingEmpty);
        QCOMPARE(s->mode(), Mode::Browsing);
        QCOMPARE(f.hiddenId(), QString());
        QCOMPARE(s->fieldText(textColumn), QString());
        QVERIFY(!s->field(textColumn)->isEnabled());
        QCOMPARE(QApplication::focusWidget(), f.grid()->view());
        // "Modifier" cannot work on nothing: it comes back when the row is clicked again.
        f.clickRow(f.list()->currentRow());
        QCOMPARE(f.shownButtons(), browsingWithRow);
        // Clicking the current row refills the hidden id and the fields from that same row.
        QCOMPARE(f.hiddenId(), f.list()->value(f.list()->currentRow(), f.key()).toString());
        QCOMPARE(s->fieldText(textColumn), f.list()->text(textColumn));

        // Cancelling a modification writes nothing either.
        const QVariant key = f.list()->field(f.key());
        const QVariant stored = f.stored(textColumn, key);
        f.click("cxButtonModifier");
        f.type(textColumn, "Modification abandonnée");
        f.click("cxButtonAnnuler");
        // The stored text is read before "Modifier" and compared after "Annuler", so a cancelled
        // modification must leave the database untouched.
        QCOMPARE(f.stored(textColumn, key), stored);
        Q_UNUSED(selected);
    }

    // There are five cases for each of the seven screens, 35 rows in all. "0" is the accepted
    // password, while "1" and an empty text are refused. A null QVariant means the input box is
    // cancelled. asked tells whether the yes/no question follows, answer is the button given to
    // it, and deleted whether the row goes.
    void deletionAsksPasswordThenQuestion_data() {
        QTest::addColumn<QString>("screenClass");
        QTest::addColumn<QVariant>("password"); // null: the box is cancelled
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        for (const char* screen : {"TF_vehicule", "TF_chauffeur", "TF_subdivision", "TF_entretien",
                                   "TF_entretien_interne", "TF_Operation_entretion", "TF_famille"}) {
            QTest::addRow("%s, right password, yes", screen)
                << screen << QVariant("0") << true << int(QMessageBox::Yes) << true;
            QTest::addRow("%s, right password, no", screen)
                << screen << QVariant("0") << true << int(QMessageBox::No) << false;
            // When the question is never asked, the answer 0 is not used.
            QTest::addRow("%s, wrong password", screen) << screen << QVariant("1") << false << 0 << false;
            QTest::addRow("%s, empty password", screen) << screen << QVariant("") << false << 0 << false;
            QTest::addRow("%s, cancelled", screen) << screen << QVariant() << false << 0 << false;
        }
    }
    void deletionAsksPasswordThenQuestion() {
        QFETCH(QString, screenClass);
        QFETCH(QVariant, password);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        // Delete the second row: the one selected in the list, not the first.
        f.clickRow(1);
        const QVariant key = f.list()->field(f.key());
        const int before = f.count();
        // The fixture's answers are queued before the click that raises the dialogs, one for the
        // password box and, when asked, one for the question.
        if (password.isNull())
            f.dialogs->cancelInput();
        else
            f.dialogs->answerInput(password.toString());
        if (asked)
            f.dialogs->answer(QMessageBox::StandardButton(answer));
        f.click("cxButtonSupprimer");

        // shown() lists every dialog in the order it appeared, so shown[0] is always the password
        // box and shown[1] the question.
        const auto& shown = f.dialogs->shown();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].kind, QString("input"));
        QCOMPARE(shown[0].title, s->description().deletionTitle);
        QCOMPARE(shown[0].text, QString("Mot de Passe"));
        QVERIFY(shown[0].options.masked);
        // Whether the password is wrong, empty or cancelled, the screen must stop silently,
        // without a second dialog.
        QCOMPARE(shown.size(), asked ? 2 : 1); // a wrong or cancelled password says nothing
        if (asked) {
            // endsWith is used because the question may follow a sentence counting the records
            // that use the one to delete.
            QVERIFY(shown[1].text.endsWith(s->description().deletionQuestion));
            QCOMPARE(shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
        }
        // The deletion is checked three ways: the table's row count, the key's absence from the
        // table, and find() on the reread list returning a negative row.
        QCOMPARE(f.count(), deleted ? before - 1 : before);
        QCOMPARE(f.stored(f.key(), key).isNull(), deleted);
        QCOMPARE(f.list()->find({{f.key(), key}}) < 0, deleted);
        // Whatever the password or the answer, the screen ends in Browsing.
        QCOMPARE(s->mode(), Mode::Browsing);
    }

    // The question tells how many records use the one to delete, counted in the database.
    void deletionQuestionCountsTheRecordsThatUseIt_data() {
        QTest::addColumn<QString>("screenClass");
        QTest::addColumn<QStringList>("uses"); // inserts that make records use key 1
        QTest::addColumn<QString>("said");     // before the question; empty: only the question
        // With no rows using key 1, the message is the question alone.
        QTest::newRow("subdivision nobody uses") << "TF_subdivision" << QStringList{} << "";
        // Vehicles 901 and 902, driver 901 and orders 901 to 903 use key 1. Vehicle 903 uses key 2
        // and is not counted. That gives "2 véhicules, 1 chauffeur et 3 bons", with the parts
        // joined by commas and "et".
        QTest::newRow("subdivision of vehicles, a driver and orders")
            << "TF_subdivision"
            << QStringList{"insert into VEHICULE (ID_VEHICULE, ID_SUBDIVISION) values (901, 1)",
                           "insert into VEHICULE (ID_VEHICULE, ID_SUBDIVISION) values (902, 1)",
                           "insert into CHAUFFEUR (ID_CHAUFFEUR, ID_SUBDIVISION) values (901, 1)",
                           "insert into REPARATION (ID_REPARATION, ID_SUBDIVISION) values (901, 1)",
                           "insert into REPARATION (ID_REPARATION, ID_SUBDIVISION) values (902, 1)",
                           "insert into REPARATION (ID_REPARATION, ID_SUBDIVISION) values (903, 1)",
                           "insert into VEHICULE (ID_VEHICULE, ID_SUBDIVISION) values (903, 2)"}
            << "Cette annexe est utilisée par 2 véhicules, 1 chauffeur et 3 bons de réparation.";
        // A single user gives the singular "1 bon de réparation", and kinds with no users are left
        // out of the sentence.
        QTest::newRow("subdivision of one order")
            << "TF_subdivision"
            << QStringList{"insert into REPARATION (ID_REPARATION, ID_SUBDIVISION) values (901, 1)"}
            << "Cette annexe est utilisée par 1 bon de réparation.";
        QTest::newRow("family nobody uses") << "TF_famille" << QStringList{} << "";
        // Parts 901 and 902 use family 1 and part 903 uses family 2, so only 2 parts are counted.
        QTest::newRow("family of parts")
            << "TF_famille"
            << QStringList{"insert into BIB_PIECES (ID_PIECES, ID_FAMILLIE_PIECES) values (901, 1)",
                           "insert into BIB_PIECES (ID_PIECES, ID_FAMILLIE_PIECES) values (902, 1)",
                           "insert into BIB_PIECES (ID_PIECES, ID_FAMILLIE_PIECES) values (903, 2)"}
            << "Cette famille est utilisée par 2 pièces de la bibliothèque.";
    }
    void deletionQuestionCountsTheRecordsThatUseIt() {
        QFETCH(QString, screenClass);
        QFETCH(QStringList, uses);
        QFETCH(QString, said);
        // The false argument starts the tables empty, as the empty-table test checks. The two rows
        // inserted below therefore take keys 1 and 2, and the row-0 key check confirms the first
        // is 1.
        ScreenFixture f(false);
        // Only the families and subdivisions screens appear in the data, so anything other than
        // TF_famille means the subdivisions table.
        const QString table = screenClass == "TF_famille" ? "FAMILLIES_PIECES" : "SUBDIVISION";
        const QString label = screenClass == "TF_famille" ? "FAMILLIE_PIECES" : "LEB_SUBDIVISION";
        // The rows are inserted with their labels only. The database assigns the keys, which the
        // insert statements in the data then point at.
        for (int key : {1, 2})
            f.check->execute(QString("insert into %1 (%2) values (:L)").arg(table, label),
                             {{"L", QString("Ligne %1").arg(key)}});
        for (const QString& sql : uses)
            f.check->execute(sql);
        RecordMaintenanceScreen* s = f.open(screenClass);
        f.clickRow(0);
        QCOMPARE(f.list()->field(f.key()), QVariant(1));
        f.dialogs->answerInput("0");
        // "Non" is answered so the record stays. The second dialog's text is then either the
        // question alone or the count sentence, a blank line, and the question.
        f.dialogs->answer(QMessageBox::No);
        f.click("cxButtonSupprimer");
        QCOMPARE(f.dialogs->shown().size(), 2);
        const QString question = s->description().deletionQuestion;
        QCOMPARE(f.dialogs->lastMessage(), said.isEmpty() ? question : said + "\n\n" + question);
        QVERIFY(!f.stored(f.key(), 1).isNull()); // "Non" keeps it
    }

    // A text is held to its column's width counted in characters, as the database counts
    // them: an emoji pasted at the limit is stored whole, and the cut is said on the box.
    void anEmojiAtTheColumnsWidthIsStoredWhole() {
        // The telephone column is 20 characters wide, as the expected notice says.
        ScreenFixture f;
        f.open("TF_subdivision");
        f.click("cxButtonNouveau");
        f.type("LEB_SUBDIVISION", "Annexe du Sud");
        QLineEdit* phone = f.edit("TEL_SUBDIVISION");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9E");
        // Nineteen zeros plus the emoji make 20 characters but 21 UTF-16 units. A limit counted in
        // UTF-16 units would stop after 20 units, in the middle of the emoji's surrogate pair.
        const QString fits = QString(19, u'0') + emoji; // 20 characters, 21 UTF-16 units
        phone->setFocus();
        // The pasted text runs three characters past the limit, so the paste has to be cut to
        // exactly fits, with the emoji kept whole and "123" dropped.
        QApplication::clipboard()->setText(fits + "123");
        QTest::keyClick(phone, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(phone->text(), fits);
        // The cut is reported on the box itself as a notice, not as a dialog.
        QCOMPARE(kit::boxNotice(phone), QString("Texte coupé à 20 caractères."));
        f.click("cxButtonValider");
        QCOMPARE(f.dialogs->messages(), QStringList());
        // The stored value equals fits, so the emoji reaches the database intact.
        QCOMPARE(f.stored("TEL_SUBDIVISION", f.maxKey()).toString(), fits);
    }

    // Pressing "Supprimer" during "Nouveau" deletes the record the list stands on. The screen
    // stays in entry, keeping the typed text and the empty hidden id.
    void deletingWhileEnteringKeepsTheTypedRecord() {
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_subdivision");
        f.clickRow(1);
        f.click("cxButtonNouveau");
        f.type("LEB_SUBDIVISION", "Annexe en cours de saisie");
        // The key is read after "Nouveau", so it is the last row's key and not the key of row 1
        // clicked before.
        const QVariant lastKey = f.list()->field(f.key()); // "Nouveau" went to the last row
        f.dialogs->answerInput("0");
        f.dialogs->answer(QMessageBox::Yes);
        f.click("cxButtonSupprimer");
        // That last row is gone from the table, even though row 1 had been selected before
        // "Nouveau".
        QVERIFY(f.stored(f.key(), lastKey).isNull());
        QCOMPARE(s->mode(), Mode::Entering);
        QCOMPARE(s->fieldText("LEB_SUBDIVISION"), QString("Annexe en cours de saisie"));
        QCOMPARE(f.hiddenId(), QString());
        QCOMPARE(f.shownButtons(), entering);
    }

    void clicksOnTheListWhileEnteringAreIgnored_data() { addScreens(); }
    // While entering, neither a mouse click on another row nor the Up key moves the list's current
    // row or replaces what was typed.
    void clicksOnTheListWhileEnteringAreIgnored() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        f.click("cxButtonNouveau");
        const int current = f.list()->currentRow();
        f.type(textColumn, "Saisie en cours");
        // other is always a row different from the current one, so the click would move the list
        // if it were not ignored.
        const int other = current == 0 ? 1 : 0;
        f.clickRow(other);
        QTest::keyClick(f.grid()->view(), Qt::Key_Up);
        QCOMPARE(f.list()->currentRow(), current);
        QCOMPARE(s->fieldText(textColumn), QString("Saisie en cours"));
        QCOMPARE(f.hiddenId(), QString());
        QCOMPARE(f.shownButtons(), entering);
    }

    void selectingWhileModifyingRefillsAndSavesThatRow_data() { addScreens(); }
    // While modifying, selecting another row is allowed. It refills the fields from that row and
    // drops the text typed for the first one, and the mode stays Modifying. "Valider" then saves
    // only the newly selected row.
    void selectingWhileModifyingRefillsAndSavesThatRow() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        const QVariant firstKey = f.list()->value(0, f.key());
        const QVariant secondKey = f.list()->value(1, f.key());
        const QVariant firstStored = f.stored(textColumn, firstKey);
        f.click("cxButtonModifier");
        f.type(textColumn, "Perdu en changeant de ligne");
        f.clickRow(1);
        QCOMPARE(s->mode(), Mode::Modifying);
        QCOMPARE(f.shownButtons(), entering); // "Valider" keeps its place
        QCOMPARE(f.hiddenId(), secondKey.toString());
        QCOMPARE(s->fieldText(textColumn), f.list()->value(1, textColumn).toString());
        f.type(textColumn, "Deuxième ligne modifiée");
        f.chooseEmptyLookups();
        f.click("cxButtonValider");
        QCOMPARE(f.stored(textColumn, secondKey).toString(), QString("Deuxième ligne modifiée"));
        // The first row's text, typed and then abandoned by changing rows, must never have been
        // written.
        QCOMPARE(f.stored(textColumn, firstKey), firstStored);
    }

    // chain lists the fields focused in turn, starting with the one given focus, each Return
    // moving to the next. afterLast is where one more Return leads.
    void enterMovesAlongTheScreensOrder_data() {
        QTest::addColumn<QString>("screenClass");
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QString>("afterLast");
        // For vehicles the chain passes ID_SUBDIVISION twice: after OBSERVATION_VEHICULE focus
        // goes back to it, and the next Return goes on to IMATRTICULE_VEHICULE.
        QTest::newRow("vehicles") << "TF_vehicule" << QStringList{"NOM_VEHICULE",         "ID_SUBDIVISION",
                                                                  "IMATRTICULE_VEHICULE", "MARQUE_VEHICULE",
                                                                  "OBSERVATION_VEHICULE", "ID_SUBDIVISION"}
                                  << "IMATRTICULE_VEHICULE";
        // For the other screens, Return on the last field keeps focus there. For example, a Return
        // on ID_SUBDIVISION leaves it on ID_SUBDIVISION.
        QTest::newRow("drivers") << "TF_chauffeur"
                                 << QStringList{"NOM_CHAUFFEUR", "TEL_CHAUFFEUR", "ID_SUBDIVISION"}
                                 << "ID_SUBDIVISION";
        QTest::newRow("subdivisions")
            << "TF_subdivision"
            << QStringList{"LEB_SUBDIVISION", "ADRESSE_SUBDIVISION", "TEL_SUBDIVISION",  "FAX_SUBDIVISION",
                           "MOB_SUBDIVISION", "CONTACT_SUBDIVISION", "EMAIL_SUBDIVISION"}
            << "EMAIL_SUBDIVISION";
        QTest::newRow("providers") << "TF_entretien" << QStringList{"NOM_ENTRETIEN",      "ADRESSE_ENTRETIEN",
                                                                    "TEL_ENTRETIEN",      "FAX_ENTRETIEN",
                                                                    "ACTIVITE_ENTRETIEN", "RC_ENTRETIEN",
                                                                    "NIF_ENTRETIEN",      "NIS_ENTRETIEN",
                                                                    "ART_ENTRETIEN",      "NATURE_ENTRETIEN",
                                                                    "RIB_ENTRETIEN",      "BANQUE_ENTRETIEN"}
                                   << "BANQUE_ENTRETIEN";
        QTest::newRow("workshops") << "TF_entretien_interne"
                                   << QStringList{"NOM_ENTRETIEN_INTERNE", "ADRESSE_ENTRETIEN_INTERNE",
                                                  "TEL_ENTRETIEN_INTERNE", "GRADE_ENTRETIEN_INTERNE"}
                                   << "GRADE_ENTRETIEN_INTERNE";
        QTest::newRow("parts") << "TF_Operation_entretion"
                               << QStringList{"REF_PIECES", "UNITE_PIECES", "LIBELLE_PIECES",
                                              "OBSERVATION_PIECES"}
                               << "OBSERVATION_PIECES";
        QTest::newRow("families") << "TF_famille" << QStringList{"FAMILLIE_PIECES"} << "FAMILLIE_PIECES";
    }
    void enterMovesAlongTheScreensOrder() {
        QFETCH(QString, screenClass);
        QFETCH(QStringList, chain);
        QFETCH(QString, afterLast);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        const int before = f.count();
        f.click("cxButtonNouveau");
        s->field(chain.first())->setFocus();
        QStringList visited{chain.first()};
        // Return is pressed chain.size() times: once for each step along the chain and once past
        // its end. For families, the single press gives visited = {FAMILLIE_PIECES,
        // FAMILLIE_PIECES}.
        for (int i = 1; i <= chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The focused widget's object name must equal the column name, since that is what
            // visited is compared with.
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, chain + QStringList{afterLast});
        // Enter never saves nor leaves the entry.
        QCOMPARE(s->mode(), Mode::Entering);
        QCOMPARE(f.count(), before);
    }

    void textsAreHeldToTheirColumnsAndAlwaysSaved_data() { addScreens(); }
    // For every field that is not a lookup, the column width read from the database must equal the
    // TextRule limit on its edit box. Typing 300 characters must leave exactly that many, and the
    // record with every text at full width must then save.
    void textsAreHeldToTheirColumnsAndAlwaysSaved() {
        QFETCH(QString, screenClass);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open(screenClass);
        f.click("cxButtonNouveau");
        // 300 characters are enough only while every text column is narrower than that.
        const QString tooLong = QString("x").repeated(300);
        for (const reference::EntryField& field : s->description().fields) {
            // The width is read for every field before lookups are skipped. Only the non-lookup
            // widths are used.
            const int length = f.check->textColumnLength(f.table(), field.column);
            if (field.kind == reference::FieldKind::Lookup)
                continue;
            auto* box = s->field(field.column);
            // A field is either a QLineEdit itself or a widget containing one.
            QLineEdit* edit = qobject_cast<QLineEdit*>(box);
            if (!edit)
                edit = box->findChild<QLineEdit*>();
            QVERIFY(edit);
            QCOMPARE(kit::TextRule::of(edit)->limit(), length);
            edit->clear();
            QTest::keyClicks(edit, tooLong);
            QCOMPARE(edit->text().size(), length);
        }
        f.chooseEmptyLookups();
        const int before = f.count();
        f.click("cxButtonValider");
        QVERIFY2(f.dialogs->messages().isEmpty(), qPrintable(f.dialogs->lastMessage()));
        QCOMPARE(f.count(), before + 1);
    }

    void emptyTableOffersNeitherModifyNorDeletion_data() { addScreens(); }
    // On an empty table "Modifier" is not shown. "Supprimer" raises no dialog at all, even with a
    // password queued.
    void emptyTableOffersNeitherModifyNorDeletion() {
        QFETCH(QString, screenClass);
        ScreenFixture f(false);
        RecordMaintenanceScreen* s = f.open(screenClass);
        QCOMPARE(f.list()->count(), 0);
        QCOMPARE(f.shownButtons(), browsingEmpty);
        f.dialogs->answerInput("0");
        f.click("cxButtonSupprimer");
        QVERIFY(f.dialogs->shown().isEmpty());
        QCOMPARE(s->mode(), Mode::Browsing);
    }

    void refusedSaveLeavesTheScreenAsItWas_data() { addScreens(); }
    void refusedSaveLeavesTheScreenAsItWas() {
        QFETCH(QString, screenClass);
        QFETCH(QString, textColumn);
        ScreenFixture f;
        // Each screen class is mapped to its table, which is used only to attach the refusing
        // trigger.
        static const QHash<QString, QString> tables{{"TF_vehicule", "VEHICULE"},
                                                    {"TF_chauffeur", "CHAUFFEUR"},
                                                    {"TF_subdivision", "SUBDIVISION"},
                                                    {"TF_entretien", "ENTRETIEN"},
                                                    {"TF_entretien_interne", "ENTRETIEN_INTERNE"},
                                                    {"TF_Operation_entretion", "BIB_PIECES"},
                                                    {"TF_famille", "FAMILLIES_PIECES"}};
        // The trigger raises E_REFUS before every insert or update on the screen's table, so each
        // save from this screen fails with the exception's text.
        f.check->execute("CREATE EXCEPTION E_REFUS 'Enregistrement refusé par la base'");
        f.check->execute(QString("CREATE TRIGGER T_REFUS FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 10 "
                                 "AS BEGIN EXCEPTION E_REFUS; END")
                             .arg(tables.value(screenClass)));
        RecordMaintenanceScreen* s = f.open(screenClass);
        const int before = f.count();
        f.click("cxButtonNouveau");
        f.type(textColumn, "Refusé");
        f.chooseEmptyLookups();
        // The current row is noted before the save, so the test can check that a failure does not
        // move the list.
        const int current = f.list()->currentRow();
        f.click("cxButtonValider");
        // The refusal is shown exactly once, with the database's message. The screen is left as
        // before the click: entering, text kept, grid locked, same row.
        QCOMPARE(f.dialogs->messages().size(), 1);
        QVERIFY2(f.dialogs->lastMessage().contains("Enregistrement refusé par la base"),
                 qPrintable(f.dialogs->lastMessage()));
        QCOMPARE(f.count(), before);
        QCOMPARE(s->mode(), Mode::Entering);
        QCOMPARE(f.shownButtons(), entering);
        QCOMPARE(s->fieldText(textColumn), QString("Refusé"));
        QVERIFY(f.grid()->isLocked());
        QCOMPARE(f.list()->currentRow(), current);

        // A refused update too; "Annuler" still works afterwards.
        f.click("cxButtonAnnuler");
        f.clickRow(0);
        f.click("cxButtonModifier");
        f.type(textColumn, "Refusé aussi");
        f.click("cxButtonValider");
        QCOMPARE(f.dialogs->messages().size(), 2);
        QCOMPARE(s->mode(), Mode::Modifying);
        QCOMPARE(s->fieldText(textColumn), QString("Refusé aussi"));
        // After the refused update the screen stays in Modifying, keeping the typed text and row
        // 0's key.
        QCOMPARE(f.hiddenId(), f.list()->value(0, f.key()).toString());
        f.click("cxButtonAnnuler");
        QCOMPARE(s->mode(), Mode::Browsing);
    }

    // A BEFORE DELETE trigger on the families table makes the deletion fail after the password and
    // "Yes". The table and the reread list keep all four families. The selected row, its hidden id
    // and the browsing buttons stay as they were.
    void refusedDeletionKeepsTheRow() {
        ScreenFixture f;
        f.check->execute("CREATE EXCEPTION E_REFUS 'Suppression refusée'");
        f.check->execute("CREATE TRIGGER T_REFUS FOR FAMILLIES_PIECES ACTIVE BEFORE DELETE POSITION 10 "
                         "AS BEGIN EXCEPTION E_REFUS; END");
        RecordMaintenanceScreen* s = f.open("TF_famille");
        f.clickRow(2);
        const QString id = f.hiddenId();
        f.dialogs->answerInput("0");
        f.dialogs->answer(QMessageBox::Yes);
        f.click("cxButtonSupprimer");
        QVERIFY(f.dialogs->lastMessage().contains("Suppression refusée"));
        QCOMPARE(f.count(), 4);
        QCOMPARE(f.list()->count(), 4);
        QCOMPARE(f.hiddenId(), id);
        QCOMPARE(f.shownButtons(), browsingWithRow);
        Q_UNUSED(s);
    }
};

// QTEST_MAIN creates the QApplication that the clipboard, focus and key events in these tests
// depend on.
QTEST_MAIN(TestRecordMaintenance)
#include "tst_record_maintenance.moc"
