/*
  Tutelio data store: the current schema.

  Firebird 3, SQL dialect 3, database character set NONE. Text is stored
  as the Windows-1252 bytes the application passes, so every VARCHAR(n)
  holds n characters.

  Keys: every table has an INTEGER key ID. The project tables and
  MISURE_ELETTRONICHE get their key from GEN_MAIN_ID through a BEFORE
  INSERT trigger whenever the insert leaves ID NULL (the application
  always does). INCARICHI keys are computed by the application itself.
  PROJECTS rows are never inserted by the application: a file must be
  shipped with its project row.

  NOT NULL is declared on keys, on PROJECT_ID and on the columns whose
  NULL would break a join or a list. Other columns the application
  treats as required stay nullable here on purpose: an upgraded older
  file holds persons without USERID and PASSWORD, and the application
  refuses NULL in those columns on its own.

  Loaded by the script runner: statements end with the terminator,
  SET TERM changes it around the trigger bodies.
*/

/* Shipped rows (measures) use explicit keys from 1000 up and the sample
   data keys below 1000. The generator starts above both so a key it
   hands out can never collide with a shipped row. */
CREATE SEQUENCE GEN_MAIN_ID START WITH 2000;

/* ---------------------------------------------------------------- */
/* Global tables: shared by every project of the file               */
/* ---------------------------------------------------------------- */

CREATE TABLE PROJECTS (
    ID          INTEGER NOT NULL,
    NICK        VARCHAR(20),
    "PASSWORD"  VARCHAR(20),
    EMAIL       VARCHAR(120),
    NAME        VARCHAR(80),
    DATA_REG    TIMESTAMP,
    CONSTRAINT PK_PROJECTS PRIMARY KEY (ID)
);

/* Roles. PASS is the role code the application gives meaning to:
   1 titolare (always the row with ID 50), 2 to 7 the predefined
   officers and staff, 8 and above roles added by the user. */
CREATE TABLE INCARICHI (
    ID          INTEGER NOT NULL,
    INCARICO    VARCHAR(60) NOT NULL,
    PASS        INTEGER,
    CONSTRAINT PK_INCARICHI PRIMARY KEY (ID)
);

CREATE TABLE NATURA_DATI (
    ID          INTEGER NOT NULL,
    NATURA      VARCHAR(50) NOT NULL,
    CONSTRAINT PK_NATURA_DATI PRIMARY KEY (ID)
);

/* Security measures, read one kind (TIPO) at a time ordered by ORDINE. */
CREATE TABLE MISURE_ELETTRONICHE (
    ID          INTEGER NOT NULL,
    ORDINE      SMALLINT NOT NULL,
    MISURA      BLOB SUB_TYPE TEXT NOT NULL,
    TIPO        VARCHAR(40) NOT NULL,
    CONSTRAINT PK_MISURE_ELETTRONICHE PRIMARY KEY (ID)
);

/* ---------------------------------------------------------------- */
/* Project tables                                                   */
/* ---------------------------------------------------------------- */

/* Column order matters to nobody but readers: the application always
   names its columns. It is kept as the application lists them. */
CREATE TABLE FIGURE (
    ID              INTEGER NOT NULL,
    PROJECT_ID      INTEGER NOT NULL,
    USERID          VARCHAR(25),
    "PASSWORD"      VARCHAR(25),
    RAGSOC          VARCHAR(80),
    LUOGO_NASCITA   VARCHAR(120),
    DATA_NASCITA    DATE,
    INDIRIZZO       VARCHAR(120),
    LOCALITA        VARCHAR(80),
    CAP             VARCHAR(8),
    PROVINCIA       VARCHAR(3),
    STATO           VARCHAR(3),
    INCARICO_ID     INTEGER NOT NULL,
    CONSTRAINT PK_FIGURE PRIMARY KEY (ID)
);

/* TITOLARE_ID stays nullable: deleting the person it names sets it to
   NULL (see FK_ANAGRAFICA_TITOLARE) and the application then asks for
   a new titolare before the company row can be posted again. */
CREATE TABLE ANAGRAFICA (
    ID          INTEGER NOT NULL,
    PROJECT_ID  INTEGER NOT NULL,
    RAGSOC      VARCHAR(80),
    RAGSOC2     VARCHAR(80),
    INDIRIZZO   VARCHAR(120),
    LOCALITA    VARCHAR(80),
    CAP         VARCHAR(8),
    PROVINCIA   VARCHAR(3),
    ANNO_DPS    VARCHAR(4),
    EMISSIONE   DATE,
    PIVA        VARCHAR(16),
    CF          VARCHAR(16),
    TITOLARE_ID INTEGER,
    NOTE        BLOB SUB_TYPE TEXT,
    /* The titolare's contacts, the data-protection officer, the
       representative (GDPR art. 27) and the joint controllers. */
    EMAIL           VARCHAR(120),
    PEC             VARCHAR(120),
    TELEFONO        VARCHAR(30),
    DPO_NOME        VARCHAR(120),
    DPO_CONTATTI    VARCHAR(250),
    RAPPRESENTANTE  VARCHAR(250),
    CONTITOLARI     BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_ANAGRAFICA PRIMARY KEY (ID)
);

CREATE TABLE STRUTTURE (
    ID              INTEGER NOT NULL,
    PROJECT_ID      INTEGER NOT NULL,
    STRUTTURA       VARCHAR(80) NOT NULL,
    DATI_TRATTATI   BLOB SUB_TYPE TEXT,
    COMPITI         BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_STRUTTURE PRIMARY KEY (ID)
);

/* Task assignment: one person placed in one structure. */
CREATE TABLE PERSONE (
    ID              INTEGER NOT NULL,
    PROJECT_ID      INTEGER NOT NULL,
    STRUTTURA_ID    INTEGER NOT NULL,
    FIGURA_ID       INTEGER NOT NULL,
    STRUMENTI       BLOB SUB_TYPE TEXT,
    RESPONSABILITA  VARCHAR(120),
    RESP_AGGIUNTIVA BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_PERSONE PRIMARY KEY (ID)
);

CREATE TABLE TRATTAMENTO (
    ID                  INTEGER NOT NULL,
    PROJECT_ID          INTEGER NOT NULL,
    FINALITA            VARCHAR(120),
    INTERESSATI         VARCHAR(120),
    NATURA_ID           INTEGER NOT NULL,
    UBICAZIONELOGICA    BLOB SUB_TYPE TEXT,
    UBICAZIONEFISICA    BLOB SUB_TYPE TEXT,
    COPIESICUREZZA      BLOB SUB_TYPE TEXT,
    UBICAZIONECOPIE     BLOB SUB_TYPE TEXT,
    STRUTTURA_ID        INTEGER NOT NULL,
    STRUMENTI           BLOB SUB_TYPE TEXT,
    CONCORRENTI_ID      INTEGER NOT NULL,
    /* The register of processing activities: BASE_GIURIDICA is the
       letter of GDPR art. 6(1) ('a' to 'f'), BASE_PARTICOLARI the letter
       of art. 9(2) ('a' to 'j') or '10' for art. 10. */
    BASE_GIURIDICA          VARCHAR(1),
    BASE_PARTICOLARI        VARCHAR(5),
    BASE_NOTE               BLOB SUB_TYPE TEXT,
    CATEGORIE_DATI          BLOB SUB_TYPE TEXT,
    DESTINATARI             BLOB SUB_TYPE TEXT,
    TRASFERIMENTI           VARCHAR(200) DEFAULT 'Nessuno',
    GARANZIE                BLOB SUB_TYPE TEXT,
    TERMINI_CANCELLAZIONE   BLOB SUB_TYPE TEXT,
    /* Kept by the trigger TRATTAMENTO_DATE, never written by the
       program: no dataset that posts may read them. */
    CREATO                  TIMESTAMP,
    MODIFICATO              TIMESTAMP,
    CONSTRAINT PK_TRATTAMENTO PRIMARY KEY (ID)
);

/* CONNESSIONE is free text, not a key into CONNETTIVITA. */
CREATE TABLE PC (
    ID          INTEGER NOT NULL,
    PROJECT_ID  INTEGER NOT NULL,
    CODICE      VARCHAR(25),
    TIPO        BLOB SUB_TYPE TEXT,
    OS          VARCHAR(120),
    SW          BLOB SUB_TYPE TEXT,
    CONNESSIONE VARCHAR(120),
    CONSTRAINT PK_PC PRIMARY KEY (ID)
);

CREATE TABLE CONNETTIVITA (
    ID          INTEGER NOT NULL,
    PROJECT_ID  INTEGER NOT NULL,
    CONNESSIONE VARCHAR(120),
    APPARECCHIO BLOB SUB_TYPE TEXT,
    PROVIDER    VARCHAR(120),
    CONSTRAINT PK_CONNETTIVITA PRIMARY KEY (ID)
);

/* The breach register (GDPR art. 33(5)): one row per breach. The
   flags RISERVATEZZA, INTEGRITA, DISPONIBILITA, NOTIFICATA and
   COMUNICATA hold 1 for yes; the numbers are approximate. */
CREATE TABLE VIOLAZIONI (
    ID                      INTEGER NOT NULL,
    PROJECT_ID              INTEGER NOT NULL,
    DATA_VIOLAZIONE         TIMESTAMP,
    DATA_SCOPERTA           TIMESTAMP NOT NULL,
    DATA_NOTIFICA           TIMESTAMP,
    MOTIVO_RITARDO          BLOB SUB_TYPE TEXT,
    RISERVATEZZA            SMALLINT,
    INTEGRITA               SMALLINT,
    DISPONIBILITA           SMALLINT,
    DESCRIZIONE             BLOB SUB_TYPE TEXT,
    CATEGORIE_INTERESSATI   BLOB SUB_TYPE TEXT,
    NUM_INTERESSATI         INTEGER,
    CATEGORIE_REGISTRAZIONI BLOB SUB_TYPE TEXT,
    NUM_REGISTRAZIONI       INTEGER,
    CONSEGUENZE             BLOB SUB_TYPE TEXT,
    MISURE                  BLOB SUB_TYPE TEXT,
    NOTIFICATA              SMALLINT,
    MOTIVO_NOTIFICA         BLOB SUB_TYPE TEXT,
    COMUNICATA              SMALLINT,
    MOTIVO_COMUNICAZIONE    BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_VIOLAZIONI PRIMARY KEY (ID)
);

/* ---------------------------------------------------------------- */
/* Relations                                                        */
/* ---------------------------------------------------------------- */

ALTER TABLE ANAGRAFICA   ADD CONSTRAINT FK_ANAGRAFICA_PROJECT   FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);
ALTER TABLE FIGURE       ADD CONSTRAINT FK_FIGURE_PROJECT       FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);
ALTER TABLE STRUTTURE    ADD CONSTRAINT FK_STRUTTURE_PROJECT    FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);
ALTER TABLE PERSONE      ADD CONSTRAINT FK_PERSONE_PROJECT      FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);
ALTER TABLE TRATTAMENTO  ADD CONSTRAINT FK_TRATTAMENTO_PROJECT  FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);
ALTER TABLE PC           ADD CONSTRAINT FK_PC_PROJECT           FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);
ALTER TABLE CONNETTIVITA ADD CONSTRAINT FK_CONNETTIVITA_PROJECT FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);
ALTER TABLE VIOLAZIONI   ADD CONSTRAINT FK_VIOLAZIONI_PROJECT   FOREIGN KEY (PROJECT_ID) REFERENCES PROJECTS (ID);

/* A role still held by a person cannot be deleted. */
ALTER TABLE FIGURE ADD CONSTRAINT FK_FIGURE_INCARICO
    FOREIGN KEY (INCARICO_ID) REFERENCES INCARICHI (ID);

/* The application refuses to delete the person shown as titolare on
   the company page, but it compares with the value on screen, which
   may be an unposted change. The stored reference is then cleared
   instead of blocking the delete. */
ALTER TABLE ANAGRAFICA ADD CONSTRAINT FK_ANAGRAFICA_TITOLARE
    FOREIGN KEY (TITOLARE_ID) REFERENCES FIGURE (ID) ON DELETE SET NULL;

/* An assignment means nothing without its person or its structure:
   deleting either takes the assignments with it, so deleting any
   person but the titolare succeeds. */
ALTER TABLE PERSONE ADD CONSTRAINT FK_PERSONE_FIGURA
    FOREIGN KEY (FIGURA_ID) REFERENCES FIGURE (ID) ON DELETE CASCADE;
ALTER TABLE PERSONE ADD CONSTRAINT FK_PERSONE_STRUTTURA
    FOREIGN KEY (STRUTTURA_ID) REFERENCES STRUTTURE (ID) ON DELETE CASCADE;

/* A structure that a processing operation names cannot be deleted:
   losing it would silently empty a column of the DPS tables. */
ALTER TABLE TRATTAMENTO ADD CONSTRAINT FK_TRATTAMENTO_STRUTTURA
    FOREIGN KEY (STRUTTURA_ID) REFERENCES STRUTTURE (ID);
ALTER TABLE TRATTAMENTO ADD CONSTRAINT FK_TRATTAMENTO_CONCORRENTI
    FOREIGN KEY (CONCORRENTI_ID) REFERENCES STRUTTURE (ID);
ALTER TABLE TRATTAMENTO ADD CONSTRAINT FK_TRATTAMENTO_NATURA
    FOREIGN KEY (NATURA_ID) REFERENCES NATURA_DATI (ID);

/* ---------------------------------------------------------------- */
/* Indexes (the foreign keys above already index their columns)     */
/* ---------------------------------------------------------------- */

CREATE INDEX IX_MISURE_TIPO_ORDINE ON MISURE_ELETTRONICHE (TIPO, ORDINE);
CREATE INDEX IX_INCARICHI_PASS ON INCARICHI (PASS);

/* ---------------------------------------------------------------- */
/* Keys from the generator                                          */
/* ---------------------------------------------------------------- */

SET TERM ^ ;

CREATE TRIGGER ANAGRAFICA_BI FOR ANAGRAFICA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER FIGURE_BI FOR FIGURE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER STRUTTURE_BI FOR STRUTTURE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER PERSONE_BI FOR PERSONE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER TRATTAMENTO_BI FOR TRATTAMENTO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER PC_BI FOR PC ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER CONNETTIVITA_BI FOR CONNETTIVITA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER MISURE_ELETTRONICHE_BI FOR MISURE_ELETTRONICHE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE TRIGGER VIOLAZIONI_BI FOR VIOLAZIONI ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

/* The dates of a processing operation belong to the database: an
   insert sets both, an update keeps CREATO and moves MODIFICATO only
   when a column really changed (the program posts a row that was
   opened for editing and left as it was). A column added to
   TRATTAMENTO later must be added to the comparison, here and in the
   update script. */
CREATE TRIGGER TRATTAMENTO_DATE FOR TRATTAMENTO ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
    IF (INSERTING) THEN
    BEGIN
        NEW.CREATO = CURRENT_TIMESTAMP;
        NEW.MODIFICATO = NEW.CREATO;
    END
    ELSE
    BEGIN
        NEW.CREATO = OLD.CREATO;
        IF (NEW.PROJECT_ID IS DISTINCT FROM OLD.PROJECT_ID
            OR NEW.FINALITA IS DISTINCT FROM OLD.FINALITA
            OR NEW.INTERESSATI IS DISTINCT FROM OLD.INTERESSATI
            OR NEW.NATURA_ID IS DISTINCT FROM OLD.NATURA_ID
            OR NEW.UBICAZIONELOGICA IS DISTINCT FROM OLD.UBICAZIONELOGICA
            OR NEW.UBICAZIONEFISICA IS DISTINCT FROM OLD.UBICAZIONEFISICA
            OR NEW.COPIESICUREZZA IS DISTINCT FROM OLD.COPIESICUREZZA
            OR NEW.UBICAZIONECOPIE IS DISTINCT FROM OLD.UBICAZIONECOPIE
            OR NEW.STRUTTURA_ID IS DISTINCT FROM OLD.STRUTTURA_ID
            OR NEW.STRUMENTI IS DISTINCT FROM OLD.STRUMENTI
            OR NEW.CONCORRENTI_ID IS DISTINCT FROM OLD.CONCORRENTI_ID
            OR NEW.BASE_GIURIDICA IS DISTINCT FROM OLD.BASE_GIURIDICA
            OR NEW.BASE_PARTICOLARI IS DISTINCT FROM OLD.BASE_PARTICOLARI
            OR NEW.BASE_NOTE IS DISTINCT FROM OLD.BASE_NOTE
            OR NEW.CATEGORIE_DATI IS DISTINCT FROM OLD.CATEGORIE_DATI
            OR NEW.DESTINATARI IS DISTINCT FROM OLD.DESTINATARI
            OR NEW.TRASFERIMENTI IS DISTINCT FROM OLD.TRASFERIMENTI
            OR NEW.GARANZIE IS DISTINCT FROM OLD.GARANZIE
            OR NEW.TERMINI_CANCELLAZIONE IS DISTINCT FROM OLD.TERMINI_CANCELLAZIONE) THEN
            NEW.MODIFICATO = CURRENT_TIMESTAMP;
        ELSE
            NEW.MODIFICATO = OLD.MODIFICATO;
    END
END^

SET TERM ; ^

/* ---------------------------------------------------------------- */
/* Views read by the DPS tables and the role-holder lookups         */
/* ---------------------------------------------------------------- */

/* One row per processing operation. Outer joins: an operation whose
   lookup row is missing still appears, with an empty cell. */
CREATE VIEW TABELLA11 (PROJECT_ID, FINALITA, INTERESSATI, NATURA, STRUTTURA, STRUMENTI, STRUTTURA1) AS
SELECT T.PROJECT_ID, T.FINALITA, T.INTERESSATI, N.NATURA, S.STRUTTURA, T.STRUMENTI, C.STRUTTURA
FROM TRATTAMENTO T
LEFT JOIN NATURA_DATI N ON N.ID = T.NATURA_ID
LEFT JOIN STRUTTURE S ON S.ID = T.STRUTTURA_ID
LEFT JOIN STRUTTURE C ON C.ID = T.CONCORRENTI_ID;

/* One row per task assignment. */
CREATE VIEW TABELLA13 (PROJECT_ID, RAGSOC, STRUTTURA, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA) AS
SELECT P.PROJECT_ID, F.RAGSOC, S.STRUTTURA, P.STRUMENTI, P.RESPONSABILITA, P.RESP_AGGIUNTIVA
FROM PERSONE P
LEFT JOIN FIGURE F ON F.ID = P.FIGURA_ID
LEFT JOIN STRUTTURE S ON S.ID = P.STRUTTURA_ID;

/* One row per person with the code of the role. The application reads
   it filtered on PASS only, without a project filter: a file holds one
   project, so every person of the file is a person of that project. */
CREATE VIEW VINCARICO (ID, PROJECT_ID, RAGSOC, INCARICO_ID, INCARICO, PASS) AS
SELECT F.ID, F.PROJECT_ID, F.RAGSOC, F.INCARICO_ID, I.INCARICO, I.PASS
FROM FIGURE F
JOIN INCARICHI I ON I.ID = F.INCARICO_ID;

COMMIT;
