/*
  Tutelio data store: the rows every shipped file holds.

  Roles, natures of data and the default security measures. These are
  global tables (no PROJECT_ID), so the script works on any file of the
  current or of the older schema. The project row is not here: each
  shipped file brings its own.

  Keys are explicit. The titolare role must be ID 50 with code 1: the
  first-run seeding gives the titolare role 50 and every titolare
  lookup goes through code 1. Measures use keys from 1000 up, below
  the first value of GEN_MAIN_ID, so new measures never collide.
*/

/* Roles: ID 50 to 56, codes 1 to 7. A role added later gets the next
   ID and the next code (57 and 8). */
INSERT INTO INCARICHI (ID, INCARICO, PASS) VALUES (50, 'TITOLARE DEL TRATTAMENTO', 1);
INSERT INTO INCARICHI (ID, INCARICO, PASS) VALUES (51, 'RESPONSABILE DEL TRATTAMENTO DEI DATI', 2);
INSERT INTO INCARICHI (ID, INCARICO, PASS) VALUES (52, 'RESPONSABILE DELLA SICUREZZA INFORMATICA', 3);
INSERT INTO INCARICHI (ID, INCARICO, PASS) VALUES (53, 'AMMINISTRATORE DELLA RETE', 4);
INSERT INTO INCARICHI (ID, INCARICO, PASS) VALUES (54, 'CUSTODE DELLE PASSWORD', 5);
INSERT INTO INCARICHI (ID, INCARICO, PASS) VALUES (55, 'INCARICATO ASSISTENZA E MANUTENZIONE STRUMENTI ELETTRONICI', 6);
INSERT INTO INCARICHI (ID, INCARICO, PASS) VALUES (56, 'INCARICATO DEL TRATTAMENTO', 7);

/* Natures of data as risk classes, from the lowest to the highest.
   The lookup list shows them in key order. */
INSERT INTO NATURA_DATI (ID, NATURA) VALUES (1, 'Dati anonimi');
INSERT INTO NATURA_DATI (ID, NATURA) VALUES (2, 'Dati personali');
INSERT INTO NATURA_DATI (ID, NATURA) VALUES (3, 'Dati personali semplici');
INSERT INTO NATURA_DATI (ID, NATURA) VALUES (4, 'Dati sensibili o giudiziari');
INSERT INTO NATURA_DATI (ID, NATURA) VALUES (5, 'Dati idonei a rivelare lo stato di salute');

/* ---------------------------------------------------------------- */
/* Default security measures, one block per kind, ORDINE from 1     */
/* ---------------------------------------------------------------- */

/* Processing with electronic means: authentication and authorisation. */
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1001, 1, 'ELETTRONICA',
'Il trattamento di dati personali con strumenti elettronici è consentito soltanto agli incaricati dotati di credenziali di autenticazione, che devono superare una procedura di autenticazione riferita al singolo trattamento o a un insieme di trattamenti.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1002, 2, 'ELETTRONICA',
'Le credenziali di autenticazione consistono in un codice per l''identificazione dell''incaricato associato a una parola chiave riservata, conosciuta solo dall''incaricato stesso; in alternativa in un dispositivo di autenticazione (smart card, token) in possesso e uso esclusivo dell''incaricato, eventualmente associato a un codice o a una parola chiave, oppure in una sua caratteristica biometrica.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1003, 3, 'ELETTRONICA',
'A ogni incaricato sono assegnate individualmente una o più credenziali. Il codice per l''identificazione, una volta attribuito, non viene assegnato ad altri incaricati, neppure in tempi successivi.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1004, 4, 'ELETTRONICA',
'Le credenziali non utilizzate da almeno sei mesi vengono disattivate, salvo quelle autorizzate preventivamente per soli scopi di gestione tecnica. Sono disattivate anche quando l''incaricato perde la qualità che gli consentiva di accedere ai dati (cessazione del rapporto, cambio di mansione).');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1005, 5, 'ELETTRONICA',
'Gli incaricati hanno ricevuto istruzioni scritte di non lasciare incustodito e accessibile lo strumento elettronico durante una sessione di trattamento: quando si allontanano, anche per poco, bloccano la postazione; il salvaschermo protetto da parola chiave si attiva comunque dopo pochi minuti di inattività.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1006, 6, 'ELETTRONICA',
'Per gli incaricati con profili di autorizzazione di ambito diverso è in uso un sistema di autorizzazione. I profili, per singolo incaricato o per classi omogenee di incaricati, sono individuati e configurati prima dell''inizio del trattamento, in modo da limitare l''accesso ai soli dati necessari per le operazioni assegnate.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1007, 7, 'ELETTRONICA',
'Almeno una volta l''anno si verifica che sussistano ancora le condizioni per conservare i profili di autorizzazione e si aggiorna l''individuazione dell''ambito del trattamento consentito ai singoli incaricati e agli addetti alla gestione e alla manutenzione degli strumenti elettronici.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1008, 8, 'ELETTRONICA',
'Istruzioni scritte stabiliscono come il titolare possa assicurare la disponibilità dei dati o degli strumenti elettronici in caso di prolungata assenza o impedimento dell''incaricato, quando intervenire sia indispensabile e indifferibile per esigenze di operatività e di sicurezza del sistema; l''incaricato viene informato tempestivamente dell''intervento effettuato.');

/* Passwords. */
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1101, 1, 'PASSWORD',
'La parola chiave è composta da almeno otto caratteri; se lo strumento elettronico non lo consente, è composta dal numero massimo di caratteri ammesso.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1102, 2, 'PASSWORD',
'La parola chiave non contiene riferimenti facilmente riconducibili all''incaricato, come nome, cognome, data di nascita, nomi di familiari o numeri di targa, e combina di preferenza lettere maiuscole e minuscole, cifre e simboli.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1103, 3, 'PASSWORD',
'La parola chiave assegnata all''inizio è provvisoria: l''incaricato la modifica al primo utilizzo e, in seguito, almeno ogni sei mesi. Chi tratta dati sensibili o dati giudiziari la modifica almeno ogni tre mesi.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1104, 4, 'PASSWORD',
'Ogni incaricato adotta le cautele necessarie ad assicurare la segretezza della parola chiave e la diligente custodia dei dispositivi di autenticazione in suo possesso: non la comunica ad altri, neppure ai colleghi, non la annota su fogli o supporti lasciati vicino alla postazione e non la conserva in file non protetti.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1105, 5, 'PASSWORD',
'Ciascun incaricato consegna al custode delle password una copia della propria parola chiave in busta chiusa, firmata sui lembi. Le buste sono conservate in un armadio chiuso a chiave e vengono aperte solo nei casi di prolungata assenza o impedimento previsti dalle istruzioni scritte; l''incaricato ne viene poi informato e cambia subito la parola chiave.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1106, 6, 'PASSWORD',
'Dopo ogni modifica della parola chiave l''incaricato aggiorna la copia in busta chiusa depositata presso il custode delle password, che distrugge la busta precedente senza aprirla.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1107, 7, 'PASSWORD',
'Le parole chiave di amministrazione dei server, degli apparati di rete e dei programmi gestionali sono conosciute soltanto dall''amministratore della rete e custodite in busta chiusa dal custode delle password; vengono cambiate ogni volta che cambia una delle persone autorizzate a conoscerle.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1108, 8, 'PASSWORD',
'Quando sospetta che altri siano venuti a conoscenza della sua parola chiave, l''incaricato la cambia immediatamente e ne avvisa il responsabile della sicurezza informatica.');

/* Protection of the electronic tools and of the data. */
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1201, 1, 'STRUMENTI',
'I dati personali sono protetti dal rischio di intrusione e dall''azione dei programmi di cui all''art. 615-quinquies del codice penale mediante un programma antivirus e anti-malware installato su ogni server e personal computer, aggiornato in modo automatico e comunque con cadenza almeno semestrale.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1202, 2, 'STRUMENTI',
'Gli aggiornamenti dei programmi per elaboratore che prevengono la vulnerabilità degli strumenti elettronici e ne correggono i difetti (sistemi operativi, programmi applicativi, firmware degli apparati di rete) sono installati almeno una volta l''anno; sugli strumenti con cui si trattano dati sensibili o giudiziari almeno ogni sei mesi.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1203, 3, 'STRUMENTI',
'Il salvataggio dei dati avviene con frequenza almeno settimanale secondo istruzioni organizzative e tecniche scritte, che indicano quali archivi copiare, su quali supporti e chi se ne occupa. L''esito di ogni salvataggio viene controllato e annotato.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1204, 4, 'STRUMENTI',
'Se i dati o gli strumenti elettronici vengono danneggiati, l''accesso ai dati è ripristinato dalle copie di sicurezza in tempi certi, compatibili con i diritti degli interessati e comunque non superiori a sette giorni. La procedura di ripristino viene provata periodicamente.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1205, 5, 'STRUMENTI',
'I dati sensibili e giudiziari sono protetti dall''accesso abusivo di cui all''art. 615-ter del codice penale mediante un firewall perimetrale che filtra il traffico tra la rete interna e Internet; dall''esterno si accede alla rete solo attraverso connessioni VPN cifrate e autenticate.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1206, 6, 'STRUMENTI',
'Sono state impartite istruzioni per la custodia e l''uso dei supporti rimovibili (dischi esterni, chiavette USB, dischi ottici) su cui sono memorizzati dati personali, per evitare accessi non autorizzati e trattamenti non consentiti.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1207, 7, 'STRUMENTI',
'I supporti rimovibili con dati sensibili o giudiziari non più utilizzati vengono distrutti o resi inutilizzabili; possono essere riutilizzati da altri incaricati, non autorizzati al trattamento di quei dati, solo se le informazioni che contenevano non sono intelligibili né tecnicamente ricostruibili in alcun modo.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1208, 8, 'STRUMENTI',
'I dati idonei a rivelare lo stato di salute trattati con strumenti elettronici sono cifrati o conservati separatamente dagli altri dati personali, così da poter essere associati agli interessati solo in caso di necessità.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1209, 9, 'STRUMENTI',
'Prima che un personal computer o un server venga dismesso, ceduto o inviato in riparazione all''esterno, i suoi dischi sono cancellati con programmi di sovrascrittura sicura oppure rimossi e distrutti.');

/* Physical countermeasures. */
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1301, 1, 'CONTROMISUREFISICO',
'L''accesso ai locali in cui si trovano gli strumenti elettronici e gli archivi è controllato: fuori dall''orario di lavoro le porte sono chiuse a chiave e le chiavi sono affidate a persone individuate per iscritto.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1302, 2, 'CONTROMISUREFISICO',
'Il server e gli apparati di rete si trovano in un locale dedicato, chiuso a chiave e climatizzato, al quale accedono soltanto l''amministratore della rete, il responsabile della sicurezza informatica e, accompagnati, i tecnici incaricati della manutenzione.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1303, 3, 'CONTROMISUREFISICO',
'I locali sono dotati di estintori adatti anche agli incendi di apparecchiature elettriche, verificati ogni sei mesi, e di rilevatori di fumo nel locale del server e negli archivi.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1304, 4, 'CONTROMISUREFISICO',
'Il server e gli apparati di rete sono alimentati attraverso un gruppo di continuità (UPS) che li protegge da interruzioni e sbalzi di tensione e permette di spegnere i sistemi in modo controllato; l''efficienza delle batterie viene verificata periodicamente.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1305, 5, 'CONTROMISUREFISICO',
'Gli atti e i documenti cartacei che contengono dati sensibili o giudiziari sono conservati in armadi o cassettiere muniti di serratura. Durante l''uso gli incaricati li custodiscono in modo che non vi accedano persone prive di autorizzazione e al termine delle operazioni li ripongono.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1306, 6, 'CONTROMISUREFISICO',
'L''accesso agli archivi che contengono dati sensibili o giudiziari è controllato. Le persone ammesse dopo l''orario di chiusura vengono identificate e registrate su un apposito registro.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1307, 7, 'CONTROMISUREFISICO',
'Le copie di sicurezza sono custodite in un armadio ignifugo chiuso a chiave, in un locale diverso da quello del server; almeno una volta al mese una copia completa viene portata e conservata in una sede diversa.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1308, 8, 'CONTROMISUREFISICO',
'La sede è protetta da un impianto di allarme antintrusione collegato a un servizio di vigilanza. I visitatori vengono accompagnati e non entrano negli uffici in cui si trattano dati personali senza la presenza di un incaricato.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1309, 9, 'CONTROMISUREFISICO',
'Monitor e stampanti sono collocati in modo che i dati visualizzati o stampati non possano essere letti da persone non autorizzate, in particolare negli uffici aperti al pubblico.');

/* Procedural countermeasures. */
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1401, 1, 'CONTROMISUREPROCEDURE',
'Ogni incaricato riceve una lettera di incarico scritta che individua l''ambito del trattamento consentito e contiene le istruzioni per il trattamento dei dati e per l''uso degli strumenti elettronici.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1402, 2, 'CONTROMISUREPROCEDURE',
'Gli incaricati seguono interventi formativi all''ingresso in servizio, a ogni cambiamento di mansione e all''introduzione di nuovi strumenti rilevanti per il trattamento: vi si illustrano i rischi che incombono sui dati, le misure disponibili per prevenire eventi dannosi, la disciplina della protezione dei dati personali e le responsabilità che ne derivano.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1403, 3, 'CONTROMISUREPROCEDURE',
'Il Documento Programmatico sulla Sicurezza viene aggiornato entro il 31 marzo di ogni anno e comunque a ogni cambiamento rilevante dell''organizzazione, dei trattamenti o degli strumenti. Se è dovuta la relazione accompagnatoria del bilancio d''esercizio, il titolare vi riferisce dell''avvenuta redazione o del suo aggiornamento.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1404, 4, 'CONTROMISUREPROCEDURE',
'Quando un trattamento viene affidato, in conformità al codice, a soggetti esterni alla struttura del titolare, il fornitore è nominato per iscritto responsabile del trattamento e si impegna ad adottare misure di sicurezza adeguate; il titolare verifica periodicamente che l''impegno sia rispettato.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1405, 5, 'CONTROMISUREPROCEDURE',
'Per ogni installazione o adeguamento degli strumenti elettronici eseguito da soggetti esterni, il titolare si fa rilasciare dall''installatore una descrizione scritta dell''intervento che ne attesti la conformità alle misure minime di sicurezza.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1406, 6, 'CONTROMISUREPROCEDURE',
'Gli atti e i documenti cartacei con dati personali sono affidati agli incaricati per il tempo necessario a svolgere i compiti assegnati e restituiti al termine delle operazioni. I documenti da eliminare vengono distrutti con un apparecchio distruggidocumenti e mai gettati interi tra i rifiuti.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1407, 7, 'CONTROMISUREPROCEDURE',
'Almeno una volta l''anno il titolare, insieme al responsabile della sicurezza informatica, verifica che le misure descritte nel presente documento siano effettivamente applicate, aggiorna nomine e incarichi e annota gli interventi correttivi decisi.');
INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (1408, 8, 'CONTROMISUREPROCEDURE',
'Gli incidenti di sicurezza (virus, guasti, furti, smarrimento di supporti, accessi sospetti) vengono segnalati senza ritardo al responsabile della sicurezza informatica, che ne registra data, causa e provvedimenti adottati.');

COMMIT;
