// The entry boxes of the kit: lookup drop-down, editable drop-down, date, amount and text
// boxes and Enter chains.
#include "KeyInput.h"
#include "TestSite.h"
#include "dataaccess/StoredProc.h"
#include "kit/AmountBox.h"
#include "kit/BoxNotice.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/EnterChain.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Drives the kit's entry widgets with key clicks and calls, then checks what they show, hold and
// report. Most lookup cases bind a LookupCombo to the NAME and ID columns of the four-row
// in-memory Dataset from families(), and check that the combo's choice and the dataset's current
// row follow each other both ways. One case reads a real table through TestSite to check that a
// choice, or an empty box, survives a refresh. initTestCase makes French the default locale, and
// the expected dates, amounts and notices are written for it. The date, amount, text and choice
// boxes are checked on typed text, and EnterChain on where Return and Enter move focus.
class TestEntryBoxes : public QObject {
    Q_OBJECT

    std::unique_ptr<da::Dataset> families() {
        // Four rows with keys 10 to 40 at row indexes 0 to 3, which is what currentRow and
        // currentIndex report in the cases below.
        auto set = std::make_unique<da::Dataset>("FAMILIES", QStringList{"ID", "NAME"});
        set->appendRow({10, "Filtres"});
        set->appendRow({20, "Freinage"});
        set->appendRow({30, "Filtres"}); // same name, other key
        // Begins with an accented capital, so that typing É can be checked to reach it.
        set->appendRow({40, "Électricité"});
        return set;
    }

private slots:
    // The texts 31/12/2025, 12,50 and the French notice below only hold under this default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void lookupFollowsItsDatasetBothWays() {
        auto set = families();
        kit::LookupCombo combo;
        // NAME is shown and ID kept as the key; on binding, the combo takes the dataset's current
        // row, which is row 0 here.
        combo.setDataset(set.get(), "NAME", "ID");
        QCOMPARE(combo.text(), QString("Filtres")); // stands where the dataset stands
        // Moving the dataset must move the combo: row 3 carries key 40.
        set->setCurrentRow(3);
        QCOMPARE(combo.keyValue(), QVariant(40));
        QSignalSpy chosen(&combo, &kit::LookupCombo::chosen);
        // From row 3, Up goes to row 2 with key 30; the move is written back to the dataset and
        // chosen fires once, carrying the new key.
        QTest::keyClick(&combo, Qt::Key_Up); // the user picks the item above
        QCOMPARE(set->currentRow(), 2);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first(), QVariant(30));
    }

    void lookupSelectsByTextOrKeyAndMayStayEmpty() {
        auto set = families();
        kit::LookupCombo combo;
        combo.setDataset(set.get(), "NAME", "ID");
        QVERIFY(combo.selectByText("Filtres"));
        QCOMPARE(combo.keyValue(), QVariant(10)); // the first with that name
        // Selecting by key reaches row 2 even though its text matches row 0, which is how the two
        // Filtres rows are told apart.
        QVERIFY(combo.setKeyValue(30));
        QCOMPARE(set->currentRow(), 2);
        // Clearing empties the choice but leaves the dataset on row 2, as the checks below show.
        combo.clear();
        QVERIFY(combo.isEmpty());
        QVERIFY(combo.keyValue().isNull());
        QCOMPARE(combo.count(), 4); // clearing the choice keeps the items
        QCOMPARE(set->currentRow(), 2);
        // A text with no match returns false and leaves the box empty instead of picking a row; a
        // null key does the same.
        QVERIFY(!combo.selectByText("Inconnue"));
        QVERIFY(combo.isEmpty());
        QVERIFY(!combo.setKeyValue(QVariant()));
        QVERIFY(combo.isEmpty());
    }

    void lookupKeepsItsChoiceOrEmptinessWhenItsListIsReadAgain() {
        TestSite site;
        site.addWorkingFolder("ATELIER.TRV", true);
        auto db = site.connect();
        da::Dataset set(db.get(), "FAMILLIES_PIECES", "select * from FAMILLIES_PIECES");
        set.setKeyFields({"ID_FAMILLIE_PIECES"});
        set.open();
        kit::LookupCombo combo;
        combo.setDataset(&set, "FAMILLIE_PIECES", "ID_FAMILLIE_PIECES");
        // The box is emptied first, so the test can check that rereading the list does not put a
        // row back into it.
        combo.clear();
        // The stored procedure adds a row that only reaches the list once set.refresh() rereads
        // it.
        da::StoredProc(*db, "FAMILLIES_PIECES_INS").set("FAMILLIE_PIECES", "Carrosserie").execute();
        set.refresh();
        QVERIFY(combo.isEmpty());
        QVERIFY(combo.findText("Carrosserie") >= 0);
        QVERIFY(combo.setKeyValue(3));
        // After a choice by key, a second refresh must keep that key and keep the dataset row and
        // the combo index in step.
        set.refresh();
        QCOMPARE(combo.keyValue(), QVariant(3));
        QCOMPARE(set.currentRow(), combo.currentIndex());
    }

    // Letters typed go to the first name they begin; letters no name begins are said on the box.
    void lookupSaysLettersNoNameBegins_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notice");
        // An empty notice means boxNotice reports nothing when the letters lead to a name; fre
        // reaches Freinage whatever the case of its first letter.
        QTest::newRow("a name begins so") << "fre"
                                          << "Freinage"
                                          << "";
        QTest::newRow("an accented name") << "É"
                                          << "Électricité"
                                          << "";
        // No name begins with z, so the box stays on its first item, Filtres, and the notice
        // quotes the letters typed.
        QTest::newRow("no name begins so") << "z"
                                           << "Filtres"
                                           << "Aucun élément de la liste ne commence par « z ».";
        // fr reaches Freinage; the x after it matches nothing, so the box keeps Freinage and the
        // notice quotes all three letters.
        QTest::newRow("the letters after a name") << "frx"
                                                  << "Freinage"
                                                  << "Aucun élément de la liste ne commence par « frx ».";
    }
    void lookupSaysLettersNoNameBegins() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, notice);
        auto set = families();
        kit::LookupCombo combo;
        combo.setDataset(set.get(), "NAME", "ID");
        typeText(&combo, typed);
        QCOMPARE(combo.text(), shown);
        QCOMPARE(kit::boxNotice(&combo), notice);
    }

    void lookupWithHeadedColumns() {
        auto set = families();
        kit::LookupCombo combo;
        combo.setDataset(set.get(), "NAME", "ID");
        // Showing two headed columns must not change the match on NAME or the key read from ID.
        combo.setColumns({{"NAME", "Famille", 150}, {"ID", "N°", 50}});
        QVERIFY(combo.selectByText("Freinage"));
        QCOMPARE(combo.keyValue(), QVariant(20));
    }

    void choiceBoxAcceptsTypedText() {
        // Four fixed items, with Cheque at index 1.
        kit::ChoiceBox box({"Espece", "Cheque", "à terme", "Virement"});
        box.setText("Cheque");
        QCOMPARE(box.currentIndex(), 1);
        // A text that is not among the items is still kept as typed.
        box.setText("Traite");
        QCOMPARE(box.text(), QString("Traite"));
        box.setText("");
        QTest::keyClicks(&box, "Vir");
        QCOMPARE(box.text(), QString("Vir")); // no completion replaces what was typed
        // With at most 4 characters, typing the eight letters of Virement keeps only Vire.
        box.setMaxLength(4);
        box.setText("");
        QTest::keyClicks(&box, "Virement");
        QCOMPARE(box.text(), QString("Vire"));
    }

    void dateBoxMayBeEmpty_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("empty") << "" << QDate();
        // Eight digits typed as day, month then year, without the separators the box shows.
        QTest::newRow("complete") << "05032024" << QDate(2024, 3, 5);
        // 31 February 2024 does not exist, so no date results even though all eight digits are
        // typed.
        QTest::newRow("no such day") << "31022024" << QDate();
        // Only day and month are typed: without a year no date results, yet the box is not blank.
        QTest::newRow("incomplete") << "0503" << QDate();
    }
    void dateBoxMayBeEmpty() {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        kit::DateBox box;
        // Typing starts at the first character, so the digits fill the day first.
        box.setCursorPosition(0);
        typeText(&box, typed);
        QCOMPARE(box.date(), date);
        // value() is null exactly when no valid date was typed.
        QCOMPARE(box.value().isNull(), !date.isValid());
        // isBlank tells a box with nothing typed from one holding a partial or impossible date.
        QCOMPARE(box.isBlank(), typed.isEmpty());
    }

    void dateBoxShowsAndClearsDates() {
        kit::DateBox box;
        box.setDate(QDate(2025, 12, 31));
        QCOMPARE(box.text(), QString("31/12/2025"));
        box.setDate(QDate());
        QVERIFY(box.isBlank());
        QVERIFY(box.value().isNull());
        // An emptied box still reports a null of type QDate, not an untyped null.
        QCOMPARE(box.value().typeId(), QMetaType::QDate);
    }

    // The calendar of a date box: opened by its button or from the keyboard, its three buttons
    // and a day picked; a box that cannot be changed opens nothing.
    void dateBoxCalendar_data() {
        QTest::addColumn<QString>("press"); // "Effacer", "Maintenant", "Aujourd'hui" or "day"
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QDate>("expected");
        // Each press value is the object name of a popup button found by findChild below; day
        // means a date picked in the calendar itself.
        QTest::newRow("clear") << "effacer" << false << QDate();
        // Now and today both expect the current date; these rows also differ in how the calendar
        // is opened.
        QTest::newRow("now") << "maintenant" << true << QDate::currentDate();
        QTest::newRow("today") << "aujourdhui" << false << QDate::currentDate();
        QTest::newRow("a day of the shown month") << "day" << true << QDate(2025, 12, 18);
    }
    void dateBoxCalendar() {
        QFETCH(QString, press);
        QFETCH(bool, byKeyboard);
        QFETCH(QDate, expected);
        // The window is shown because the calendar opens as a popup, which the test then finds as
        // the active popup widget.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new kit::DateBox(&window);
        layout->addWidget(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setDate(QDate(2025, 12, 31));
        // Each way of closing the calendar with a choice must emit textEdited exactly once, as a
        // user's edit would.
        QSignalSpy edited(box, &QLineEdit::textEdited);
        box->setFocus();
        // Alt+Down opens the calendar from the keyboard; otherwise the box's calendar action is
        // triggered directly.
        if (byKeyboard)
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        else
            box->calendarAction()->trigger();
        auto* popup = qobject_cast<QFrame*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        auto* calendar = popup->findChild<QCalendarWidget*>("calendrierMois");
        // The calendar opens on the box's date, 31 December 2025.
        QCOMPARE(calendar->selectedDate(), QDate(2025, 12, 31));
        if (press == "day") {
            // 18 December lies in the shown month; Return, sent to the calendar's focused child or
            // else to the calendar, accepts it.
            calendar->setSelectedDate(QDate(2025, 12, 18));
            QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
        } else {
            QTest::mouseClick(popup->findChild<QPushButton*>(press), Qt::LeftButton);
        }
        // The popup may close after the key or click returns, so the check is retried until it is
        // gone.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(box->date(), expected);
        QCOMPARE(box->isBlank(), !expected.isValid());
        QCOMPARE(edited.count(), 1);

        // Once read-only, triggering the action must open no popup.
        box->setReadOnly(true);
        box->calendarAction()->trigger();
        QVERIFY(!QApplication::activePopupWidget());
    }

    void amountBoxReadsEitherSeparatorAndShowsTwoDecimals() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* amount = new kit::AmountBox(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(amount);
        layout->addWidget(other);
        window.show();
        // The window must be active so that focus can move between the two boxes; leaving the
        // amount box is what reformats it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(amount->value().isNull());
        amount->setFocus();
        // A dot is read as the decimal separator even under the French locale.
        QTest::keyClicks(amount, "12.5");
        QCOMPARE(amount->amount(), 12.5);
        // Leaving the box shows 12.5 as 12,50: two decimals with the locale's comma.
        other->setFocus();
        QCOMPARE(amount->text(), QString("12,50"));
        amount->clear();
        // The amount read from 7,25abc is 7.25.
        QTest::keyClicks(amount, "7,25abc");
        QCOMPARE(amount->amount(), 7.25);
        amount->setAmount(1500);
        // A whole 1500 is shown with two decimals and no group separator.
        QCOMPARE(amount->text(), QString("1500,00"));
        // A stored amount is shown with every decimal it has, so what is written is what is shown,
        // and it is kept whole until the user types.
        amount->setAmount(47825.125);
        QCOMPARE(amount->text(), QString("47825,125"));
        // Entering and leaving the box alone must not round the stored third decimal.
        amount->setFocus();
        other->setFocus();
        QCOMPARE(amount->text(), QString("47825,125"));
        QCOMPARE(amount->value().toDouble(), 47825.125);
        amount->setFocus();
        // The cursor goes to the end, Backspace removes the 5 and 4 is typed, so 47825,125 becomes
        // 47825,124 and the third decimal survives the edit too.
        amount->end(false);
        QTest::keyClick(amount, Qt::Key_Backspace);
        QTest::keyClicks(amount, "4");
        QCOMPARE(amount->amount(), 47825.124);
    }

    void textBoxCapitalsAndLength_data() {
        QTest::addColumn<bool>("capitals");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Accented small letters become accented capitals, and the n° sign is kept.
        QTest::newRow("capitals with accents") << true << 0 << "élément n°3"
                                               << "ÉLÉMENT N°3";
        QTest::newRow("as typed") << false << 0 << "Rue des Frères"
                                  << "Rue des Frères";
        QTest::newRow("length held") << false << 5 << "abcdefgh"
                                     << "abcde";
        // Only the first four letters are kept, so the limit is checked with capitals on.
        QTest::newRow("capitals never lengthen") << true << 4 << "straße"
                                                 << "STRA";
        // With room left, ß stays a single letter rather than growing into SS, so capitals never
        // lengthen the text.
        QTest::newRow("sharp s stays one letter") << true << 10 << "ßa"
                                                  << "ßA";
    }
    void textBoxCapitalsAndLength() {
        QFETCH(bool, capitals);
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        kit::TextBox box;
        box.setCapitals(capitals);
        if (maxLength > 0)
            box.setMaxLength(maxLength);
        typeText(&box, typed);
        QCOMPARE(box.text(), kept);
        // Checked apart from the expected text: with a limit set, the text never exceeds it.
        QVERIFY(maxLength == 0 || box.text().size() <= maxLength);
    }

    void enterChainMovesAlongItsOrder() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QList<QLineEdit*> boxes;
        for (int i = 0; i < 4; ++i) {
            boxes << new QLineEdit(&window);
            boxes.last()->setObjectName(QString("box%1").arg(i));
            layout->addWidget(boxes.last());
        }
        // box1 appears twice: its successor is the one after its first place.
        kit::EnterChain chain({boxes[0], boxes[1], boxes[2], boxes[3], boxes[1]});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        boxes[0]->setFocus();
        QStringList visited;
        // Five presses of Return from box0 walk the chain; box3's successor is the second box1,
        // and from there the move goes to box2.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"box1", "box2", "box3", "box1", "box2"}));
    }

    void enterInTheLastBoxRunsTheFinalAction() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* last = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(last);
        kit::EnterChain chain({first, last});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        last->setFocus();
        // The keypad Enter key is taken by the chain as Return is.
        QTest::keyClick(last, Qt::Key_Enter);
        QVERIFY(last->hasFocus()); // no successor, no action: nothing happens
        int runs = 0;
        // The final action is run from the last box of the chain.
        chain.setFinalAction([&] { ++runs; });
        QTest::keyClick(last, Qt::Key_Enter);
        QCOMPARE(runs, 1);
        // From the first box, Enter moves to the last box and does not run the final action.
        QTest::keyClick(first, Qt::Key_Enter);
        QVERIFY(last->hasFocus());
        QCOMPARE(runs, 1);
    }
};

// Builds the application object the widget cases need and runs each private slot as a test, data
// slots feeding their rows to the slot of the same name.
QTEST_MAIN(TestEntryBoxes)
#include "tst_entry_boxes.moc"
