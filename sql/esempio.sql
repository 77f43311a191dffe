/*
  Tutelio data store: the sample data.

  A fictional company with its staff, structures, processing operations,
  PCs and connections, loaded on top of the current schema and of the
  shipped rows to make the sample file. Company, persons, numbers and
  credentials are invented. The VAT number deliberately fails its check
  digit so that it cannot belong to a real firm.

  Keys are explicit and below 1000:
    PROJECTS 1, ANAGRAFICA 100, FIGURE 101-112 (titolare 101),
    STRUTTURE 201-205, PERSONE 301-312, TRATTAMENTO 401-406,
    PC 501-508, CONNETTIVITA 601-603.
  At the end the generator is moved past every explicit key. The items
  of the GDPR registers and the breach VIOLAZIONI 701 follow in
  esempio_registri.sql; without it these rows also load on a file of the
  schema before those registers (schema_220905.sql).
*/

INSERT INTO PROJECTS (ID, NICK, "PASSWORD", EMAIL, NAME, DATA_REG)
VALUES (1, 'esempio', NULL, NULL, 'Esempio - Sartorelli Ferrandi Ricambi', TIMESTAMP '2026-03-02 09:00:00');

/* Persons: columns in the order the application lists them. Codes:
   101 titolare, 102 and 103 responsabili del trattamento, 104 sicurezza
   informatica, 105 rete, 106 password, 107 assistenza, 108-112 incaricati. */
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (101, 1, 'gsartorelli', 'Vk7#pLr2qT', 'Dott. Sartorelli Guido', 'Treviso (TV)', DATE '1961-05-14', 'Via Santa Bona Nuova, 37', 'Treviso', '31100', 'TV', 'IT', 50);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (102, 1, 'mferrandi', 'Qz4!tWm8nB', 'Rag. Ferrandi Marta', 'Castelfranco Veneto (TV)', DATE '1970-09-02', 'Borgo Padova, 112', 'Castelfranco Veneto', '31033', 'TV', 'IT', 51);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (103, 1, 'cbellotto', 'Hr3$kUe9wD', 'Dott.ssa Bellotto Chiara', 'Conegliano (TV)', DATE '1978-01-23', 'Via dei Colli, 8', 'Conegliano', '31015', 'TV', 'IT', 51);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (104, 1, 'lzanatta', 'Ns6&yFa1cR', 'Ing. Zanatta Luca', 'Padova (PD)', DATE '1975-11-30', 'Via Noalese, 54', 'Quinto di Treviso', '31055', 'TV', 'IT', 52);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (105, 1, 'mdalcol', 'Bw2*eJx5sM', 'Sig. Dal Col Matteo', 'Vittorio Veneto (TV)', DATE '1984-04-11', 'Via Postumia, 201', 'Villorba', '31020', 'TV', 'IT', 53);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (106, 1, 'epivetta', 'Lt9!oZc4hG', 'Sig.ra Pivetta Elena', 'Oderzo (TV)', DATE '1980-07-19', 'Via Garibaldi, 16', 'Paese', '31038', 'TV', 'IT', 54);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (107, 1, 'sgobbo', 'Pm5#dVq7uK', 'Sig. Gobbo Stefano', 'Montebelluna (TV)', DATE '1972-03-05', 'Via Feltrina Sud, 90', 'Montebelluna', '31044', 'TV', 'IT', 55);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (108, 1, 'gfurlan', 'Xe8@rNb3wL', 'Sig.ra Furlan Giulia', 'Treviso (TV)', DATE '1990-06-08', 'Viale della Repubblica, 73', 'Treviso', '31100', 'TV', 'IT', 56);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (109, 1, 'azago', 'Cu1%hKs6jP', 'Sig. Zago Andrea', 'Venezia (VE)', DATE '1988-12-17', 'Via Terraglio, 140', 'Preganziol', '31022', 'TV', 'IT', 56);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (110, 1, 'scarraro', 'Fo4+mYt2aE', 'Sig.ra Carraro Silvia', 'Treviso (TV)', DATE '1993-02-26', 'Via Sile, 5', 'Silea', '31057', 'TV', 'IT', 56);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (111, 1, 'pvisentin', 'Jd7$wAr9zQ', 'Sig. Visentin Paolo', 'Castelfranco Veneto (TV)', DATE '1986-10-03', 'Via Montegrappa, 22', 'Castelfranco Veneto', '31033', 'TV', 'IT', 56);
INSERT INTO FIGURE (ID, PROJECT_ID, USERID, "PASSWORD", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INDIRIZZO, LOCALITA, CAP, PROVINCIA, STATO, INCARICO_ID)
VALUES (112, 1, 'ftonon', 'Ga3!vHe8kS', 'Sig.ra Tonon Federica', 'Pordenone (PN)', DATE '1995-05-21', 'Via Roma, 41', 'Ponzano Veneto', '31050', 'TV', 'IT', 56);

INSERT INTO ANAGRAFICA (ID, PROJECT_ID, RAGSOC, RAGSOC2, INDIRIZZO, LOCALITA, CAP, PROVINCIA, ANNO_DPS, EMISSIONE, PIVA, CF, TITOLARE_ID, NOTE)
VALUES (100, 1, 'Sartorelli Ferrandi Ricambi S.r.l.', 'Ricambi e accessori per veicoli industriali', 'Via dell''Artigianato, 14', 'Ponzano Veneto', '31050', 'TV', '2026', DATE '2026-03-20', '04518230263', '04518230263', 101,
'Sede unica con uffici al primo piano e magazzino al piano terra; il server si trova nel locale tecnico accanto al magazzino. L''elaborazione delle buste paga è affidata a un consulente del lavoro esterno, nominato responsabile del trattamento per iscritto. Dati di esempio: la società e le persone sono di fantasia.');

/* Structures. */
INSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) VALUES (201, 1, 'Direzione generale',
'Dati anagrafici e di contatto di soci, amministratori e consulenti; contratti e corrispondenza riservata della direzione; dati di sintesi su personale e clienti necessari alle decisioni aziendali.',
'Indirizzo e controllo delle attività di trattamento; nomina dei responsabili e degli incaricati; approvazione del Documento Programmatico sulla Sicurezza; consultazione dei dati delle altre strutture; rapporti con i consulenti esterni.');
INSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) VALUES (202, 1, 'Amministrazione e contabilità',
'Dati anagrafici, fiscali e bancari di clienti e fornitori; fatture attive e passive; incassi, pagamenti e solleciti; contratti di fornitura.',
'Inserimento e aggiornamento delle anagrafiche; registrazioni contabili e adempimenti fiscali; comunicazione dei dati a banche, commercialista e amministrazione finanziaria; archiviazione dei documenti contabili.');
INSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) VALUES (203, 1, 'Ufficio personale',
'Dati anagrafici, retributivi, previdenziali e assicurativi dei dipendenti e dei loro familiari; certificati di malattia e giudizi di idoneità alla mansione; adesioni sindacali e relative trattenute.',
'Rilevazione delle presenze, delle ferie e dei permessi; preparazione dei dati per le buste paga insieme al consulente del lavoro; comunicazioni a enti previdenziali e assicurativi; tenuta dei fascicoli personali cartacei.');
INSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) VALUES (204, 1, 'Ufficio commerciale e logistica',
'Dati anagrafici e di contatto di clienti, potenziali clienti e agenti; offerte, ordini e condizioni commerciali; indirizzi di consegna e documenti di trasporto.',
'Inserimento di offerte e ordini; consultazione dello storico dei clienti; organizzazione delle spedizioni e comunicazione dei dati di consegna ai vettori; invio di comunicazioni commerciali a chi vi ha acconsentito.');
INSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) VALUES (205, 1, 'Sistemi informativi',
'Credenziali e profili di autorizzazione degli incaricati; registri degli accessi ai sistemi; copie di sicurezza di tutti gli archivi elettronici.',
'Amministrazione del server e della rete; creazione, revisione e disattivazione delle credenziali; aggiornamento dei programmi e dell''antivirus; esecuzione e controllo delle copie di sicurezza e prove di ripristino; assistenza agli utenti.');

/* Task assignments. */
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (301, 1, 201, 101, 'PC-01', 'Titolare del trattamento, legale rappresentante', NULL);
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (302, 1, 202, 102, 'PC-02', 'Responsabile del trattamento dei dati amministrativi e contabili', 'Custodia delle chiavi dell''archivio contabile');
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (303, 1, 203, 103, 'PC-03', 'Responsabile del trattamento dei dati del personale', 'Custodia delle chiavi dell''armadio dei fascicoli personali');
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (304, 1, 205, 104, 'SRV-01, PC-01 (accesso di amministrazione)', 'Responsabile della sicurezza informatica', 'Revisione annuale dei profili di autorizzazione');
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (305, 1, 205, 105, 'SRV-01, apparati di rete', 'Amministratore della rete', 'Responsabile delle copie di sicurezza e delle prove di ripristino');
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (306, 1, 202, 106, 'PC-04', 'Incaricata del trattamento dei dati amministrativi', 'Custode delle password: conserva le buste chiuse con le parole chiave');
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (307, 1, 205, 107, 'Tutte le postazioni e il server, durante gli interventi', 'Assistenza e manutenzione degli strumenti elettronici', NULL);
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (308, 1, 204, 108, 'PC-05', 'Incaricata del trattamento dei dati dei clienti', NULL);
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (309, 1, 204, 109, 'PC-06', 'Incaricato del trattamento dei dati dei clienti', 'Coordinamento degli agenti di zona');
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (310, 1, 203, 110, 'PC-03', 'Incaricata della rilevazione delle presenze', NULL);
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (311, 1, 204, 111, 'PC-07', 'Incaricato della logistica e delle spedizioni', NULL);
INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA)
VALUES (312, 1, 202, 112, 'PC-04', 'Incaricata della contabilità fornitori', NULL);

/* Processing operations. NATURA_ID: 1 anonimi, 2 personali,
   3 personali semplici, 4 sensibili o giudiziari, 5 stato di salute. */
INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, UBICAZIONEFISICA, COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID)
VALUES (401, 1, 'Gestione del personale: retribuzioni, presenze, assenze per malattia e adempimenti previdenziali', 'Dipendenti, collaboratori e loro familiari', 5,
'Programma di rilevazione presenze e cartella riservata dell''ufficio personale sul server SRV-01; portale web del consulente del lavoro.',
'Ufficio personale al primo piano; fascicoli cartacei in armadio chiuso a chiave.',
'Copia giornaliera incrementale su NAS e copia settimanale completa e cifrata su disco esterno.',
'Armadio ignifugo nell''ufficio della direzione; copia mensile in cassetta di sicurezza presso la banca.',
203, 'PC-03, SRV-01, archivio cartaceo', 202);
INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, UBICAZIONEFISICA, COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID)
VALUES (402, 1, 'Gestione amministrativa e contabile di clienti e fornitori', 'Clienti e fornitori', 3,
'Database del gestionale aziendale sul server SRV-01.',
'Ufficio amministrazione al primo piano; documenti contabili nell''archivio al piano terra.',
'Copia giornaliera incrementale su NAS e copia settimanale completa e cifrata su disco esterno.',
'Armadio ignifugo nell''ufficio della direzione; copia mensile in cassetta di sicurezza presso la banca.',
202, 'PC-02, PC-04, SRV-01', 201);
INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, UBICAZIONEFISICA, COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID)
VALUES (403, 1, 'Gestione commerciale: offerte, ordini, spedizioni e assistenza dopo la vendita', 'Clienti, potenziali clienti, agenti e vettori', 2,
'Modulo vendite del gestionale aziendale e archivio contatti sul server SRV-01.',
'Ufficio commerciale al primo piano e ufficio spedizioni in magazzino.',
'Copia giornaliera incrementale su NAS e copia settimanale completa e cifrata su disco esterno.',
'Armadio ignifugo nell''ufficio della direzione.',
204, 'PC-05, PC-06, PC-07, SRV-01', 202);
INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, UBICAZIONEFISICA, COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID)
VALUES (404, 1, 'Gestione delle adesioni sindacali e delle relative trattenute in busta paga', 'Dipendenti', 4,
'Cartella riservata dell''ufficio personale sul server SRV-01, accessibile ai soli incaricati dell''ufficio.',
'Ufficio personale; deleghe sindacali cartacee in armadio chiuso a chiave.',
'Copia settimanale completa e cifrata su disco esterno.',
'Armadio ignifugo nell''ufficio della direzione.',
203, 'PC-03, SRV-01, archivio cartaceo', 201);
INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, UBICAZIONEFISICA, COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID)
VALUES (405, 1, 'Amministrazione dei sistemi, delle credenziali di accesso e delle copie di sicurezza', 'Incaricati che utilizzano il sistema informatico', 2,
'Servizi di dominio e registri di sistema sul server SRV-01; programma di backup.',
'Locale tecnico al piano terra, chiuso a chiave.',
'Copia settimanale completa della configurazione del server su disco esterno cifrato.',
'Armadio ignifugo nell''ufficio della direzione.',
205, 'SRV-01, apparati di rete', 201);
INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, UBICAZIONEFISICA, COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID)
VALUES (406, 1, 'Statistiche di vendita per zona e per linea di prodotto', 'Clienti (dati aggregati, non riferibili a singoli interessati)', 1,
'Fogli di calcolo nella cartella della direzione sul server SRV-01.',
'Ufficio commerciale e ufficio della direzione.',
NULL, NULL,
204, 'PC-01, PC-05', 201);

/* PC inventory. */
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (501, 1, 'PC-01',
'Notebook 14 pollici, 16 GB di RAM, disco SSD cifrato', 'Windows 11 Pro',
'Suite per l''ufficio, posta elettronica, gestionale aziendale in consultazione, antivirus gestito centralmente, client VPN', 'Rete locale aziendale; VPN da remoto');
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (502, 1, 'PC-02',
'Desktop compatto, 16 GB di RAM', 'Windows 11 Pro',
'Suite per l''ufficio, gestionale di contabilità, servizio bancario via Internet, antivirus gestito centralmente', 'Rete locale aziendale');
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (503, 1, 'PC-03',
'Desktop compatto, 16 GB di RAM', 'Windows 11 Pro',
'Programma di rilevazione presenze, suite per l''ufficio, portale del consulente del lavoro, antivirus gestito centralmente', 'Rete locale aziendale');
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (504, 1, 'PC-04',
'Desktop tower, 8 GB di RAM', 'Windows 10 Pro',
'Suite per l''ufficio, gestionale di contabilità, antivirus gestito centralmente', 'Rete locale aziendale');
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (505, 1, 'PC-05',
'Desktop compatto, 16 GB di RAM, doppio monitor', 'Windows 11 Pro',
'Modulo vendite del gestionale, archivio contatti, suite per l''ufficio, antivirus gestito centralmente', 'Rete locale aziendale');
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (506, 1, 'PC-06',
'Notebook 15 pollici, 16 GB di RAM, disco SSD cifrato', 'Windows 11 Pro',
'Modulo vendite del gestionale, suite per l''ufficio, antivirus gestito centralmente, client VPN', 'Rete locale aziendale; rete mobile 4G/5G con VPN in trasferta');
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (507, 1, 'PC-07',
'Desktop tower, 8 GB di RAM, stampante di etichette collegata', 'Windows 10 Pro',
'Modulo magazzino del gestionale, stampa dei documenti di trasporto e delle etichette, portali dei vettori, antivirus gestito centralmente', 'Rete locale aziendale (magazzino)');
INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (508, 1, 'SRV-01',
'Server in armadio rack, due dischi in mirroring (RAID 1), doppio alimentatore', 'Windows Server 2022 Standard',
'Servizi di dominio e di condivisione file, database del gestionale aziendale, console dell''antivirus, programma di backup', 'Rete locale aziendale (locale tecnico)');

/* Connectivity. */
INSERT INTO CONNETTIVITA (ID, PROJECT_ID, CONNESSIONE, APPARECCHIO, PROVIDER) VALUES (601, 1,
'Fibra ottica FTTH fino a 1 Gbit/s con indirizzo IP statico (linea principale)',
'Router in fibra fornito dall''operatore; firewall perimetrale con VPN per l''accesso da remoto; switch di rete gestito nel locale tecnico',
'Operatore nazionale di telecomunicazioni, contratto per aziende');
INSERT INTO CONNETTIVITA (ID, PROJECT_ID, CONNESSIONE, APPARECCHIO, PROVIDER) VALUES (602, 1,
'ADSL fino a 20 Mbit/s di riserva, attivata automaticamente se cade la linea principale',
'Modem router ADSL collegato al firewall perimetrale',
'Secondo operatore di telecomunicazioni, linea di riserva');
INSERT INTO CONNETTIVITA (ID, PROJECT_ID, CONNESSIONE, APPARECCHIO, PROVIDER) VALUES (603, 1,
'Rete mobile 4G/5G per i notebook in trasferta',
'SIM dati aziendali e router portatile; accesso alla rete interna solo tramite VPN',
'Operatore di telefonia mobile, contratto per aziende');

COMMIT;

/* Keys handed out by the database from now on must not meet the
   explicit ones above nor the shipped measures. */
ALTER SEQUENCE GEN_MAIN_ID RESTART WITH 5000;
COMMIT;
