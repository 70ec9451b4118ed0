/*
 * Step 3: what is due. Meter readings of the vehicles, maintenance plans, the completions of
 * those plans, and the settings of the due list.
 *
 * RELEVE_COMPTEUR - one meter reading: a vehicle's meter (km or hours) on a date. A reading
 *   typed with a repair order carries its ID_REPARATION (at most one per order) and follows
 *   the order; one entered alone has none. REMPLACEMENT 'True' marks a meter replaced: its
 *   value is the new meter's first reading, and distances are counted on from there.
 *   ANOMALIE names what the user confirmed although it looked wrong: 'BAISSE' (lower than the
 *   reading before it) or 'USAGE' (more use per day than plausible); null otherwise.
 * PLAN_ENTRETIEN - one maintenance plan: a label, a scope (every vehicle of a kind
 *   TYPE_VEHICULE, of a subdivision ID_SUBDIVISION, or one vehicle ID_VEHICULE), intervals
 *   in km, hours and days (any of them, whichever comes first), the catalogue part or
 *   operation (BIB_PIECES) whose line on an order marks it done, and the margins within which
 *   it is "bientôt".
 * ENTRETIEN_EFFECTUE - one completion: either a line of a plan's part on a repair order
 *   (ID_PIECES, ID_REPARATION, ID_RP; dated, metered and numbered NUM_REPARATION as the order
 *   stands, rewritten with each write of the order) or a plan marked done by hand (ID_PLAN).
 *   The last one counts; removing it reopens the one before.
 * OPTION_PREVISION - settings of the due list by user key (0 for the whole folder).
 *
 * No foreign keys, as in the rest of the folder: the program removes what depends on a row in
 * the transaction that removes it.
 */

CREATE TABLE RELEVE_COMPTEUR (
    ID_RELEVE          INTEGER NOT NULL,
    ID_VEHICULE        INTEGER NOT NULL,
    DATE_RELEVE        DATE NOT NULL,
    VALEUR_RELEVE      DOUBLE PRECISION NOT NULL,
    UNITE_RELEVE       VARCHAR(5) NOT NULL,
    ID_REPARATION      INTEGER,
    REMPLACEMENT       VARCHAR(5) DEFAULT 'False' NOT NULL,
    ANOMALIE           VARCHAR(10),
    UTILISATEUR        VARCHAR(40),
    OBSERVATION_RELEVE VARCHAR(200),
    CONSTRAINT PK_RELEVE_COMPTEUR PRIMARY KEY (ID_RELEVE),
    CONSTRAINT CHK_RELEVE_VALEUR CHECK (VALEUR_RELEVE >= 0 AND VALEUR_RELEVE <= 99999999),
    CONSTRAINT CHK_RELEVE_UNITE CHECK (UNITE_RELEVE IN ('km', 'h'))
);

CREATE INDEX IDX_RELEVE_VEHICULE ON RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE);
CREATE UNIQUE INDEX IDX_RELEVE_REPARATION ON RELEVE_COMPTEUR (ID_REPARATION);

CREATE SEQUENCE GEN_RELEVE_COMPTEUR;

SET TERM ^ ;
CREATE TRIGGER RELEVE_COMPTEUR_BI FOR RELEVE_COMPTEUR
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID_RELEVE IS NULL) THEN
        NEW.ID_RELEVE = NEXT VALUE FOR GEN_RELEVE_COMPTEUR;
END^
SET TERM ; ^

CREATE TABLE PLAN_ENTRETIEN (
    ID_PLAN           INTEGER NOT NULL,
    LIBELLE_PLAN      VARCHAR(100) NOT NULL,
    PORTEE_PLAN       VARCHAR(10) NOT NULL,
    TYPE_VEHICULE     VARCHAR(20),
    ID_SUBDIVISION    INTEGER,
    ID_VEHICULE       INTEGER,
    INTERVALLE_KM     INTEGER,
    INTERVALLE_HEURES INTEGER,
    INTERVALLE_JOURS  INTEGER,
    MARGE_KM          INTEGER,
    MARGE_HEURES      INTEGER,
    MARGE_JOURS       INTEGER,
    ID_PIECES         INTEGER,
    OBSERVATION_PLAN  VARCHAR(200),
    CONSTRAINT PK_PLAN_ENTRETIEN PRIMARY KEY (ID_PLAN),
    CONSTRAINT CHK_PLAN_PORTEE CHECK (PORTEE_PLAN IN ('TYPE', 'ANNEXE', 'VEHICULE')),
    CONSTRAINT CHK_PLAN_INTERVALLES CHECK (coalesce(INTERVALLE_KM, 1) > 0 AND coalesce(INTERVALLE_HEURES, 1) > 0
                                           AND coalesce(INTERVALLE_JOURS, 1) > 0),
    CONSTRAINT CHK_PLAN_MARGES CHECK (coalesce(MARGE_KM, 0) >= 0 AND coalesce(MARGE_HEURES, 0) >= 0
                                      AND coalesce(MARGE_JOURS, 0) >= 0)
);

CREATE INDEX IDX_PLAN_PIECES ON PLAN_ENTRETIEN (ID_PIECES);

CREATE SEQUENCE GEN_PLAN_ENTRETIEN;

SET TERM ^ ;
CREATE TRIGGER PLAN_ENTRETIEN_BI FOR PLAN_ENTRETIEN
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID_PLAN IS NULL) THEN
        NEW.ID_PLAN = NEXT VALUE FOR GEN_PLAN_ENTRETIEN;
END^
SET TERM ; ^

CREATE TABLE ENTRETIEN_EFFECTUE (
    ID_EFFECTUE          INTEGER NOT NULL,
    ID_VEHICULE          INTEGER NOT NULL,
    DATE_EFFECTUE        DATE NOT NULL,
    COMPTEUR_EFFECTUE    DOUBLE PRECISION,
    ID_PIECES            INTEGER,
    ID_REPARATION        INTEGER,
    NUM_REPARATION       VARCHAR(20),
    ID_RP                INTEGER,
    ID_PLAN              INTEGER,
    UTILISATEUR          VARCHAR(40),
    OBSERVATION_EFFECTUE VARCHAR(200),
    CONSTRAINT PK_ENTRETIEN_EFFECTUE PRIMARY KEY (ID_EFFECTUE),
    CONSTRAINT CHK_EFFECTUE_ORIGINE CHECK ((ID_RP IS NOT NULL AND ID_PLAN IS NULL)
                                           OR (ID_RP IS NULL AND ID_PLAN IS NOT NULL)),
    CONSTRAINT CHK_EFFECTUE_COMPTEUR CHECK (COMPTEUR_EFFECTUE IS NULL
                                            OR (COMPTEUR_EFFECTUE >= 0 AND COMPTEUR_EFFECTUE <= 99999999))
);

CREATE INDEX IDX_EFFECTUE_VEHICULE ON ENTRETIEN_EFFECTUE (ID_VEHICULE, DATE_EFFECTUE);
CREATE INDEX IDX_EFFECTUE_REPARATION ON ENTRETIEN_EFFECTUE (ID_REPARATION);
CREATE INDEX IDX_EFFECTUE_LIGNE ON ENTRETIEN_EFFECTUE (ID_RP);
CREATE INDEX IDX_EFFECTUE_PLAN ON ENTRETIEN_EFFECTUE (ID_PLAN);

CREATE SEQUENCE GEN_ENTRETIEN_EFFECTUE;

SET TERM ^ ;
CREATE TRIGGER ENTRETIEN_EFFECTUE_BI FOR ENTRETIEN_EFFECTUE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID_EFFECTUE IS NULL) THEN
        NEW.ID_EFFECTUE = NEXT VALUE FOR GEN_ENTRETIEN_EFFECTUE;
END^
SET TERM ; ^

CREATE TABLE OPTION_PREVISION (
    CLE_USER INTEGER NOT NULL,
    OPTI     VARCHAR(100) NOT NULL,
    PARAM    VARCHAR(100),
    CONSTRAINT PK_OPTION_PREVISION PRIMARY KEY (CLE_USER, OPTI)
);
