// What the entry boxes let in: amounts and numbers read the way the locale writes numbers and
// refused, with a word, when they cannot be written as shown; dates typed in their mask; texts
// held to a number of characters counted and cut as the database counts them; a key a box does
// not take, whatever the box, said on the box.
#include "KeyInput.h"
#include "ScriptedDialogs.h"
#include "kit/AmountBox.h"
#include "kit/BoxNotice.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/EntryController.h"
#include "kit/NumberBox.h"
#include "kit/NumberFormat.h"
#include "kit/RefusedBox.h"
#include "kit/TextBox.h"
#include "kit/TextRule.h"

#include <QClipboard>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with the box under test and another box to move the focus to.
struct TwoBoxes {
    // Parent of both boxes and of their layout, so every widget of one data row goes away with
    // this object and the next row starts from fresh boxes.
    QWidget window;
    // Plain box that takes the focus, so the box under test is left and must show its text
    // formatted, its notice and its problem as it does on leaving.
    QLineEdit* other = nullptr;
    // Builds the box above the plain one, shows the window and gives the box the focus; the tests
    // then type into it and later move the focus to other.
    template <typename Box> Box* add() {
        auto* layout = new QVBoxLayout(&window);
        auto* box = new Box(&window);
        other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        // Keys and focus changes only reach a box in an active window; a window that never becomes
        // active only warns, so the comparisons that follow are what fail.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
        // The focus is given after the window shows, so the typed keys and the Ctrl+V of paste()
        // go to this box.
        box->setFocus();
        return box;
    }
};

// Sends the text as one Ctrl+V through the system clipboard, so the box gets it through its paste
// path in one piece, not key by key; that is where a whole paste is refused or cut.
void paste(QLineEdit* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// A single character outside the 16-bit range: QString::size() gives 2 for it, while the character
// counts below expect 1.
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units

} // namespace

// Each slot builds its own widgets; a slot with a _data twin runs once per row, with the row's
// columns read by QFETCH.
class TestInputRules : public QObject {
    Q_OBJECT

private slots:
    // Runs before each row of each test, so a row that sets another locale never leaks into the
    // next one.
    void init() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    // Puts back the system locale once every test has run.
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void amountFollowsTheLocaleOrIsRefused_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");   // what the box holds while typing
        QTest::addColumn<QVariant>("value"); // what a save would write; null when refused
        QTest::addColumn<QString>("shown");  // the box's text once left
        QTest::addColumn<bool>("refused");

        const QLocale fr(QLocale::French, QLocale::France);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        // A null QVariant of type double: the value expected when the amount is refused; only its
        // isNull() is compared.
        const QVariant none(QMetaType::fromType<double>());
        // Four hundred nines, far more digits than a double keeps, so the row expects a refusal
        // with the text left as typed.
        const QString digits400 = QString(400, u'9');

        // The space between thousands is read, then dropped once left: "1 500,25" gives 1500.25
        // and is shown "1500,25".
        QTest::newRow("fr: space between thousands") << fr << "1 500,25"
                                                     << "1 500,25" << QVariant(1500.25) << "1500,25" << false;
        QTest::newRow("fr: no-break space between thousands")
            << fr << "1\u00A0500,25"
            << "1\u00A0500,25" << QVariant(1500.25) << "1500,25" << false;
        // The point is taken as the decimal separator even in French: "12.5" gives 12.5 and is
        // shown "12,50" with two decimals.
        QTest::newRow("fr: keypad point") << fr << "12.5"
                                          << "12.5" << QVariant(12.5) << "12,50" << false;
        // The letters are kept out as they are typed, the space stays: "15000 AF" keeps "15000 ",
        // writes 15000 and, since it has capitals, ends with the letters notice.
        QTest::newRow("fr: letters never get in") << fr << "15000 AF"
                                                  << "15000 " << QVariant(15000.0) << "15000,00" << false;
        // In French, points between thousands make no value: the text stays as typed on leaving
        // and the box is the first refused one.
        QTest::newRow("fr: points between thousands are not French")
            << fr << "1.000.000"
            << "1.000.000" << none << "1.000.000" << true;
        QTest::newRow("fr: commas between thousands are not French")
            << fr << "2,500,000"
            << "2,500,000" << none << "2,500,000" << true;
        // A third decimal is neither rounded nor cut: 1,234 shows "1,234".
        QTest::newRow("fr: three decimals are kept and shown")
            << fr << "1,234"
            << "1,234" << QVariant(1.234) << "1,234" << false;
        QTest::newRow("fr: negative") << fr << "-3,5"
                                      << "-3,5" << QVariant(-3.5) << "-3,50" << false;
        // Fifteen significant digits, the count a double always gives back exactly, are taken; the
        // sixteen of the next row are refused.
        QTest::newRow("fr: fifteen digits fit")
            << fr << "1234567890123,45"
            << "1234567890123,45" << QVariant(1234567890123.45) << "1234567890123,45" << false;
        QTest::newRow("fr: sixteen digits do not")
            << fr << "12345678901234,56"
            << "12345678901234,56" << none << "12345678901234,56" << true;
        QTest::newRow("fr: four hundred digits") << fr << digits400 << digits400 << none << digits400 << true;
        // With the US locale the commas are thousands and the point the decimal one: shown
        // "2500000.00".
        QTest::newRow("us: commas between thousands")
            << us << "2,500,000"
            << "2,500,000" << QVariant(2500000.0) << "2500000.00" << false;
        QTest::newRow("us: points between thousands") << us << "1.000.000"
                                                      << "1.000.000" << none << "1.000.000" << true;
        // A US comma is a group separator, so "1,5" is refused rather than read as 1.5 or 15.
        QTest::newRow("us: a comma is no decimal separator") << us << "1,5"
                                                             << "1,5" << none << "1,5" << true;
        // German writes its thousands with points, so the same "1.000.000" refused in French gives
        // 1000000 here.
        QTest::newRow("de: points between thousands")
            << de << "1.000.000"
            << "1.000.000" << QVariant(1000000.0) << "1000000,00" << false;
    }
    // Types with the focus in the box and checks text, value and problem; then leaves the box and
    // checks the shown text, the notice, the save check, the tooltip and that the shown text reads
    // back.
    void amountFollowsTheLocaleOrIsRefused() {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        // init() sets French back before the next row.
        QLocale::setDefault(locale);
        TwoBoxes boxes;
        auto* amount = boxes.add<kit::AmountBox>();
        typeText(amount, typed);
        QCOMPARE(amount->text(), kept);
        // Null and not null must match first; the doubles are only compared when a value is
        // written.
        QCOMPARE(amount->value().isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(amount->value().toDouble(), value.toDouble());
        QCOMPARE(amount->problem().isEmpty(), !refused);
        // Leaving the box is what turns the typed text into its shown form, such as "1 500,25"
        // into "1500,25".
        boxes.other->setFocus();
        QCOMPARE(amount->text(), shown);
        // Leaving a refused amount says why, and the save check finds the box.
        const QString lettersNotice(
            "Un montant ne prend que des chiffres, ses séparateurs et le signe moins.");
        // The notice expected: the problem when refused; else the letters notice when the typed
        // text has a capital A to Z (only the "15000 AF" row); else none.
        QCOMPARE(kit::boxNotice(amount), refused                                       ? amount->problem()
                                         : typed.contains(QRegularExpression("[A-Z]")) ? lettersNotice
                                                                                       : QString());
        // Each refused row makes this box the one the save check stops on; otherwise none is
        // found.
        QCOMPARE(kit::firstRefusedBox(&boxes.window).box, refused ? amount : nullptr);
        // QTRY_COMPARE polls until its timeout, since the tooltip may only show after events are
        // processed.
        if (refused)
            QTRY_COMPARE(QToolTip::text(), amount->problem());
        // What the box shows reads back as the value it writes.
        if (!refused) {
            // readNumber follows the default locale, set to the row's, so "1500,25" reads back as
            // 1500.25.
            QCOMPARE(kit::readNumber(amount->text()).value, value.toDouble());
        }
    }

    // Letters pasted in one go are refused whole, leaving the box empty, whereas typed letters
    // drop out one at a time and keep the digits.
    void pastedLettersAreRefusedWithAWord() {
        TwoBoxes boxes;
        auto* amount = boxes.add<kit::AmountBox>();
        paste(amount, "15000 A");
        QCOMPARE(amount->text(), QString());
        QCOMPARE(kit::boxNotice(amount),
                 QString("Un montant ne prend que des chiffres, ses séparateurs et le signe moins."));
    }

    // A quantity: decimals as the locale writes them, no sign, shown as typed once left (no
    // decimals added, no trailing zero).
    void numberBoxTakesDecimalsAndSaysWhatItRefuses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notice");
        // Null double, the value expected when the text makes no number.
        const QVariant none(QMetaType::fromType<double>());
        // Notice for a key the box refuses while typing.
        const QString keys("Cette case ne prend que des chiffres et leurs séparateurs.");
        QTest::newRow("whole") << "3"
                               << "3" << QVariant(3.0) << "3"
                               << "";
        QTest::newRow("half") << "2,5"
                              << "2,5" << QVariant(2.5) << "2,5"
                              << "";
        QTest::newRow("quarter") << "0,25"
                                 << "0,25" << QVariant(0.25) << "0,25"
                                 << "";
        // The space between thousands is read, then dropped once the box is left.
        QTest::newRow("thousands") << "1 234"
                                   << "1 234" << QVariant(1234.0) << "1234"
                                   << "";
        // Unlike an amount, no zero is kept: "2,50" writes 2.5 and shows "2,5".
        QTest::newRow("trailing zero") << "2,50"
                                       << "2,50" << QVariant(2.5) << "2,5"
                                       << "";
        QTest::newRow("keypad point") << "2.5"
                                      << "2.5" << QVariant(2.5) << "2,5"
                                      << "";
        // The letters are refused with the keys notice and the space stays, so 12 is still
        // written.
        QTest::newRow("unit typed after") << "12 kg"
                                          << "12 " << QVariant(12.0) << "12" << keys;
        // setNegativeAllowed(false) below makes the minus a refused key: "-1" keeps "1".
        QTest::newRow("no sign") << "-1"
                                 << "1" << QVariant(1.0) << "1" << keys;
        // Two separators leave the text as typed with no value, and the notice quotes it.
        QTest::newRow("two separators") << "2,5,1"
                                        << "2,5,1" << none << "2,5,1"
                                        << "« 2,5,1 » n'est pas un nombre. Tapez un nombre comme 2,5.";
    }
    void numberBoxTakesDecimalsAndSaysWhatItRefuses() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QFETCH(QString, notice);
        TwoBoxes boxes;
        auto* number = boxes.add<kit::NumberBox>();
        // Without this the minus of the "no sign" row would be taken.
        number->setNegativeAllowed(false);
        typeText(number, typed);
        QCOMPARE(number->text(), kept);
        QCOMPARE(number->value().isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(number->value().toDouble(), value.toDouble());
        boxes.other->setFocus();
        QCOMPARE(number->text(), shown);
        QCOMPARE(kit::boxNotice(number), notice);
        if (!notice.isEmpty())
            QTRY_COMPARE(QToolTip::text(), notice);
        // Only a null value makes the box refused: "12 kg" and "-1" carry a notice yet write a
        // number.
        QCOMPARE(kit::firstRefusedBox(&boxes.window).box, value.isNull() ? number : nullptr);
    }

    void aNumberGivenIsShownAsItIs_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 1.0 << "1";
        QTest::newRow("decimals") << 6.5 << "6,5";
        // In double arithmetic 0.1 + 0.2 is not exactly 0.3; the box shows "0,3" yet hands back
        // the very double it was given.
        QTest::newRow("sum with a binary tail") << 0.1 + 0.2 << "0,3";
    }
    void aNumberGivenIsShownAsItIs() {
        QFETCH(double, value);
        QFETCH(QString, shown);
        kit::NumberBox number;
        number.setNumber(value);
        QCOMPARE(number.text(), shown);
        QCOMPARE(number.number(), value); // every digit kept while the box shows it untouched
    }

    // A box that takes no sign still lets a stored negative (an old correction) be mended with its
    // sign; another box of its kind refuses the sign.
    void aNegativeGivenCanBeMendedWithItsSign() {
        TwoBoxes boxes;
        auto* number = boxes.add<kit::NumberBox>();
        number->setNegativeAllowed(false);
        // A negative given to a box that refuses the sign is still shown with it.
        number->setNumber(-2.5);
        QCOMPARE(number->text(), QString("-2,5"));
        // After a negative was given, a cleared box takes "-3" with no notice.
        number->clear();
        typeText(number, "-3");
        QCOMPARE(number->value().toDouble(), -3.0);
        QCOMPARE(kit::boxNotice(number), QString());
        // Once a positive is given, the same clear and "-3" lose the minus: the allowance follows
        // the last number given, not the text.
        number->setNumber(4);
        number->clear();
        typeText(number, "-3");
        QCOMPARE(number->value().toDouble(), 3.0);
        QCOMPARE(kit::boxNotice(number),
                 QString("Cette case ne prend que des chiffres et leurs séparateurs."));
    }

    // The mask takes digits only, and none past the year; the box says so rather than letting
    // the key go. Digits that make no date are said when the box is left.
    void dateBoxSaysWhatItRefuses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("keyNotice"); // said while typing
        QTest::addColumn<QString>("problem");   // said on leaving, and stops a save
        // Notice for a letter typed in the mask.
        const QString letters("Une date se tape en chiffres : jj/mm/aaaa.");
        const QString noDate("« %1 » n'est pas une date : tapez le jour, le mois et l'année (jj/mm/aaaa).");
        QTest::newRow("a date") << "05032024"
                                << "05/03/2024"
                                << ""
                                << "";
        QTest::newRow("typed with its separators") << "05/03/2024"
                                                   << "05/03/2024"
                                                   << ""
                                                   << "";
        // The letter is refused, the mask keeps "05" and shows blanks for the rest; on leaving,
        // that half-filled text is the problem.
        QTest::newRow("a letter") << "05a"
                                  << "05/__/____" << letters << noDate.arg("05/__/____");
        // The ninth digit is refused with its own notice; the date stays whole and leaving finds
        // no problem.
        QTest::newRow("a digit past the year")
            << "050320241"
            << "05/03/2024"
            << "La date a déjà tous ses chiffres : effacez-en pour la changer."
            << "";
        // Every digit of the mask is filled, yet 31 February is no date, said only on leaving.
        QTest::newRow("no such day") << "31022024"
                                     << "31/02/2024"
                                     << "" << noDate.arg("31/02/2024");
        QTest::newRow("too few digits") << "050320"
                                        << "05/03/20__"
                                        << "" << noDate.arg("05/03/20__");
    }
    void dateBoxSaysWhatItRefuses() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, keyNotice);
        QFETCH(QString, problem);
        TwoBoxes boxes;
        auto* date = boxes.add<kit::DateBox>();
        // The typing starts at the day.
        date->setCursorPosition(0);
        typeText(date, typed);
        // Read before leaving: the key notice; after leaving, a problem takes its place.
        QCOMPARE(kit::boxNotice(date), keyNotice);
        boxes.other->setFocus();
        // displayText() includes the blanks the mask shows.
        QCOMPARE(date->displayText(), shown);
        QCOMPARE(date->problem(), problem);
        if (!problem.isEmpty())
            QCOMPARE(kit::boxNotice(date), problem);
        QCOMPARE(kit::firstRefusedBox(&boxes.window).box, problem.isEmpty() ? nullptr : date);
    }

    // A box that cannot be changed now says so when a key would change it; moving and copying
    // go on quietly.
    void aReadOnlyBoxSaysSo_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("number") << "number";
        QTest::newRow("date") << "date";
    }
    void aReadOnlyBoxSaysSo() {
        QFETCH(QString, kind);
        TwoBoxes boxes;
        // The same read-only check runs on three kinds of box through their shared QLineEdit type.
        QLineEdit* box = kind == "text"     ? static_cast<QLineEdit*>(boxes.add<kit::TextBox>())
                         : kind == "number" ? static_cast<QLineEdit*>(boxes.add<kit::NumberBox>())
                                            : static_cast<QLineEdit*>(boxes.add<kit::DateBox>());
        // A date is given in its mask's form; the others take "12".
        box->setText(kind == "date" ? "05/03/2024" : "12");
        box->setReadOnly(true);
        const QString before = box->text();
        // Moving and copying change nothing, so no notice must come.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(kit::boxNotice(box), QString());
        // A digit would change the text: it is refused and said on the box.
        QTest::keyClick(box, Qt::Key_1);
        QCOMPARE(box->text(), before);
        QCOMPARE(kit::boxNotice(box), QString("Cette case ne peut pas être changée ici."));
    }

    // A number or a date a save could not write as shown stops it on that box, with its reason.
    void aSaveStopsOnABoxThatCannotBeWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mended");
        // Two separators, mended with one.
        QTest::newRow("number") << "number"
                                << "2,5,1"
                                << "2,5";
        // A day the month does not have, mended to one it has.
        QTest::newRow("no such day") << "date"
                                     << "31/02/2024"
                                     << "28/02/2024";
        // Half a date, mended by emptying the box.
        QTest::newRow("half a date") << "date"
                                     << "31/02/2"
                                     << "";
    }
    void aSaveStopsOnABoxThatCannotBeWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, mended);
        // Every message the screen shows is recorded here, so the test can count them and read the
        // last.
        auto* dialogs = ScriptedDialogs::install();
        QWidget screen;
        screen.setWindowTitle("Bon");
        auto* layout = new QVBoxLayout(&screen);
        QLineEdit* box = kind == "number" ? static_cast<QLineEdit*>(new kit::NumberBox(&screen))
                                          : static_cast<QLineEdit*>(new kit::DateBox(&screen));
        auto* text = new QLineEdit(&screen);
        layout->addWidget(text);
        layout->addWidget(box);
        int writes = 0;
        // Counts writes and reports success; a save that got past the check would raise the count
        // before the mend.
        kit::EntryController entry(&screen, {.write = [&] {
            ++writes;
            return true;
        }});
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // Opens a new record, so save() has one to write.
        QVERIFY(entry.newRecord());
        // setText goes round the key checks, so the unwritable text reaches the save check as is.
        box->setText(typed);
        // The focus is elsewhere, so the save has to bring it back to the refused box.
        text->setFocus();
        QVERIFY(!entry.save());
        QCOMPARE(writes, 0);
        QCOMPARE(dialogs->messages().size(), 1);
        // displayText() is what the box shows, blanks of a date's mask included, and the message
        // must quote it.
        QVERIFY2(dialogs->lastMessage().contains(box->displayText()), qPrintable(dialogs->lastMessage()));
        // The save puts the focus on the box it stopped on.
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), typed); // left as typed, to be mended
        box->setText(mended);
        // Once mended the same save writes, once.
        QVERIFY(entry.save());
        QCOMPARE(writes, 1);
    }

    void amountShowsEveryDecimalItHolds_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 1500.0 << "1500,00";
        QTest::newRow("two decimals") << 12.5 << "12,50";
        QTest::newRow("three decimals") << 1.234 << "1,234";
        // Shown with two decimals: the binary tail of 0.1 + 0.2 is not shown.
        QTest::newRow("sum with a binary tail") << 0.1 + 0.2 << "0,30";
    }
    void amountShowsEveryDecimalItHolds() {
        QFETCH(double, value);
        QFETCH(QString, shown);
        kit::AmountBox amount;
        amount.setAmount(value);
        QCOMPARE(amount.text(), shown);
    }

    void aSaveStopsOnAnAmountThatCannotBeWritten() {
        auto* dialogs = ScriptedDialogs::install();
        QWidget screen;
        screen.setWindowTitle("Entreprise");
        auto* layout = new QVBoxLayout(&screen);
        auto* amount = new kit::AmountBox(&screen);
        auto* text = new QLineEdit(&screen);
        layout->addWidget(amount);
        layout->addWidget(text);
        int writes = 0;
        kit::EntryController entry(&screen, {.write = [&] {
            ++writes;
            return true;
        }});
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QVERIFY(entry.newRecord());
        // Refused under the French locale init() set.
        amount->setText("1.000.000");
        text->setFocus();
        QVERIFY(!entry.save());
        QCOMPARE(writes, 0);
        // The record stays new, so the save can be tried again.
        QCOMPARE(entry.state(), kit::EntryController::State::New);
        // The message is the box's own problem, word for word, and quotes the text.
        QCOMPARE(dialogs->lastMessage(), amount->problem());
        QVERIFY(dialogs->lastMessage().contains("1.000.000"));
        QCOMPARE(QApplication::focusWidget(), amount);
        QCOMPARE(amount->text(), QString("1.000.000")); // left as typed, to be mended
        // With no separators the same amount is taken and written once.
        amount->setText("1000000");
        QVERIFY(entry.save());
        QCOMPARE(writes, 1);
    }

    void charactersAreCountedAsTheDatabaseCountsThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstThree");
        QTest::newRow("plain") << "abcd" << 4 << "abc";
        // Six characters, each one UTF-16 unit, so the count and the unit count agree.
        QTest::newRow("accents and Arabic") << "éàعربي" << 6 << "éàع";
        // The emoji counts as one: 4 characters in 5 units, and the first three end with the whole
        // emoji.
        QTest::newRow("emoji is one") << ("ab" + emoji + "c") << 4 << ("ab" + emoji);
        // Three characters in all, so the first three are the whole text, the second emoji uncut.
        QTest::newRow("emoji at the cut") << ("a" + emoji + emoji) << 3 << ("a" + emoji + emoji);
    }
    void charactersAreCountedAsTheDatabaseCountsThem() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, firstThree);
        QCOMPARE(kit::characterCount(text), count);
        QCOMPARE(kit::leftCharacters(text, 3), firstThree);
    }

    void aTextIsCutOnWholeCharactersWithAWord_data() {
        QTest::addColumn<bool>("capitals");
        QTest::addColumn<QString>("before"); // already in the box, cursor at its end
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("cut");
        // Two plus two stay within the limit of five set below: nothing cut, no notice.
        QTest::newRow("fits") << false << "ab"
                              << "cd"
                              << "abcd" << false;
        // The emoji goes in whole as the fifth character; "xyz" is left out and the cut is said.
        QTest::newRow("emoji at the limit kept")
            << false << "abcd" << (emoji + "xyz") << ("abcd" + emoji) << true;
        // Five characters are there already, so the emoji is left out whole, never half of it, and
        // the cut is still said.
        QTest::newRow("emoji past the limit left out") << false << "abcde" << emoji << "abcde" << true;
        // Only five characters are kept, with ß still one character: S, T, R, A, ß.
        QTest::newRow("capitals and cut") << true << ""
                                          << "straßenbahn"
                                          << "STRAß" << true;
    }
    void aTextIsCutOnWholeCharactersWithAWord() {
        QFETCH(bool, capitals);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(bool, cut);
        TwoBoxes boxes;
        auto* box = boxes.add<kit::TextBox>();
        box->setCapitals(capitals);
        // Limit of five characters, counted as above.
        box->setCharacterLimit(5);
        box->setText(before);
        paste(box, pasted);
        QCOMPARE(box->text(), kept);
        // A notice comes exactly when the paste was cut.
        QCOMPARE(kit::boxNotice(box).isEmpty(), !cut);
        if (cut)
            QTRY_COMPARE(QToolTip::text(), QString("Texte coupé à 5 caractères."));
    }

    // Limit 6, "abcd" with the cursor after "ab": room for two, so "XY" goes in, "cd" is kept and
    // the cursor ends after the inserted text.
    void aPasteInTheMiddleKeepsTheEnd() {
        TwoBoxes boxes;
        auto* box = boxes.add<kit::TextBox>();
        box->setCharacterLimit(6);
        box->setText("abcd");
        box->setCursorPosition(2);
        paste(box, "XYZ");
        QCOMPARE(box->text(), QString("abXYcd")); // the pasted text is cut, not what follows
        QCOMPARE(box->cursorPosition(), 4);
    }

    // A validator set before the limit: "a" is refused by the validator, then the limit of four
    // stops the fifth digit, giving "1234".
    void aValidatorTheBoxHadKeepsDeciding() {
        TwoBoxes boxes;
        auto* box = boxes.add<QLineEdit>();
        box->setValidator(new QIntValidator(0, 999999, box));
        kit::limitCharacters(box, 4);
        typeText(box, "12a345");
        QCOMPARE(box->text(), QString("1234"));
    }
};

// Runs every private slot in turn under a QApplication, which the widgets need.
QTEST_MAIN(TestInputRules)
#include "tst_input_rules.moc"
