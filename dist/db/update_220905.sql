/*
  Tutelio data store: schema update 220905.

  Brings a file of the earlier schema to the current one:
    1. creates the generator GEN_MAIN_ID if the file has none,
    2. adds the log-in credentials of the persons, FIGURE.USERID and
       FIGURE."PASSWORD" (both VARCHAR(25), left NULL for the persons
       already stored: the application asks for them when such a person
       is next edited), and places them after PROJECT_ID,
    3. (re)defines the triggers that fill ID from GEN_MAIN_ID,
    4. creates the indexes on the measures and on the role codes,
    5. moves GEN_MAIN_ID past every key already stored, so a key it
       hands out cannot collide with a row that was inserted with an
       explicit key,
    6. (re)defines the views TABELLA11, TABELLA13 and VINCARICO that the
       DPS tables and the role-holder lookups read.

  The script is run by the application once, on the main file, before
  it connects. It must stay harmless on a file that already has the
  current schema, and a run that failed halfway is repeated from the
  first statement. So every step either tests the system tables before
  changing anything (EXECUTE BLOCK with EXECUTE STATEMENT, since the
  engine has no IF NOT EXISTS for columns) or is a CREATE OR ALTER.

  Each EXECUTE BLOCK runs in the transaction of the script runner, so a
  COMMIT follows it: the next step must see the metadata it changed.
  No data of the file is changed except the generator value.
*/

/* 1. Generator. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS
                    WHERE RDB$GENERATOR_NAME = 'GEN_MAIN_ID')) THEN
        EXECUTE STATEMENT 'CREATE SEQUENCE GEN_MAIN_ID START WITH 2000';
END^
SET TERM ; ^
COMMIT;

/* 2. Credentials of the persons. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                    WHERE RDB$RELATION_NAME = 'FIGURE'
                      AND RDB$FIELD_NAME = 'USERID')) THEN
        EXECUTE STATEMENT 'ALTER TABLE FIGURE ADD USERID VARCHAR(25)';
END^
SET TERM ; ^
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                    WHERE RDB$RELATION_NAME = 'FIGURE'
                      AND RDB$FIELD_NAME = 'PASSWORD')) THEN
        EXECUTE STATEMENT 'ALTER TABLE FIGURE ADD "PASSWORD" VARCHAR(25)';
END^
SET TERM ; ^
COMMIT;

/* Added columns land at the end of the table. Put them where a new
   file has them (third and fourth, RDB$FIELD_POSITION counts from 0). */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                WHERE RDB$RELATION_NAME = 'FIGURE'
                  AND RDB$FIELD_NAME = 'USERID'
                  AND RDB$FIELD_POSITION <> 2)) THEN
        EXECUTE STATEMENT 'ALTER TABLE FIGURE ALTER COLUMN USERID POSITION 3';
END^
SET TERM ; ^
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                WHERE RDB$RELATION_NAME = 'FIGURE'
                  AND RDB$FIELD_NAME = 'PASSWORD'
                  AND RDB$FIELD_POSITION <> 3)) THEN
        EXECUTE STATEMENT 'ALTER TABLE FIGURE ALTER COLUMN "PASSWORD" POSITION 4';
END^
SET TERM ; ^
COMMIT;

/* 3. Keys from the generator. CREATE OR ALTER replaces a trigger of the
   same name and leaves any other trigger alone, which is harmless: a
   trigger only fills ID when it is still NULL. */
SET TERM ^ ;

CREATE OR ALTER TRIGGER ANAGRAFICA_BI FOR ANAGRAFICA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE OR ALTER TRIGGER FIGURE_BI FOR FIGURE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE OR ALTER TRIGGER STRUTTURE_BI FOR STRUTTURE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE OR ALTER TRIGGER PERSONE_BI FOR PERSONE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE OR ALTER TRIGGER TRATTAMENTO_BI FOR TRATTAMENTO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE OR ALTER TRIGGER PC_BI FOR PC ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE OR ALTER TRIGGER CONNETTIVITA_BI FOR CONNETTIVITA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

CREATE OR ALTER TRIGGER MISURE_ELETTRONICHE_BI FOR MISURE_ELETTRONICHE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_MAIN_ID;
END^

SET TERM ; ^
COMMIT;

/* 4. Indexes. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                    WHERE RDB$INDEX_NAME = 'IX_MISURE_TIPO_ORDINE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IX_MISURE_TIPO_ORDINE ON MISURE_ELETTRONICHE (TIPO, ORDINE)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                    WHERE RDB$INDEX_NAME = 'IX_INCARICHI_PASS')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IX_INCARICHI_PASS ON INCARICHI (PASS)';
END^
SET TERM ; ^
COMMIT;

/* 5. Generator past the stored keys. GEN_ID is not transactional: the
   step takes effect at once and only ever moves the generator up. */
SET TERM ^ ;
EXECUTE BLOCK AS
    DECLARE top_id BIGINT = 0;
    DECLARE n BIGINT;
    DECLARE cur BIGINT;
BEGIN
    SELECT COALESCE(MAX(ID), 0) FROM ANAGRAFICA INTO :n;
    IF (n > top_id) THEN top_id = n;
    SELECT COALESCE(MAX(ID), 0) FROM FIGURE INTO :n;
    IF (n > top_id) THEN top_id = n;
    SELECT COALESCE(MAX(ID), 0) FROM STRUTTURE INTO :n;
    IF (n > top_id) THEN top_id = n;
    SELECT COALESCE(MAX(ID), 0) FROM PERSONE INTO :n;
    IF (n > top_id) THEN top_id = n;
    SELECT COALESCE(MAX(ID), 0) FROM TRATTAMENTO INTO :n;
    IF (n > top_id) THEN top_id = n;
    SELECT COALESCE(MAX(ID), 0) FROM PC INTO :n;
    IF (n > top_id) THEN top_id = n;
    SELECT COALESCE(MAX(ID), 0) FROM CONNETTIVITA INTO :n;
    IF (n > top_id) THEN top_id = n;
    SELECT COALESCE(MAX(ID), 0) FROM MISURE_ELETTRONICHE INTO :n;
    IF (n > top_id) THEN top_id = n;
    cur = GEN_ID(GEN_MAIN_ID, 0);
    IF (cur < top_id) THEN
        cur = GEN_ID(GEN_MAIN_ID, top_id - cur);
END^
SET TERM ; ^
COMMIT;

/* 6. Views. Outer joins in the DPS tables: an operation or an
   assignment whose lookup row is missing still appears. VINCARICO is
   read filtered on PASS only, so it lists every person of the file. */
CREATE OR ALTER VIEW TABELLA11 (PROJECT_ID, FINALITA, INTERESSATI, NATURA, STRUTTURA, STRUMENTI, STRUTTURA1) AS
SELECT T.PROJECT_ID, T.FINALITA, T.INTERESSATI, N.NATURA, S.STRUTTURA, T.STRUMENTI, C.STRUTTURA
FROM TRATTAMENTO T
LEFT JOIN NATURA_DATI N ON N.ID = T.NATURA_ID
LEFT JOIN STRUTTURE S ON S.ID = T.STRUTTURA_ID
LEFT JOIN STRUTTURE C ON C.ID = T.CONCORRENTI_ID;

CREATE OR ALTER VIEW TABELLA13 (PROJECT_ID, RAGSOC, STRUTTURA, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA) AS
SELECT P.PROJECT_ID, F.RAGSOC, S.STRUTTURA, P.STRUMENTI, P.RESPONSABILITA, P.RESP_AGGIUNTIVA
FROM PERSONE P
LEFT JOIN FIGURE F ON F.ID = P.FIGURA_ID
LEFT JOIN STRUTTURE S ON S.ID = P.STRUTTURA_ID;

CREATE OR ALTER VIEW VINCARICO (ID, PROJECT_ID, RAGSOC, INCARICO_ID, INCARICO, PASS) AS
SELECT F.ID, F.PROJECT_ID, F.RAGSOC, F.INCARICO_ID, I.INCARICO, I.PASS
FROM FIGURE F
JOIN INCARICHI I ON I.ID = F.INCARICO_ID;

COMMIT;
