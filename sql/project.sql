/*
  Tutelio data store: the project row of the empty main file.

  The application never inserts projects: it works on the first row of
  PROJECTS, so a file without this row cannot be used.
*/

INSERT INTO PROJECTS (ID, NICK, "PASSWORD", EMAIL, NAME, DATA_REG)
VALUES (1, NULL, NULL, NULL, 'Progetto DPS', CURRENT_TIMESTAMP);

COMMIT;
