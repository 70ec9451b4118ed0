#pragma once

// Shared pieces of the tests of what is due: a fresh working folder (empty, or the sample), the
// program's data module on it, a scripted dialog service, a connection of the test's own, and
// the few rows a history needs, written the way the program writes them: orders and lines
// through the order store, plans through the plans' store, readings through the readings'.
#include "KeyInput.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/StoredProc.h"
#include "orders/OrderLine.h"
#include "orders/OrderStore.h"
#include "orders/OrderUpkeep.h"
#include "planning/Completions.h"
#include "planning/Plans.h"
#include "planning/Readings.h"
#include "planning/Session.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

struct PlanningFixture {
    TestSite site;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<da::Connection> check;
    ScriptedDialogs* dialogs = nullptr;
    QVariant subdivision;

    explicit PlanningFixture(bool sample = false) {
        site.addWorkingFolder(QStringLiteral("ATELIER.TRV"), sample);
        check = site.connect();
        dialogs = ScriptedDialogs::install();
        dm = std::make_unique<TDataModule1>();
        dm->openDatabase(site.site().workingFolderPath(QStringLiteral("ATELIER.TRV")));
        planning::setSessionProvider([] { return planning::SessionUser{1, QStringLiteral("ADMIN")}; });
    }
    da::Connection& connection() const { return dm->connection(); }

    QVariant addSubdivision(const QString& name = QStringLiteral("Annexe Test")) {
        return da::StoredProc(connection(), QStringLiteral("SUBDIVISION_INS"))
            .set(QStringLiteral("LEB_SUBDIVISION"), name)
            .execute()
            .value(QStringLiteral("NOUVELLE_CLE"));
    }
    QVariant addVehicle(const QString& kind, const QString& name = QStringLiteral("Véhicule d'essai"),
                        QVariant inSubdivision = {}) {
        if (inSubdivision.isNull()) {
            if (subdivision.isNull())
                subdivision = addSubdivision();
            inSubdivision = subdivision;
        }
        return da::StoredProc(connection(), QStringLiteral("VEHICULE_INS"))
            .set(QStringLiteral("NOM_VEHICULE"), name)
            .set(QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("00001-111-19"))
            .set(QStringLiteral("ID_SUBDIVISION"), inSubdivision)
            .set(QStringLiteral("TYPE_VEHICULE"), kind)
            .set(QStringLiteral("BLOQUE_VEHICULE"), QStringLiteral("Active"))
            .execute()
            .value(QStringLiteral("NOUVELLE_CLE"));
    }
    QVariant addPart(const QString& label) {
        return da::StoredProc(connection(), QStringLiteral("BIB_PIECES_INS"))
            .set(QStringLiteral("LIBELLE_PIECES"), label)
            .set(QStringLiteral("UNITE_PIECES"), QStringLiteral("U"))
            .execute()
            .value(QStringLiteral("NOUVELLE_CLE"));
    }

    // An order of the vehicle on that day, with its meter reading when given and one line of
    // each part, through the order store as the order screens write them.
    QVariant addOrder(const QVariant& vehicle, const QDate& day, std::optional<double> meter,
                      const QVariantList& parts) {
        orders::OrderStore& store = orders::OrderStore::of(connection());
        const QVariantHash row = connection().execute(
            QStringLiteral("select ID_SUBDIVISION, TYPE_VEHICULE from VEHICULE where ID_VEHICULE = :V"),
            {{QStringLiteral("V"), vehicle}});
        QVariant order;
        {
            const orders::OrderUpkeep::ReadingScope reading(store, {meter, {}, QStringLiteral("ADMIN")});
            order = store.addOrder(
                {{QStringLiteral("ID_VEHICULE"), vehicle},
                 {QStringLiteral("ID_SUBDIVISION"), row.value(QStringLiteral("ID_SUBDIVISION"))},
                 {QStringLiteral("TYPE_VEHICULE"), row.value(QStringLiteral("TYPE_VEHICULE"))},
                 {QStringLiteral("DATE_ACHEVEMENT"), day},
                 {QStringLiteral("DATE_BON_COMMANDE"), day},
                 {QStringLiteral("NUM_REPARATION"), QStringLiteral("B-") + day.toString("yyMMdd")},
                 {QStringLiteral("INT_EXT"), QStringLiteral("interne")}});
        }
        for (const QVariant& part : parts) {
            orders::OrderLine line;
            line.order = order;
            line.part = part;
            line.label = QStringLiteral("Ligne");
            line.unitPrice = 100;
            line.quantity = 1;
            line.unit = QStringLiteral("U");
            line.repairedBy = QStringLiteral("Interne");
            store.addLine(line);
        }
        return order;
    }
    // Deletes an order as the register does it: its lines one by one, then the order.
    void deleteOrder(const QVariant& order) {
        orders::OrderStore& store = orders::OrderStore::of(connection());
        const da::ResultSet lines = connection().select(
            QStringLiteral("select ID_RP from REPARATION_PIECES where ID_REPARATION = :O"), {{"O", order}});
        for (const da::Row& line : lines.rows)
            store.removeLine(line[0]);
        store.removeOrder(order);
    }
    QVariant addReading(const QVariant& vehicle, const QDate& day, double value, bool replacement = false,
                        planning::MeterUnit unit = planning::MeterUnit::Kilometres) {
        planning::Reading reading;
        reading.vehicle = vehicle;
        reading.date = day;
        reading.value = value;
        reading.unit = unit;
        reading.replacement = replacement;
        return planning::Readings(connection()).add(reading);
    }
    int count(const QString& sql, const QVariantHash& params = {}) const {
        return check->scalar(sql, params).toInt();
    }
};

template <typename T> T* child(QObject* parent, const QString& name) {
    auto* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}

// Acts on the first modal window of type T that is up; the action runs inside that window's
// event loop. Failures are recorded by the caller after the modal has returned.
template <typename T> void whenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(window);
    });
    timer->start();
}
