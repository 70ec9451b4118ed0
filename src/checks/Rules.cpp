/*
 * Holds the fixed catalogue of the ten checks in code order 1 to 10. Each entry has a translated
 * title, a one-line explanation, and whether it also runs when an order is saved; ruleOf looks an
 * entry up by its code.
 */
#include "checks/Rules.h"

#include <QObject>

namespace checks {

const QList<Rule>& rules() {
    // Built once, on the first call, so the tr texts take the language active at that moment and
    // every later call returns the same list. Only the no-lines and stale-copy rules have atSave
    // false.
    static const QList<Rule> all{
        {rule::amount, QObject::tr("Montant différent des lignes"),
         QObject::tr("Le montant du bon diffère de plus d'un centime de la somme de ses lignes."), true},
        {rule::duplicate, QObject::tr("Facture ou bon de commande en double"),
         QObject::tr("Le même n° de facture chez le même prestataire, ou le même n° de bon de commande "
                     "dans la même année."),
         true},
        {rule::noLines, QObject::tr("Bon sans ligne"),
         QObject::tr("Un bon sans aucune ligne, plus ancien que le délai choisi."), false},
        {rule::linePrice, QObject::tr("Ligne douteuse"),
         QObject::tr("Quantité ou prix nul ou négatif, ou prix bien au-dessus du prix habituel de la pièce "
                     "(virgule mal placée)."),
         true},
        {rule::dates, QObject::tr("Dates incohérentes"),
         QObject::tr("Facture ou maintenance avant la commande, échéance avant la facture, date future ou "
                     "antérieure à 1990."),
         true},
        {rule::staleCopy, QObject::tr("Copie ou lien périmé"),
         QObject::tr("Nom copié sur le bon qui ne correspond plus à la fiche, ou fiche rattachée à une "
                     "annexe ou une famille supprimée."),
         false},
        {rule::subdivision, QObject::tr("Autre annexe"),
         QObject::tr("Le véhicule ou le chauffeur du bon appartient à une autre annexe que le bon."), true},
        {rule::maintenanceType, QObject::tr("Interne / externe incohérent"),
         QObject::tr("« interne » avec un prestataire, « externe » sans prestataire, ou prestataire sans clé "
                     "avec un nom."),
         true},
        {rule::meter, QObject::tr("Compteur douteux"),
         QObject::tr("Un relevé de compteur en baisse, ou un saut invraisemblable depuis le précédent."),
         true},
        {rule::words, QObject::tr("Montant en lettres faux"),
         QObject::tr("« En lettre » ne dit pas le « Montant HT » du bon."), true},
    };
    return all;
}

// Scans the ten rules one by one. An unknown code returns a static default Rule (code 0, empty
// texts, atSave false), so callers always get a reference that stays valid and never need a null
// check.
const Rule& ruleOf(int code) {
    static const Rule unknown;
    for (const Rule& each : rules())
        if (each.code == code)
            return each;
    return unknown;
}

} // namespace checks
