#pragma once

// A fresh sample working folder opened by the program's data module, the starting templates in
// the site's etat/ folder (the current directory), a scripted dialog service, and helpers to
// add orders and to run a print through its real preview.
#include "../report/ReportTestKit.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "report/PreviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

struct ListingFixture {
    TestSite site;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<da::Connection> check;
    ScriptedDialogs* dialogs = nullptr;
    QString previousDir;

    ListingFixture() {
        site.addWorkingFolder(QStringLiteral("ATELIER.TRV"), true);
        site.addTemplateDatabase();
        previousDir = QDir::currentPath();
        QDir::setCurrent(site.path());
        check = site.connect();
        dialogs = ScriptedDialogs::install();
        dm = std::make_unique<TDataModule1>();
        dm->openDatabase(site.site().workingFolderPath(QStringLiteral("ATELIER.TRV")));
    }
    ~ListingFixture() {
        dm.reset();
        check.reset();
        QDir::setCurrent(previousDir);
    }
    da::Connection& connection() { return dm->connection(); }

    struct Line {
        int part;
        QString label;
        double quantity;
        double price;
    };
    // An order of the given vehicle and subdivision completed on `completed`, with its lines.
    void addOrder(int id, int subdivision, int vehicle, const QDate& completed, const QList<Line>& lines) {
        check->execute(
            QStringLiteral("insert into REPARATION (ID_REPARATION, ID_SUBDIVISION, ID_VEHICULE, "
                           "DATE_ACHEVEMENT, DATE_BON_COMMANDE, NOM_VEHICULE, LEB_SUBDIVISION, INT_EXT) "
                           "values (:id, :s, :v, :d, :d, (select NOM_VEHICULE from VEHICULE where "
                           "ID_VEHICULE = :v), (select LEB_SUBDIVISION from SUBDIVISION where "
                           "ID_SUBDIVISION = :s), 'interne')"),
            {{"id", id}, {"s", subdivision}, {"v", vehicle}, {"d", completed}});
        for (const Line& line : lines)
            check->execute(
                QStringLiteral("insert into REPARATION_PIECES (ID_REPARATION, ID_PIECES, LIB_PIECES, "
                               "QTE_PIECES, PRIX_U_PIECES, MONTANT_HT_PIECES, MONTANT_TTC_PIECES, "
                               "TVA_PIECES, UNITE_PIECES, TYPE_REP) values (:r, :p, :l, :q, :u, :m, :m, "
                               "0, 'U', 'Interne')"),
                {{"r", id},
                 {"p", line.part},
                 {"l", line.label},
                 {"q", line.quantity},
                 {"u", line.price},
                 {"m", line.quantity * line.price}});
    }

    // The orders a listing holds.
    static QSet<int> orders(const da::Dataset* list) {
        QSet<int> ids;
        for (int row = 0; row < list->count(); ++row)
            ids.insert(list->value(row, QStringLiteral("ID_REPARATION")).toInt());
        return ids;
    }

    // Runs a print command; the preview it opens is closed at once. True when a preview came up.
    static bool printThroughPreview(const std::function<void()>& command) {
        bool seen = false;
        QTimer::singleShot(0, [&seen] {
            if (auto* preview = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget())) {
                seen = true;
                preview->reject();
            }
        });
        command();
        return seen;
    }
};
