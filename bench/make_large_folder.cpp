// Builds a large working folder for the benches: a new database from the schema script,
// then reference data, 100,000 catalogue parts, 50,000 repair orders over ten years and
// 200,000 part lines, every row written by the folder's own insert procedures. The
// procedures run server-side inside EXECUTE BLOCK loops, a few statements in all, so the
// whole folder takes seconds rather than 350,000 round trips.
//
// Usage: make_large_folder OUTPUT.TRV SCHEMA.sql [orders lines parts]
// The values are drawn from a fixed pseudo-random sequence: two runs give the same folder
// (the dates end a month before the current date).

#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"
#include "dataaccess/SqlScript.h"
#include "dataaccess/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <ibase.h>

namespace {

// Row counts for each table the blocks fill; only orders, lines and parts can be set from the
// command line. The blocks pick rows as 1 + MOD(x, count), so they rely on each table's keys
// running from 1 up to its count.
struct Sizes {
    int subdivisions = 12;
    int drivers = 300;
    int vehicles = 800;
    int providers = 60;
    int workshops = 15;
    // Matches the 16 entries of kFamily and the family indexes 0 to 15 in kNounFamily, so in
    // partsBlock 1 + MOD(index, 16) gives each noun its own family key.
    int families = 16;
    // Up to 103,680 parts get distinct labels; the arithmetic is traced at partsBlock.
    int parts = 100000;
    int orders = 50000;
    // The mean number of lines per order is lines / orders: 200,000 / 50,000 = 4 by default.
    int lines = 200000;
};

// Word lists shared by the blocks, as PSQL expressions over an index.
const char* const kTown = "DECODE(MOD(%1, 12), 0, 'ALGER CENTRE', 1, 'ORAN', 2, 'CONSTANTINE', 3, 'ANNABA', "
                          "4, 'BLIDA', 5, 'SÉTIF', 6, 'TIZI OUZOU', 7, 'BÉJAÏA', 8, 'BATNA', 9, 'TLEMCEN', "
                          "10, 'BISKRA', 'CHLEF')";
const char* const kFirstName = "DECODE(MOD(%1, 20), 0, 'AHMED', 1, 'MOHAMED', 2, 'KARIM', 3, 'SAMIR', "
                               "4, 'YACINE', 5, 'RACHID', 6, 'NOUREDDINE', 7, 'SOFIANE', 8, 'HAMID', "
                               "9, 'DJAMEL', 10, 'MOURAD', 11, 'ALI', 12, 'FARID', 13, 'BRAHIM', 14, 'SAÏD', "
                               "15, 'MUSTAPHA', 16, 'KAMEL', 17, 'OMAR', 18, 'AMINE', 'REDOUANE')";
// Twenty-five last names. Drivers use index I / 20 + I. With plain I, MOD 20 and MOD 25 of the
// same index would repeat the same pairs every 100 rows; the shift moves the last name on by one
// for each 20 rows.
const char* const kLastName =
    "DECODE(MOD(%1, 25), 0, 'BENALI', 1, 'BOUZID', 2, 'HADJ', 3, 'MANSOURI', "
    "4, 'BELKACEM', 5, 'CHERIF', 6, 'AOUDIA', 7, 'BENMOUSSA', 8, 'KHELIFI', "
    "9, 'ZITOUNI', 10, 'MEZIANE', 11, 'SAADI', 12, 'HAMMOUDI', 13, 'LARBI', "
    "14, 'TOUATI', 15, 'BOUDIAF', 16, 'SLIMANI', 17, 'AMRANI', 18, 'GHERBI', "
    "19, 'FERHAT', 20, 'DERRADJI', 21, 'MEBARKI', 22, 'OUALI', 23, 'REZKI', 'YAHIAOUI')";
// The vehicle block takes the brand as the text before the first space, so every entry needs a
// space.
const char* const kModel = "DECODE(MOD(%1, 24), 0, 'TOYOTA HILUX', 1, 'TOYOTA LAND CRUISER', "
                           "2, 'NISSAN NAVARA', 3, 'RENAULT KANGOO', 4, 'RENAULT MASTER', 5, 'PEUGEOT 301', "
                           "6, 'PEUGEOT PARTNER', 7, 'HYUNDAI ACCENT', 8, 'HYUNDAI H100', 9, 'ISUZU NPR', "
                           "10, 'MERCEDES ACTROS', 11, 'MERCEDES SPRINTER', 12, 'SONACOME K66', "
                           "13, 'IVECO DAILY', 14, 'MAN TGS', 15, 'VOLVO FH', 16, 'CATERPILLAR 320', "
                           "17, 'KOMATSU PC200', 18, 'JCB 3CX', 19, 'CHEVROLET SAIL', 20, 'DACIA LOGAN', "
                           "21, 'VOLKSWAGEN CADDY', 22, 'KIA K2700', 'MITSUBISHI L200')";
// Indexed with the same MOD 24 as kModel, so the kind follows the model: index 9 ('ISUZU NPR')
// gives 'Le Camion', index 16 ('CATERPILLAR 320') gives 'L''Engin'. Quotes are doubled because the
// text is SQL.
const char* const kKind = "DECODE(MOD(%1, 24), 9, 'Le Camion', 10, 'Le Camion', 12, 'Le Camion', "
                          "14, 'Le Camion', 15, 'Le Camion', 16, 'L''Engin', 17, 'L''Engin', 18, 'L''Engin', "
                          "22, 'Machine', 'Le Vehicule')";
// Sixteen families, 0 to 14 listed and 15 as the default.
const char* const kFamily = "DECODE(MOD(%1, 16), 0, 'FILTRATION', 1, 'FREINAGE', 2, 'SUSPENSION', "
                            "3, 'DISTRIBUTION', 4, 'REFROIDISSEMENT', 5, 'ALLUMAGE', 6, 'ÉLECTRICITÉ', "
                            "7, 'EMBRAYAGE', 8, 'DIRECTION', 9, 'MOTEUR', 10, 'LUBRIFIANTS', "
                            "11, 'PNEUMATIQUES', 12, 'CARROSSERIE', 13, 'ÉCLAIRAGE', 14, 'INJECTION', "
                            "'MAIN D''ŒUVRE')";
// Each part noun with its family (index into kFamily) and unit.
const char* const kNoun =
    "DECODE(MOD(%1, 40), 0, 'FILTRE A HUILE', 1, 'FILTRE A AIR', 2, 'FILTRE A GASOIL', "
    "3, 'PLAQUETTE DE FREIN', 4, 'DISQUE DE FREIN', 5, 'TAMBOUR DE FREIN', 6, 'MACHOIRE DE FREIN', "
    "7, 'AMORTISSEUR', 8, 'COURROIE DE DISTRIBUTION', 9, 'COURROIE ALTERNATEUR', 10, 'POMPE A EAU', "
    "11, 'RADIATEUR', 12, 'DURITE', 13, 'BOUGIE D''ALLUMAGE', 14, 'BOUGIE DE PRÉCHAUFFAGE', "
    "15, 'BATTERIE 12V', 16, 'ALTERNATEUR', 17, 'DÉMARREUR', 18, 'KIT EMBRAYAGE', "
    "19, 'BUTÉE D''EMBRAYAGE', 20, 'ROTULE DE DIRECTION', 21, 'BIELLETTE', 22, 'SILENT BLOC', "
    "23, 'JOINT DE CULASSE', 24, 'HUILE MOTEUR 15W40', 25, 'HUILE DE BOITE', 26, 'LIQUIDE DE FREIN', "
    "27, 'LIQUIDE DE REFROIDISSEMENT', 28, 'GRAISSE', 29, 'PNEU', 30, 'CHAMBRE A AIR', "
    "31, 'BALAI ESSUIE-GLACE', 32, 'RÉTROVISEUR', 33, 'PARE-BRISE', 34, 'PHARE AVANT', "
    "35, 'FEU ARRIÈRE', 36, 'AMPOULE', 37, 'CÂBLE D''ACCÉLÉRATEUR', 38, 'INJECTEUR', 'VIDANGE')";
// Maps each noun index of kNoun to a family index of kFamily, for example noun 3 'PLAQUETTE DE
// FREIN' to family 1 'FREINAGE'. Noun 39, the default, goes to family 15. It must keep the same
// MOD 40 as kNoun.
const char* const kNounFamily = "DECODE(MOD(%1, 40), 0, 0, 1, 0, 2, 0, 3, 1, 4, 1, 5, 1, 6, 1, 7, 2, 8, 3, "
                                "9, 3, 10, 4, 11, 4, 12, 4, 13, 5, 14, 5, 15, 6, 16, 6, 17, 6, 18, 7, 19, 7, "
                                "20, 8, 21, 8, 22, 2, 23, 9, 24, 10, 25, 10, 26, 10, 27, 10, 28, 10, 29, 11, "
                                "30, 11, 31, 12, 32, 12, 33, 12, 34, 13, 35, 13, 36, 13, 37, 9, 38, 14, 15)";
// Liquids get 'L', grease 'KG', nouns 12 and 37 'M'. ordersBlock gives lines in L, KG or M a
// fractional quantity and all others a whole one.
const char* const kNounUnit = "DECODE(MOD(%1, 40), 12, 'M', 24, 'L', 25, 'L', 26, 'L', 27, 'L', 28, 'KG', "
                              "37, 'M', 39, 'U', 'P')";
// Partsblock indexes this with I / 40, so the qualifier moves on once every 40 parts, after a full
// turn of the nouns.
const char* const kQualifier = "DECODE(MOD(%1, 12), 0, 'AVANT', 1, 'ARRIÈRE', 2, 'GAUCHE', 3, 'DROIT', "
                               "4, 'ORIGINE', 5, 'ADAPTABLE', 6, 'RENFORCÉ', 7, 'STANDARD', "
                               "8, 'HAUTE PERFORMANCE', 9, 'POIDS LOURD', 10, 'ÉCONOMIQUE', 'COMPLET')";
// Each non-empty entry carries its own leading space, because the label appends the variant with
// || and no separator.
const char* const kVariant = "DECODE(MOD(%1, 9), 0, '', 1, ' Ø 12', 2, ' Ø 16', 3, ' Ø 20', 4, ' TYPE A', "
                             "5, ' TYPE B', 6, ' TYPE C', 7, ' MODÈLE 2', ' MODÈLE 3')";
// Indexes 8 to 15 all fall to the final default, so those orders share one remark.
const char* const kRemark = "DECODE(MOD(%1, 16), 0, 'Panne signalée par le chauffeur', "
                            "1, 'Entretien périodique', 2, 'Révision des 10 000 km', "
                            "3, 'Remplacement suite à usure', 4, 'Contrôle technique', "
                            "5, 'صيانة دورية', 6, 'Intervention sur chantier', 7, 'Urgence', '')";

// QString::arg puts the index expression into MOD(%1, n). A compound index such as "I / 20 + I"
// still works, because the comma closes the first argument of MOD.
QString words(const char* list, const QString& index) {
    return QString::fromUtf8(list).arg(index);
}

// Fills $NAME tokens of a block; the values are the generator's own counts and word lists.
QString expand(QString text, const QList<std::pair<QString, QString>>& values) {
    // Tokens are replaced in list order. counts() puts $DRIVERS and $PROVIDERS ahead of $DRIVER
    // and $PROVIDER, which are appended later. If the order were reversed, the shorter token would
    // eat the front of the longer one.
    for (const auto& [token, value] : values)
        text.replace('$' + token, value);
    return text;
}

// These values are shared by every block. Each block adds its own word expressions after them,
// which keeps the count tokens first for expand().
QList<std::pair<QString, QString>> counts(const Sizes& n) {
    // $NEXT is pasted before a statement, so "$NEXT VEH = ..." advances SEED and then uses it.
    // SEED stays below 2^31, so the product stays under about 2.4e18 and fits the BIGINT that
    // ordersBlock declares it as.
    return {{"SUBDIVISIONS", QString::number(n.subdivisions)},
            {"DRIVERS", QString::number(n.drivers)},
            {"VEHICLES", QString::number(n.vehicles)},
            {"PROVIDERS", QString::number(n.providers)},
            {"WORKSHOPS", QString::number(n.workshops)},
            {"FAMILIES", QString::number(n.families)},
            {"PARTS", QString::number(n.parts)},
            {"ORDERS", QString::number(n.orders)},
            {"LINES", QString::number(n.lines)},
            // The pseudo-random step of every block: SEED walks a linear congruential sequence.
            {"NEXT", QStringLiteral("SEED = MOD(SEED * 1103515245 + 12345, 2147483648);")}};
}

// Fills the reference tables in dependency order. Subdivisions come before drivers, which read a
// subdivision's label by key. Drivers come before vehicles, which point at driver 1 + MOD(I,
// drivers). Families come before partsBlock uses them.
QString referenceBlock(const Sizes& n) {
    auto values = counts(n);
    // Provider names use index I * 7 over 25 last names. Since 7 and 25 share no factor, providers
    // 0 to 24 get every name once. The block then adds I / 25 + 1 from provider 25 on: provider 25
    // is 'SARL BENALI 2', provider 0 'SARL BENALI'.
    values << std::pair{QStringLiteral("TOWN"), words(kTown, "I")}
           << std::pair{QStringLiteral("CONTACT"),
                        words(kFirstName, "I + 3") + " || ' ' || " + words(kLastName, "I")}
           << std::pair{QStringLiteral("DRIVER"),
                        words(kFirstName, "I") + " || ' ' || " + words(kLastName, "I / 20 + I")}
           << std::pair{QStringLiteral("MODEL"), words(kModel, "I")}
           << std::pair{QStringLiteral("KIND"), words(kKind, "I")}
           << std::pair{QStringLiteral("PROVIDER"), words(kLastName, "I * 7")}
           << std::pair{QStringLiteral("FAMILY"), words(kFamily, "I")};
    // Every insert procedure returns the new key into K. Only the returned keys are discarded
    // here; later blocks count on the 1-based numbering. One vehicle in 25 is marked 'Bloque' and
    // one in 7 gets a bodywork remark.
    return expand(QStringLiteral(R"(
EXECUTE BLOCK AS
    DECLARE I INTEGER;
    DECLARE K INTEGER;
    DECLARE LABEL VARCHAR(100);
    DECLARE MODEL VARCHAR(50);
BEGIN
    I = 0;
    WHILE (I < $SUBDIVISIONS) DO BEGIN
        EXECUTE PROCEDURE SUBDIVISION_INS (NULL, 'ANNEXE ' || $TOWN,
            'CITÉ ADMINISTRATIVE, ' || $TOWN, '0' || (21 + I) || ' 45 12 ' || (10 + I),
            '0' || (21 + I) || ' 45 13 ' || (10 + I), '0550 12 34 ' || (10 + I),
            $CONTACT, 'annexe' || (I + 1) || '@dtp.dz')
            RETURNING_VALUES :K;
        I = I + 1;
    END
    I = 0;
    WHILE (I < $DRIVERS) DO BEGIN
        SELECT LEB_SUBDIVISION FROM SUBDIVISION WHERE ID_SUBDIVISION = 1 + MOD(:I, $SUBDIVISIONS)
          INTO :LABEL;
        EXECUTE PROCEDURE CHAUFFEUR_INS (NULL, 1 + MOD(I, $SUBDIVISIONS), $DRIVER,
            '0661 ' || LPAD(CAST(MOD(I * 7919, 1000000) AS VARCHAR(10)), 6, '0'), LABEL)
            RETURNING_VALUES :K;
        I = I + 1;
    END
    I = 0;
    WHILE (I < $VEHICLES) DO BEGIN
        MODEL = $MODEL;
        EXECUTE PROCEDURE VEHICULE_INS (NULL,
            LPAD(CAST(I + 1 AS VARCHAR(10)), 5, '0') || ' ' || (110 + MOD(I, 16)) || ' ' || (10 + MOD(I, 48)),
            MODEL, SUBSTRING(MODEL FROM 1 FOR POSITION(' ' IN MODEL) - 1),
            IIF(MOD(I, 7) = 0, 'Carrosserie à reprendre', ''),
            IIF(MOD(I, 25) = 0, 'Bloque', 'Active'), 1 + MOD(I, $DRIVERS), 1 + MOD(I, $SUBDIVISIONS), $KIND,
            'VF' || LPAD(CAST(MOD(I * 104729, 100000000) AS VARCHAR(10)), 8, '0'))
            RETURNING_VALUES :K;
        I = I + 1;
    END
    I = 0;
    WHILE (I < $PROVIDERS) DO BEGIN
        EXECUTE PROCEDURE ENTRETIEN_INS (NULL,
            'SARL ' || $PROVIDER || IIF(I >= 25, ' ' || CAST(I / 25 + 1 AS VARCHAR(5)), ''),
            (12 + I) || ' RUE DES FRÈRES ' || $PROVIDER || ', ' || $TOWN,
            '0' || (21 + MOD(I, 12)) || ' 66 ' || (10 + I), '0' || (21 + MOD(I, 12)) || ' 67 ' || (10 + I),
            'Mécanique générale et pièces', (10 + I) || '/00-' || (1000000 + I * 37),
            '0009' || (16000000 + I * 41), '0015' || (20000000 + I * 43), '160' || (100 + I),
            IIF(MOD(I, 3) = 0, 'SNC', 'SARL'),
            '00799999' || LPAD(CAST(I * 9973 AS VARCHAR(12)), 12, '0'), IIF(MOD(I, 2) = 0, 'BNA', 'CPA'))
            RETURNING_VALUES :K;
        I = I + 1;
    END
    I = 0;
    WHILE (I < $WORKSHOPS) DO BEGIN
        EXECUTE PROCEDURE ENTRETIEN_INTERNE_INS (NULL, 'ATELIER ' || $TOWN, 'PARC ' || $TOWN,
            '0' || (21 + I) || ' 50 50 50', 'Chef d''atelier')
            RETURNING_VALUES :K;
        I = I + 1;
    END
    I = 0;
    WHILE (I < $FAMILIES) DO BEGIN
        EXECUTE PROCEDURE FAMILLIES_PIECES_INS (NULL, $FAMILY) RETURNING_VALUES :K;
        I = I + 1;
    END
END)"),
                  values);
}

QString partsBlock(const Sizes& n) {
    auto values = counts(n);
    values << std::pair{QStringLiteral("LABEL"),
                        words(kNoun, "I") + " || ' ' || " + words(kQualifier, "I / 40") + " || ' ' || " +
                            words(kModel, "I / 480") + " || " + words(kVariant, "I / 11520")}
           << std::pair{QStringLiteral("NOUNFAMILY"), words(kNounFamily, "I")}
           << std::pair{QStringLiteral("UNIT"), words(kNounUnit, "I")};
    // 1 + MOD($NOUNFAMILY, $FAMILIES) turns the noun's family index into the key of a row made by
    // referenceBlock.
    return expand(QStringLiteral(R"(
EXECUTE BLOCK AS
    DECLARE I INTEGER;
    DECLARE K INTEGER;
BEGIN
    I = 0;
    WHILE (I < $PARTS) DO BEGIN
        EXECUTE PROCEDURE BIB_PIECES_INS (NULL, $LABEL,
            IIF(MOD(I, 5) = 0, 'Stock magasin central', ''),
            'REF-' || LPAD(CAST(I + 1 AS VARCHAR(10)), 6, '0'), 1 + MOD($NOUNFAMILY, $FAMILIES), $UNIT)
            RETURNING_VALUES :K;
        I = I + 1;
    END
END)"),
                  values);
}

// Orders first..last-1, each followed by its part lines. Line counts vary between orders
// (one to seven around the mean of four) yet add up to exactly the requested total: order I
// gets the lines between two jittered marks I * lines / orders.
QString ordersBlock(const Sizes& n, int first, int last) {
    // Dates: ORDERED = START_DATE + I * SPAN / ORDERS + 0..5 days, and DONE adds 0..29 more. With
    // SPAN equal to ten years less 40 days, the last DONE falls at least six days before today.
    // The CAST to BIGINT matters for the marks: 49,999 × 200,000 is about 1e10, past INTEGER's
    // range.
    auto values = counts(n);
    // SEED restarts at FIRST + 1 in each block. The values therefore depend on main's chunk size
    // as well as on the counts. The marks use only I, so a chunk boundary never changes how many
    // lines an order gets.
    values << std::pair{QStringLiteral("FIRST"), QString::number(first)}
           << std::pair{QStringLiteral("LAST"), QString::number(last)}
           << std::pair{QStringLiteral("REMARK"), words(kRemark, "I")};
    return expand(QStringLiteral(R"(
EXECUTE BLOCK AS
    DECLARE I INTEGER;
    DECLARE K INTEGER;
    DECLARE LINE_KEY INTEGER;
    DECLARE SEED BIGINT;
    DECLARE SPAN INTEGER;
    DECLARE START_DATE DATE;
    DECLARE MARK_FROM BIGINT;
    DECLARE MARK_TO BIGINT;
    DECLARE JITTER INTEGER;
    DECLARE KIND INTEGER;
    DECLARE VEH INTEGER;
    DECLARE SUB INTEGER;
    DECLARE DRV INTEGER;
    DECLARE PROV INTEGER;
    DECLARE SHOP INTEGER;
    DECLARE PART INTEGER;
    DECLARE PLATE VARCHAR(30);
    DECLARE VNAME VARCHAR(50);
    DECLARE VKIND VARCHAR(20);
    DECLARE SERIE VARCHAR(20);
    DECLARE SUBNAME VARCHAR(100);
    DECLARE DRVNAME VARCHAR(50);
    DECLARE PROVNAME VARCHAR(50);
    DECLARE SHOPNAME VARCHAR(50);
    DECLARE ORDERED DATE;
    DECLARE DONE DATE;
    DECLARE BILLED DATE;
    DECLARE PAID DATE;
    DECLARE PAYMODE VARCHAR(30);
    DECLARE LABEL VARCHAR(200);
    DECLARE UNIT VARCHAR(10);
    DECLARE LINETYPE VARCHAR(10);
    DECLARE PRICE DOUBLE PRECISION;
    DECLARE QTY DOUBLE PRECISION;
    DECLARE RATE INTEGER;
BEGIN
    -- Ten years up to a month ago, so that every order is completed by today.
    START_DATE = DATEADD(-10 YEAR TO CURRENT_DATE);
    SPAN = DATEDIFF(DAY FROM START_DATE TO CURRENT_DATE) - 40;
    JITTER = MAXVALUE($LINES / $ORDERS, 1);
    I = $FIRST;
    SEED = 1 + I;
    WHILE (I < $LAST) DO BEGIN
        $NEXT VEH = 1 + MOD(SEED, $VEHICLES);
        SELECT V.IMATRTICULE_VEHICULE, V.NOM_VEHICULE, V.TYPE_VEHICULE, V.MAT_SERIE, V.ID_SUBDIVISION,
               V.ID_CHAUFFEUR, S.LEB_SUBDIVISION, C.NOM_CHAUFFEUR
          FROM VEHICULE V
          LEFT JOIN SUBDIVISION S ON S.ID_SUBDIVISION = V.ID_SUBDIVISION
          LEFT JOIN CHAUFFEUR C ON C.ID_CHAUFFEUR = V.ID_CHAUFFEUR
         WHERE V.ID_VEHICULE = :VEH
          INTO :PLATE, :VNAME, :VKIND, :SERIE, :SUB, :DRV, :SUBNAME, :DRVNAME;
        $NEXT KIND = MOD(SEED / 16, 20);
        KIND = IIF(KIND < 9, 0, IIF(KIND < 16, 1, 2));
        PROV = 0;
        PROVNAME = '';
        SHOP = 0;
        SHOPNAME = '';
        IF (KIND > 0) THEN BEGIN
            $NEXT PROV = 1 + MOD(SEED, $PROVIDERS);
            SELECT NOM_ENTRETIEN FROM ENTRETIEN WHERE ID_ENTRETIEN = :PROV INTO :PROVNAME;
        END
        IF (KIND <> 1) THEN BEGIN
            $NEXT SHOP = 1 + MOD(SEED, $WORKSHOPS);
            SELECT NOM_ENTRETIEN_INTERNE FROM ENTRETIEN_INTERNE WHERE ID_ENTRETIEN_INTERNE = :SHOP
              INTO :SHOPNAME;
        END
        $NEXT ORDERED = DATEADD(CAST(I AS BIGINT) * SPAN / $ORDERS + MOD(SEED / 8, 6) DAY TO START_DATE);
        $NEXT DONE = DATEADD(MOD(SEED / 8, 30) DAY TO ORDERED);
        BILLED = IIF(KIND > 0, DATEADD(MOD(SEED / 64, 10) DAY TO DONE), NULL);
        PAID = IIF(KIND > 0 AND MOD(SEED / 4, 5) > 0, DATEADD(MOD(SEED / 128, 60) DAY TO DONE), NULL);
        PAYMODE = IIF(KIND = 0, '', DECODE(MOD(SEED / 1024, 5), 0, 'Espece', 1, 'Cheque', 2, 'à terme',
                                           3, 'Virement', ''));
        $NEXT EXECUTE PROCEDURE REPARATION_INS (NULL, SUB, VEH, DRV,
            (I + 1) || '/' || EXTRACT(YEAR FROM ORDERED), ORDERED, DONE, NULL, PROV, PROVNAME,
            CAST(MOD(SEED, 30000000) + 50000 AS DOUBLE PRECISION) / 100, $REMARK, I + 1, SUBNAME, PLATE, VNAME, DRVNAME,
            IIF(KIND <> 1, '1', '0'), IIF(KIND > 0, '1', '0'), PAYMODE, PAID,
            IIF(PAYMODE = 'Cheque', 'CHQ ' || LPAD(CAST(MOD(SEED, 10000000) AS VARCHAR(10)), 7, '0'), ''),
            IIF(KIND > 0, 'F' || (I + 1) || '/' || EXTRACT(YEAR FROM DONE), ''), NULL, BILLED, VKIND,
            DECODE(KIND, 0, 'interne', 1, 'externe', 'interne et externe'), SHOPNAME, SHOP, SERIE)
            RETURNING_VALUES :K;

        MARK_FROM = CAST(I AS BIGINT) * $LINES / $ORDERS + IIF(I = 0, 0, MOD(CAST(I AS BIGINT) * 2654435761 / 65536, JITTER));
        MARK_TO = CAST(I + 1 AS BIGINT) * $LINES / $ORDERS + IIF(I + 1 = $ORDERS, 0, MOD(CAST(I + 1 AS BIGINT) * 2654435761 / 65536, JITTER));
        WHILE (MARK_FROM < MARK_TO) DO BEGIN
            $NEXT PART = IIF(MOD(SEED / 32, 40) = 0, 0, 1 + MOD(SEED, $PARTS));
            LABEL = 'MAIN D''ŒUVRE';
            UNIT = 'U';
            IF (PART > 0) THEN
                SELECT LIBELLE_PIECES, UNITE_PIECES FROM BIB_PIECES WHERE ID_PIECES = :PART
                  INTO :LABEL, :UNIT;
            $NEXT LINETYPE = DECODE(KIND, 0, 'Interne', 1, 'Externe',
                                    IIF(MOD(SEED / 16, 2) = 0, 'Interne', 'Externe'));
            PRICE = CAST(MOD(SEED / 64, 2000000) + 5000 AS DOUBLE PRECISION) / 100;
            $NEXT QTY = IIF(UNIT IN ('L', 'KG', 'M'), (MOD(SEED, 40) + 1) / 2.0, 1 + MOD(SEED, 4));
            RATE = DECODE(MOD(SEED / 256, 20), 0, 9, 1, 19, 2, 19, 3, 19, 0);
            EXECUTE PROCEDURE REPARATION_PIECES_INS (NULL, K, PART, LABEL, PRICE, QTY, RATE, PRICE * QTY,
                (RATE * PRICE / 100 + PRICE) * QTY, IIF(MOD(SEED / 512, 8) = 0, 'Pièce récupérée', ''),
                UNIT, LINETYPE)
                RETURNING_VALUES :LINE_KEY;
            MARK_FROM = MARK_FROM + 1;
        END
        I = I + 1;
    END
END)"),
                  values);
}

// Switches the file's forced writes (synchronous page writes) on or off. A fresh folder is
// filled with them off, or every page the engine evicts would wait for the disk, then
// switched back on so that the benches read a folder set up like any other.
void setForcedWrites(const QString& path, bool on) {
    // Builds a database parameter buffer. Each item is a tag byte, a length byte and the value, so
    // every value must stay under 256 bytes.
    const QByteArray file = path.toLocal8Bit();
    const QByteArray user = "SYSDBA";
    const QByteArray password = "masterkey";
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
    // The force-write item carries a one-byte value, 1 for on and 0 for off. The engine applies it
    // to the file when the attachment is made.
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(on ? 1 : 0));
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    // A nonzero return means the attach failed.
    if (isc_attach_database(status, 0, file.constData(), &db, short(dpb.size()), dpb.constData())) {
        char text[512];
        const ISC_STATUS* cursor = status;
        // fb_interpret copies one message from the status vector and moves the cursor past it.
        // Only the first message goes into the thrown error.
        fb_interpret(text, sizeof text, &cursor);
        throw da::DbError(QString::fromLocal8Bit(text));
    }
    // Attaching was all that was needed, so the handle is dropped at once and the detach status is
    // not read.
    isc_detach_database(status, &db);
}

// One schema statement in a transaction of its own: the engine runs DDL when it commits.
void runDdl(const da::Connection& connection, const QString& statement) {
    // The schema is split into statements and each one gets its own commit. A later statement can
    // then use an object that an earlier one created.
    da::Transaction transaction(connection);
    connection.execute(statement);
    transaction.commit();
}

} // namespace

// Checks the arguments and creates the empty file with forced writes off. It then runs the schema,
// then the reference, parts and order blocks in that order, because each needs the keys made by
// the ones before. It prints row counts and switches forced writes back on.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows through a pipe too
    const QStringList args = app.arguments();
    // Three arguments with the program name, or six when all three counts are given.
    if (args.size() != 3 && args.size() != 6) {
        std::fprintf(stderr, "usage: make_large_folder OUTPUT.TRV SCHEMA.sql [orders lines parts]\n");
        return 2;
    }
    const QString output = args[1];
    Sizes sizes;
    if (args.size() == 6) {
        // toInt yields 0 for text that is not a number. The check below rejects that for orders
        // and parts, but lines of 0 is accepted and gives orders with no lines.
        sizes.orders = args[3].toInt();
        sizes.lines = args[4].toInt();
        sizes.parts = args[5].toInt();
        // Orders must be positive because the blocks divide by $ORDERS; parts too, because lines
        // take MOD(SEED, $PARTS).
        if (sizes.orders <= 0 || sizes.lines < 0 || sizes.parts <= 0) {
            std::fprintf(stderr, "make_large_folder: counts must be positive\n");
            return 2;
        }
    }
    QFile schema(args[2]);
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_large_folder: cannot read %s\n", qPrintable(args[2]));
        return 1;
    }
    // An existing file is refused, so the removal in the error path deletes only a file this run
    // made.
    if (QFile::exists(output)) {
        std::fprintf(stderr, "make_large_folder: %s already exists\n", qPrintable(output));
        return 1;
    }

    try {
        QElapsedTimer total;
        total.start();
        QElapsedTimer step;
        step.start();
        da::DatabaseCreator::createEmpty(output);
        // Switched off before the connection opens. It is switched back on only after close().
        setForcedWrites(output, false);
        da::Connection connection;
        connection.open(output);
        for (const QString& statement : da::splitSqlScript(QString::fromUtf8(schema.readAll())))
            runDdl(connection, statement);
        // restart() returns the time since the last start and begins timing the next step.
        std::printf("schema              %8lld ms\n", step.restart());

        connection.execute(referenceBlock(sizes));
        std::printf("reference data      %8lld ms\n", step.restart());
        connection.execute(partsBlock(sizes));
        std::printf("%6d parts        %8lld ms\n", sizes.parts, step.restart());
        // A handful of statements, each its own transaction, keeps the work of one commit bounded.
        const int chunk = 10000;
        for (int first = 0; first < sizes.orders; first += chunk)
            connection.execute(ordersBlock(sizes, first, qMin(first + chunk, sizes.orders)));
        std::printf("%6d orders, %d lines %8lld ms\n", sizes.orders, sizes.lines, step.restart());

        const QStringList tables = {"SUBDIVISION", "CHAUFFEUR",         "VEHICULE",
                                    "ENTRETIEN",   "ENTRETIEN_INTERNE", "FAMILLIES_PIECES",
                                    "BIB_PIECES",  "REPARATION",        "REPARATION_PIECES"};
        // Each count runs as its own scalar query; toInt is enough for these table sizes.
        for (const QString& table : tables)
            std::printf("  %-18s %8d rows\n", qPrintable(table),
                        connection.scalar(QStringLiteral("select count(*) from ") + table).toInt());
        connection.close();
        setForcedWrites(output, true);
        // The engine runs inside this process, so its work counts in the process's processor time.
        std::printf("folder built in %.1f s (processor time %.1f s): %s\n", total.elapsed() / 1000.0,
                    double(std::clock()) / CLOCKS_PER_SEC, qPrintable(output));
    } catch (const da::DbError& error) {
        // A failing statement may be a whole block several thousand characters long, so only its
        // first 2,000 characters are printed.
        std::fprintf(stderr, "make_large_folder: %s\n%s\n", qPrintable(error.message()),
                     qPrintable(error.statement().left(2000)));
        // Drops the partly built file, so a second run is not refused by the existence check.
        QFile::remove(output);
        return 1;
    }
    return 0;
}
