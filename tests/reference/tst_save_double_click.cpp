// A quick double click on "Valider" saves once and leaves the screen browsing: the second
// click must not land on the button that takes its place ("Modifier", "Nouveau").
#include "ScreenFixture.h"
#include "reference/U_banque.h"

#include <QApplication>

using Mode = RecordMaintenanceScreen::Mode;

namespace {

QPoint placeOf(QWidget* window, QWidget* button) {
    return button->mapTo(window, button->rect().center());
}

// The pointer goes to the button and double-clicks there through the window, as a user does:
// two presses and releases close in time, each landing on whatever button stands at that
// place when it arrives.
void doubleClickAt(QWidget* window, const QPoint& place) {
    QTest::mouseMove(window->windowHandle(), place);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, place);
}

void addEntries() {
    QTest::addColumn<bool>("modify");
    QTest::newRow("new") << false;
    QTest::newRow("modify") << true;
}

} // namespace

class TestSaveDoubleClick : public QObject {
    Q_OBJECT

private slots:
    void recordScreenSavesOnceAndStaysBrowsing_data() { addEntries(); }
    void recordScreenSavesOnceAndStaysBrowsing() {
        QFETCH(bool, modify);
        ScreenFixture f;
        RecordMaintenanceScreen* s = f.open("TF_vehicule");
        const int before = f.count();
        const QVariant selected = f.list()->field(f.key());
        f.click(modify ? "cxButtonModifier" : "cxButtonNouveau");
        f.type("NOM_VEHICULE", "Chargeuse 950H");
        f.chooseEmptyLookups();
        const QPoint place = placeOf(s, f.button("cxButtonValider"));
        // "Modifier" takes the place of "Valider" once the record is saved.
        QCOMPARE(placeOf(s, f.button("cxButtonModifier")), place);

        doubleClickAt(s, place);

        QVERIFY2(f.dialogs->messages().isEmpty(), qPrintable(f.dialogs->lastMessage()));
        QCOMPARE(s->mode(), Mode::Browsing);
        QCOMPARE(f.shownButtons(), (QStringList{"cxButtonNouveau", "cxButtonModifier", "cxButtonFermer"}));
        QCOMPARE(f.count(), modify ? before : before + 1);
        const QVariant saved = modify ? selected : QVariant(f.maxKey());
        QCOMPARE(f.stored("NOM_VEHICULE", saved).toString(), QString("Chargeuse 950H"));
        QVERIFY(!s->field("NOM_VEHICULE")->isEnabled());

        // A click of its own, once the double click is over, reaches "Modifier".
        QTest::mouseClick(s->windowHandle(), Qt::LeftButton, {}, place);
        QCOMPARE(s->mode(), Mode::Modifying);
    }

    // The bank screen's bar shows "Nouveau" where "Enregsitrer" stood.
    void bankScreenSavesOnceAndStaysBrowsing_data() { addEntries(); }
    void bankScreenSavesOnceAndStaysBrowsing() {
        QFETCH(bool, modify);
        ScreenFixture f;
        f.dm = std::make_unique<TDataModule1>();
        f.dm->openDatabase(f.site.site().workingFolderPath("ATELIER.TRV"));
        TF_banque screen(f.dm->connection());
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const int before = f.check->scalar("select count(*) from COMPTE_BANQUE").toInt();
        auto button = [&](const char* name) { return screen.findChild<QPushButton*>(name); };
        QTest::mouseClick(button(modify ? "cxButton2" : "cxButton1"), Qt::LeftButton);
        QVERIFY(screen.isEntering());
        auto* bank = screen.findChild<QLineEdit*>("BANQUE");
        bank->clear();
        typeText(bank, "CPA");
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPoint place = placeOf(&screen, button("cxButton3"));

        doubleClickAt(&screen, place);

        QVERIFY2(f.dialogs->messages().isEmpty(), qPrintable(f.dialogs->lastMessage()));
        QVERIFY(!screen.isEntering());
        QVERIFY(button("cxButton1")->isVisible());
        QCOMPARE(f.check->scalar("select count(*) from COMPTE_BANQUE").toInt(), modify ? before : before + 1);
        QCOMPARE(f.check->scalar("select count(*) from BANQUE_SEL where BANQUE = 'CPA'").toInt(), 1);
    }
};

QTEST_MAIN(TestSaveDoubleClick)
#include "tst_save_double_click.moc"
