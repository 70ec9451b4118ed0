// The field binder (boxes of every kind to procedure parameters and back from dataset rows)
// and the entry controller (states, commands, saves that fail or are clicked twice).
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/EntryController.h"
#include "kit/FieldBinder.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using State = kit::EntryController::State;

namespace {

// Two rows share a label: a lookup filled by label instead of key would pick the wrong one.
std::unique_ptr<da::Dataset> families() {
    // Keys 10 and 30 both carry the label "Filtres", so only a key lookup can tell them apart.
    auto set = std::make_unique<da::Dataset>("FAMILIES", QStringList{"ID", "NAME"});
    set->appendRow({10, "Filtres"});
    set->appendRow({20, "Freinage"});
    set->appendRow({30, "Filtres"});
    return set;
}

// One box of the given kind bound to parameter P, filled from field F of a row.
struct OneBox {
    // Declared before box, so the dataset is built first and destroyed after the lookup box that
    // points to it, members being destroyed in reverse order.
    std::unique_ptr<da::Dataset> lookupRows = families();
    std::unique_ptr<QWidget> box;
    kit::FieldBinder binder;

    // Each kind creates its widget, binds it to parameter P through the matching bind call and
    // hands ownership to box; the returned binding is then told to read field F.
    explicit OneBox(const QString& kind) {
        kit::FieldBinder::Binding* binding = nullptr;
        if (kind == "text") {
            auto* b = new kit::TextBox;
            binding = &binder.bindText("P", b);
            box.reset(b);
        } else if (kind == "choice") {
            auto* b = new kit::ChoiceBox({"Le Vehicule", "Le Camion"});
            binding = &binder.bindChoice("P", b);
            box.reset(b);
        } else if (kind == "lookup") {
            auto* b = new kit::LookupCombo;
            b->setDataset(lookupRows.get(), "NAME", "ID");
            binding = &binder.bindLookup("P", b);
            // The lookup also writes its shown label into a second parameter, P_LABEL.
            binding->copyLabelInto("P_LABEL");
            box.reset(b);
        } else if (kind == "date") {
            auto* b = new kit::DateBox;
            binding = &binder.bindDate("P", b);
            box.reset(b);
        } else if (kind == "amount") {
            auto* b = new kit::AmountBox;
            binding = &binder.bindAmount("P", b);
            box.reset(b);
        } else if (kind == "flag") {
            auto* b = new QCheckBox;
            binding = &binder.bindFlag("P", b);
            box.reset(b);
        } else if (kind == "flag 1/0") {
            auto* b = new QCheckBox;
            // The ticked and unticked values are given as "1" and "0"; the plain flag kind uses
            // "True" and "False", as the data rows show.
            binding = &binder.bindFlag("P", b, "1", "0");
            box.reset(b);
        } else if (kind == "memo") {
            auto* b = new QPlainTextEdit;
            binding = &binder.bindMemo("P", b);
            box.reset(b);
        }
        // An unknown kind stops the test run at once.
        if (!binding)
            qFatal("unknown kind");
        // The field differs from the parameter name, so the rows below put a decoy in column P to
        // prove F is what gets read.
        binding->fromField("F");
    }
};

// A null QVariant that still carries a type, so tests can tell a null date or double from an
// untyped empty QVariant().
QVariant nullOf(QMetaType::Type type) {
    return QVariant(QMetaType(type));
}

} // namespace

class TestEntryBinding : public QObject {
    Q_OBJECT

private slots:
    // French locale, so dates show as dd/MM/yyyy and amounts with a decimal comma, as the expected
    // texts below assume.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // ---- field binder ---------------------------------------------------------------------

    void rowToBoxToParameters_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("stored"); // the dataset row's value
        QTest::addColumn<QString>("shown");   // what the box shows
        QTest::addColumn<QVariant>("param");  // what values() gives for the write
        QTest::addColumn<QVariant>("cleared");

        // The empty text a text, choice or memo box gives back when cleared.
        const QVariant noText = QString("");
        QTest::newRow("text") << "text" << QVariant("Sétif") << "Sétif" << QVariant("Sétif") << noText;
        QTest::newRow("text, null row value is an empty text")
            << "text" << QVariant() << "" << noText << noText;
        QTest::newRow("choice, listed")
            << "choice" << QVariant("Le Camion") << "Le Camion" << QVariant("Le Camion") << noText;
        QTest::newRow("choice, typed text")
            << "choice" << QVariant("Niveleuse") << "Niveleuse" << QVariant("Niveleuse") << noText;
        // Stored key 30 shows "Filtres" and gives back 30, not 10, which has the same label.
        QTest::newRow("lookup, by key not label")
            << "lookup" << QVariant(30) << "Filtres" << QVariant(30) << QVariant();
        QTest::newRow("lookup, null") << "lookup" << QVariant() << "" << QVariant() << QVariant();
        QTest::newRow("date") << "date" << QVariant(QDate(2024, 2, 29)) << "29/02/2024"
                              << QVariant(QDate(2024, 2, 29)) << nullOf(QMetaType::QDate);
        QTest::newRow("date, null") << "date" << QVariant() << "" << nullOf(QMetaType::QDate)
                                    << nullOf(QMetaType::QDate);
        // Amounts show with two decimals and a comma, so 1234.5 shows as "1234,50".
        QTest::newRow("amount") << "amount" << QVariant(1234.5) << "1234,50" << QVariant(1234.5)
                                << nullOf(QMetaType::Double);
        // Zero shows as "0,00" and stays a value; only an empty box gives a null double.
        QTest::newRow("amount, zero is not null")
            << "amount" << QVariant(0.0) << "0,00" << QVariant(0.0) << nullOf(QMetaType::Double);
        QTest::newRow("amount, null")
            << "amount" << QVariant() << "" << nullOf(QMetaType::Double) << nullOf(QMetaType::Double);
        QTest::newRow("flag True") << "flag" << QVariant("True") << "True" << QVariant("True")
                                   << QVariant("False");
        // A trailing space from a fixed-width column still counts as "True".
        QTest::newRow("flag True, padded column")
            << "flag" << QVariant("True ") << "True" << QVariant("True") << QVariant("False");
        QTest::newRow("flag False") << "flag" << QVariant("False") << "False" << QVariant("False")
                                    << QVariant("False");
        // A null value leaves the flag unticked, which gives the unticked value, not null.
        QTest::newRow("flag, null") << "flag" << QVariant() << "False" << QVariant("False")
                                    << QVariant("False");
        QTest::newRow("flag 1") << "flag 1/0" << QVariant("1") << "1" << QVariant("1") << QVariant("0");
        // A numeric 1 ticks the box, but the parameter comes back as the text "1".
        QTest::newRow("flag 1 as a number")
            << "flag 1/0" << QVariant(1) << "1" << QVariant("1") << QVariant("0");
        QTest::newRow("flag 0") << "flag 1/0" << QVariant("0") << "0" << QVariant("0") << QVariant("0");
        // With "1"/"0" as the values, "True" is not the ticked value, so the box stays unticked.
        QTest::newRow("flag True is not 1")
            << "flag 1/0" << QVariant("True") << "0" << QVariant("0") << QVariant("0");
        // The box shows plain line feeds, yet values() gives back the stored "\r\n" line ends.
        QTest::newRow("memo keeps its stored line ends")
            << "memo" << QVariant("ligne 1\r\nligne 2") << "ligne 1\nligne 2"
            << QVariant("ligne 1\r\nligne 2") << noText;
    }
    void rowToBoxToParameters() {
        QFETCH(QString, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QVariant, param);
        QFETCH(QVariant, cleared);
        OneBox f(kind);
        // Column P holds a decoy, and the value under test sits in F.
        da::Dataset rows("ROWS", {"P", "F"});
        rows.appendRow({"not this field", stored});
        // first() makes the row current; load reads from the current row.
        rows.first();

        f.binder.load(rows);
        QCOMPARE(f.binder.text("P"), shown);
        QVariantHash values = f.binder.values();
        QCOMPARE(values.value("P"), param);
        // QCOMPARE alone can let a null and an empty value pass as equal, so null-ness and type
        // are checked separately.
        QCOMPARE(values.value("P").isNull(), param.isNull());
        QCOMPARE(values.value("P").typeId(), param.typeId());

        // Shown again from the parameters, the box gives the same parameters.
        f.binder.clear();
        // show() fills boxes by parameter name, unlike load(), which reads field names from a row.
        f.binder.show(values);
        QCOMPARE(f.binder.values().value("P"), param);

        f.binder.clear();
        values = f.binder.values();
        QCOMPARE(values.value("P"), cleared);
        QCOMPARE(values.value("P").isNull(), cleared.isNull());

        // No current row empties the box as clear() does.
        f.binder.load(rows);
        // With the rows removed there is no current row, and loading then must empty the box as
        // clear() does.
        rows.clearRows();
        f.binder.load(rows);
        QCOMPARE(f.binder.values().value("P"), cleared);
    }

    // Text typed into the box, set through the binder by parameter name, and the parameter it
    // becomes.
    void typedTextToParameters_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("param");
        QTest::newRow("text, blank") << "text"
                                     << "" << QVariant(QString(""));
        QTest::newRow("choice, typed") << "choice"
                                       << "Grue" << QVariant("Grue");
        // A typed label is matched to its key, here "Freinage" to 20.
        QTest::newRow("lookup, a label") << "lookup"
                                         << "Freinage" << QVariant(20);
        // A label not in the lookup's rows gives an untyped null, like an empty lookup.
        QTest::newRow("lookup, an unknown label") << "lookup"
                                                  << "Carrosserie" << QVariant();
        QTest::newRow("date") << "date"
                              << "05/11/2025" << QVariant(QDate(2025, 11, 5));
        QTest::newRow("date, empty") << "date"
                                     << "" << nullOf(QMetaType::QDate);
        // A date that does not exist, 31 February, gives a null date, as an empty or incomplete
        // one does.
        QTest::newRow("date, not in the calendar") << "date"
                                                   << "31/02/2025" << nullOf(QMetaType::QDate);
        QTest::newRow("date, incomplete") << "date"
                                          << "05/11" << nullOf(QMetaType::QDate);
        QTest::newRow("amount, comma") << "amount"
                                       << "12,5" << QVariant(12.5);
        // Both a comma and a point are read as the decimal separator.
        QTest::newRow("amount, point") << "amount"
                                       << "12.5" << QVariant(12.5);
        QTest::newRow("amount, empty") << "amount"
                                       << "" << nullOf(QMetaType::Double);
        QTest::newRow("flag 1/0, ticked") << "flag 1/0"
                                          << "1" << QVariant("1");
        QTest::newRow("memo") << "memo"
                              << "une\nautre" << QVariant("une\nautre");
    }
    void typedTextToParameters() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QVariant, param);
        OneBox f(kind);
        f.binder.setText("P", typed);
        const QVariant value = f.binder.values().value("P");
        QCOMPARE(value, param);
        QCOMPARE(value.isNull(), param.isNull());
    }

    // After clear() the copied label is null but its key stays in values(), so the write procedure
    // still gets the parameter.
    void lookupCopiesItsLabelAndIsFilledBackByKey() {
        OneBox f("lookup");
        // Shown by key 30, the label copied is that row's "Filtres".
        f.binder.show({{"P", 30}});
        QVariantHash values = f.binder.values();
        QCOMPARE(values.value("P"), QVariant(30));
        QCOMPARE(values.value("P_LABEL"), QVariant("Filtres"));
        f.binder.clear();
        values = f.binder.values();
        QVERIFY(values.value("P").isNull());
        QVERIFY(values.value("P_LABEL").isNull());
        QVERIFY(values.contains("P_LABEL"));
        // The copied label of a row is not how the box is filled: the key is.
        da::Dataset rows("ROWS", {"F", "P_LABEL"});
        rows.appendRow({30, "Freinage"});
        rows.first();
        f.binder.load(rows);
        // box holds the LookupCombo created for the "lookup" kind.
        QCOMPARE(static_cast<kit::LookupCombo*>(f.box.get())->keyValue(), QVariant(30));
        QCOMPARE(f.binder.values().value("P_LABEL"), QVariant("Filtres"));
    }

    // keepOnNew keeps a box's value when a new entry starts; onNew gives a preset that wins over a
    // kept value.
    void clearForNewKeepsAndPresetsSomeBoxes() {
        kit::FieldBinder binder;
        kit::TextBox name, unit, state;
        kit::DateBox date;
        binder.bindText("NAME", &name);
        binder.bindText("UNIT", &unit).keepOnNew();
        binder.bindText("STATE", &state).keepOnNew().onNew("Active");
        binder.bindDate("DATE", &date).onNew(QDate(2025, 1, 2));
        binder.show({{"NAME", "x"}, {"UNIT", "KG"}, {"STATE", "Bloque"}, {"DATE", QDate(2020, 1, 1)}});
        // keptValues() holds only the boxes marked keepOnNew.
        QCOMPARE(binder.keptValues(), (QVariantHash{{"UNIT", "KG"}, {"STATE", "Bloque"}}));

        // NAME is emptied, UNIT is kept, STATE is kept but takes its preset "Active", and DATE is
        // not kept but gets its preset.
        binder.clearForNew();
        QCOMPARE(
            binder.values(),
            (QVariantHash{{"NAME", ""}, {"UNIT", "KG"}, {"STATE", "Active"}, {"DATE", QDate(2025, 1, 2)}}));
        // An entry that ends keeps the kept boxes as they are and empties the others.
        binder.show({{"NAME", "y"}, {"STATE", "Bloque"}});
        // clearUnkept() applies no presets: kept STATE stays "Bloque" and unkept DATE becomes a
        // null date.
        binder.clearUnkept();
        QCOMPARE(binder.values(),
                 (QVariantHash{
                     {"NAME", ""}, {"UNIT", "KG"}, {"STATE", "Bloque"}, {"DATE", nullOf(QMetaType::QDate)}}));
        binder.setReadOnly(true);
        QVERIFY(name.isReadOnly() && date.isReadOnly());
        binder.setReadOnly(false);
        QVERIFY(!name.isReadOnly() && !date.isReadOnly());
    }

    void misspeltFieldOrTwiceBoundParameterIsAnError() {
        kit::FieldBinder binder;
        kit::TextBox name, other;
        binder.bindText("NAME", &name).fromField("NOM");
        // Binding the same parameter twice throws at once.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, binder.bindText("NAME", &other));
        da::Dataset rows("ROWS", {"NAME"});
        rows.appendRow({"x"});
        rows.first();
        // load throws because field "NOM" is absent from the row's columns, which only hold NAME.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, binder.load(rows));
    }

    // Every kind through a real procedure and back from the written row: an order as the
    // order screens write it, the vehicle's name copied from the lookup.
    void orderRoundTripThroughTheDatabase_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("ordered");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("internal");
        QTest::newRow("filled") << "BC-0042"
                                << "29/02/2024"
                                << "15000,75" << true;
        // Blank number, empty date and amount, and an unticked flag, to check which of them are
        // stored as null.
        QTest::newRow("blank text, empty date and amount") << ""
                                                           << ""
                                                           << "" << false;
    }
    void orderRoundTripThroughTheDatabase() {
        QFETCH(QString, number);
        QFETCH(QString, ordered);
        QFETCH(QString, amount);
        QFETCH(bool, internal);
        TestSite site;
        site.addWorkingFolder("ATELIER.TRV", true);
        auto db = site.connect();
        // A second vehicle of a name the sample has: it is found back by its key, not its name.
        const int twin = da::StoredProc(*db, "VEHICULE_INS")
                             .set("NOM_VEHICULE", "Renault Kangoo")
                             .set("ID_SUBDIVISION", 1)
                             .execute()
                             .value("NOUVELLE_CLE")
                             .toInt();
        da::Dataset vehicles(db.get(), "VEHICULE", "select ID_VEHICULE, NOM_VEHICULE from VEHICULE");
        vehicles.open();
        // Finding the name gives the other vehicle, so a save through the label would point at the
        // wrong row.
        QVERIFY(vehicles.value(vehicles.find({{"NOM_VEHICULE", "Renault Kangoo"}}), "ID_VEHICULE") != twin);

        kit::TextBox numberBox;
        kit::ChoiceBox typeBox({"Interne", "Externe"});
        kit::LookupCombo vehicleBox;
        vehicleBox.setDataset(&vehicles, "NOM_VEHICULE", "ID_VEHICULE");
        kit::DateBox orderedBox, finishedBox;
        kit::AmountBox amountBox;
        QCheckBox internalBox;
        QPlainTextEdit remarkBox;
        kit::FieldBinder binder;
        binder.bindText("NUM_BON_COMMANDE", &numberBox);
        binder.bindChoice("INT_EXT", &typeBox);
        binder.bindLookup("ID_VEHICULE", &vehicleBox).copyLabelInto("NOM_VEHICULE");
        binder.bindDate("DATE_BON_COMMANDE", &orderedBox);
        binder.bindDate("DATE_ACHEVEMENT", &finishedBox);
        // The value is read back from field MONTANT, which the reload query below supplies as an
        // alias.
        binder.bindAmount("MONTANT_REPARATION", &amountBox).fromField("MONTANT");
        binder.bindFlag("INTERNE", &internalBox, "1", "0");
        binder.bindMemo("OBSERVATION_REPARATION", &remarkBox);

        numberBox.setText(number);
        // A text outside the two listed choices is still taken as typed.
        typeBox.setText("Sous-traitance");
        // setKeyValue reports whether the key is among the dataset's rows.
        QVERIFY(vehicleBox.setKeyValue(twin));
        orderedBox.setText(ordered);
        amountBox.setText(amount);
        internalBox.setChecked(internal);
        remarkBox.setPlainText("Vidange\net filtres");
        // A snapshot of what the boxes give before the write, compared after the reload.
        const QVariantHash typed = binder.values();

        da::StoredProc insert(*db, "REPARATION_INS");
        // The binder sets each bound parameter, including the copied NOM_VEHICULE, on the
        // procedure before it runs.
        binder.applyTo(insert);
        const QVariant key = insert.execute().value("NOUVELLE_CLE");
        QVERIFY(!key.isNull());

        const QVariantHash row =
            db->execute("select * from REPARATION where ID_REPARATION = :ID", {{"ID", key}});
        QCOMPARE(row.value("NUM_BON_COMMANDE").toString(), number);
        // Blank text is written as an empty string, not null.
        QVERIFY(!row.value("NUM_BON_COMMANDE").isNull()); // blank is an empty text
        // The name comes from the lookup's copied label.
        QCOMPARE(row.value("NOM_VEHICULE").toString(), QString("Renault Kangoo"));
        QCOMPARE(row.value("ID_VEHICULE").toInt(), twin);
        QCOMPARE(row.value("DATE_BON_COMMANDE").isNull(), ordered.isEmpty());
        // The finish date was never typed, so it is written as null.
        QVERIFY(row.value("DATE_ACHEVEMENT").isNull());
        QCOMPARE(row.value("MONTANT_REPARATION").isNull(), amount.isEmpty());
        // The flag is stored as its "1"/"0" values.
        QCOMPARE(row.value("INTERNE").toString(), QString(internal ? "1" : "0"));

        // Back from the row into emptied boxes: the same parameters as typed.
        binder.clear();
        // The alias MONTANT lets the amount binding, which reads that field, find the stored
        // value.
        da::Dataset orders(db.get(), "REPARATION",
                           "select r.*, r.MONTANT_REPARATION as MONTANT from REPARATION r "
                           "where ID_REPARATION = :ID");
        orders.setParam("ID", key);
        orders.open();
        binder.load(orders);
        // The twin's key comes back, not the first vehicle with that name.
        QCOMPARE(vehicleBox.keyValue(), QVariant(twin));
        const QVariantHash reloaded = binder.values();
        // Parameters are compared by null-ness and text, not by QVariant type, since the typed
        // values and the database row may use different types for the same value.
        for (const QString& parameter : binder.parameters()) {
            QCOMPARE(reloaded.value(parameter).isNull(), typed.value(parameter).isNull());
            if (!typed.value(parameter).isNull())
                QCOMPARE(reloaded.value(parameter).toString(), typed.value(parameter).toString());
        }
        QCOMPARE(reloaded.value("NOM_VEHICULE"), QVariant("Renault Kangoo"));
    }

    // ---- entry controller -----------------------------------------------------------------

    void commandsMoveBetweenStates_data() {
        QTest::addColumn<int>("start");       // Browsing, New or Modify
        QTest::addColumn<QString>("command"); // new, modify, save, cancel
        QTest::addColumn<QString>("outcome"); // a save's end: written, checkFails, refused, notWritten
        QTest::addColumn<bool>("canModify");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("messages"); // shown by the error display

        // States go into the table as ints; the test turns them back into State.
        const int browsing = int(State::Browsing), added = int(State::New), modified = int(State::Modify);
        QTest::newRow("new") << browsing << "new"
                             << "" << true << true << added << 0;
        QTest::newRow("modify") << browsing << "modify"
                                << "" << true << true << modified << 0;
        // With canModify false, modify is refused and the controller stays browsing.
        QTest::newRow("modify, nothing to modify") << browsing << "modify"
                                                   << "" << false << false << browsing << 0;
        // Save and cancel have nothing to act on while browsing and are refused.
        QTest::newRow("save while browsing") << browsing << "save"
                                             << "written" << true << false << browsing << 0;
        QTest::newRow("cancel while browsing") << browsing << "cancel"
                                               << "" << true << false << browsing << 0;
        // New and modify are refused while an entry is already open.
        QTest::newRow("new while entering") << added << "new"
                                            << "" << true << false << added << 0;
        QTest::newRow("modify while entering") << added << "modify"
                                               << "" << true << false << added << 0;
        QTest::newRow("cancel new") << added << "cancel"
                                    << "" << true << true << browsing << 0;
        QTest::newRow("cancel modify") << modified << "cancel"
                                       << "" << true << true << browsing << 0;
        // Each of New and Modify runs the four save outcomes: written, check failing, database
        // refusing and write returning false.
        for (const int from : {added, modified}) {
            const char* name = from == added ? "new" : "modify";
            QTest::addRow("save %s", name) << from << "save"
                                           << "written" << true << true << browsing << 0;
            // A failed check stops before write, keeps the entry open and shows no message.
            QTest::addRow("save %s, check fails", name) << from << "save"
                                                        << "checkFails" << true << false << from << 0;
            // A DbError thrown by write is shown as one message and the entry stays open.
            QTest::addRow("save %s, database refuses", name) << from << "save"
                                                             << "refused" << true << false << from << 1;
            QTest::addRow("save %s, not written", name) << from << "save"
                                                        << "notWritten" << true << false << from << 0;
        }
    }
    void commandsMoveBetweenStates() {
        QFETCH(int, start);
        QFETCH(QString, command);
        QFETCH(QString, outcome);
        QFETCH(bool, canModify);
        QFETCH(bool, applies);
        QFETCH(int, end);
        QFETCH(int, messages);
        // Dialogs are replaced by a recorder, so errors are counted instead of waiting on a user.
        ScriptedDialogs* dialogs = ScriptedDialogs::install();
        QWidget screen;
        kit::TextBox name(&screen);
        QStringList steps;
        QList<QPair<State, State>> shown;
        State stateWhileWriting = State::Browsing;
        // Each hook records a step; write reads entry, which it captures by reference, and it only
        // runs once the controller exists.
        kit::EntryController entry(
            &screen, {.canModify = [&] { return canModify; },
                      .prepareNew = [&] { steps << "prepareNew"; },
                      .prepareModify = [&] { steps << "prepareModify"; },
                      .check =
                          [&] {
                              steps << "check";
                              return outcome != "checkFails";
                          },
                      .write =
                          [&] {
                              steps << "write";
                              // Records the state during the write, which must already be Saving.
                              stateWhileWriting = entry.state();
                              if (outcome == "refused")
                                  throw da::DbError("Enregistrement refusé par la base");
                              return outcome == "written";
                          },
                      .afterSave = [&] { steps << "afterSave"; },
                      .afterCancel = [&] { steps << "afterCancel"; },
                      .showState = [&](State s, State previous) { shown << qMakePair(s, previous); }});
        // The controller is first brought to the starting state by the normal commands.
        if (start == int(State::New))
            entry.newRecord();
        else if (start == int(State::Modify))
            entry.modify();
        QCOMPARE(int(entry.state()), start);
        name.setText("saisie en cours");
        // Setup steps and shown states are cleared so only the command under test is recorded.
        steps.clear();
        shown.clear();
        QSignalSpy saved(&entry, &kit::EntryController::saved);

        bool applied = false;
        if (command == "new")
            applied = entry.newRecord();
        else if (command == "modify")
            applied = entry.modify();
        else if (command == "save")
            applied = entry.save();
        else
            applied = entry.cancel();

        QCOMPARE(applied, applies);
        QCOMPARE(int(entry.state()), end);
        QCOMPARE(dialogs->messages().size(), messages);
        QCOMPARE(name.text(), QString("saisie en cours")); // the controller never touches values
        // saved is emitted once, on an applied save, and carries the state the save started from.
        QCOMPARE(saved.size(), command == "save" && applies ? 1 : 0);
        if (saved.size())
            QCOMPARE(saved.first().first().value<State>(), State(start));
        if (command == "save" && start != int(State::Browsing)) {
            // The screen saw the save begin and end, in that order, and the last state shown
            // is the one the controller stands in.
            QVERIFY(shown.size() >= 2);
            QCOMPARE(shown.first(), qMakePair(State::Saving, State(start)));
            QCOMPARE(shown.last(), qMakePair(State(end), State::Saving));
            QCOMPARE(steps.contains("afterSave"), applies);
            QCOMPARE(steps.contains("write"), outcome != "checkFails");
            if (steps.contains("write"))
                QCOMPARE(stateWhileWriting, State::Saving);
        }
        // Cancelling runs only afterCancel, with no check or write.
        if (command == "cancel" && applies)
            QCOMPARE(steps, QStringList{"afterCancel"});
        // A new entry is shown as one change, from Browsing to New.
        if (command == "new" && applies)
            QCOMPARE(shown, (QList<QPair<State, State>>{{State::New, State::Browsing}}));
    }

    // While a save runs (a database answer, a question on screen) clicks and keys on the
    // screen do nothing and a second "Valider" is refused; afterwards all works again.
    void aSaveInProgressIgnoresClicksAndKeys() {
        // Dialogs are scripted so no real message box blocks the test.
        ScriptedDialogs::install();
        QWidget screen;
        auto* layout = new QVBoxLayout(&screen);
        auto* name = new kit::TextBox;
        auto* other = new QPushButton("Autre");
        layout->addWidget(name);
        layout->addWidget(other);
        QSignalSpy otherClicks(other, &QPushButton::clicked);
        int writes = 0;
        bool saveAgain = true;
        // Null until construction, because the write hook captures the pointer and calls save on
        // it.
        kit::EntryController* entry = nullptr;
        // The write hook clicks a button, types into the name box and asks for a second save, all
        // while the first save runs.
        entry = new kit::EntryController(&screen, {.write = [&] {
            ++writes;
            QTest::mouseClick(other, Qt::LeftButton);
            QTest::keyClicks(name, "xyz");
            // The nested save's result is kept; it must be false.
            saveAgain = entry->save();
            return true;
        }});
        // The screen must be shown and exposed for simulated mouse and key events to reach its
        // widgets.
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(entry->newRecord());
        name->setText("abc");
        QVERIFY(entry->save());
        QCOMPARE(writes, 1);
        // During the save the nested save was refused, the click never reached the button and the
        // keys never reached the box.
        QVERIFY(!saveAgain);
        QCOMPARE(otherClicks.size(), 0);
        QCOMPARE(name->text(), QString("abc"));
        QCOMPARE(entry->state(), State::Browsing);

        // Once the save has ended, clicks and keys reach the widgets again.
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::keyClicks(name, "d");
        QCOMPARE(otherClicks.size(), 1);
        QCOMPARE(name->text(), QString("abcd"));
    }
};

QTEST_MAIN(TestEntryBinding)
#include "tst_entry_binding.moc"
