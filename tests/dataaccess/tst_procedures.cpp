// The schema's procedures as the screens rely on them, on a fresh working folder.
#include "TestSite.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"

#include <QtTest>

using namespace da;

// Tests the schema's stored procedures through StoredProc and Dataset. init builds a new site and
// connection before every test, so keys and row counts always start from the template folder's
// contents.
class TestProcedures : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSite> site;
    // Opened by init on the site's working folder and reset in cleanup before the site itself is
    // reset.
    std::unique_ptr<Connection> db;

    // Calls VEHICULE_INS with only the name and subdivision 1 set, leaving the other inputs unset,
    // and returns the key the procedure reports in its NOUVELLE_CLE output.
    int insertVehicle(Connection& c, const QString& name) {
        return StoredProc(c, "VEHICULE_INS")
            .set("NOM_VEHICULE", name)
            .set("ID_SUBDIVISION", 1)
            .execute()
            .value("NOUVELLE_CLE")
            .toInt();
    }

    // Calls REPARATION_INS as an internal order for subdivision, vehicle and driver 1, with
    // ID_ENTRETIEN 0, an empty NOM_ENTRETIEN and a fixed order date. Only the number differs
    // between calls; the result is the NOUVELLE_CLE output.
    int insertOrder(Connection& c, const QString& number) {
        return StoredProc(c, "REPARATION_INS")
            .set("ID_SUBDIVISION", 1)
            .set("ID_VEHICULE", 1)
            .set("ID_CHAUFFEUR", 1)
            .set("NUM_REPARATION", number)
            .set("INT_EXT", "interne")
            .set("ID_ENTRETIEN", 0)
            .set("NOM_ENTRETIEN", "")
            .set("ID_ENTRETIEN_INTERNE", 1)
            .set("DATE_BON_COMMANDE", QDate(2026, 3, 4))
            .execute()
            .value("NOUVELLE_CLE")
            .toInt();
    }

private slots:
    // Runs before each test: a new site, a working folder named ATELIER.TRV, then a connection to
    // it that every test shares.
    void init() {
        site = std::make_unique<TestSite>();
        site->addWorkingFolder("ATELIER.TRV", false);
        db = site->connect();
    }
    void cleanup() {
        db.reset();
        site.reset();
    }

    // Each row pairs a procedure with its input names exactly as StoredProc reports them. The
    // spellings are the schema's own and are kept as they stand, since the comparison is exact.
    void everyProcedureHasItsParametersInDeclaredOrder_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("inputs");
        QTest::newRow("VEHICULE_INS")
            << "VEHICULE_INS" << QStringList{"ID_VEHICULE",     "IMATRTICULE_VEHICULE", "NOM_VEHICULE",
                                             "MARQUE_VEHICULE", "OBSERVATION_VEHICULE", "BLOQUE_VEHICULE",
                                             "ID_CHAUFFEUR",    "ID_SUBDIVISION",       "TYPE_VEHICULE",
                                             "MAT_SERIE"};
        QTest::newRow("CHAUFFEUR_UPD") << "CHAUFFEUR_UPD"
                                       << QStringList{"ID_CHAUFFEUR", "ID_SUBDIVISION", "NOM_CHAUFFEUR",
                                                      "TEL_CHAUFFEUR", "LEB_SUBDIVISION_CHAUFFEUR"};
        QTest::newRow("BIB_PIECES_INS")
            << "BIB_PIECES_INS" << QStringList{"ID_PIECES",  "LIBELLE_PIECES",     "OBSERVATION_PIECES",
                                               "REF_PIECES", "ID_FAMILLIE_PIECES", "UNITE_PIECES"};
        QTest::newRow("REPARATION_PIECES_INS") << "REPARATION_PIECES_INS" << QStringList{"ID_RP",
                                                                                         "ID_REPARATION",
                                                                                         "ID_PIECES",
                                                                                         "LIB_PIECES",
                                                                                         "PRIX_U_PIECES",
                                                                                         "QTE_PIECES",
                                                                                         "TVA_PIECES",
                                                                                         "MONTANT_HT_PIECES",
                                                                                         "MONTANT_TTC_PIECES",
                                                                                         "OBSERVATION_PIECES",
                                                                                         "UNITE_PIECES",
                                                                                         "TYPE_REP"};
        QTest::newRow("BANQUE_IU") << "BANQUE_IU" << QStringList{"CLE_BANQUE", "NUMERO_CHAQUE", "RUEB",
                                                                 "BANQUE",     "CODE_AGENCE",   "WILAYA"};
        QTest::newRow("UTILISATEUR_IU") << "UTILISATEUR_IU" << QStringList{"CLE_USER", "UTILISATEUR"};
        QTest::newRow("FAMILLIES_PIECES_DEL") << "FAMILLIES_PIECES_DEL" << QStringList{"ID_FAMILLIE_PIECES"};
    }
    // Comparing QStringLists checks both the names and their order, so a parameter moved in the
    // schema fails even when the set of names is unchanged.
    void everyProcedureHasItsParametersInDeclaredOrder() {
        QFETCH(QString, procedure);
        QFETCH(QStringList, inputs);
        QCOMPARE(StoredProc(*db, procedure).inputNames(), inputs);
    }

    // REPARATION_INS and REPARATION_UPD must take the same 30 inputs in the same order, from
    // ID_REPARATION through MAT_SERIE.
    void reparationHasThirtyParametersEndingWithMatSerie() {
        const QStringList inputs = StoredProc(*db, "REPARATION_INS").inputNames();
        QCOMPARE(inputs.size(), 30);
        QCOMPARE(inputs.first(), QString("ID_REPARATION"));
        QCOMPARE(inputs.last(), QString("MAT_SERIE"));
        QCOMPARE(StoredProc(*db, "REPARATION_UPD").inputNames(), inputs);
    }

    // Keys rise strictly. Two inserts with equal values still get distinct keys, and after the
    // second row is deleted the next insert gets a key above it, so the deleted key is not handed
    // out again. The first and third rows remain, giving a count of 2.
    void keysAscendAlsoAfterDeletions() {
        const int first = insertVehicle(*db, "A");
        const int second = insertVehicle(*db, "A"); // identical values, another row
        QVERIFY(second > first);
        StoredProc(*db, "VEHICULE_DEL").set("ID_VEHICULE", second).execute();
        const int third = insertVehicle(*db, "B");
        QVERIFY(third > second);
        QCOMPARE(db->scalar("select count(*) from VEHICULE").toInt(), 2);
    }

    // An update procedure writes every input it has, so a column set beforehand by plain SQL
    // becomes null when the caller sets only the key and the name. Here ID_CHAUFFEUR 5 and
    // LEB_SUBDIVISION_CHAUFFEUR 'x' are both cleared this way.
    void updateProceduresNullTheParametersNoCallerFills() {
        const int vehicle = insertVehicle(*db, "Camion");
        db->execute("update VEHICULE set ID_CHAUFFEUR = 5 where ID_VEHICULE = :ID", {{"ID", vehicle}});
        StoredProc(*db, "VEHICULE_UPD").set("ID_VEHICULE", vehicle).set("NOM_VEHICULE", "Camion 2").execute();
        QVERIFY(db->scalar("select ID_CHAUFFEUR from VEHICULE where ID_VEHICULE = :ID", {{"ID", vehicle}})
                    .isNull());

        const int driver = StoredProc(*db, "CHAUFFEUR_INS")
                               .set("NOM_CHAUFFEUR", "Ali")
                               .execute()
                               .value("NOUVELLE_CLE")
                               .toInt();
        db->execute("update CHAUFFEUR set LEB_SUBDIVISION_CHAUFFEUR = 'x' where ID_CHAUFFEUR = :ID",
                    {{"ID", driver}});
        StoredProc(*db, "CHAUFFEUR_UPD").set("ID_CHAUFFEUR", driver).set("NOM_CHAUFFEUR", "Ali B").execute();
        QVERIFY(db->scalar("select LEB_SUBDIVISION_CHAUFFEUR from CHAUFFEUR where ID_CHAUFFEUR = :ID",
                           {{"ID", driver}})
                    .isNull());
        // A key that matches nothing changes nothing and raises nothing.
        StoredProc(*db, "VEHICULE_UPD").set("ID_VEHICULE", 999).set("NOM_VEHICULE", "X").execute();
        // The only row is the "Camion" vehicle; the update on key 999 neither added nor removed
        // one.
        QCOMPARE(db->scalar("select count(*) from VEHICULE").toInt(), 1);
    }

    // BANQUE_IU inserts when CLE_BANQUE is unset, giving a new, larger key even for an identical
    // BANQUE, and updates the row when the key is given. BANQUE_SEL, ordered by key, then shows
    // two banks with the updated values first, and one bank after BANQUE_DEL.
    void banqueInsertOrUpdate() {
        const int key =
            StoredProc(*db, "BANQUE_IU").set("BANQUE", "BNA").execute().value("NOUVELLE_CLE").toInt();
        const int other =
            StoredProc(*db, "BANQUE_IU").set("BANQUE", "BNA").execute().value("NOUVELLE_CLE").toInt();
        QVERIFY(other > key);
        StoredProc(*db, "BANQUE_IU")
            .set("CLE_BANQUE", key)
            .set("BANQUE", "CPA")
            .set("WILAYA", "ORAN")
            .execute();
        Dataset banks(db.get(), "BANQUE_SEL", "select * from BANQUE_SEL order by CLE_BANQUE");
        banks.open();
        QCOMPARE(banks.count(), 2);
        QCOMPARE(banks.value(0, "BANQUE").toString(), QString("CPA"));
        QCOMPARE(banks.value(0, "WILAYA").toString(), QString("ORAN"));
        StoredProc(*db, "BANQUE_DEL").set("CLE_BANQUE", key).execute();
        // The dataset re-reads here so that the row removed by BANQUE_DEL drops out of its count.
        banks.refresh();
        QCOMPARE(banks.count(), 1);
    }

    // A user created with only a name through UTILISATEUR_IU must have no MOT and a null value in
    // each of the listed columns.
    void newUserHasNoPasswordAndNoRight() {
        const int key = StoredProc(*db, "UTILISATEUR_IU")
                            .set("UTILISATEUR", "NADIA")
                            .execute()
                            .value("NOUVELLE_CLE")
                            .toInt();
        Dataset user(db.get(), "U", "select * from UTILISATEUR where CLE_USER = :K");
        user.setParam("K", key);
        user.open();
        QCOMPARE(user.text("UTILISATEUR"), QString("NADIA"));
        // The column name doubles as the failure message, so a failing run says which column was
        // not null.
        for (const char* column : {"MOT", "ETAT_REPARATION", "FICHE_SUIVI", "PIECE", "STATISTIQUES"})
            QVERIFY2(user.field(column).isNull(), column);
    }

    void templateHoldsTheAdministrator() {
        QCOMPARE(db->scalar("select MOT from UTILISATEUR where UTILISATEUR = 'ADMIN'").toString(),
                 QString("1234"));
    }

    // The two connections alternate their inserts, so each key of theirs is above the key of the
    // matching order just inserted on db. Reading NUM_REPARATION back by key proves each
    // connection received the key of its own row, not the latest key of any workstation.
    void newOrderKeyComesFromItsOwnInsertWhileAnotherWorkstationInserts() {
        // Two connections interleave their inserts; each learns its own order's key.
        auto other = site->connect();
        for (int i = 0; i < 5; ++i) {
            const int mine = insertOrder(*db, QString("M%1").arg(i));
            const int theirs = insertOrder(*other, QString("T%1").arg(i));
            QVERIFY(theirs > mine);
            QCOMPARE(
                db->scalar("select NUM_REPARATION from REPARATION where ID_REPARATION = :ID", {{"ID", mine}})
                    .toString(),
                QString("M%1").arg(i));
        }
        // Still right once older orders are gone.
        db->execute("delete from REPARATION");
        // With every order deleted the table is empty, yet the key returned must still lead to the
        // new row "N".
        const int next = insertOrder(*db, "N");
        QCOMPARE(db->scalar("select NUM_REPARATION from REPARATION where ID_REPARATION = :ID", {{"ID", next}})
                     .toString(),
                 QString("N"));
    }

    // insertOrder passes 0 for ID_ENTRETIEN. The insert must succeed, and the column must read
    // back as 0.
    void ordersAcceptZeroForNoProviderAndNoWorkshop() {
        const int key = insertOrder(*db, "Z");
        QCOMPARE(db->scalar("select ID_ENTRETIEN from REPARATION where ID_REPARATION = :ID", {{"ID", key}})
                     .toInt(),
                 0);
    }

    // The subquery's column repeats the name LIB_PIECES, so the dataset must expose it as
    // LIB_PIECES_1. The list has to open with that field even when REPARATION_PIECES holds no
    // rows.
    void emptyDatabaseOpensThePartLineListWithPieces() {
        Dataset lines(db.get(), "Liste_operation",
                      "select REPARATION_PIECES.*, (select LIB_PIECES from PIECES where PIECES.ID_PIECES = "
                      "REPARATION_PIECES.ID_PIECES) from REPARATION_PIECES");
        lines.open();
        QVERIFY(lines.hasField("LIB_PIECES_1"));
        QCOMPARE(lines.count(), 0);
    }
};

// Builds a main with a QCoreApplication and no GUI, running each private slot of TestProcedures in
// turn between init and cleanup.
QTEST_GUILESS_MAIN(TestProcedures)
#include "tst_procedures.moc"
