/*
 * Gives each check test a new site with one empty working folder, ATELIER.TRV, reached two ways.
 * The raw connection `check` seeds and reads rows, and the data module `dm` supplies the
 * connection the code under test gets from connection(). Seeding goes through the folder's insert
 * procedures, each returning the new key in its NOUVELLE_CLE output; meter readings are the
 * exception and go in by plain SQL. The constructor adds the folder before either connection opens
 * it, and installs the scripted dialogs before the data module is built.
 */
#pragma once

// Shared pieces of the checks' tests: a fresh empty working folder, the program's data module on
// it, a scripted dialog service, and the few rows a mistake needs, written through the folder's
// procedures as the screens write them.
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "core/Base_agence.h"
#include "dataaccess/StoredProc.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

struct CheckFixture {
    TestSite site;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<da::Connection> check;
    ScriptedDialogs* dialogs = nullptr;
    // A fixed day that tests hand to the checks as their today, so ages do not follow the clock:
    // today.addDays(-100) is 2023-12-02.
    QDate today{2024, 3, 11};

    CheckFixture() {
        site.addWorkingFolder(QStringLiteral("ATELIER.TRV"), false);
        check = site.connect();
        dialogs = ScriptedDialogs::install();
        dm = std::make_unique<TDataModule1>();
        dm->openDatabase(site.site().workingFolderPath(QStringLiteral("ATELIER.TRV")));
    }
    da::Connection& connection() const { return dm->connection(); }

    // Binds every key of `values` as a parameter of the procedure and runs it on the raw
    // connection. It returns the NOUVELLE_CLE field of the result, which the add methods pass on
    // as the new row's key.
    QVariant insert(const QString& procedure, const QVariantHash& values) const {
        da::StoredProc call(*check, procedure);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            call.set(it.key(), it.value());
        return call.execute().value(QStringLiteral("NOUVELLE_CLE"));
    }
    QVariant addSubdivision(const QString& name) const {
        return insert(QStringLiteral("SUBDIVISION_INS"), {{QStringLiteral("LEB_SUBDIVISION"), name}});
    }
    QVariant addVehicle(const QString& name, const QString& plate, const QVariant& subdivision,
                        const QString& kind = QStringLiteral("Camion")) const {
        return insert(QStringLiteral("VEHICULE_INS"),
                      {{QStringLiteral("NOM_VEHICULE"), name},
                       {QStringLiteral("IMATRTICULE_VEHICULE"), plate},
                       {QStringLiteral("ID_SUBDIVISION"), subdivision},
                       {QStringLiteral("TYPE_VEHICULE"), kind},
                       {QStringLiteral("BLOQUE_VEHICULE"), QStringLiteral("Active")}});
    }
    QVariant addDriver(const QString& name, const QVariant& subdivision) const {
        return insert(QStringLiteral("CHAUFFEUR_INS"), {{QStringLiteral("NOM_CHAUFFEUR"), name},
                                                        {QStringLiteral("ID_SUBDIVISION"), subdivision}});
    }
    QVariant addProvider(const QString& name) const {
        return insert(QStringLiteral("ENTRETIEN_INS"), {{QStringLiteral("NOM_ENTRETIEN"), name}});
    }
    QVariant addPart(const QString& label) const {
        return insert(QStringLiteral("BIB_PIECES_INS"),
                      {{QStringLiteral("LIBELLE_PIECES"), label},
                       {QStringLiteral("UNITE_PIECES"), QStringLiteral("U")}});
    }
    // An order dated `date`, with nothing wrong unless `values` says otherwise.
    QVariant addOrder(const QDate& date, const QVariantHash& values = {}) const {
        // The pre-increment gives this order number n, and the second use reads the same n. The
        // first order of a fixture is B-1 with BC-1, the second B-2 with BC-2.
        QVariantHash order{{QStringLiteral("NUM_REPARATION"), QStringLiteral("B-%1").arg(++orders_)},
                           {QStringLiteral("NUM_BON_COMMANDE"), QStringLiteral("BC-%1").arg(orders_)},
                           {QStringLiteral("DATE_BON_COMMANDE"), date},
                           {QStringLiteral("DATE_ACHEVEMENT"), date},
                           {QStringLiteral("INT_EXT"), QStringLiteral("interne")},
                           {QStringLiteral("ID_ENTRETIEN"), 0},
                           {QStringLiteral("NOM_ENTRETIEN"), QString()},
                           {QStringLiteral("MONTANT_REPARATION"), 0.0}};
        // Entries of `values` replace the defaults above with the same key. The zero amount stands
        // for an amount never typed.
        order.insert(values);
        return insert(QStringLiteral("REPARATION_INS"), order);
    }
    // Derives both totals from price, quantity and rate: price 100, quantity 5 at rate 19 gives
    // 500 before tax and (19×100/100 + 100)×5 = 595 with tax.
    QVariant addLine(const QVariant& order, double price, double quantity, const QVariant& part = 0,
                     int rate = 19) const {
        return insert(QStringLiteral("REPARATION_PIECES_INS"),
                      {{QStringLiteral("ID_REPARATION"), order},
                       {QStringLiteral("ID_PIECES"), part},
                       {QStringLiteral("LIB_PIECES"), QStringLiteral("Filtre à huile")},
                       {QStringLiteral("PRIX_U_PIECES"), price},
                       {QStringLiteral("QTE_PIECES"), quantity},
                       {QStringLiteral("TVA_PIECES"), rate},
                       {QStringLiteral("MONTANT_HT_PIECES"), price * quantity},
                       {QStringLiteral("MONTANT_TTC_PIECES"), (rate * price / 100 + price) * quantity},
                       {QStringLiteral("UNITE_PIECES"), QStringLiteral("U")},
                       {QStringLiteral("TYPE_REP"), QStringLiteral("Interne")}});
    }
    // Readings go in by plain SQL on the raw connection rather than through a procedure, always in
    // km. `replacement` is stored as the text True or False.
    void addReading(const QVariant& vehicle, const QDate& date, double value,
                    bool replacement = false) const {
        check->execute(
            QStringLiteral("insert into RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, "
                           "UNITE_RELEVE, REMPLACEMENT) values (:V, :D, :VALUE, 'km', :R)"),
            {{QStringLiteral("V"), vehicle},
             {QStringLiteral("D"), date},
             {QStringLiteral("VALUE"), value},
             {QStringLiteral("R"), replacement ? QStringLiteral("True") : QStringLiteral("False")}});
    }
    // For updates and procedure calls whose result the tests do not read.
    void run(const QString& sql, const QVariantHash& params = {}) const { check->execute(sql, params); }

private:
    // Counts this fixture's orders. It is mutable so the const addOrder can number them, and it
    // starts fresh with each fixture, so numbering restarts at 1.
    mutable int orders_ = 0;
};

// Looks up a child by object name. A missing one stops the whole test program through qFatal
// rather than returning null.
template <typename T> T* child(QObject* parent, const QString& name) {
    auto* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}
