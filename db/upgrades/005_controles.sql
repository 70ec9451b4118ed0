/*
 * Step 5: the findings of the consistency checks that a person has accepted.
 *
 * CONTROLE_ACCEPTE - one accepted finding: the rule's number (CODE_REGLE), the record it
 *   concerns (its table TABLE_FICHE and key CLE_FICHE), EMPREINTE a hash of the rule, the record
 *   and the figures found, so that a finding whose figures change is shown again, the reason
 *   given (MOTIF), who accepted it and when. Each row records its own author and date.
 * IDX_REPARATION_FACTURE - an index of the orders' invoice numbers as the checks compare them,
 *   so that an order being saved is checked against the others at once.
 */

CREATE TABLE CONTROLE_ACCEPTE (
    ID_CONTROLE_ACCEPTE INTEGER NOT NULL,
    CODE_REGLE          INTEGER NOT NULL,
    TABLE_FICHE         VARCHAR(31) NOT NULL,
    CLE_FICHE           VARCHAR(40) NOT NULL,
    EMPREINTE           VARCHAR(40) NOT NULL,
    MOTIF               VARCHAR(200),
    UTILISATEUR         VARCHAR(40),
    DATE_ACCEPTE        TIMESTAMP,
    CONSTRAINT PK_CONTROLE_ACCEPTE PRIMARY KEY (ID_CONTROLE_ACCEPTE)
);

CREATE UNIQUE INDEX IDX_CONTROLE_ACCEPTE_EMPREINTE ON CONTROLE_ACCEPTE (EMPREINTE);

CREATE SEQUENCE GEN_CONTROLE_ACCEPTE;

-- Duplicate invoices are looked for by their number as typed, whatever the case and spaces.
CREATE INDEX IDX_REPARATION_FACTURE ON REPARATION COMPUTED BY (upper(trim(NUM_FACTURE)));

SET TERM ^ ;
CREATE TRIGGER CONTROLE_ACCEPTE_BI FOR CONTROLE_ACCEPTE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID_CONTROLE_ACCEPTE IS NULL) THEN
        NEW.ID_CONTROLE_ACCEPTE = NEXT VALUE FOR GEN_CONTROLE_ACCEPTE;
END^
SET TERM ; ^
