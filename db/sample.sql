/*
 * Sample working folder: a few rows in every table.
 *
 * Runs right after schema.sql on a fresh database, so keys start at 1 and the
 * statements below refer to rows by those keys. Labels copied into the repair
 * orders and their lines are the same texts as in the referenced rows.
 * Amounts of the part lines follow the screens:
 *   MONTANT_HT  = PRIX_U * QTE
 *   MONTANT_TTC = (PRIX_U * TVA / 100 + PRIX_U) * QTE
 */

-- ----------------------------------------------------------------------------
-- Subdivisions (keys 1 to 4)
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE SUBDIVISION_INS(NULL, 'Annexe Centrale',
    'CITÉ ADMINISTRATIVE, BP 12, SÉTIF', '036 84 12 30', '036 84 12 31',
    '0550 12 34 56', 'BOUZID RACHID', 'CENTRALE@DTP-SETIF.DZ');
EXECUTE PROCEDURE SUBDIVISION_INS(NULL, 'Annexe Est — Sétif',
    'ROUTE DE CONSTANTINE, EL EULMA', '036 87 45 10', '036 87 45 11',
    '0661 20 30 40', 'MEZIANE KAMEL', 'EST@DTP-SETIF.DZ');
EXECUTE PROCEDURE SUBDIVISION_INS(NULL, 'Annexe Ouest — Bordj Bou Arréridj',
    'ZONE D''ACTIVITÉS, BORDJ BOU ARRÉRIDJ', '035 68 22 90', '',
    '0770 55 66 77', 'HADDAD NADIA', 'OUEST@DTP-SETIF.DZ');
EXECUTE PROCEDURE SUBDIVISION_INS(NULL, 'ملحقة الجنوب',
    'CENTRE VILLE, AÏN OULMÈNE', '036 73 10 05', '',
    '', 'BENYOUCEF ALI', '');

-- ----------------------------------------------------------------------------
-- Vehicles (keys 1 to 8)
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE VEHICULE_INS(NULL, '01234-114-19', 'Renault Kangoo', 'Renault',
    '', 'Active', NULL, 1, 'Le Vehicule', 'Immatricule');
EXECUTE PROCEDURE VEHICULE_INS(NULL, '04567-116-19', 'Toyota Hilux double cabine', 'Toyota',
    'Véhicule de liaison', 'Active', NULL, 2, 'Le Vehicule', 'Immatricule');
EXECUTE PROCEDURE VEHICULE_INS(NULL, '00891-312-19', 'Camion benne 19 T', 'Mercedes-Benz Actros',
    '', 'Active', NULL, 1, 'Le Camion', 'Immatricule');
EXECUTE PROCEDURE VEHICULE_INS(NULL, '02210-309-34', 'Camion citerne à eau', 'Renault Trucks',
    'Citerne de 10 000 L', 'Active', NULL, 3, 'Le Camion', 'Immatricule');
EXECUTE PROCEDURE VEHICULE_INS(NULL, 'CAT0428FKRT01834', 'Chargeuse-pelleteuse 428F', 'Caterpillar',
    '', 'Active', NULL, 1, 'L''Engin', 'Numéro de serie');
EXECUTE PROCEDURE VEHICULE_INS(NULL, 'KMT-PC210-305512', 'Pelle hydraulique PC210', 'Komatsu',
    'Immobilisée, vérin de flèche à changer', 'Bloque', NULL, 4, 'L''Engin', 'Numéro de serie');
EXECUTE PROCEDURE VEHICULE_INS(NULL, 'SDMO-J66K-2019-0457', 'Groupe électrogène 60 kVA', 'SDMO',
    '', 'Active', NULL, 2, 'Machine', 'Numéro de serie');
EXECUTE PROCEDURE VEHICULE_INS(NULL, '05112-115-19', 'Peugeot 301', 'Peugeot',
    '', 'Active', NULL, 4, 'Le Vehicule', 'Immatricule');

-- ----------------------------------------------------------------------------
-- Drivers (keys 1 to 6)
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE CHAUFFEUR_INS(NULL, 1, 'Mourad BENALI', '0550 11 22 33', NULL);
EXECUTE PROCEDURE CHAUFFEUR_INS(NULL, 1, 'Rachid HAMIDI', '0661 45 78 12', NULL);
EXECUTE PROCEDURE CHAUFFEUR_INS(NULL, 2, 'Salim KHELIFI', '0770 98 65 32', NULL);
EXECUTE PROCEDURE CHAUFFEUR_INS(NULL, 3, 'Yacine BOUDIAF', '0552 34 12 90', NULL);
EXECUTE PROCEDURE CHAUFFEUR_INS(NULL, 4, 'عبد القادر بن يوسف', '0698 76 54 32', NULL);
EXECUTE PROCEDURE CHAUFFEUR_INS(NULL, 2, 'Farid CHÉRIF', '0661 00 11 22', NULL);

-- ----------------------------------------------------------------------------
-- Outside maintenance providers (keys 1 to 3)
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE ENTRETIEN_INS(NULL, 'SARL Garage El Amel', '12, rue Ahmed Kaci, Sétif',
    '036 91 22 10', '036 91 22 11', 'Mécanique générale et électricité auto',
    '19/00-0123456 B 12', '001219012345678', '098719010012345', '19011234567',
    'SARL', '00400190410000123456', 'CPA Agence Sétif');
EXECUTE PROCEDURE ENTRETIEN_INS(NULL, 'EURL Pneus des Hauts-Plateaux', 'Zone industrielle, El Eulma',
    '036 87 60 60', '036 87 60 61', 'Vente et montage de pneumatiques',
    '19/01-0345678 B 15', '001519034567812', '098719020034567', '19025678901',
    'EURL', '00100401030000654321', 'BNA Agence El Eulma');
EXECUTE PROCEDURE ENTRETIEN_INS(NULL, 'Ets Benaïssa Hydraulique', 'Route de Béjaïa, Sétif',
    '036 93 14 41', '', 'Réparation hydraulique des engins de chantier',
    '19/00-0987654 A 09', '109190098765432', '199019010098765', '19019876543',
    'Personne physique', '00300190050000987654', 'BADR Sétif');

-- ----------------------------------------------------------------------------
-- Internal workshops (keys 1 and 2)
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE ENTRETIEN_INTERNE_INS(NULL, 'Atelier Central', 'Parc communal, Sétif',
    '036 84 12 40', 'CHEF D''ATELIER');
EXECUTE PROCEDURE ENTRETIEN_INTERNE_INS(NULL, 'Atelier Mécanique Est', 'Annexe Est, El Eulma',
    '036 87 45 20', 'MÉCANICIEN PRINCIPAL');

-- ----------------------------------------------------------------------------
-- Part families (keys 1 to 4) and parts catalogue (keys 1 to 23)
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE FAMILLIES_PIECES_INS(NULL, 'Filtres et lubrifiants');
EXECUTE PROCEDURE FAMILLIES_PIECES_INS(NULL, 'Freinage et liaison au sol');
EXECUTE PROCEDURE FAMILLIES_PIECES_INS(NULL, 'Électricité');
EXECUTE PROCEDURE FAMILLIES_PIECES_INS(NULL, 'Main d''oeuvre');

EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Filtre à huile', '',
    'FH-1001', 1, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Filtre à air', '',
    'FA-2001', 1, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Filtre à gasoil', '',
    'FG-3001', 1, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Huile moteur 15W40', 'Vendue au litre',
    'HM-15W40', 1, 'L');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Huile hydraulique HV 46', 'Vendue au litre',
    'HH-46', 1, 'L');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Graisse multi-usage EP2', '',
    'GR-EP2', 1, 'KG');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Plaquettes de frein AV', 'Jeu complet',
    'PF-AV-01', 2, 'P');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Plaquettes de frein AR', 'Jeu complet',
    'PF-AR-01', 2, 'P');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Disque de frein AV', '',
    'DF-AV-01', 2, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Pneu 195/65 R15', '',
    'PN-19565', 2, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Pneu 315/80 R22.5', 'Poids lourd',
    'PN-31580', 2, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Liquide de frein DOT 4', '',
    'LF-DOT4', 2, 'L');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Batterie 12V 100Ah', '',
    'BT-100', 3, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Ampoule H4 12V', '',
    'AM-H4', 3, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Alternateur', 'Échange standard',
    'ALT-01', 3, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Câble électrique 2,5 mm²', '',
    'CB-25', 3, 'M');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Vidange moteur (main d''oeuvre)', '',
    'MO-VID', 4, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Révision générale (main d''oeuvre)', '',
    'MO-REV', 4, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Remplacement embrayage (main d''oeuvre)', '',
    'MO-EMB', 4, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Diagnostic électronique', '',
    'MO-DIAG', 4, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Montage et équilibrage pneu', '',
    'MO-PNEU', 4, 'U');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Peinture carrosserie', 'Prix au mètre carré',
    'MO-PEINT', 4, 'M2');
EXECUTE PROCEDURE BIB_PIECES_INS(NULL, 'Nettoyage et désinfection citerne', 'Prix au mètre cube',
    'MO-CIT', 4, 'M3');

-- ----------------------------------------------------------------------------
-- Company identities (keys computed as by the company screen). The second is the default.
-- ----------------------------------------------------------------------------

INSERT INTO ENTREPRISE (
    CLE_ENTREPRISE, RAISON_SOCIALE, SOUS_TITRE, RESPONSABLE, ADRESSE, WILAYA,
    TEL, MOBILE, FAX, MAILE, STE_WEB,
    SIGNATEUR1, SIGNATEUR2,
    RC, MF, NIS, ARTICLE, CODE_ACTIVITE,
    CAPITAL, FORM_GERIDIQUE,
    DATE_CERTION_REGSITRE, UTILISE_PAR_DEFOUT)
VALUES (
    1, 'DIRECTION DES TRAVAUX PUBLICS DE LA WILAYA DE SÉTIF',
    'Service du parc et du matériel'
        || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Bureau de la maintenance',
    'BOUZID RACHID', 'CITÉ ADMINISTRATIVE, BP 12', 'SÉTIF',
    '036 84 12 30', '0550 12 34 56', '036 84 12 31', 'contact@dtp-setif.dz', 'www.dtp-setif.dz',
    'LE CHEF DE PARC', 'LE DIRECTEUR',
    '', '099819000123456', '099819010001234', '', '',
    0, 'EPA',
    NULL, 'False');
INSERT INTO ENTREPRISE (
    CLE_ENTREPRISE, RAISON_SOCIALE, SOUS_TITRE, RESPONSABLE, ADRESSE, WILAYA,
    TEL, MOBILE, FAX, MAILE, STE_WEB,
    SIGNATEUR1, SIGNATEUR2,
    RC, MF, NIS, ARTICLE, CODE_ACTIVITE,
    CAPITAL, FORM_GERIDIQUE,
    DATE_CERTION_REGSITRE, UTILISE_PAR_DEFOUT)
VALUES (
    2, 'ENTREPRISE DES TRAVAUX ROUTIERS DE SÉTIF',
    'Société par actions au capital de 150 000 000 DA'
        || ASCII_CHAR(13) || ASCII_CHAR(10) || 'مؤسسة الأشغال العمومية لولاية سطيف',
    'MEZIANE KAMEL', 'ZONE INDUSTRIELLE, BP 215', 'SÉTIF',
    '036 93 50 50', '0661 70 80 90', '036 93 50 51', 'direction@etr-setif.dz', 'www.etr-setif.dz',
    'LE RESPONSABLE DU PARC', 'LE DIRECTEUR GÉNÉRAL',
    '19/00-0045678 B 02', '000219004567890', '000219010045678', '19010045678', '421101',
    150000000, 'EPE SPA',
    DATE '2002-09-15', 'True');

-- ----------------------------------------------------------------------------
-- Bank accounts of the body (keys 1 and 2)
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE BANQUE_IU(NULL, '4512001', '00400190410000112233',
    'CRÉDIT POPULAIRE D''ALGÉRIE', '190', 'SÉTIF');
EXECUTE PROCEDURE BANQUE_IU(NULL, '0087456', '00100401030000445566',
    'BANQUE NATIONALE D''ALGÉRIE', '401', 'EL EULMA');

-- ----------------------------------------------------------------------------
-- Users (ADMIN comes from schema.sql) and their operation permissions
-- ----------------------------------------------------------------------------

EXECUTE PROCEDURE UTILISATEUR_IU(NULL, 'KARIM');
UPDATE UTILISATEUR
   SET MOT = '1111', ETAT_REPARATION = 'True', FICHE_SUIVI = 'True', LISTE_ETAT = 'True',
       SUBDIVISION = 'True', VIHICULE = 'True', ENTRETIEN = 'True', CHAUFFEUR = 'True',
       FAMILLE_PIECES = 'True', PIECE = 'True', ENTREPRISES = 'True', STATISTIQUES = 'True'
 WHERE UTILISATEUR = 'KARIM';

EXECUTE PROCEDURE UTILISATEUR_IU(NULL, 'SAMIA');
UPDATE UTILISATEUR
   SET MOT = '2222', ETAT_REPARATION = 'True', FICHE_SUIVI = 'True', LISTE_ETAT = 'True',
       SUBDIVISION = 'False', VIHICULE = 'False', ENTRETIEN = 'False', CHAUFFEUR = 'False',
       FAMILLE_PIECES = 'False', PIECE = 'False', ENTREPRISES = 'False',
       STATISTIQUES = 'False'
 WHERE UTILISATEUR = 'SAMIA';

EXECUTE PROCEDURE UTILISATEUR_IU(NULL, 'VISITEUR');
UPDATE UTILISATEUR
   SET MOT = '', ETAT_REPARATION = 'False', FICHE_SUIVI = 'False', LISTE_ETAT = 'False',
       SUBDIVISION = 'False', VIHICULE = 'False', ENTRETIEN = 'False', CHAUFFEUR = 'False',
       FAMILLE_PIECES = 'False', PIECE = 'False', ENTREPRISES = 'False',
       STATISTIQUES = 'False'
 WHERE UTILISATEUR = 'VISITEUR';

INSERT INTO OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM)
SELECT CLE_USER, 'AUTORISER AJOUT', 'True' FROM UTILISATEUR WHERE UTILISATEUR = 'KARIM';
INSERT INTO OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM)
SELECT CLE_USER, 'AUTORISER LA MODIFICATION', 'True' FROM UTILISATEUR WHERE UTILISATEUR = 'KARIM';
INSERT INTO OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM)
SELECT CLE_USER, 'AUTORISER LA SUPPRESSION', 'True' FROM UTILISATEUR WHERE UTILISATEUR = 'KARIM';
INSERT INTO OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM)
SELECT CLE_USER, 'AUTORISER AJOUT', 'True' FROM UTILISATEUR WHERE UTILISATEUR = 'SAMIA';
INSERT INTO OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM)
SELECT CLE_USER, 'AUTORISER LA MODIFICATION', 'False' FROM UTILISATEUR WHERE UTILISATEUR = 'SAMIA';
INSERT INTO OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM)
SELECT CLE_USER, 'AUTORISER LA SUPPRESSION', 'False' FROM UTILISATEUR WHERE UTILISATEUR = 'SAMIA';

-- ----------------------------------------------------------------------------
-- Repair orders (keys 1 to 12) and their part lines
-- ----------------------------------------------------------------------------

-- REPARATION_INS and REPARATION_UPD take their parameters in this order, one group per line:
--   key, subdivision, vehicle, driver
--   purchase-order number and date, completion date, repair type (unused)
--   provider key and name, order amount, remark, order number
--   labels copied from the subdivision, vehicle and driver
--   INTERNE, EXTERNE, payment mode, payment date, payment remark, invoice number,
--   amount in words, invoice date
--   copied vehicle kind, maintenance type, workshop name and key, copied number kind
-- A new order is saved with amount 0, the lines follow. Invoiced orders are then
-- completed as the modification screen does it (amount, invoice, amount in words): the
-- amount is the order's total with VAT, as the entry screen sums it, and the words spell it.

-- Order 1: N° 001/2025, Renault Kangoo, interne
--   by Atelier Central
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 1, 1, 1,
    '', DATE '2025-01-14', DATE '2025-01-16', NULL,
    0, '', 0, 'Vidange 60 000 km', '001/2025',
    'Annexe Centrale', '01234-114-19', 'Renault Kangoo', 'Mourad BENALI',
    NULL, NULL, '', NULL, '', '',
    NULL, NULL,
    'Le Vehicule', 'interne', 'Atelier Central', 1, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 1, 1, 'Filtre à huile',
    1225, 1, 0, 1225, 1225, '', 'U', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 1, 4, 'Huile moteur 15W40',
    650, 5, 0, 3250, 3250, '', 'L', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 1, 17, 'Vidange moteur (main d''oeuvre)',
    1500, 1, 0, 1500, 1500, '', 'U', 'Interne');

-- Order 2: N° 002/2025, Camion benne 19 T, externe
--   by SARL Garage El Amel
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 1, 3, 2,
    'BC-2025-014', DATE '2025-02-03', DATE '2025-02-10', NULL,
    1, 'SARL Garage El Amel', 0, 'Freinage avant bruyant', '002/2025',
    'Annexe Centrale', '00891-312-19', 'Camion benne 19 T', 'Rachid HAMIDI',
    NULL, NULL, 'Cheque', DATE '2025-03-10', 'Chèque n° 4512001', '',
    NULL, NULL,
    'Le Camion', 'externe', '', 0, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 2, 7, 'Plaquettes de frein AV',
    6800, 1, 19, 6800, 8092, '', 'P', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 2, 9, 'Disque de frein AV',
    9500, 2, 19, 19000, 22610, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 2, 12, 'Liquide de frein DOT 4',
    1100, 2, 19, 2200, 2618, '', 'L', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 2, 18, 'Révision générale (main d''oeuvre)',
    8000, 1, 9, 8000, 8720, 'Contrôle complet', 'U', 'Externe');
-- invoiced: HT 36000, TTC 42040 (the amount stated, in words too)
EXECUTE PROCEDURE REPARATION_UPD(
    2, 1, 3, 2,
    'BC-2025-014', DATE '2025-02-03', DATE '2025-02-10', NULL,
    1, 'SARL Garage El Amel', 42040, 'Freinage avant bruyant', '002/2025',
    'Annexe Centrale', '00891-312-19', 'Camion benne 19 T', 'Rachid HAMIDI',
    '0', '0', 'Cheque', DATE '2025-03-10', 'Chèque n° 4512001', 'F-2025-031',
    'Quarante-deux mille quarante dinars', DATE '2025-02-12',
    'Le Camion', 'externe', '', 0, 'Immatricule');

-- Order 3: N° 003/2025, Chargeuse-pelleteuse 428F, interne et externe
--   by Atelier Central + Ets Benaïssa Hydraulique
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 1, 5, 1,
    'BC-2025-027', DATE '2025-03-18', DATE '2025-03-25', NULL,
    3, 'Ets Benaïssa Hydraulique', 0, 'Fuite sur circuit hydraulique', '003/2025',
    'Annexe Centrale', 'CAT0428FKRT01834', 'Chargeuse-pelleteuse 428F', 'Mourad BENALI',
    NULL, NULL, 'à terme', DATE '2025-05-31', 'Paiement à 60 jours', '',
    NULL, NULL,
    'L''Engin', 'interne et externe', 'Atelier Central', 1, 'Numéro de serie');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 3, 5, 'Huile hydraulique HV 46',
    725, 40, 0, 29000, 29000, 'Vidange du circuit', 'L', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 3, 3, 'Filtre à gasoil',
    1850, 2, 0, 3700, 3700, '', 'U', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 3, 20, 'Diagnostic électronique',
    3000, 1, 19, 3000, 3570, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 3, 18, 'Révision générale (main d''oeuvre)',
    9500, 1, 9, 9500, 10355, 'Vérin de godet', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 3, 6, 'Graisse multi-usage EP2',
    875, 3, 0, 2625, 2625, '', 'KG', 'Interne');
-- invoiced: HT 47825, TTC 49250 (the amount stated, in words too)
EXECUTE PROCEDURE REPARATION_UPD(
    3, 1, 5, 1,
    'BC-2025-027', DATE '2025-03-18', DATE '2025-03-25', NULL,
    3, 'Ets Benaïssa Hydraulique', 49250, 'Fuite sur circuit hydraulique', '003/2025',
    'Annexe Centrale', 'CAT0428FKRT01834', 'Chargeuse-pelleteuse 428F', 'Mourad BENALI',
    '0', '0', 'à terme', DATE '2025-05-31', 'Paiement à 60 jours', 'F-2025-052',
    'Quarante-neuf mille deux cent cinquante dinars', DATE '2025-03-27',
    'L''Engin', 'interne et externe', 'Atelier Central', 1, 'Numéro de serie');

-- Order 4: N° 004/2025, Peugeot 301, externe
--   by EURL Pneus des Hauts-Plateaux
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 4, 8, 5,
    'BC-2025-033', DATE '2025-04-07', DATE '2025-04-09', NULL,
    2, 'EURL Pneus des Hauts-Plateaux', 0, 'Remplacement des quatre pneus', '004/2025',
    'ملحقة الجنوب', '05112-115-19', 'Peugeot 301', 'عبد القادر بن يوسف',
    NULL, NULL, 'Virement', DATE '2025-04-30', 'Virement CPA', '',
    NULL, NULL,
    'Le Vehicule', 'externe', '', 0, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 4, 10, 'Pneu 195/65 R15',
    11500, 4, 19, 46000, 54740, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 4, 21, 'Montage et équilibrage pneu',
    600, 4, 9, 2400, 2616, '', 'U', 'Externe');
-- invoiced: HT 48400, TTC 57356 (the amount stated, in words too)
EXECUTE PROCEDURE REPARATION_UPD(
    4, 4, 8, 5,
    'BC-2025-033', DATE '2025-04-07', DATE '2025-04-09', NULL,
    2, 'EURL Pneus des Hauts-Plateaux', 57356, 'Remplacement des quatre pneus', '004/2025',
    'ملحقة الجنوب', '05112-115-19', 'Peugeot 301', 'عبد القادر بن يوسف',
    '0', '0', 'Virement', DATE '2025-04-30', 'Virement CPA', 'FP-1187',
    'Cinquante-sept mille trois cent cinquante-six dinars', DATE '2025-04-09',
    'Le Vehicule', 'externe', '', 0, 'Immatricule');

-- Order 5: N° 005/2025, Camion citerne à eau, interne
--   by Atelier Mécanique Est
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 3, 4, 4,
    '', DATE '2025-05-20', DATE '2025-05-22', NULL,
    0, '', 0, 'Entretien de la citerne', '005/2025',
    'Annexe Ouest — Bordj Bou Arréridj', '02210-309-34', 'Camion citerne à eau', 'Yacine BOUDIAF',
    NULL, NULL, '', NULL, '', '',
    NULL, NULL,
    'Le Camion', 'interne', 'Atelier Mécanique Est', 2, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 5, 23, 'Nettoyage et désinfection citerne',
    800, 10, 0, 8000, 8000, '', 'M3', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 5, 6, 'Graisse multi-usage EP2',
    875, 2, 0, 1750, 1750, '', 'KG', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 5, 2, 'Filtre à air',
    2450, 1, 0, 2450, 2450, '', 'U', 'Interne');

-- Order 6: N° 006/2025, Pelle hydraulique PC210, externe
--   by Ets Benaïssa Hydraulique
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 4, 6, 5,
    'BC-2025-048', DATE '2025-06-12', DATE '2025-06-19', NULL,
    3, 'Ets Benaïssa Hydraulique', 0, 'Révision avant chantier', '006/2025',
    'ملحقة الجنوب', 'KMT-PC210-305512', 'Pelle hydraulique PC210', 'عبد القادر بن يوسف',
    NULL, NULL, 'à terme', DATE '2025-07-31', '', '',
    NULL, NULL,
    'L''Engin', 'externe', '', 0, 'Numéro de serie');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 6, 5, 'Huile hydraulique HV 46',
    775, 60, 19, 46500, 55335, '', 'L', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 6, 18, 'Révision générale (main d''oeuvre)',
    15000, 1, 9, 15000, 16350, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 6, 3, 'Filtre à gasoil',
    1850, 2, 19, 3700, 4403, '', 'U', 'Externe');
-- invoiced: HT 65200, TTC 76088 (the amount stated, in words too)
EXECUTE PROCEDURE REPARATION_UPD(
    6, 4, 6, 5,
    'BC-2025-048', DATE '2025-06-12', DATE '2025-06-19', NULL,
    3, 'Ets Benaïssa Hydraulique', 76088, 'Révision avant chantier', '006/2025',
    'ملحقة الجنوب', 'KMT-PC210-305512', 'Pelle hydraulique PC210', 'عبد القادر بن يوسف',
    '0', '0', 'à terme', DATE '2025-07-31', '', 'BH-2025-077',
    'Soixante-seize mille quatre-vingt-huit dinars', DATE '2025-06-20',
    'L''Engin', 'externe', '', 0, 'Numéro de serie');

-- Order 7: N° 007/2025, Groupe électrogène 60 kVA, interne
--   by Atelier Mécanique Est
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 2, 7, 6,
    '', DATE '2025-08-04', DATE '2025-08-05', NULL,
    0, '', 0, 'Démarrage difficile', '007/2025',
    'Annexe Est — Sétif', 'SDMO-J66K-2019-0457', 'Groupe électrogène 60 kVA', 'Farid CHÉRIF',
    NULL, NULL, '', NULL, '', '',
    NULL, NULL,
    'Machine', 'interne', 'Atelier Mécanique Est', 2, 'Numéro de serie');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 7, 13, 'Batterie 12V 100Ah',
    24500, 1, 0, 24500, 24500, '', 'U', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 7, 3, 'Filtre à gasoil',
    1850, 1, 0, 1850, 1850, '', 'U', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 7, 4, 'Huile moteur 15W40',
    650, 8, 0, 5200, 5200, '', 'L', 'Interne');

-- Order 8: N° 008/2025, Camion benne 19 T, interne et externe
--   by Atelier Central + EURL Pneus des Hauts-Plateaux
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 1, 3, 2,
    'BC-2025-071', DATE '2025-09-15', DATE '2025-09-22', NULL,
    2, 'EURL Pneus des Hauts-Plateaux', 0, 'Pneus arrière et éclairage', '008/2025',
    'Annexe Centrale', '00891-312-19', 'Camion benne 19 T', 'Rachid HAMIDI',
    NULL, NULL, 'Espece', DATE '2025-09-22', '', '',
    NULL, NULL,
    'Le Camion', 'interne et externe', 'Atelier Central', 1, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 8, 11, 'Pneu 315/80 R22.5',
    68000, 2, 19, 136000, 161840, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 8, 21, 'Montage et équilibrage pneu',
    1200, 2, 9, 2400, 2616, 'Poids lourd', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 8, 6, 'Graisse multi-usage EP2',
    875, 1, 0, 875, 875, '', 'KG', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 8, 14, 'Ampoule H4 12V',
    350, 2, 0, 700, 700, '', 'U', 'Interne');

-- Order 9: N° 009/2025, Renault Kangoo, externe
--   by SARL Garage El Amel
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 1, 1, 1,
    'BC-2025-090', DATE '2025-11-03', DATE '2025-11-05', NULL,
    1, 'SARL Garage El Amel', 0, 'Voyant de charge allumé', '009/2025',
    'Annexe Centrale', '01234-114-19', 'Renault Kangoo', 'Mourad BENALI',
    NULL, NULL, 'Cheque', DATE '2025-12-05', 'Chèque n° 4512047', '',
    NULL, NULL,
    'Le Vehicule', 'externe', '', 0, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 9, 15, 'Alternateur',
    38000, 1, 19, 38000, 45220, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 9, 20, 'Diagnostic électronique',
    3000, 1, 19, 3000, 3570, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 9, 16, 'Câble électrique 2,5 mm²',
    125, 3, 19, 375, 446.25, '', 'M', 'Externe');
-- invoiced: HT 41375, TTC 49236.25 (the amount stated, in words too)
EXECUTE PROCEDURE REPARATION_UPD(
    9, 1, 1, 1,
    'BC-2025-090', DATE '2025-11-03', DATE '2025-11-05', NULL,
    1, 'SARL Garage El Amel', 49236.25, 'Voyant de charge allumé', '009/2025',
    'Annexe Centrale', '01234-114-19', 'Renault Kangoo', 'Mourad BENALI',
    '0', '0', 'Cheque', DATE '2025-12-05', 'Chèque n° 4512047', 'F-2025-214',
    'Quarante-neuf mille deux cent trente-six dinars et vingt-cinq centimes', DATE '2025-11-06',
    'Le Vehicule', 'externe', '', 0, 'Immatricule');

-- Order 10: N° 010/2025, Toyota Hilux double cabine, interne
--   by Atelier Mécanique Est
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 2, 2, 3,
    '', DATE '2025-12-22', DATE '2026-01-06', NULL,
    0, '', 0, 'Vidange et filtres', '010/2025',
    'Annexe Est — Sétif', '04567-116-19', 'Toyota Hilux double cabine', 'Salim KHELIFI',
    NULL, NULL, '', NULL, '', '',
    NULL, NULL,
    'Le Vehicule', 'interne', 'Atelier Mécanique Est', 2, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 10, 1, 'Filtre à huile',
    1225, 1, 0, 1225, 1225, '', 'U', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 10, 4, 'Huile moteur 15W40',
    650, 6.5, 0, 4225, 4225, '', 'L', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 10, 2, 'Filtre à air',
    2450, 1, 0, 2450, 2450, '', 'U', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 10, 17, 'Vidange moteur (main d''oeuvre)',
    1500, 1, 0, 1500, 1500, '', 'U', 'Interne');

-- Order 11: N° 001/2026, Peugeot 301, externe
--   by SARL Garage El Amel
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 4, 8, 5,
    'BC-2026-012', DATE '2026-03-09', DATE '2026-03-16', NULL,
    1, 'SARL Garage El Amel', 0, 'Rayure portière et freinage', '001/2026',
    'ملحقة الجنوب', '05112-115-19', 'Peugeot 301', 'عبد القادر بن يوسف',
    NULL, NULL, 'Virement', NULL, '', '',
    NULL, NULL,
    'Le Vehicule', 'externe', '', 0, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 11, 22, 'Peinture carrosserie',
    4500, 3.5, 19, 15750, 18742.5, 'Portière AV gauche', 'M2', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 11, 7, 'Plaquettes de frein AV',
    6800, 1, 19, 6800, 8092, '', 'P', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 11, 12, 'Liquide de frein DOT 4',
    1100, 1, 19, 1100, 1309, '', 'L', 'Externe');

-- Order 12: N° 002/2026, Camion citerne à eau, interne et externe
--   by Atelier Central + SARL Garage El Amel
EXECUTE PROCEDURE REPARATION_INS(
    NULL, 3, 4, 4,
    'BC-2026-040', DATE '2026-06-02', DATE '2026-06-08', NULL,
    1, 'SARL Garage El Amel', 0, 'Patinage embrayage', '002/2026',
    'Annexe Ouest — Bordj Bou Arréridj', '02210-309-34', 'Camion citerne à eau', 'Yacine BOUDIAF',
    NULL, NULL, 'Cheque', NULL, '', '',
    NULL, NULL,
    'Le Camion', 'interne et externe', 'Atelier Central', 1, 'Immatricule');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 12, 19, 'Remplacement embrayage (main d''oeuvre)',
    12000, 1, 9, 12000, 13080, '', 'U', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 12, 8, 'Plaquettes de frein AR',
    5400, 1, 19, 5400, 6426, '', 'P', 'Externe');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 12, 4, 'Huile moteur 15W40',
    650, 10, 0, 6500, 6500, '', 'L', 'Interne');
EXECUTE PROCEDURE REPARATION_PIECES_INS(NULL, 12, 1, 'Filtre à huile',
    1225, 1, 0, 1225, 1225, '', 'U', 'Interne');

-- ----------------------------------------------------------------------------
-- What is due: plans, meter readings (those typed with an order carry its key),
-- plans marked done by hand, and the orders' lines of plan parts as completions
-- ----------------------------------------------------------------------------

-- Plans (keys 1 to 7): by kind, one for a subdivision, and the Hilux's own oil
-- change, which replaces its kind's.
INSERT INTO PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, ID_SUBDIVISION, ID_VEHICULE,
    INTERVALLE_KM, INTERVALLE_HEURES, INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES,
    OBSERVATION_PLAN)
VALUES ('Vidange moteur', 'TYPE', 'Le Vehicule', NULL, NULL, 10000, NULL, 365, 1000, NULL, 30, 17,
    'Huile et filtre');
INSERT INTO PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, ID_SUBDIVISION, ID_VEHICULE,
    INTERVALLE_KM, INTERVALLE_HEURES, INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES,
    OBSERVATION_PLAN)
VALUES ('Vidange moteur', 'TYPE', 'Le Camion', NULL, NULL, 20000, NULL, 365, 2000, NULL, 30, 4, '');
INSERT INTO PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, ID_SUBDIVISION, ID_VEHICULE,
    INTERVALLE_KM, INTERVALLE_HEURES, INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES,
    OBSERVATION_PLAN)
VALUES ('Révision générale', 'TYPE', 'L''Engin', NULL, NULL, NULL, 500, 365, NULL, 50, 30, 18, '');
INSERT INTO PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, ID_SUBDIVISION, ID_VEHICULE,
    INTERVALLE_KM, INTERVALLE_HEURES, INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES,
    OBSERVATION_PLAN)
VALUES ('Entretien du groupe', 'TYPE', 'Machine', NULL, NULL, NULL, 250, 180, NULL, 25, 15, 4, '');
INSERT INTO PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, ID_SUBDIVISION, ID_VEHICULE,
    INTERVALLE_KM, INTERVALLE_HEURES, INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES,
    OBSERVATION_PLAN)
VALUES ('Contrôle technique', 'ANNEXE', NULL, 1, NULL, NULL, NULL, 365, NULL, NULL, 45, NULL,
    'Fait au centre agréé');
INSERT INTO PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, ID_SUBDIVISION, ID_VEHICULE,
    INTERVALLE_KM, INTERVALLE_HEURES, INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES,
    OBSERVATION_PLAN)
VALUES ('Vidange moteur', 'VEHICULE', NULL, NULL, 2, 7500, NULL, 180, 750, NULL, 30, 17, 'Pistes : huile plus souvent');
INSERT INTO PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, ID_SUBDIVISION, ID_VEHICULE,
    INTERVALLE_KM, INTERVALLE_HEURES, INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES,
    OBSERVATION_PLAN)
VALUES ('Freinage', 'TYPE', 'Le Camion', NULL, NULL, 40000, NULL, NULL, 3000, NULL, 30, 7, '');

-- Readings: vehicle, date, meter, unit, order it was typed with.
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (1, DATE '2025-01-16', 60000, 'km', 1, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR,
    OBSERVATION_RELEVE)
VALUES (1, DATE '2025-06-10', 66200, 'km', NULL, 'SAMIA', 'Relevé de la carte carburant');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (1, DATE '2025-11-05', 71900, 'km', 9, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR,
    OBSERVATION_RELEVE)
VALUES (1, DATE '2026-05-12', 78400, 'km', NULL, 'SAMIA', 'Relevé de la carte carburant');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR,
    OBSERVATION_RELEVE)
VALUES (1, DATE '2026-10-20', 84300, 'km', NULL, 'SAMIA', 'Rapport du chauffeur');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (2, DATE '2025-06-01', 41000, 'km', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (2, DATE '2026-01-06', 47800, 'km', 10, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (2, DATE '2026-07-15', 52900, 'km', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (2, DATE '2026-11-30', 55800, 'km', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (3, DATE '2025-02-10', 182400, 'km', 2, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (3, DATE '2025-09-22', 198700, 'km', 8, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (3, DATE '2026-04-01', 209300, 'km', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (3, DATE '2026-11-15', 221500, 'km', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (4, DATE '2025-05-22', 95300, 'km', 5, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (4, DATE '2026-06-08', 112800, 'km', 12, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (4, DATE '2026-12-01', 119900, 'km', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (5, DATE '2025-03-25', 3120, 'h', 3, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (5, DATE '2025-10-01', 3480, 'h', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (5, DATE '2026-06-15', 3905, 'h', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (5, DATE '2026-12-05', 4180, 'h', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (6, DATE '2025-06-19', 7450, 'h', 6, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (6, DATE '2026-02-01', 7610, 'h', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (7, DATE '2025-08-05', 1210, 'h', 7, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (7, DATE '2026-03-01', 1390, 'h', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (7, DATE '2026-11-20', 1470, 'h', NULL, 'SAMIA');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (8, DATE '2025-04-09', 32100, 'km', 4, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (8, DATE '2025-12-01', 39800, 'km', NULL, 'SAMIA');
-- The Peugeot's odometer was replaced: its new meter started at 15 km.
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, REMPLACEMENT,
    UTILISATEUR, OBSERVATION_RELEVE)
VALUES (8, DATE '2026-02-10', 15, 'km', NULL, 'True', 'KARIM', 'Compteur changé (tableau de bord)');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (8, DATE '2026-03-16', 1900, 'km', 11, 'KARIM');
INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ID_REPARATION, UTILISATEUR)
VALUES (8, DATE '2026-09-30', 9800, 'km', NULL, 'SAMIA');

-- The technical inspection of the Annexe Centrale's vehicles, done outside and marked by hand.
INSERT INTO ENTRETIEN_EFFECTUE (ID_VEHICULE, DATE_EFFECTUE, COMPTEUR_EFFECTUE, ID_PLAN, UTILISATEUR,
    OBSERVATION_EFFECTUE)
VALUES (1, DATE '2026-03-02', NULL, 5, 'SAMIA', 'Centre de contrôle d''El Eulma');
INSERT INTO ENTRETIEN_EFFECTUE (ID_VEHICULE, DATE_EFFECTUE, COMPTEUR_EFFECTUE, ID_PLAN, UTILISATEUR,
    OBSERVATION_EFFECTUE)
VALUES (3, DATE '2026-01-05', NULL, 5, 'SAMIA', '');

-- Every order line of a plan's part is a completion, dated and metered by its order.
INSERT INTO ENTRETIEN_EFFECTUE (ID_VEHICULE, DATE_EFFECTUE, COMPTEUR_EFFECTUE, ID_PIECES, ID_REPARATION,
    NUM_REPARATION, ID_RP)
SELECT r.ID_VEHICULE, COALESCE(r.DATE_ACHEVEMENT, r.DATE_BON_COMMANDE, CURRENT_DATE), rc.VALEUR_RELEVE,
       p.ID_PIECES, r.ID_REPARATION, r.NUM_REPARATION, p.ID_RP
  FROM REPARATION_PIECES p
  JOIN REPARATION r ON r.ID_REPARATION = p.ID_REPARATION
  LEFT JOIN RELEVE_COMPTEUR rc ON rc.ID_REPARATION = r.ID_REPARATION
 WHERE r.ID_VEHICULE IS NOT NULL
   AND EXISTS (SELECT 1 FROM PLAN_ENTRETIEN pl WHERE pl.ID_PIECES = p.ID_PIECES);
