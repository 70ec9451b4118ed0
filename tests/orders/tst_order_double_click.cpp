// A quick double click on "Valider" writes once, in every order window: the entry screen, the
// modification dialog, the line editor and the picking windows, which stay open with their
// "Valider" where it was. The order store counts the writes.
#include "OrderFixture.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/OrderStore.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "orders/U_Modifier_Bon.h"
#include "orders/U_Modifier_Operation_entretion.h"
#include "orders/U_Modifier_Operation_entretion2.h"

#include <QPushButton>

namespace {

QPoint placeOf(QWidget* window, QWidget* button) {
    return button->mapTo(window, button->rect().center());
}

// The pointer goes to the button and double-clicks there through the window, as a user does:
// two presses and releases close in time, each landing on whatever stands at that place when
// it arrives.
void doubleClickAt(QWidget* window, QWidget* button) {
    const QPoint place = placeOf(window, button);
    QTest::mouseMove(window->windowHandle(), place);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, place);
}

} // namespace

// Each test builds a fresh fixture in init() and records, in writes, the kind of every change the
// order store reports. The tests compare writes with a one-element list, so a second save from the
// second click shows up as an extra element.
class TestOrderDoubleClick : public QObject {
    Q_OBJECT

    std::unique_ptr<OrderFixture> f;
    // Filled by the participant added in init(), in the order the store reports the changes, and
    // cleared before each test.
    QList<orders::OrderChange::Kind> writes;

    // Waits until the window is active so the synthesized mouse events go to a window that can
    // take them.
    template <typename W> void show(W& window) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Opens the named dataset with :P bound to 3 and moves its cursor to the row whose key equals
    // id. qFatal stops the whole run if the row is missing, rather than letting a window open on
    // another row.
    std::unique_ptr<da::Dataset> openList(const QString& name, const QString& sql, const QString& key,
                                          int id) {
        auto list = std::make_unique<da::Dataset>(&f->connection(), name, sql);
        list->setParam("P", 3);
        list->open();
        if (!list->locate(key, id))
            qFatal("no row %d", id);
        return list;
    }

private slots:
    // Runs before each test function, so every test starts with an empty list and its own
    // connection and store.
    void init() {
        f = std::make_unique<OrderFixture>();
        writes.clear();
        orders::OrderStore::of(f->connection())
            .addParticipant(
                [this](const orders::OrderChange& change, da::Transaction&) { writes << change.kind; });
    }
    // Runs after each test function, so the fixture, and with it the store and its participant,
    // does not carry over to the next test.
    void cleanup() { f.reset(); }

    void entryScreenSavesTheHeaderOnce() {
        TF_Bon_Suivi_Auto screen(f->connection());
        screen.resize(1280, 720);
        show(screen);
        screen.newOrder();
        child<kit::TextBox>(&screen, "E1")->setText("0142/2024");
        QVERIFY(child<kit::LookupCombo>(&screen, "E3")->setKeyValue(1));
        child<kit::ChoiceBox>(&screen, "E20")->setText("interne");
        QVERIFY(child<kit::LookupCombo>(&screen, "E21")->setKeyValue(1));
        int pickings = 0;
        // Counts and rejects each picking window shown modally while the header is saved, so the
        // test can check that exactly one opened and that the double click did not open another.
        whenModal<TF_Choix_Operation_entretion>([&pickings](TF_Choix_Operation_entretion* picking) {
            ++pickings;
            picking->reject();
        });
        // Applies pending layouts so that "B2" has its final geometry before placeOf reads it;
        // otherwise the click could land where the button was before layout.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        doubleClickAt(&screen, child<QPushButton>(&screen, "B2"));

        QCOMPARE(writes, QList<orders::OrderChange::Kind>{orders::OrderChange::Kind::OrderAdded});
        QCOMPARE(pickings, 1);
        // After one save the screen has moved on to line entry, where the second click must not
        // save the header again.
        QCOMPARE(screen.state(), TF_Bon_Suivi_Auto::State::LineEntry);
        QVERIFY(f->dialogs->messages().isEmpty());
    }

    void modificationDialogSavesOnce() {
        // The query returns orders from 3 upward, and locate puts the cursor on order 3, the one
        // the dialog edits.
        auto orders =
            openList("BON_SUIVI", "select * from REPARATION where ID_REPARATION >= :P", "ID_REPARATION", 3);
        TF_Modifier_Bon dialog(f->connection(), *orders);
        show(dialog);
        child<kit::TextBox>(&dialog, "E17")->setText("Mille dinars");

        doubleClickAt(&dialog, child<QPushButton>(&dialog, "B2"));

        QCOMPARE(writes, QList<orders::OrderChange::Kind>{orders::OrderChange::Kind::OrderChanged});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // At most the checks' question on the words typed, once, saved by its default.
        QVERIFY(f->dialogs->shown().size() <= 1);
        for (const ScriptedDialogs::Shown& shown : f->dialogs->shown())
            QVERIFY2(shown.buttons.testFlag(QMessageBox::Save), qPrintable(shown.text));
    }

    void lineEditorSavesOnce() {
        // Takes the lowest line id of order 3 as the line to edit.
        const int line =
            f->check->scalar("select min(ID_RP) from REPARATION_PIECES where ID_REPARATION = 3").toInt();
        auto lines = openList("Liste_operation", "select * from REPARATION_PIECES where ID_REPARATION = :P",
                              "ID_RP", line);
        TF_Modifier_Operation_entretion2 editor(f->connection(), *lines);
        show(editor);
        child<QLineEdit>(&editor, "E3")->setText("4");

        doubleClickAt(&editor, child<QPushButton>(&editor, "cxButton2"));

        QCOMPARE(writes, QList<orders::OrderChange::Kind>{orders::OrderChange::Kind::LineChanged});
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(f->dialogs->messages().isEmpty());
    }

    // The window stays open and its "Valider" stays where it was: the double click writes one
    // line, and a click of its own afterwards writes the next one.
    void pickingWindowsWriteOneLine_data() {
        // fromList picks which window class is built; both are driven through the same
        // PartLineWindow interface.
        QTest::addColumn<bool>("fromList");
        QTest::newRow("TF_Choix_Operation_entretion") << false;
        QTest::newRow("TF_Modifier_Operation_entretion") << true;
    }
    void pickingWindowsWriteOneLine() {
        QFETCH(bool, fromList);
        const int order = f->addOrder();
        // orderId is a callable, so the window asks for the order id when it needs it; here it
        // always returns the order made just above.
        const orders::PartLineTarget target{.orderId = [order] { return QVariant(order); }};
        std::unique_ptr<orders::PartLineWindow> window;
        if (fromList)
            window = std::make_unique<TF_Modifier_Operation_entretion>(f->connection(), target);
        else
            window = std::make_unique<TF_Choix_Operation_entretion>(f->connection(), target);
        show(*window);
        window->searchBox()->setText("Graissage");
        window->unitPrice()->setText("100");
        QPushButton* validate = child<QPushButton>(window.get(), "cxButton2");

        doubleClickAt(window.get(), validate);

        // Runs a new count query on every call, so each check sees the rows for this order as they
        // are at that moment.
        const auto lines = [this, order] {
            return f->count("select count(*) from REPARATION_PIECES where ID_REPARATION = :B",
                            {{"B", order}});
        };
        QCOMPARE(lines(), 1);
        QCOMPARE(writes, QList<orders::OrderChange::Kind>{orders::OrderChange::Kind::LineAdded});
        QVERIFY(window->isVisible());
        // The unit price typed in the window is the one stored on the new line.
        QCOMPARE(f->check
                     ->scalar("select PRIX_U_PIECES from REPARATION_PIECES where ID_REPARATION = :B",
                              {{"B", order}})
                     .toDouble(),
                 100.0);

        // Clicks at the place taken from the same button before the double click. It can only add
        // the second line if the button is still there and still saves.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, placeOf(window.get(), validate));
        QCOMPARE(lines(), 2);
        QVERIFY(f->dialogs->messages().isEmpty());
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestOrderDoubleClick)
#include "tst_order_double_click.moc"
