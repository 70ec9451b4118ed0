// The company identity screen and the bank accounts screen on a real working folder.
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "kit/Grid.h"
#include "reference/Entreprise.h"
#include "reference/LogoBox.h"
#include "reference/U_banque.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

class TestEntreprise : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSite> site;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<da::Connection> db;
    ScriptedDialogs* dialogs = nullptr;

    // The sample flag decides whether the working folder starts with sample rows. The tests built
    // on true rely on two companies, key 2 with responsible "MEZIANE KAMEL", and two bank
    // accounts. The tests' own connection opens at once so they can add triggers before the
    // program connects.
    void openFolder(bool sample) {
        site->addWorkingFolder("ATELIER.TRV", sample);
        db = site->connect();
    }
    // The program's connection opens after the test has shaped the database.
    void startProgram() {
        dm = std::make_unique<TDataModule1>();
        // The program's data module opens the same working folder that openFolder created. It must
        // follow any refuseWritesOf call so that the program sees the trigger.
        dm->openDatabase(site->site().workingFolderPath("ATELIER.TRV"));
    }
    // A trigger that refuses every write of a table where the column holds 'REFUS'.
    void refuseWritesOf(const QString& table, const QString& column) {
        // The exception text is what refused-save tests look for in the message the screen shows.
        db->execute("CREATE EXCEPTION REFUS_TEST 'Ecriture refusee par le test'");
        // The trigger is named REFUS_<table> and fires before every insert or update whose new
        // value is exactly 'REFUS'. Tests type "refus" and rely on the screen upper-casing it
        // before the write reaches the database.
        db->execute(QString("CREATE TRIGGER REFUS_%1 FOR %1 BEFORE INSERT OR UPDATE AS BEGIN "
                            "IF (NEW.%2 = 'REFUS') THEN EXCEPTION REFUS_TEST; END")
                        .arg(table, column));
    }

    // A missing widget stops the whole run with qFatal rather than returning null, so a wrong name
    // is caught at once instead of crashing on a null pointer later.
    template <typename T> static T* child(QWidget* window, const char* name) {
        auto* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    static void click(QWidget* window, const char* name) {
        QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
    }
    // Types like a keyboard, accented letters included.
    static void type(QWidget* window, const char* name, const QString& text) {
        // Selecting all first makes the typed text replace what the box held.
        auto* box = child<QLineEdit>(window, name);
        box->selectAll();
        // Each character goes through as a key event carrying its text. Accented letters therefore
        // meet the box's length limits and upper-casing just as from a keyboard, which insert() or
        // setText() would not.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void selectRow(kit::Grid* grid, int row) {
        // The click lands on the middle of the row's rectangle in the viewport, so selection
        // changes the way a user's click changes it.
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->rowRect(row).center());
    }

    QVariantHash companyRow(int key) {
        // Returns the company's columns by name. A missing key gives empty values, so toString()
        // is empty and isNull() holds.
        return db->execute("select * from ENTREPRISE where CLE_ENTREPRISE = :K", {{"K", key}});
    }
    // The table name is pasted into the SQL, so only the fixed names used by these tests are
    // passed.
    int count(const QString& table) { return db->scalar("select count(*) from " + table).toInt(); }

private slots:
    void init() {
        // Every test starts from a new site and a new scripted-dialog hook, so queued answers and
        // seen messages never carry over.
        site = std::make_unique<TestSite>();
        dialogs = ScriptedDialogs::install();
    }
    void cleanup() {
        // The program's connection goes first, then the test's, and only then the site that holds
        // the folder, so no open connection outlives its database files.
        dm.reset();
        db.reset();
        site.reset();
    }

    // ---- company identity ---------------------------------------------------------------

    void newIdentitiesGetKeysOneThenTwo() {
        openFolder(false);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        // On an empty table the first two saves must get keys 1 and 2 in that order.
        for (int expected : {1, 2}) {
            click(&screen, "cxButton1"); // Nouveau
            QVERIFY(screen.isEntering());
            // While entering, Save is on and Modify is off.
            QVERIFY(child<QPushButton>(&screen, "cxButton2")->isEnabled());
            QVERIFY(!child<QPushButton>(&screen, "cxButton3")->isEnabled());
            type(&screen, "RAISON_SOCIALE", QString("société n%1").arg(expected));
            type(&screen, "MAILE", "Contact@Example.dz");
            // The answer is queued before the click because the save asks its question in a modal
            // box.
            dialogs->answer(QMessageBox::Yes);
            click(&screen, "cxButton2"); // Sauvgarder
            QVERIFY(!screen.isEntering());
            QCOMPARE(dialogs->lastMessage(), QString("Voulez vous enregsitre les données "));
            const QVariantHash row = companyRow(expected);
            // Text is stored upper-cased with accents kept: "société n1" becomes "SOCIÉTÉ N1". The
            // e-mail in the next check keeps its mixed case.
            QCOMPARE(row.value("RAISON_SOCIALE").toString(), QString("SOCIÉTÉ N%1").arg(expected));
            QCOMPARE(row.value("MAILE").toString(), QString("Contact@Example.dz"));
            // The default flag is stored as the text "False", not as a boolean.
            QCOMPARE(row.value("UTILISE_PAR_DEFOUT").toString(), QString("False"));
            QVERIFY(row.value("DATE_CERTION_REGSITRE").isNull());
        }
        QCOMPARE(count("ENTREPRISE"), 2);
        // After the second save the screen's dataset is left on the last saved key, 2.
        QCOMPARE(screen.dataset()->field("CLE_ENTREPRISE").toInt(), 2);
    }

    // In the sample folder key 2 is the default company and grid row 0 is key 1. Ticking must move
    // the flag so that exactly one company keeps it. With "new, ticked" the new key 3 takes it and
    // keys 1 and 2 lose it. With "modify, untouched" key 2 keeps it.
    void defaultFlagLeavesOneDefault_data() {
        QTest::addColumn<bool>("modifyFirst");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QStringList>("expected"); // flags of keys 1, 2 and 3 (when created)
        QTest::newRow("new, ticked") << false << true << QStringList{"False", "False", "True"};
        QTest::newRow("new, unticked") << false << false << QStringList{"False", "True", "False"};
        QTest::newRow("modify, ticked") << true << true << QStringList{"True", "False"};
        QTest::newRow("modify, untouched") << true << false << QStringList{"False", "True"};
    }
    void defaultFlagLeavesOneDefault() {
        QFETCH(bool, modifyFirst);
        QFETCH(bool, tick);
        QFETCH(QStringList, expected);
        openFolder(true);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        auto* grid = child<kit::Grid>(&screen, "cxGrid1");
        if (modifyFirst) {
            selectRow(grid, 0);
            click(&screen, "cxButton3"); // Modifier
        } else {
            click(&screen, "cxButton1");
        }
        if (tick)
            QTest::mouseClick(child<QCheckBox>(&screen, "UTILISE_PAR_DEFOUT"), Qt::LeftButton);
        // defaultFlag() reports the check box during the entry.
        QCOMPARE(screen.defaultFlag(), tick);
        dialogs->answer(QMessageBox::Yes);
        click(&screen, "cxButton2");
        // After the save the flag reads false again, ready for the next entry.
        QVERIFY(!screen.defaultFlag());
        // The loop runs over 3 keys after a new company and over 2 after a modify.
        for (int key = 1; key <= expected.size(); ++key) {
            QCOMPARE(companyRow(key).value("UTILISE_PAR_DEFOUT").toString(), expected[key - 1]);
            // The list was read again and shows the same flags.
            QCOMPARE(screen.dataset()
                         ->value(screen.dataset()->find({{"CLE_ENTREPRISE", key}}), "UTILISE_PAR_DEFOUT")
                         .toString(),
                     expected[key - 1]);
        }
        // The row count is 3 when a company was added and 2 when one was modified.
        QCOMPARE(count("ENTREPRISE"), int(expected.size()));
    }

    void modifyOnEmptyTableDoesNothing() {
        openFolder(false);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        // With nothing to select, Modify must leave the screen browsing: Save stays off and the
        // boxes stay read-only.
        click(&screen, "cxButton3");
        QVERIFY(!screen.isEntering());
        QVERIFY(!child<QPushButton>(&screen, "cxButton2")->isEnabled());
        QVERIFY(child<QLineEdit>(&screen, "RAISON_SOCIALE")->isReadOnly());
    }

    void declinedSaveShowsStoredValuesAndStaysInEntry() {
        openFolder(true);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        // Row 1 of the grid is key 2, the company checked below.
        selectRow(child<kit::Grid>(&screen, "cxGrid1"), 1);
        click(&screen, "cxButton3");
        type(&screen, "RESPONSABLE", "quelqu'un d'autre");
        dialogs->answer(QMessageBox::No);
        click(&screen, "cxButton2");
        // Answering No keeps the entry open but puts the stored value back in the box and writes
        // nothing.
        QVERIFY(screen.isEntering());
        QVERIFY(child<QPushButton>(&screen, "cxButton2")->isEnabled());
        QCOMPARE(child<QLineEdit>(&screen, "RESPONSABLE")->text(), QString("MEZIANE KAMEL"));
        QCOMPARE(companyRow(2).value("RESPONSABLE").toString(), QString("MEZIANE KAMEL"));
        // The subtitle's stored line ends survive a save that did not touch it.
        const QString subtitle = companyRow(2).value("SOUS_TITRE").toString();
        dialogs->answer(QMessageBox::Yes);
        click(&screen, "cxButton2");
        QVERIFY(!screen.isEntering());
        QCOMPARE(companyRow(2).value("SOUS_TITRE").toString(), subtitle);
    }

    void refusedSaveKeepsTheEntry() {
        openFolder(false);
        // The trigger goes in before the program connects.
        refuseWritesOf("ENTREPRISE", "RAISON_SOCIALE");
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        click(&screen, "cxButton1");
        // "refus" is upper-cased to REFUS, which the trigger refuses.
        type(&screen, "RAISON_SOCIALE", "refus");
        type(&screen, "WILAYA", "sétif");
        dialogs->answer(QMessageBox::Yes);
        click(&screen, "cxButton2");
        // The database's own message reaches the user.
        QVERIFY(dialogs->lastMessage().contains("Ecriture refusee par le test"));
        QVERIFY(screen.isEntering());
        // The typed values stay on screen, already upper-cased, so the user can correct and retry.
        QCOMPARE(child<QLineEdit>(&screen, "WILAYA")->text(), QString("SÉTIF"));
        QCOMPARE(count("ENTREPRISE"), 0);
        // Saving again once the value is acceptable writes the same new identity.
        type(&screen, "RAISON_SOCIALE", "accepte");
        dialogs->answer(QMessageBox::Yes);
        click(&screen, "cxButton2");
        QVERIFY(!screen.isEntering());
        QCOMPARE(companyRow(1).value("WILAYA").toString(), QString("SÉTIF"));
        QCOMPARE(count("ENTREPRISE"), 1);
    }

    void textBoxesHoldNoMoreThanTheirColumn_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("length");
        // The lengths are the widths of the database columns, and each box's limit must match
        // them.
        QTest::newRow("RAISON_SOCIALE") << "RAISON_SOCIALE" << 250;
        QTest::newRow("RC") << "RC" << 20;
        QTest::newRow("FORM_GERIDIQUE") << "FORM_GERIDIQUE" << 30;
        QTest::newRow("SIGNATEUR1") << "SIGNATEUR1" << 50;
    }
    void textBoxesHoldNoMoreThanTheirColumn() {
        QFETCH(QString, box);
        QFETCH(int, length);
        openFolder(false);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        click(&screen, "cxButton1");
        auto* edit = screen.findChild<QLineEdit*>(box);
        // insert() bypasses key events, yet the box still cuts the text to its limit: 250 + 5
        // characters become 250.
        edit->insert(QString(length + 5, u'x'));
        QCOMPARE(edit->text().size(), length);
    }

    // An amount is written as shown or not at all: the save stops on one it cannot read.
    void capitalIsWrittenAsShownOrRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // null: nothing written
        QTest::addColumn<QString>("message");
        // In French, spaces separate thousands and a comma marks decimals, so "1 000 000,50" is
        // stored as 1000000.5.
        QTest::newRow("French thousands") << "1 000 000,50" << QVariant(1000000.5) << "";
        QTest::newRow("points between thousands")
            << "1.000.000" << QVariant()
            << "« 1.000.000 » n'est pas un montant. Tapez un nombre comme 1\u202F234\u202F567,89.";
        QTest::newRow("four hundred digits")
            << QString(400, u'9') << QVariant()
            << "Ce montant a trop de chiffres pour être enregistré tel qu'il est tapé (15 chiffres au plus).";
    }
    void capitalIsWrittenAsShownOrRefused() {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        // The French locale is set before the screen is built. It is reset right after the save
        // and before any check, so a failing QCOMPARE, which returns early, cannot leave it set
        // for the following tests.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        openFolder(false);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        click(&screen, "cxButton1");
        type(&screen, "RAISON_SOCIALE", "Société");
        type(&screen, "CAPITAL", typed);
        dialogs->answer(QMessageBox::Yes);
        click(&screen, "cxButton2");
        QLocale::setDefault(QLocale::system());
        if (stored.isNull()) {
            // The refusal is the only message, so the save stopped before asking its confirmation
            // question. The queued Yes is never used.
            QCOMPARE(dialogs->messages(), QStringList{message});
            QVERIFY(screen.isEntering());
            // The box keeps exactly what was typed, so nothing is reformatted when the amount is
            // refused.
            QCOMPARE(child<QLineEdit>(&screen, "CAPITAL")->text(), typed);
            QCOMPARE(count("ENTREPRISE"), 0);
        } else {
            QVERIFY(!screen.isEntering());
            QCOMPARE(companyRow(1).value("CAPITAL").toDouble(), stored.toDouble());
        }
    }

    void enterInSiteWebAsksToSave() {
        openFolder(false);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        // The window must be active before focus can be checked.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        click(&screen, "cxButton1");
        // Nouveau puts the focus on the company name.
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "RAISON_SOCIALE"));
        // The second tab holds RC, MF and STE_WEB.
        child<QTabWidget>(&screen, "cxPageControl1")->setCurrentIndex(1);
        // Return moves the focus to the next box instead of saving.
        QTest::keyClick(child<QLineEdit>(&screen, "RC"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "MF"));
        dialogs->answer(QMessageBox::Yes);
        // Return in the last box, the web site, saves with the queued Yes, so one row is written.
        QTest::keyClick(child<QLineEdit>(&screen, "STE_WEB"), Qt::Key_Return);
        QVERIFY(!screen.isEntering());
        QCOMPARE(count("ENTREPRISE"), 1);
    }

    void logoIsLoadedFromAPictureFileAndCleared() {
        openFolder(true);
        startProgram();
        const QString picture = site->path() + "/logo.png";
        // A real 8 by 6 PNG is written and its bytes read back, so the stored logo can be compared
        // byte for byte.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A file that is not a picture, used to check refusal.
        const QString notAPicture = site->path() + "/notes.txt";
        QFile text(notAPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("pas une image");
        text.close();

        TF_entreprise screen(dm->connection());
        screen.show();
        auto* logo = child<LogoBox>(&screen, "LOGO");
        // While browsing, the load action is off.
        QVERIFY(!logo->loadAction()->isEnabled()); // browsing: the picture cannot change
        selectRow(child<kit::Grid>(&screen, "cxGrid1"), 0);
        click(&screen, "cxButton3");
        // The path is queued for the file dialog that the load action opens.
        dialogs->answerPath(picture);
        logo->loadAction()->trigger();
        QCOMPARE(logo->bytes(), bytes);
        dialogs->answerPath(notAPicture);
        logo->loadAction()->trigger();
        // The refusal names the file, and the logo keeps the picture loaded before it.
        QVERIFY(dialogs->lastMessage().contains("notes.txt"));
        QCOMPARE(logo->bytes(), bytes);
        dialogs->answer(QMessageBox::Yes);
        click(&screen, "cxButton2");
        // The column holds the file's bytes exactly as read, not a re-encoded picture.
        QCOMPARE(companyRow(1).value("LOGO").toByteArray(), bytes);
        QVERIFY(!logo->pixmap().isNull());

        // A second modify clears the picture; saving then leaves the column null.
        click(&screen, "cxButton3");
        logo->clearAction()->trigger();
        dialogs->answer(QMessageBox::Yes);
        click(&screen, "cxButton2");
        QVERIFY(companyRow(1).value("LOGO").isNull());
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("remaining");
        // Yes deletes the selected company and leaves 1 row. No keeps both.
        QTest::newRow("Oui") << int(QMessageBox::Yes) << 1;
        QTest::newRow("Non") << int(QMessageBox::No) << 2;
    }
    void deleteAsksFirst() {
        QFETCH(int, answer);
        QFETCH(int, remaining);
        openFolder(true);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        selectRow(child<kit::Grid>(&screen, "cxGrid1"), 0);
        dialogs->answer(QMessageBox::StandardButton(answer));
        click(&screen, "cxButton4");
        QCOMPARE(count("ENTREPRISE"), remaining);
        // Key 2 survives in both cases, so the first grid row is the one deleted.
        QCOMPARE(companyRow(2).value("RAISON_SOCIALE").toString(),
                 QString("ENTREPRISE DES TRAVAUX ROUTIERS DE SÉTIF"));
        // The screen's dataset is re-read and matches the table.
        QCOMPARE(screen.dataset()->count(), remaining);
    }

    void createAccountOpensTheBankScreen() {
        openFolder(true);
        startProgram();
        TF_entreprise screen(dm->connection());
        screen.show();
        QString seen;
        // A zero timer runs inside the event loop of the modal screen that the click opens. It
        // records the class name and closes the screen with its Fermer button. If no modal
        // appears, seen stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            seen = modal ? modal->metaObject()->className() : QString();
            if (modal)
                child<QPushButton>(modal, "cxButton4")->click(); // Fermer
        });
        click(&screen, "cxButton6");
        QCOMPARE(seen, QString("TF_banque"));
    }

    // ---- bank accounts ------------------------------------------------------------------

    void bankAccountIsAddedAfterAModify() {
        openFolder(true);
        startProgram();
        TF_banque screen(dm->connection());
        screen.show();
        // Opening shows the first sample account.
        QCOMPARE(child<QLineEdit>(&screen, "RUEB")->text(), QString("00400190410000112233"));
        // The detail panel stays disabled while browsing.
        QVERIFY(!child<QWidget>(&screen, "Panel2")->isEnabled());

        click(&screen, "cxButton2"); // Modifier
        // While entering, Save is shown in place of Close.
        QVERIFY(child<QPushButton>(&screen, "cxButton3")->isVisible());
        QVERIFY(!child<QPushButton>(&screen, "cxButton4")->isVisible());
        type(&screen, "WILAYA", "ain arnat");
        click(&screen, "cxButton3"); // Enregsitrer
        QVERIFY(!screen.isEntering());
        // The saved value is upper-cased and read through BANQUE_SEL. After the save the boxes are
        // emptied.
        QCOMPARE(db->scalar("select WILAYA from BANQUE_SEL where CLE_BANQUE = 1").toString(),
                 QString("AIN ARNAT"));
        QCOMPARE(child<QLineEdit>(&screen, "WILAYA")->text(), QString());

        click(&screen, "cxButton1"); // Nouveau
        QCOMPARE(child<QLineEdit>(&screen, "BANQUE")->text(), QString());
        type(&screen, "BANQUE", "badr");
        // Return in each box moves on without saving.
        for (const char* name : {"BANQUE", "CODE_AGENCE", "WILAYA", "RUEB"})
            QTest::keyClick(child<QLineEdit>(&screen, name), Qt::Key_Return);
        type(&screen, "NUMERO_CHAQUE", "77");
        // Return in the cheque-number box saves. Two sample accounts plus this one make 3.
        QTest::keyClick(child<QLineEdit>(&screen, "NUMERO_CHAQUE"), Qt::Key_Return); // acts as Enregsitrer
        QCOMPARE(count("COMPTE_BANQUE"), 3);
        QCOMPARE(db->scalar("select BANQUE from BANQUE_SEL where NUMERO_CHAQUE = '77'").toString(),
                 QString("BADR"));
        QCOMPARE(screen.dataset()->count(), 3);
    }

    void refusedBankSaveKeepsTheTypedValues() {
        openFolder(true);
        refuseWritesOf("COMPTE_BANQUE", "BANQUE");
        startProgram();
        TF_banque screen(dm->connection());
        screen.show();
        click(&screen, "cxButton1");
        type(&screen, "BANQUE", "refus");
        // This typed value must survive the refusal.
        type(&screen, "RUEB", "123");
        click(&screen, "cxButton3");
        QVERIFY(dialogs->lastMessage().contains("Ecriture refusee par le test"));
        QVERIFY(screen.isEntering());
        QCOMPARE(child<QLineEdit>(&screen, "RUEB")->text(), QString("123"));
        // Only the two sample accounts remain.
        QCOMPARE(count("COMPTE_BANQUE"), 2);
    }

    void bankDeletion_data() {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("questions");
        // On an empty list nothing is asked and nothing is deleted. OK deletes one of the two
        // sample accounts and Cancel keeps both.
        QTest::newRow("empty list") << false << int(QMessageBox::Ok) << 0 << 0;
        QTest::newRow("OK") << true << int(QMessageBox::Ok) << 1 << 1;
        QTest::newRow("Cancel") << true << int(QMessageBox::Cancel) << 2 << 1;
    }
    void bankDeletion() {
        QFETCH(bool, sample);
        QFETCH(int, answer);
        QFETCH(int, remaining);
        QFETCH(int, questions);
        openFolder(sample);
        startProgram();
        TF_banque screen(dm->connection());
        screen.show();
        dialogs->answer(QMessageBox::StandardButton(answer));
        click(&screen, "cxButton6");
        // Counts the times this exact question was shown.
        QCOMPARE(dialogs->messages().count("Supprimer ce Compte Bancaire?"), questions);
        QCOMPARE(count("COMPTE_BANQUE"), remaining);
        QCOMPARE(screen.dataset()->count(), remaining);
    }

    void modifyOnEmptyBankListDoesNothing() {
        openFolder(false);
        startProgram();
        TF_banque screen(dm->connection());
        screen.show();
        // With no account, Modify leaves the screen browsing, and Close stays visible.
        click(&screen, "cxButton2");
        QVERIFY(!screen.isEntering());
        QVERIFY(child<QPushButton>(&screen, "cxButton4")->isVisible());
    }
};

QTEST_MAIN(TestEntreprise)
#include "tst_entreprise.moc"
