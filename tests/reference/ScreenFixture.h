/*
 * Builds a test site with one working folder, a separate check connection and scripted dialogs on
 * construction. open() then creates the program's data module over that folder and shows one
 * reference screen chosen by class name. Helpers find buttons and fields by object name, type and
 * click as a user would, and query the screen's table through the check connection. Table and key
 * column come from the screen's description. Tests construct the fixture, prepare the database
 * through check, then call open.
 */
#pragma once

#include "KeyInput.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "reference/RecordMaintenance.h"
#include "reference/U_Operation_entretion.h"
#include "reference/U_chauffeur.h"
#include "reference/U_entretien.h"
#include "reference/U_entretien_enterne.h"
#include "reference/U_famille.h"
#include "reference/U_subdivision.h"
#include "reference/U_vehicule.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using reference::RecordMaintenanceScreen;

// A fresh working folder, the program's data module on it, a scripted dialog service and
// one reference screen shown (not modal) so that tests drive it by its object names.
struct ScreenFixture {
    TestSite site;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<da::Connection> check;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<RecordMaintenanceScreen> screen;

    // The sample flag is passed to addWorkingFolder, so a fixture can start with or without sample
    // data.
    explicit ScreenFixture(bool sample = true) {
        site.addWorkingFolder("ATELIER.TRV", sample);
        check = site.connect();
        dialogs = ScriptedDialogs::install();
    }
    // The screen is reset before the data module because it was built on dm's connection.
    ~ScreenFixture() {
        screen.reset();
        dm.reset();
    }

    // Maps a class name to a new screen on the given connection; any other name gives nullptr.
    static RecordMaintenanceScreen* create(const QString& className, da::Connection& connection) {
        if (className == "TF_vehicule")
            return new TF_vehicule(connection);
        if (className == "TF_chauffeur")
            return new TF_chauffeur(connection);
        if (className == "TF_subdivision")
            return new TF_subdivision(connection);
        if (className == "TF_entretien")
            return new TF_entretien(connection);
        if (className == "TF_entretien_interne")
            return new TF_entretien_interne(connection);
        if (className == "TF_Operation_entretion")
            return new TF_Operation_entretion(connection);
        if (className == "TF_famille")
            return new TF_famille(connection);
        return nullptr;
    }

    // Opens the program's connection (after the test has prepared the database) and the screen.
    RecordMaintenanceScreen* open(const QString& className) {
        dm = std::make_unique<TDataModule1>();
        dm->openDatabase(site.site().workingFolderPath("ATELIER.TRV"));
        screen.reset(create(className, dm->connection()));
        screen->show();
        screen->activateWindow();
        // Only warns, so a screen that did not become active still lets the test go on.
        if (!QTest::qWaitForWindowActive(screen.get()))
            qWarning("the screen did not become active");
        return screen.get();
    }

    QPushButton* button(const QString& name) const { return screen->findChild<QPushButton*>(name); }
    // False when no button has that name, so callers need not check for null.
    bool shown(const QString& name) const { return button(name) && button(name)->isVisible(); }
    // Only these five buttons are reported, in this order, whatever else the screen shows.
    QStringList shownButtons() const {
        QStringList names;
        for (const char* name :
             {"cxButtonNouveau", "cxButtonModifier", "cxButtonValider", "cxButtonAnnuler", "cxButtonFermer"})
            if (shown(name))
                names << name;
        return names;
    }
    // QVERIFY2 returns from click on failure, so a missing, hidden or disabled button fails the
    // test without any click.
    void click(const QString& name) const {
        QPushButton* b = button(name);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QLineEdit* edit(const QString& column) const { return qobject_cast<QLineEdit*>(screen->field(column)); }
    // A line edit is cleared and typed key by key; any other field is set through setFieldText.
    void type(const QString& column, const QString& text) const {
        QWidget* box = screen->field(column);
        if (auto* e = qobject_cast<QLineEdit*>(box)) {
            e->clear();
            typeText(e, text);
        } else {
            screen->setFieldText(column, text);
        }
    }
    QString hiddenId() const { return screen->findChild<QLineEdit*>("EditId")->text(); }
    kit::Grid* grid() const { return screen->findChild<kit::Grid*>("cxGrid1"); }
    da::Dataset* list() const { return screen->list(); }
    // Clicks a row of the list as the user does.
    void clickRow(int sourceRow) const {
        // The rectangle is invalid when the source row is not displayed, and the test then fails
        // before clicking.
        const QRect rect = grid()->rowRect(sourceRow);
        QVERIFY2(rect.isValid(), "row not shown");
        QTest::mouseClick(grid()->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Picks the first item of every lookup that shows nothing (a subdivision must be chosen).
    void chooseEmptyLookups() const {
        // Sets each empty lookup to the first column of its dataset's first row.
        for (kit::LookupCombo* lookup : screen->findChildren<kit::LookupCombo*>())
            if (lookup->isEmpty())
                lookup->setKeyValue(lookup->dataset()->value(0, 0));
    }

    QString table() const { return screen->description().table; }
    QString key() const { return screen->description().keyColumn; }
    int count() const { return check->scalar("select count(*) from " + table()).toInt(); }
    // The column and table names are put into the SQL text, while the id is bound as a parameter.
    QVariant stored(const QString& column, const QVariant& id) const {
        return check->scalar(QString("select %1 from %2 where %3 = :ID").arg(column, table(), key()),
                             {{"ID", id}});
    }
    // The highest key in the table; a null maximum from an empty table converts to 0.
    int maxKey() const {
        return check->scalar(QString("select max(%1) from %2").arg(key(), table())).toInt();
    }
};
