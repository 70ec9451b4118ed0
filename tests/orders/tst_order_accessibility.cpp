// What assistive tools find of the order entry: the tile that opens it, then every entry box
// and button of the entry screen (waiting, header and line entry) and of the picking window,
// looked up by its caption in the accessibility tree the way a screen reader names it.
#include "OrderFixture.h"
#include "kit/ChoiceBox.h"
#include "kit/HostPanel.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "shell/NC.h"
#include "shell/ScreenOpeners.h"

#include <QAccessible>
#include <QPointer>

namespace {

enum class Kind { Box, Button };

// Everything under an interface, depth first.
void collect(QAccessibleInterface* face, QList<QAccessibleInterface*>& all) {
    all << face;
    for (int i = 0; i < face->childCount(); ++i)
        if (QAccessibleInterface* child = face->child(i))
            collect(child, all);
}

// The names a screen reader gives an interface: its own, and for a box the captions it is
// labelled by (on Linux a drop-down names itself by its value and its caption by relation).
QStringList namesOf(QAccessibleInterface* face) {
    QStringList names{face->text(QAccessible::Name)};
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    return names;
}

bool isOfKind(QAccessibleInterface* face, Kind kind) {
    const QAccessible::Role role = face->role();
    if (kind == Kind::Button)
        return role == QAccessible::Button;
    return role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

// The shown interfaces of that kind named by the caption.
QList<QAccessibleInterface*> findByCaption(QObject* root, const QString& caption, Kind kind) {
    QList<QAccessibleInterface*> all;
    collect(QAccessible::queryAccessibleInterface(root), all);
    QList<QAccessibleInterface*> found;
    for (QAccessibleInterface* face : std::as_const(all))
        if (!face->state().invisible && isOfKind(face, kind) && namesOf(face).contains(caption))
            found << face;
    return found;
}

QStringList objectNames(const QList<QAccessibleInterface*>& faces) {
    QStringList names;
    for (QAccessibleInterface* face : faces)
        names << (face->object() ? face->object()->objectName() : QStringLiteral("?"));
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestOrderAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<OrderFixture> f;
    std::unique_ptr<TMenu_principale> main;
    QPointer<TF_Bon_Suivi_Auto> screen;
    std::unique_ptr<TF_Choix_Operation_entretion> picking;
    QString mode;

    template <typename T> T* box(const QString& name) const { return child<T>(screen.data(), name); }

    // Opens the entry screen as a user of a screen reader does: the tile found as a button by
    // its caption, then its press action. Returns what failed, empty when the screen is open.
    QString openFromTile() {
        const QList<QAccessibleInterface*> tiles =
            findByCaption(main.get(), "ETAT DE REPARATION", Kind::Button);
        if (tiles.size() != 1)
            return QString("%1 tiles named ETAT DE REPARATION").arg(tiles.size());
        QAccessibleActionInterface* actions = tiles.first()->actionInterface();
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return "the tile cannot be pressed";
        actions->doAction(QAccessibleActionInterface::pressAction());
        screen = qobject_cast<TF_Bon_Suivi_Auto*>(main->LMDFormDisplay1->screen());
        if (!screen || !screen->isVisible())
            return "the tile did not open the entry screen";
        mode = "waiting";
        return {};
    }

    // Brings the screens to a mode, from a fresh entry screen when that mode is behind.
    QObject* rootFor(const QString& wanted) {
        static const QStringList modes{"waiting", "header", "lines", "picking"};
        if (modes.indexOf(wanted) < modes.indexOf(mode)) {
            picking.reset();
            if (screen)
                screen->close();
            // The closed screen leaves the host panel once the event loop has run.
            if (!QTest::qWaitFor([this] { return main->LMDFormDisplay1->isEmpty(); }) ||
                !openFromTile().isEmpty())
                return nullptr;
        }
        while (mode != wanted) {
            const QString next = modes.at(modes.indexOf(mode) + 1);
            if (next == "header") {
                screen->newOrder();
                // Both provider panels shown.
                box<kit::ChoiceBox>("E20")->setText("interne et externe");
            } else if (next == "lines") {
                box<kit::LookupCombo>("E6")->setKeyValue(1);
                box<kit::LookupCombo>("E21")->setKeyValue(1);
                if (!screen->writeHeader())
                    return nullptr;
            } else if (next == "picking") {
                picking =
                    std::make_unique<TF_Choix_Operation_entretion>(f->connection(), screen->lineTarget());
                picking->show();
            }
            mode = next;
        }
        return wanted == "picking" ? static_cast<QObject*>(picking.get()) : main.get();
    }

private slots:
    void initTestCase() {
        f = std::make_unique<OrderFixture>();
        QDir::setCurrent(f->site.path());
        registerScreenOpeners();
        MainWindowOptions options;
        options.showSplash = false;
        options.armLoginTimer = false;
        main = std::make_unique<TMenu_principale>(options);
        main->dataModule()->openDatabase(f->site.site().workingFolderPath("ATELIER.TRV"));
        main->resize(1366, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanupTestCase() {
        picking.reset();
        main.reset();
        ScreenOpeners::clear();
        QDir::setCurrent(QDir::tempPath());
        f.reset();
    }

    // The tile is a button of the main window's tree, and pressing it opens the entry screen.
    void tileOpensTheEntryScreen() {
        const QString failure = openFromTile();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void everyBoxAndButtonIsFoundByItsCaption_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("object");
        const auto row = [](const char* mode, const char* caption, Kind kind, const char* object) {
            QTest::addRow("%s: %s (%s)", mode, caption, object) << mode << caption << kind << object;
        };
        row("waiting", "Nouveau", Kind::Button, "B1");
        row("waiting", "Retour", Kind::Button, "B7");
        row("waiting", "Inserer une Piece", Kind::Button, "cxButton2");
        row("waiting", "Retirer une Piece", Kind::Button, "cxButton4");

        row("header", "Date. Maintenance", Kind::Box, "E10");
        row("header", "N°", Kind::Box, "E1");
        row("header", "Type. Maintenance", Kind::Box, "E20");
        row("header", "Annexe", Kind::Box, "E3");
        row("header", "Véhicule", Kind::Box, "E4");
        row("header", "Chauffeur", Kind::Box, "E5");
        row("header", "Réparé interne", Kind::Box, "E21");
        row("header", "Réparé Externe", Kind::Box, "E6");
        row("header", "Num Commande", Kind::Box, "E7");
        row("header", "Date Commande", Kind::Box, "E8");
        row("header", "Observation", Kind::Box, "E11");
        row("header", "N° Facture", Kind::Box, "E15");
        row("header", "Date Facture", Kind::Box, "E16");
        row("header", "Mode. Paiment", Kind::Box, "E12");
        row("header", "Délai de reglement", Kind::Box, "E13");
        row("header", "Observation", Kind::Box, "E14");
        row("header", "Montant de Maintenance", Kind::Box, "E9");
        row("header", "Valider", Kind::Button, "B2");
        row("header", "Retour", Kind::Button, "B7");
        // The "+" buttons are named by the window they open.
        row("header", "Fiche des Annexes", Kind::Button, "C1");
        row("header", "Fiche de Véhicule", Kind::Button, "C2");
        row("header", "Fiche de Chauffeur", Kind::Button, "cxButton3");
        row("header", "Fiche d' Entretien interne", Kind::Button, "cxButton1");
        row("header", "Fiche d' Entretien", Kind::Button, "cxButton5");

        row("lines", "Nouvelle Maintenance", Kind::Button, "B5");
        row("lines", "Inserer une Piece", Kind::Button, "cxButton2");
        row("lines", "Retirer une Piece", Kind::Button, "cxButton4");
        row("lines", "Retour", Kind::Button, "B7");
        row("lines", "N°", Kind::Box, "E1");
        row("lines", "Montant de Maintenance", Kind::Box, "E9");

        row("picking", "N°", Kind::Box, "cxCurrencyEdit1");
        row("picking", "Opération", Kind::Box, "cxTextEdit2");
        row("picking", "Quantité", Kind::Box, "E3");
        row("picking", "Unite", Kind::Box, "E7");
        row("picking", "Réparer", Kind::Box, "E8");
        row("picking", "Prix Unitaire", Kind::Box, "E4");
        row("picking", "Observation", Kind::Box, "E11");
        row("picking", "Annuler", Kind::Button, "SpeedButton3");
        row("picking", "Bibliotheque", Kind::Button, "cxButton1");
        row("picking", "Valider", Kind::Button, "cxButton2");
    }
    void everyBoxAndButtonIsFoundByItsCaption() {
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        QFETCH(Kind, kind);
        QFETCH(QString, object);
        QVERIFY2(screen, "the entry screen was not opened from its tile");
        QObject* root = rootFor(mode);
        QVERIFY2(root, "the screens could not be brought to that mode");
        const QList<QAccessibleInterface*> found = findByCaption(root, caption, kind);
        const QStringList names = objectNames(found);
        QVERIFY2(names.contains(object), qPrintable(QString("found: %1").arg(names.join(", "))));
        QAccessibleInterface* face = found.at(names.indexOf(object));
        // A button the user can use now is pressed like a click.
        if (kind == Kind::Button && !face->state().disabled) {
            QAccessibleInterface* button = face;
            QVERIFY(button->actionInterface());
            QVERIFY(
                button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
    }

    // No button a user meets is nameless: an icon alone says nothing to a screen reader.
    void everyShownButtonHasAName_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : {"waiting", "header", "lines", "picking"})
            QTest::newRow(mode) << mode;
    }
    void everyShownButtonHasAName() {
        QFETCH(QString, mode);
        QVERIFY2(screen, "the entry screen was not opened from its tile");
        QObject* root = rootFor(mode);
        QVERIFY(root);
        QList<QAccessibleInterface*> all;
        collect(QAccessible::queryAccessibleInterface(root), all);
        QStringList nameless;
        int buttons = 0;
        for (QAccessibleInterface* face : std::as_const(all)) {
            if (face->state().invisible || face->role() != QAccessible::Button)
                continue;
            ++buttons;
            if (face->text(QAccessible::Name).trimmed().isEmpty())
                nameless << (face->object() ? face->object()->objectName() + " (" +
                                                  face->object()->metaObject()->className() + ")"
                                            : QString("?"));
        }
        QVERIFY(buttons > 0);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(", ")));
    }

    // The hidden rate box of the picking window stays out of the user's way.
    void theHiddenRateIsNotOffered() {
        QVERIFY(rootFor("picking"));
        QVERIFY(findByCaption(picking.get(), "TVA", Kind::Box).isEmpty());
    }
};

QTEST_MAIN(TestOrderAccessibility)
#include "tst_order_accessibility.moc"
