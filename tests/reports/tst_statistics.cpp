// "LISTE DES ETATS": what each listing command lists in each scope, and what each print menu
// puts in the sheet's title and one-row sets.
#include "ListingFixture.h"
#include "kit/DateBox.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "reports/U_Fiches_Suivi.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using Scope = TF_Fiches_Suivi::Scope;
using Menu = TF_Fiches_Suivi::PrintMenu;
using Sheet = TF_Fiches_Suivi::Sheet;
using kit_test::allTexts;
using kit_test::pageTexts;

// Declaring these metatypes lets addColumn and QFETCH carry the window's enum values.
Q_DECLARE_METATYPE(Scope)
Q_DECLARE_METATYPE(Menu)

namespace {

const QString kMonthly = QStringLiteral("Etat Mensuel D'entretien et de Réparation du Materiel année");
const QString kAnnual = QStringLiteral("Etat Annuel D'entretien et de Réparation du Materiel année");

// f is declared before screen, so the fixture's connection exists when the window is built and
// outlives it. tester is declared after screen, so it is destroyed before the model it watches.
struct Window {
    ListingFixture f;
    std::unique_ptr<TF_Fiches_Suivi> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;

    Window() {
        screen = std::make_unique<TF_Fiches_Suivi>(f.connection());
        // The tester checks the listing model's signals and indexes for as long as the window
        // lives, and any inconsistency fails the test.
        tester = std::make_unique<QAbstractItemModelTester>(screen->listeOperation());
        screen->resize(1200, 600);
        screen->show();
    }
    // qFatal stops the run when a name is not found, so callers never get a null pointer.
    template <typename T> T* child(const QString& name) const {
        T* found = screen->findChild<T*>(name);
        if (!found)
            qFatal("no child %s", qPrintable(name));
        return found;
    }
    kit::DateBox* du() const { return child<kit::DateBox>(QStringLiteral("cxDateEdit2")); }
    kit::DateBox* au() const { return child<kit::DateBox>(QStringLiteral("cxDateEdit3")); }
    void setRange(const QDate& from, const QDate& to) {
        du()->setDate(from);
        au()->setDate(to);
    }
    void click(const QString& name) const { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    // listed gives the set of order keys among the listed rows, whatever their order.
    QSet<int> listed() const { return ListingFixture::orders(screen->listeOperation()); }

    // Chooses an entry of a print menu as the user does; the preview is closed at once.
    bool printFrom(const QString& button, const QString& entry) {
        // The entry is chosen by its visible text and triggered through printThroughPreview. A
        // missing entry ends the run through qFatal, so no value is returned after the loop.
        QMenu* menu = child<QToolButton>(button)->menu();
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                return ListingFixture::printThroughPreview([action] { action->trigger(); });
        qFatal("no entry %s", qPrintable(entry));
    }
    QStringList firstPage() const { return pageTexts(screen->report().prepared().pages.front()); }
};

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyWithTodayInBothBoxes() {
        Window w;
        QCOMPARE(w.screen->listeOperation()->count(), 0);
        QCOMPARE(w.du()->date(), QDate::currentDate());
        QCOMPARE(w.au()->date(), QDate::currentDate());
        QVERIFY(w.screen->listeOperation()->hasField("DATE_ACHEVEMENT"));
    }

    // Range search over the whole fleet: both bounds count, a reversed or incomplete range is empty.
    void rangeBounds_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("expected");
        // Orders 2 and 3 complete exactly on the two bounds of this row, so moving each bound in
        // by a day lists neither order, which shows both bounds are inclusive.
        QTest::newRow("both bounds on completion days")
            << QDate(2025, 2, 10) << QDate(2025, 3, 25) << QList<int>{2, 3};
        QTest::newRow("one day") << QDate(2025, 1, 16) << QDate(2025, 1, 16) << QList<int>{1};
        QTest::newRow("bounds a day inside") << QDate(2025, 2, 11) << QDate(2025, 3, 24) << QList<int>{};
        QTest::newRow("Du after Au") << QDate(2025, 3, 25) << QDate(2025, 2, 10) << QList<int>{};
        QTest::newRow("across the year") << QDate(2025, 12, 1) << QDate(2026, 1, 31) << QList<int>{10};
        // A date box left empty lists nothing, even though the other bound alone would cover
        // orders.
        QTest::newRow("empty Du") << QDate() << QDate(2026, 12, 31) << QList<int>{};
        QTest::newRow("empty Au") << QDate(2020, 1, 1) << QDate() << QList<int>{};
    }
    void rangeBounds() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, expected);
        Window w;
        w.click("cxButton13"); // something listed first: an empty range must empty the list
        QVERIFY(w.screen->listeOperation()->count() > 0);
        w.setRange(from, to);
        // In the default scope, the period search and the range search must list the same set.
        w.click("cxButton12");
        QCOMPARE(w.listed(), QSet<int>(expected.begin(), expected.end()));
        w.click("cxButton4");
        QCOMPARE(w.listed(), QSet<int>(expected.begin(), expected.end()));
        // A reversed or incomplete range empties the list without showing any message.
        QVERIFY(w.f.dialogs->messages().isEmpty());
    }

    void rowsComeOldestCompletionFirstOneRowPerLine() {
        Window w;
        w.click("cxButton13");
        const da::Dataset* list = w.screen->listeOperation();
        // The row count equals the number of lines in the database, so every line of every order
        // is listed. Ties on completion date are allowed, since only non-decreasing order is
        // checked.
        QCOMPARE(list->count(), w.f.check->scalar("select count(*) from REPARATION_PIECES").toInt());
        for (int row = 1; row < list->count(); ++row)
            QVERIFY(list->value(row - 1, "DATE_ACHEVEMENT").toDate() <=
                    list->value(row, "DATE_ACHEVEMENT").toDate());
        // The line's own order key comes second under its suffixed name.
        QCOMPARE(list->value(0, "ID_REPARATION_1"), list->value(0, "ID_REPARATION"));
    }

    void anOrderWithoutLinesIsNeverListed() {
        Window w;
        // Order 50 has no lines and order 51 has one, and both complete today. The today search,
        // the all-time list and the year search must all leave out order 50.
        w.f.addOrder(50, 1, 1, QDate::currentDate(), {});
        w.f.addOrder(51, 1, 1, QDate::currentDate(), {{1, "Filtre à huile", 1, 100}});
        w.click("cxButton3");
        QCOMPARE(w.listed(), QSet<int>{51});
        w.click("cxButton13");
        QVERIFY(!w.listed().contains(50));
        w.screen->searchYear();
        QVERIFY(!w.listed().contains(50));
    }

    void scopeRestrictsTheRangeButNotThePeriodSearch_data() {
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<int>("choice"); // key to choose; 0: leave the chooser as it comes
        QTest::addColumn<QList<int>>("expected");
        // A choice of 0 keeps the chooser's first entry, and that entry still restricts the range
        // search: for vehicles it gives orders 1 and 9.
        QTest::newRow("vehicle chosen") << Scope::Vehicle << "E4" << 3 << QList<int>{2, 8};
        QTest::newRow("vehicle not chosen: the first") << Scope::Vehicle << "E4" << 0 << QList<int>{1, 9};
        QTest::newRow("subdivision chosen") << Scope::Subdivision << "E3" << 4 << QList<int>{4, 6, 11};
        QTest::newRow("subdivision not chosen: the first")
            << Scope::Subdivision << "E3" << 0 << QList<int>{1, 2, 3, 8, 9};
    }
    void scopeRestrictsTheRangeButNotThePeriodSearch() {
        QFETCH(Scope, scope);
        QFETCH(QString, chooser);
        QFETCH(int, choice);
        QFETCH(QList<int>, expected);
        Window w;
        w.screen->setScope(scope);
        auto* box = w.child<kit::LookupCombo>(chooser);
        QVERIFY(box->isVisible());
        QVERIFY(!box->isEmpty()); // the chooser shows what the listing will use
        if (choice)
            QVERIFY(box->setKeyValue(choice));
        w.setRange(QDate(2025, 1, 1), QDate(2026, 12, 31));
        w.click("cxButton4");
        QCOMPARE(w.listed(), QSet<int>(expected.begin(), expected.end()));
        // The period search lists the whole fleet whatever the scope.
        w.click("cxButton12");
        // The fixture holds 12 orders with lines, and the period search lists all of them in any
        // scope.
        QCOMPARE(w.listed().size(), 12);
    }

    void scopeShowsItsChooserAndTheAllButton_data() {
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<bool>("subdivisions");
        QTest::addColumn<bool>("vehicles");
        QTest::addColumn<bool>("allButton");
        QTest::newRow("Tous") << Scope::All << false << false << true;
        QTest::newRow("Annexe") << Scope::Subdivision << true << false << false;
        QTest::newRow("Véhicule / Machine") << Scope::Vehicle << false << true << false;
    }
    void scopeShowsItsChooserAndTheAllButton() {
        QFETCH(Scope, scope);
        QFETCH(bool, subdivisions);
        QFETCH(bool, vehicles);
        QFETCH(bool, allButton);
        Window w;
        // Passing through the vehicle scope first checks that switching away hides the chooser
        // that was shown before.
        w.screen->setScope(Scope::Vehicle);
        w.screen->setScope(scope);
        QCOMPARE(w.child<QWidget>("E3")->isVisible(), subdivisions);
        QCOMPARE(w.child<QWidget>("E4")->isVisible(), vehicles);
        QCOMPARE(w.child<QWidget>("cxButton13")->isVisible(), allButton);
    }

    void allTimeOnlyWhileTheScopeIsAll() {
        Window w;
        w.screen->setScope(Scope::Vehicle);
        // listAllTime lists nothing while the scope is not All. The same command lists all 12
        // orders once the scope is All again.
        w.screen->listAllTime();
        QCOMPARE(w.screen->listeOperation()->count(), 0);
        w.screen->setScope(Scope::All);
        w.click("cxButton13");
        QCOMPARE(w.listed().size(), 12);
    }

    void monthLastDays_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("last"); // null: not a month name
        // Only lower-case French month names with their accents are recognised. A century year is
        // leap only when it divides by 400, so 1900 gives the 28th and 2000 gives the 29th.
        QTest::newRow("février, leap year") << "février" << 2024 << QDate(2024, 2, 29);
        QTest::newRow("février, common year") << "février" << 2025 << QDate(2025, 2, 28);
        QTest::newRow("février, 1900") << "février" << 1900 << QDate(1900, 2, 28);
        QTest::newRow("février, 2000") << "février" << 2000 << QDate(2000, 2, 29);
        QTest::newRow("janvier") << "janvier" << 2025 << QDate(2025, 1, 31);
        QTest::newRow("avril") << "avril" << 2025 << QDate(2025, 4, 30);
        QTest::newRow("août") << "août" << 2025 << QDate(2025, 8, 31);
        QTest::newRow("septembre") << "septembre" << 2025 << QDate(2025, 9, 30);
        QTest::newRow("décembre") << "décembre" << 2025 << QDate(2025, 12, 31);
        QTest::newRow("without accent") << "fevrier" << 2025 << QDate();
        QTest::newRow("capitals") << "Mars" << 2025 << QDate();
    }
    void monthLastDays() {
        QFETCH(QString, month);
        QFETCH(int, year);
        QFETCH(QDate, last);
        // monthRange returns the first and the last day of the named month, or no value for any
        // other text.
        const auto range = TF_Fiches_Suivi::monthRange(month, year);
        QCOMPARE(range.has_value(), last.isValid());
        if (range) {
            QCOMPARE(range->first, QDate(year, last.month(), 1));
            QCOMPARE(range->second, last);
        }
    }

    void choosingAMonthSetsTheBoxesAndListsNothing() {
        Window w;
        w.click("cxButton13");
        const int listed = w.screen->listeOperation()->count();
        auto* months = w.child<QComboBox>("cxComboBox1");
        const int year = QDate::currentDate().year();
        months->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it to run the window's handler.
        emit months->activated(1);
        QCOMPARE(w.du()->date(), QDate(year, 2, 1));
        // Index 1 is février, whose last day follows the leap-year rule for the current year. The
        // list count stays as it was because choosing a month only sets the boxes.
        QCOMPARE(w.au()->date(), QDate(year, 2, QDate::isLeapYear(year) ? 29 : 28));
        QCOMPARE(w.screen->listeOperation()->count(), listed);
        // A typed text that is no month changes nothing.
        w.screen->chooseMonth("Fevrier");
        QCOMPARE(w.du()->date(), QDate(year, 2, 1));
        // "Du" edited after the month: the month search lists the edited range.
        w.du()->setDate(QDate(2025, 1, 1));
        w.au()->setDate(QDate(2025, 1, 31));
        // The range search reads the edited boxes, not the chosen month, so only order 1 is
        // listed.
        w.click("cxButton4");
        QCOMPARE(w.listed(), QSet<int>{1});
    }

    void todayAndYearSearchListTheCurrentDates() {
        Window w;
        const QDate today = QDate::currentDate();
        // otherDay is yesterday, or tomorrow on the first day of a month, so it is never today.
        const QDate otherDay = today.day() > 1 ? today.addDays(-1) : today.addDays(1);
        w.f.addOrder(60, 1, 1, today, {{1, "Filtre à huile", 2, 10}});
        w.f.addOrder(61, 1, 1, otherDay, {{1, "Filtre à huile", 1, 10}});
        w.f.addOrder(62, 1, 1, QDate(today.year() - 1, 12, 31), {{1, "Filtre à huile", 1, 10}});
        // The boxes are set far from today to show that the today search resets both boxes to
        // today.
        w.setRange(QDate(2000, 1, 1), QDate(2000, 1, 2));
        w.click("cxButton3");
        QCOMPARE(w.listed(), QSet<int>{60});
        QCOMPARE(w.du()->date(), today);
        QCOMPARE(w.au()->date(), today);
        // The year typed in the year box does not change the year search.
        w.child<kit::TextBox>("cxTextEdit1")->setText(QString::number(today.year() - 1));
        w.click("cxButton5");
        QCOMPARE(w.du()->date(), QDate(today.year(), 1, 1));
        QCOMPARE(w.au()->date(), QDate(today.year(), 12, 31));
        QVERIFY(w.listed().contains(60));
        QVERIFY(w.listed().contains(61) == (otherDay.year() == today.year()));
        QVERIFY(!w.listed().contains(62));
    }

    void footerCountsAndSumsTheListedRows() {
        Window w;
        w.setRange(QDate(2025, 2, 10), QDate(2025, 2, 10)); // order 2: four lines, 42040 TTC
        w.click("cxButton12");
        auto* grid = w.child<kit::Grid>("cxGrid2");
        // The ID_REPARATION footer counts rows, one per line. The amount footer uses the system
        // locale with two decimals and no group separator.
        QCOMPARE(grid->summaryText("ID_REPARATION"), QString("4"));
        QLocale plain = QLocale::system();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        QCOMPARE(grid->summaryText("MONTANT_TTC_PIECES"), plain.toString(42040.0, 'f', 2));
        QVERIFY(!grid->isColumnVisible("DATE_BON_COMMANDE"));
        QVERIFY(!grid->isColumnVisible("TVA_PIECES"));
        QVERIFY(!grid->isColumnVisible("MONTANT_REPARATION"));
        QVERIFY(!grid->isColumnVisible("MONTANT_HT_PIECES"));
        QVERIFY(grid->isColumnVisible("NUM_BON_COMMANDE"));
        // The filter keeps only the lines whose LIB_PIECES matches "Disque", and the footer
        // recounts the visible rows alone.
        grid->setColumnFilterText("LIB_PIECES", "Disque");
        QCOMPARE(grid->visibleRowCount(), 1);
        QCOMPARE(grid->summaryText("ID_REPARATION"), QString("1"));
    }

    // Each print menu and the title objects it shows, on every sheet.
    void printMenuSetsTheTitles_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("monthly");
        QTest::addColumn<bool>("annual");
        QTest::addColumn<bool>("monthName");
        QTest::addColumn<bool>("yearOfFirstLine");
        QTest::addColumn<bool>("typedYear");
        QTest::addColumn<bool>("period");
        // Each of the three entries is tried under each of the three menus. Month shows the
        // monthly title, the chosen month and the first line's year. Year shows the annual title
        // and the typed year. Period shows only the period title.
        for (const char* entry : {"Tous", "Par Subdivision", "Par Véhicule"}) {
            QTest::addRow("month, %s", entry)
                << "cxButton6" << entry << true << false << true << true << false << false;
            QTest::addRow("year, %s", entry)
                << "cxButton7" << entry << false << true << false << false << true << false;
            QTest::addRow("period, %s", entry)
                << "cxButton1" << entry << false << false << false << false << false << true;
        }
    }
    void printMenuSetsTheTitles() {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(bool, monthly);
        QFETCH(bool, annual);
        QFETCH(bool, monthName);
        QFETCH(bool, yearOfFirstLine);
        QFETCH(bool, typedYear);
        QFETCH(bool, period);
        Window w;
        w.child<QComboBox>("cxComboBox1")->setCurrentText("mars");
        w.child<kit::TextBox>("cxTextEdit1")->setText("2019");
        // The boxes span two whole months, but the period title must read the completion dates of
        // orders 2 and 3, not the dates in the boxes.
        w.setRange(QDate(2025, 2, 1), QDate(2025, 3, 31));
        w.click("cxButton12"); // orders 2 and 3
        QVERIFY(w.printFrom(button, entry));
        QVERIFY2(w.f.dialogs->messages().isEmpty(), qPrintable(w.f.dialogs->messages().join('\n')));
        const QStringList title = w.firstPage();
        QCOMPARE(title.contains(kMonthly), monthly);
        QCOMPARE(title.contains(kAnnual), annual);
        QCOMPARE(title.contains("mars"), monthName);
        QCOMPARE(title.contains("2025"), yearOfFirstLine);
        QCOMPARE(title.contains("ANNEE 2019"), typedYear);
        QCOMPARE(title.contains("PERIODE DU 10/02/2025 AU 25/03/2025"), period);
        // "ANNEE" may appear anywhere on the first page only for the year menu.
        QVERIFY(!title.join(' ').contains("ANNEE") || typedYear);
        // The sheet lists what the window lists.
        const QString all = allTexts(w.screen->report().prepared()).join('\n');
        QVERIFY(all.contains("Disque de frein AV"));
        QVERIFY(all.contains("Huile hydraulique HV 46"));
        QVERIFY(!all.contains("Filtre à air"));
    }

    // The month sheet's year is that of the first listed line, wherever the grid's cursor is.
    void monthTitleShowsTheYearOfTheFirstListedLine() {
        Window w;
        // Order 70 completes in December 2024, before order 1 in January 2025, so the first listed
        // row is from 2024. The cursor is then moved to the last row, which is from 2025, to show
        // that the title does not follow the cursor.
        w.f.addOrder(70, 1, 1, QDate(2024, 12, 20), {{1, "Filtre à huile", 1, 10}});
        w.setRange(QDate(2024, 12, 1), QDate(2025, 1, 31));
        w.click("cxButton12");
        da::Dataset* rows = w.screen->listeOperation();
        QCOMPARE(w.listed(), (QSet<int>{70, 1}));
        QCOMPARE(rows->value(0, "DATE_ACHEVEMENT").toDate().year(), 2024);
        rows->setCurrentRow(rows->count() - 1);
        QCOMPARE(rows->field("DATE_ACHEVEMENT").toDate().year(), 2025);
        QVERIFY(w.printFrom("cxButton6", "Tous"));
        const QStringList title = w.firstPage();
        QVERIFY2(title.contains("2024"), qPrintable(title.join('|')));
        QVERIFY(!title.contains("2025"));
        QCOMPARE(rows->currentRow(), rows->count() - 1); // printing leaves the cursor where it was
    }

    void scriptOfEachMenuMatchesTheTitleTable_data() {
        QTest::addColumn<Menu>("menu");
        QTest::addColumn<QString>("statements");
        QTest::newRow("period") << Menu::Period
                                << "Memo16=false Memo100=false Memo15=false Memo400=false Memo300=true";
        QTest::newRow("month") << Menu::Month << "Memo16=true Memo100=true Memo200=false Memo400=false";
        QTest::newRow("year") << Menu::Year << "Memo16=false Memo100=false Memo15=false Memo200=true";
    }
    // The script's "name.visible:=value;" statements are captured in the order they appear and
    // compared as one string per menu.
    void scriptOfEachMenuMatchesTheTitleTable() {
        QFETCH(Menu, menu);
        QFETCH(QString, statements);
        const QString script = TF_Fiches_Suivi::titleScript(menu, true);
        QStringList found;
        static const QRegularExpression statement(R"((\w+)\.visible:=(true|false);)");
        for (auto it = statement.globalMatch(script); it.hasNext();) {
            const auto match = it.next();
            found << match.captured(1) + '=' + match.captured(2);
        }
        QCOMPARE(found.join(' '), statements);
        // A template without the period title object gets no statement about it.
        QVERIFY(!TF_Fiches_Suivi::titleScript(menu, false).contains("Memo300"));
    }

    void periodPrintOfAnOlderTemplateWithoutPeriodTitle() {
        Window w;
        // A site template edited before the period title existed.
        const QString path = QDir(w.f.site.site().etatDir()).filePath("liste_operation.fr3");
        report::Report old;
        QVERIFY(old.load(path));
        for (auto& band : old.definition().bands)
            std::erase_if(band.objects, [](const report::ReportObject& o) { return o.name == "Memo300"; });
        QVERIFY(old.save());
        w.click("cxButton13");
        QVERIFY(w.printFrom("cxButton1", "Tous"));
        // Printing through the stripped template must succeed without any message.
        QVERIFY2(w.f.dialogs->messages().isEmpty(), qPrintable(w.f.dialogs->messages().join('\n')));
    }

    void monthValuesStayAfterAPeriodPrint() {
        Window w;
        w.child<QComboBox>("cxComboBox1")->setCurrentText("janvier");
        w.setRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
        w.click("cxButton4");
        QVERIFY(w.printFrom("cxButton6", "Tous"));
        // After the month print, the combo, the typed year and the range all change, and a period
        // print follows. The month data set must still hold the January values from the month
        // print.
        w.child<QComboBox>("cxComboBox1")->setCurrentText("juin");
        w.child<kit::TextBox>("cxTextEdit1")->setText("2031");
        w.setRange(QDate(2025, 6, 1), QDate(2025, 6, 30));
        w.click("cxButton12");
        QVERIFY(w.printFrom("cxButton1", "Par Véhicule"));
        const da::Dataset* month = w.screen->dataBon();
        QCOMPARE(month->count(), 1);
        QCOMPARE(month->value(0, "Da1").toDate(), QDate(2025, 1, 1));
        QCOMPARE(month->value(0, "da2").toDate(), QDate(2025, 1, 31));
        QCOMPARE(month->value(0, "mois_periode").toString(), QString("janvier"));
        QCOMPARE(w.screen->anneeBon()->count(), 0); // only the year menu fills it
        QVERIFY(w.printFrom("cxButton7", "Tous"));
        // Printing the year menu twice still leaves one row, holding the year typed earlier.
        QVERIFY(w.printFrom("cxButton7", "Tous"));
        QCOMPARE(w.screen->anneeBon()->count(), 1);
        QCOMPARE(w.screen->anneeBon()->value(0, "annee_bon1").toString(), QString("2031"));
    }

    void vehicleSheetTotalsFollowTheListing() {
        Window w;
        w.screen->setScope(Scope::Vehicle);
        QVERIFY(w.child<kit::LookupCombo>("E4")->setKeyValue(3));
        w.setRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
        w.click("cxButton4"); // orders 2 and 8
        QVERIFY(w.printFrom("cxButton1", "Par Véhicule"));
        // The expected figure is computed from the database as the sum of quantity times unit
        // price for vehicle 3 over 2025. It is then formatted like the sheet's figures.
        const double total = w.f.check
                                 ->scalar("select sum(p.QTE_PIECES * p.PRIX_U_PIECES) from REPARATION r join "
                                          "REPARATION_PIECES p on p.ID_REPARATION = r.ID_REPARATION where "
                                          "r.ID_VEHICULE = 3 and r.DATE_ACHEVEMENT between '2025-01-01' and "
                                          "'2025-12-31'")
                                 .toDouble();
        QLocale plain = QLocale::system();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        const QStringList texts = allTexts(w.screen->report().prepared());
        QVERIFY2(texts.contains(plain.toString(total, 'f', 2)), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("Total Camion benne 19 T :"));
        // The sheet must not name the other vehicle, whose orders fall outside the chosen scope.
        QVERIFY(!texts.join('\n').contains("Renault Kangoo"));
    }

    // Orders of several vehicles and subdivisions, listed by completion date so that the groups
    // interleave: each sheet of groups totals every group under its name, and every sheet
    // totals the whole list, with the real templates.
    void groupSubtotalsAndGrandTotal_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QList<std::pair<QString, double>>>("groups");
        QTest::newRow("Par Véhicule")
            << "Par Véhicule"
            << QList<std::pair<QString, double>>{{"Renault Kangoo", 153.9}, {"Camion benne 19 T", 680.1}};
        QTest::newRow("Par Subdivision")
            << "Par Subdivision"
            << QList<std::pair<QString, double>>{{"Annexe Centrale", 134.1},
                                                 {"Annexe Est — Sétif", 600.0},
                                                 {"Annexe Ouest — Bordj Bou Arréridj", 99.9}};
        QTest::newRow("Tous") << "Tous" << QList<std::pair<QString, double>>{};
    }
    void groupSubtotalsAndGrandTotal() {
        QFETCH(QString, entry);
        using Groups = QList<std::pair<QString, double>>;
        QFETCH(Groups, groups);
        Window w;
        // Line amounts are quantity times price. Order 90 gives 2×12.5 + 4×7.25 = 54, order 91
        // gives 600, order 92 gives 80.1, and order 93 gives 3×33.3 = 99.9. Orders 90 and 93 total
        // 153.9, and orders 91 and 92 total 680.1. The subdivisions total 54 + 80.1 = 134.1, 600
        // and 99.9, and the grand total is 834.
        w.f.addOrder(90, 1, 1, QDate(2032, 3, 1),
                     {{1, "Filtre à huile", 2, 12.5}, {4, "Huile moteur", 4, 7.25}});
        w.f.addOrder(91, 2, 3, QDate(2032, 3, 2), {{10, "Pneu", 2, 300}});
        w.f.addOrder(92, 1, 3, QDate(2032, 3, 3), {{3, "Vidange", 1, 80.1}});
        w.f.addOrder(93, 3, 1, QDate(2032, 3, 4), {{9, "Disque de frein AV", 3, 33.3}});
        w.setRange(QDate(2032, 3, 1), QDate(2032, 3, 31));
        w.click("cxButton12");
        QCOMPARE(w.listed(), (QSet<int>{90, 91, 92, 93}));
        QVERIFY(w.printFrom("cxButton1", entry));
        QVERIFY2(w.f.dialogs->messages().isEmpty(), qPrintable(w.f.dialogs->messages().join('\n')));

        QLocale plain = QLocale::system();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        const QStringList texts = allTexts(w.screen->report().prepared());
        // The amount printed right after a label.
        const auto after = [&texts](const QString& label) {
            for (qsizetype at = 0; at + 1 < texts.size(); ++at)
                if (texts.at(at).trimmed() == label)
                    return texts.at(at + 1);
            return QStringLiteral("no %1").arg(label);
        };
        for (const auto& [name, total] : groups)
            QCOMPARE(after(QStringLiteral("Total %1 :").arg(name)), plain.toString(total, 'f', 2));
        // Exactly one subtotal label prints per group, so the "Tous" sheet prints none.
        QCOMPARE(texts.filter(QRegularExpression("^Total .* :$")).size(), groups.size());
        QCOMPARE(after(QStringLiteral("TOTAL :")), plain.toString(834.0, 'f', 2));
    }

    void printingAnEmptyListGivesAnEmptySheet() {
        Window w;
        QVERIFY(w.printFrom("cxButton6", "Tous"));
        QVERIFY2(w.f.dialogs->messages().isEmpty(), qPrintable(w.f.dialogs->messages().join('\n')));
        // An empty list still prints one page and shows no message.
        QCOMPARE(w.screen->report().pageCount(), 1);
    }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
