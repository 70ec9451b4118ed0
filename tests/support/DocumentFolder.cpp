#include "DocumentFolder.h"

#include "dataaccess/Connection.h"
#include "kit/Money.h"

#include <QStringList>

namespace document_folder {

namespace {

const QStringList& designations() {
    static const QStringList labels{
        QStringLiteral("Plaquettes de frein AV"),
        QStringLiteral(
            "Remplacement complet du train avant : rotules, biellettes de direction, silentblocs de "
            "triangle et géométrie"),
        QStringLiteral("Huile moteur 15W40"),
        QStringLiteral("تغيير زيت المحرك وفلتر الهواء"),
        QStringLiteral("Disque de frein AV"),
        QStringLiteral("Révision générale (main d'oeuvre) avec contrôle des niveaux, des courroies et du "
                       "circuit de refroidissement"),
        QStringLiteral("Filtre à gasoil"),
        QStringLiteral("إصلاح نظام الفرامل الهوائية للشاحنة"),
        QStringLiteral("Pneu 315/80 R22.5"),
        QStringLiteral("Diagnostic électronique"),
    };
    return labels;
}

// Prices of three decimals, as a clerk may type them.
double price(int seed) {
    return double((seed * 7919) % 2'000'000 + 1000) / 1000.0;
}

} // namespace

QString longRegistration() {
    return QStringLiteral("CAT-0428F-KRT01834-SETIF-19-AB"); // 30 characters
}

void addOrder(da::Connection& connection, int id, int vehicle, const QDate& completed, const QString& type,
              const QVector<Line>& lines, const QString& registration) {
    kit::Money total;
    for (const Line& line : lines)
        total += kit::Money::fromStored((line.rate * line.price / 100 + line.price) * line.quantity);
    const bool outside = type != QLatin1String("interne");
    const bool inside = type != QLatin1String("externe");
    connection.execute(
        QStringLiteral("insert into REPARATION (ID_REPARATION, ID_SUBDIVISION, ID_VEHICULE, ID_CHAUFFEUR, "
                       "NUM_BON_COMMANDE, "
                       "DATE_BON_COMMANDE, DATE_ACHEVEMENT, ID_ENTRETIEN, NOM_ENTRETIEN, MONTANT_REPARATION, "
                       "NUM_REPARATION, "
                       "LEB_SUBDIVISION, IMATRTICULE_VEHICULE, NOM_VEHICULE, NOM_CHAUFFEUR, INT_EXT, "
                       "NOM_ENTRETIEN_INTERNE, "
                       "ID_ENTRETIEN_INTERNE, TYPE_VEHICULE, MAT_SERIE, NUM_FACTURE, DATE_FACTURE, "
                       "MODE_PAIMENT) values (:id, "
                       "(select ID_SUBDIVISION from VEHICULE where ID_VEHICULE = :vehicle), :vehicle, "
                       "(select min(c.ID_CHAUFFEUR) "
                       "from CHAUFFEUR c join VEHICULE v on v.ID_SUBDIVISION = c.ID_SUBDIVISION where "
                       "v.ID_VEHICULE = :vehicle), "
                       ":bc, :ordered, :completed, :provider, :providerName, :amount, :number, (select "
                       "s.LEB_SUBDIVISION from "
                       "SUBDIVISION s join VEHICULE v on v.ID_SUBDIVISION = s.ID_SUBDIVISION where "
                       "v.ID_VEHICULE = :vehicle), "
                       "coalesce(cast(:registration as varchar(30)), (select IMATRTICULE_VEHICULE from "
                       "VEHICULE where ID_VEHICULE = :vehicle)), "
                       "(select NOM_VEHICULE from VEHICULE where ID_VEHICULE = :vehicle), (select first 1 "
                       "c.NOM_CHAUFFEUR from "
                       "CHAUFFEUR c join VEHICULE v on v.ID_SUBDIVISION = c.ID_SUBDIVISION where "
                       "v.ID_VEHICULE = :vehicle "
                       "order by c.ID_CHAUFFEUR), :type, :workshopName, :workshop, (select TYPE_VEHICULE "
                       "from VEHICULE where "
                       "ID_VEHICULE = :vehicle), 'Immatricule', :invoice, :completed, 'Cheque')"),
        {{"id", id},
         {"vehicle", vehicle},
         {"bc", QStringLiteral("BC-%1").arg(id)},
         {"ordered", completed.addDays(-3)},
         {"completed", completed},
         {"provider", outside ? 1 : 0},
         {"providerName", outside ? QStringLiteral("SARL Garage El Amel") : QString()},
         {"amount", total.toDouble()},
         {"number", QStringLiteral("%1/%2").arg(id, 3, 10, QLatin1Char('0')).arg(completed.year())},
         {"registration", registration.isEmpty() ? QVariant() : QVariant(registration)},
         {"type", type},
         {"workshopName", inside ? QStringLiteral("Atelier Central") : QString()},
         {"workshop", inside ? 1 : 0},
         {"invoice", outside ? QVariant(QStringLiteral("F-%1").arg(id)) : QVariant()}});
    for (const Line& line : lines)
        connection.execute(
            QStringLiteral(
                "insert into REPARATION_PIECES (ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, "
                "QTE_PIECES, TVA_PIECES, MONTANT_HT_PIECES, MONTANT_TTC_PIECES, OBSERVATION_PIECES, "
                "UNITE_PIECES, TYPE_REP) values (:order, :part, :label, :price, :quantity, :rate, :ht, "
                ":ttc, :observation, 'U', :type)"),
            {{"order", id},
             {"part", line.part},
             {"label", line.label},
             {"price", line.price},
             {"quantity", line.quantity},
             {"rate", line.rate},
             {"ht", line.price * line.quantity},
             {"ttc", (line.rate * line.price / 100 + line.price) * line.quantity},
             {"observation", line.observation},
             {"type", line.type}});
}

void fill(da::Connection& connection) {
    QVector<Line> lines;
    for (int i = 0; i < kLongOrderLines; ++i)
        lines << Line{1 + i % 23,
                      designations().at(i % designations().size()),
                      price(i + 11) * 20,
                      double(1 + i % 3),
                      i % 4 == 3 ? 9 : 19,
                      QStringLiteral("Externe"),
                      i % 6 == 1 ? QStringLiteral("Selon devis n° %1").arg(i) : QString()};
    addOrder(connection, kLongOrder, 5, QDate(2025, 11, 25), QStringLiteral("externe"), lines,
             longRegistration());

    addOrder(connection, kInternalOrder, 7, QDate(2025, 8, 5), QStringLiteral("interne"),
             {{13, QStringLiteral("Batterie 12V 100Ah"), 24500.125, 1},
              {3, QStringLiteral("Filtre à gasoil"), 1850.335, 1},
              {4, QStringLiteral("Huile moteur 15W40"), 650.125, 6.5}});

    addOrder(connection, kMixedOrder, 3, QDate(2025, 9, 22), QStringLiteral("interne et externe"),
             {{11, QStringLiteral("Pneu 315/80 R22.5"), 68000.105, 2, 19, QStringLiteral("Externe")},
              {21, QStringLiteral("Montage et équilibrage pneu"), 1200.5, 3, 9, QStringLiteral("Externe"),
               QStringLiteral("Poids lourd")},
              {6, QStringLiteral("Graisse multi-usage EP2"), 875.005, 1},
              {14, QStringLiteral("Ampoule H4 12V"), 350.015, 3}});

    // Lines whose exact sum lands on a half cent, each shown rounded up: the printed total must
    // be the sum of the printed lines (…,75), not the exact sum rounded (…,74 or …,73).
    addOrder(connection, kFirstHalfCentOrder, 2, QDate(2026, 2, 10), QStringLiteral("interne"),
             {{1, QStringLiteral("Filtre à huile"), 1622057.245, 1},
              {2, QStringLiteral("Filtre à air"), 1622058.245, 1},
              {17, QStringLiteral("Vidange moteur (main d'oeuvre)"), 1622058.245, 1}});
    addOrder(connection, kFirstHalfCentOrder + 1, 8, QDate(2026, 4, 14), QStringLiteral("externe"),
             {{10, QStringLiteral("Pneu 195/65 R15"), 1.5, 1, 19, QStringLiteral("Externe")},
              {21, QStringLiteral("Montage et équilibrage pneu"), 2.5, 1, 19, QStringLiteral("Externe")},
              {7, QStringLiteral("Plaquettes de frein AV"), 5800.205, 1, 0, QStringLiteral("Externe")}});
    addOrder(connection, kFirstHalfCentOrder + 2, 4, QDate(2026, 6, 30), QStringLiteral("interne et externe"),
             {{5, QStringLiteral("Huile hydraulique HV 46"), 0.005, 1},
              {3, QStringLiteral("Filtre à gasoil"), 0.005, 1},
              {20, QStringLiteral("Diagnostic électronique"), 4.5, 1, 9, QStringLiteral("Externe")}});

    // A family long enough to go on over pages in the parts catalogue.
    for (int i = 1; i <= kExtraParts; ++i)
        connection.execute(
            QStringLiteral("execute procedure BIB_PIECES_INS(null, :label, :observation, :ref, 1, 'U')"),
            {{"label", QStringLiteral("Filtre de rechange n° %1 — %2").arg(i).arg(designations().at(i % 10))},
             {"observation", i % 4 ? QString() : QStringLiteral("Référence constructeur à vérifier")},
             {"ref", QStringLiteral("FR-%1").arg(i, 4, 10, QLatin1Char('0'))}});

    const QStringList types{QStringLiteral("interne"), QStringLiteral("externe"),
                            QStringLiteral("interne et externe")};
    const int days = int(firstDay().daysTo(lastDay()));
    for (int k = 0; k < kSpreadOrders; ++k) {
        const QString type = types.at(k % 3);
        QVector<Line> spread;
        for (int j = 0; j <= k % 4; ++j) {
            const bool outside =
                type == QLatin1String("externe") || (type != QLatin1String("interne") && j % 2);
            spread << Line{1 + (k * 7 + j * 5) % (23 + kExtraParts),
                           designations().at((k + j) % designations().size()),
                           price(k * 31 + j),
                           (k + j) % 5 == 4 ? 2.5 : double(1 + (k + j) % 3),
                           outside ? (j % 2 ? 9 : 19) : 0,
                           outside ? QStringLiteral("Externe") : QStringLiteral("Interne")};
        }
        addOrder(connection, kFirstSpreadOrder + k, 1 + k % 8,
                 firstDay().addDays(k * days / (kSpreadOrders - 1)), type, spread);
    }
}

} // namespace document_folder
