/*
  Tutelio data store: the sample data of the GDPR registers.

  Loaded after esempio.sql, on the current schema: the company's
  contacts and data-protection officer, the register's items of every
  processing operation, and one breach. Like the rest of the sample,
  names, addresses, numbers and events are invented; the e-mail domains
  end in .example so that they can never reach anyone.

  CREATO and MODIFICATO belong to the trigger TRATTAMENTO_DATE. The
  sample wants fixed, plausible moments instead of the time of the
  build, so the trigger is switched off around its updates.

  Keys: VIOLAZIONI 701.
*/

UPDATE ANAGRAFICA SET
    EMAIL = 'amministrazione@sartorelliferrandi.example',
    PEC = 'sartorelliferrandi@pec.example',
    TELEFONO = '0422 000147',
    DPO_NOME = 'Avv. Moretto Francesca',
    DPO_CONTATTI = 'dpo@sartorelliferrandi.example, tel. 0422 000148; Studio legale Moretto, Via Cornarotta 9, 31100 Treviso',
    RAPPRESENTANTE = 'Non necessario: il titolare è stabilito in Italia',
    CONTITOLARI = 'Nessuno: la società decide da sola finalità e mezzi di ciascun trattamento.'
WHERE ID = 100;

COMMIT;

ALTER TRIGGER TRATTAMENTO_DATE INACTIVE;

UPDATE TRATTAMENTO SET
    BASE_GIURIDICA = 'b',
    BASE_PARTICOLARI = 'b',
    BASE_NOTE = 'Esecuzione del contratto di lavoro e adempimento degli obblighi fiscali, previdenziali e di sicurezza sul lavoro che ne derivano. I certificati di malattia e i giudizi di idoneità sono trattati per gli obblighi del datore di lavoro in materia di diritto del lavoro (art. 9, par. 2, lett. b).',
    CATEGORIE_DATI = 'Dati anagrafici e di contatto; coordinate bancarie; dati retributivi, fiscali e previdenziali; presenze, ferie e permessi; familiari a carico; certificati di malattia e giudizi di idoneità alla mansione (dati relativi alla salute).',
    DESTINATARI = 'Consulente del lavoro (responsabile del trattamento); enti previdenziali e assicurativi; amministrazione finanziaria; banca incaricata dell''accredito delle retribuzioni; medico competente; fondi di previdenza complementare scelti dai dipendenti.',
    TRASFERIMENTI = 'Nessuno',
    GARANZIE = 'Non necessarie: i dati restano nello Spazio economico europeo.',
    TERMINI_CANCELLAZIONE = 'Documenti retributivi e contributivi: dieci anni dalla cessazione del rapporto. Certificati di malattia: cinque anni dall''assenza. Candidature non accolte: dodici mesi.',
    CREATO = TIMESTAMP '2026-03-02 09:40:00',
    MODIFICATO = TIMESTAMP '2026-03-18 16:25:00'
WHERE ID = 401;

UPDATE TRATTAMENTO SET
    BASE_GIURIDICA = 'b',
    BASE_PARTICOLARI = NULL,
    BASE_NOTE = 'Esecuzione dei contratti di vendita e di fornitura; la tenuta delle scritture contabili e gli adempimenti fiscali rispondono a obblighi di legge (art. 6, par. 1, lett. c).',
    CATEGORIE_DATI = 'Dati anagrafici e fiscali; recapiti; coordinate bancarie; fatture, incassi, pagamenti e solleciti.',
    DESTINATARI = 'Commercialista (responsabile del trattamento); banche; amministrazione finanziaria; società di recupero crediti, per le sole posizioni insolute.',
    TRASFERIMENTI = 'Nessuno',
    GARANZIE = 'Non necessarie: i dati restano nello Spazio economico europeo.',
    TERMINI_CANCELLAZIONE = 'Dieci anni dalla data dell''ultima registrazione contabile, come per le scritture contabili.',
    CREATO = TIMESTAMP '2026-03-02 10:05:00',
    MODIFICATO = TIMESTAMP '2026-03-02 10:05:00'
WHERE ID = 402;

UPDATE TRATTAMENTO SET
    BASE_GIURIDICA = 'b',
    BASE_PARTICOLARI = NULL,
    BASE_NOTE = 'Offerte, ordini e consegne: esecuzione di misure precontrattuali e del contratto. Le comunicazioni commerciali ai clienti che non le hanno chieste si basano sul consenso (art. 6, par. 1, lett. a), raccolto e registrato nell''archivio contatti.',
    CATEGORIE_DATI = 'Dati anagrafici e di contatto dei referenti dei clienti; indirizzi di consegna; storico di offerte e ordini; preferenze sulle comunicazioni commerciali.',
    DESTINATARI = 'Vettori e corrieri, per le sole consegne; agenti di zona; fornitore del gestionale in cloud (responsabile del trattamento).',
    TRASFERIMENTI = 'Stati Uniti d''America: copie di sicurezza della posta elettronica presso il fornitore del servizio in cloud',
    GARANZIE = 'Fornitore aderente al quadro UE-USA per la protezione dei dati personali (decisione di adeguatezza della Commissione europea del 10 luglio 2023); clausole contrattuali tipo sottoscritte in aggiunta.',
    TERMINI_CANCELLAZIONE = 'Dati dei contratti: dieci anni dall''ultima fornitura. Potenziali clienti: ventiquattro mesi dall''ultimo contatto. Consenso alle comunicazioni commerciali: fino alla revoca.',
    CREATO = TIMESTAMP '2026-03-02 10:30:00',
    MODIFICATO = TIMESTAMP '2026-03-20 11:10:00'
WHERE ID = 403;

UPDATE TRATTAMENTO SET
    BASE_GIURIDICA = 'c',
    BASE_PARTICOLARI = 'b',
    BASE_NOTE = 'Trattenute sindacali versate su delega del dipendente, come prevede il contratto collettivo; l''adesione a un sindacato è un dato di categoria particolare (art. 9, par. 2, lett. b).',
    CATEGORIE_DATI = 'Dati anagrafici; sindacato di appartenenza (categoria particolare); importo delle trattenute.',
    DESTINATARI = 'Organizzazioni sindacali indicate nelle deleghe; consulente del lavoro (responsabile del trattamento).',
    TRASFERIMENTI = 'Nessuno',
    GARANZIE = 'Non necessarie: i dati restano nello Spazio economico europeo.',
    TERMINI_CANCELLAZIONE = 'Deleghe: fino alla revoca e per i cinque anni successivi; riepiloghi delle trattenute: dieci anni, con i documenti retributivi.',
    CREATO = TIMESTAMP '2026-03-03 08:50:00',
    MODIFICATO = TIMESTAMP '2026-03-03 08:50:00'
WHERE ID = 404;

UPDATE TRATTAMENTO SET
    BASE_GIURIDICA = 'f',
    BASE_PARTICOLARI = NULL,
    BASE_NOTE = 'Legittimo interesse del titolare alla sicurezza dei sistemi e dei dati, richiesta anche dall''art. 32 del Regolamento; la registrazione degli accessi degli amministratori di sistema segue il provvedimento del Garante del 27 novembre 2008.',
    CATEGORIE_DATI = 'Credenziali e profili di autorizzazione; registri degli accessi e degli eventi di sistema; indirizzi di rete delle postazioni.',
    DESTINATARI = 'Tecnico esterno dell''assistenza, durante gli interventi (responsabile del trattamento); nessun altro destinatario.',
    TRASFERIMENTI = 'Nessuno',
    GARANZIE = 'Non necessarie: i dati restano nello Spazio economico europeo.',
    TERMINI_CANCELLAZIONE = 'Registri degli accessi degli amministratori: dodici mesi (almeno sei, come chiede il Garante). Credenziali: disattivate alla cessazione dell''incarico o dopo sei mesi senza uso.',
    CREATO = TIMESTAMP '2026-03-03 09:15:00',
    MODIFICATO = TIMESTAMP '2026-03-19 14:00:00'
WHERE ID = 405;

UPDATE TRATTAMENTO SET
    BASE_GIURIDICA = 'f',
    BASE_PARTICOLARI = NULL,
    BASE_NOTE = 'Legittimo interesse a programmare le vendite; i dati sono aggregati prima dell''analisi e non permettono di risalire ai singoli clienti.',
    CATEGORIE_DATI = 'Totali di vendita per zona, per linea di prodotto e per mese, senza dati identificativi.',
    DESTINATARI = 'Nessuno: uso interno della direzione e dell''ufficio commerciale.',
    TRASFERIMENTI = 'Nessuno',
    GARANZIE = 'Non necessarie: i dati restano nello Spazio economico europeo.',
    TERMINI_CANCELLAZIONE = 'Cinque anni, poi sostituiti dai soli totali annuali.',
    CREATO = TIMESTAMP '2026-03-03 09:30:00',
    MODIFICATO = TIMESTAMP '2026-03-03 09:30:00'
WHERE ID = 406;

COMMIT;

ALTER TRIGGER TRATTAMENTO_DATE ACTIVE;

/* The breach: discovered on a Friday evening and notified on the
   Tuesday, later than 72 hours, with the reason for the delay. */
INSERT INTO VIOLAZIONI (ID, PROJECT_ID, DATA_VIOLAZIONE, DATA_SCOPERTA, DATA_NOTIFICA, MOTIVO_RITARDO,
    RISERVATEZZA, INTEGRITA, DISPONIBILITA, DESCRIZIONE, CATEGORIE_INTERESSATI, NUM_INTERESSATI,
    CATEGORIE_REGISTRAZIONI, NUM_REGISTRAZIONI, CONSEGUENZE, MISURE, NOTIFICATA, MOTIVO_NOTIFICA,
    COMUNICATA, MOTIVO_COMUNICAZIONE)
VALUES (701, 1, TIMESTAMP '2026-10-09 11:20:00', TIMESTAMP '2026-10-09 17:35:00', TIMESTAMP '2026-10-13 12:10:00',
'Scoperta il venerdì alle 17.35, a uffici chiusi. Il contenuto del file e i dipendenti coinvolti sono stati accertati con il consulente del lavoro solo il lunedì pomeriggio; la notifica è partita la mattina seguente, appena raccolte le informazioni essenziali.',
1, 0, 0,
'Il riepilogo mensile delle presenze di settembre, destinato al consulente del lavoro, è stato inviato per errore per posta elettronica a un fornitore abituale con un indirizzo simile, proposto dal completamento automatico del programma di posta. Il fornitore ha avvisato l''ufficio personale nel pomeriggio.',
'Dipendenti dell''amministrazione e del magazzino', 14,
'Righe giornaliere del riepilogo presenze: nome, ore lavorate, ferie, permessi e giorni di malattia (senza diagnosi)', 300,
'Terzi hanno potuto conoscere le assenze per malattia di quattordici dipendenti: possibile imbarazzo o pregiudizio nei rapporti personali. Rischio ritenuto contenuto, perché il destinatario ha dichiarato per iscritto di aver cancellato il messaggio senza aprire l''allegato né inoltrarlo.',
'Ottenuta dal fornitore la dichiarazione scritta di cancellazione; disattivato il completamento automatico degli indirizzi nelle postazioni dell''ufficio personale; i riepiloghi vanno ora al consulente solo attraverso il suo portale; istruzioni ripetute agli incaricati il 16 ottobre.',
1,
'Sono coinvolti dati relativi alla salute di più dipendenti e un rischio per i loro diritti non poteva essere escluso: la violazione è stata notificata al Garante.',
0,
'Comunicazione individuale non dovuta (art. 34, par. 3, lett. b): la cancellazione confermata dal destinatario esclude il rischio elevato. I dipendenti coinvolti sono stati comunque informati di persona il 16 ottobre.');

COMMIT;
