<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>Larghezza</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altezza</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>Stessa dimensione della foto originale</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Mantieni proporzioni</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>Salva nella cartella della foto originale</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Percorso di salvataggio</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Stesso formato di file della foto originale</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Formato file</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>Ricampionamento</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modalità</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Solo riduzione</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualità</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Sfondo</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadati</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>Qualità e dimensione</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Più vicino</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Morbido</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Tela</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Adatta</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Riempi</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Percentuale</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Mantieni</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>Mantieni senza posizione</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Ricampionamento:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>Come vengono campionati i pixel della foto: pixel più vicino o morbido</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modalità:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>Come la foto viene inserita nella dimensione: su una tela, adattata, riempita o in percentuale</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Solo ridurre, mai ingrandire</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>Lascia alla sua dimensione una foto più piccola della dimensione</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualità:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>La qualità dei file {formats taking quality}, da 1 a 100; gli altri formati non la usano.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>La qualità deve essere tra 1 e 100!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Sfondo:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>Il colore intorno alla foto sulla tela, come #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>Lo sfondo deve essere #RRGGBB!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Mantieni:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>Cosa conserva il nuovo file di EXIF (data, fotocamera, esposizione), profilo colore e XMP della foto. I file {formats keeping metadata} li conservano; i file {formats keeping no metadata} non conservano nulla.
«Mantieni senza posizione» omette dove è stata scattata la foto e quale luogo mostra (posizione GPS, coordinate, nomi di luoghi).</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>Mantieni date</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>Mantieni la data di modifica della foto</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>Assegna a ogni nuovo file la data di modifica della sua foto</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Senza perdita</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Primo</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG XL da JPEG</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG XL da JPEG:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>Come un JPEG alla sua dimensione diventa JPEG XL</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>Dimensioni icona</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>Dimensioni icona:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>Le dimensioni delle immagini di un&apos;icona, come 16,32,256; vuoto per una</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>Le dimensioni icona devono essere da 1 a 256, separate da virgole!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Fotogrammi</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Fotogrammi:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>Quali fotogrammi mantiene una GIF o WebP animata</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>Non aggiunto all’elenco foto:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... e altri %1</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>Aggiunta delle foto…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>Aggiunta delle foto…
%1 trovate in %2 cartelle
%3</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoListModel</name>
    <message>
        <source>Photo</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Dimensioni in pixel</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Dimensione file</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 pixel, %2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>Impossibile leggere la foto: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>Impossibile ridimensionare: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>Formato di file non supportato: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>Impossibile scrivere: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>1 file scritto</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>%n file scritto</numerusform>
            <numerusform>%n file scritti</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>1 problema</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>%n problema</numerusform>
            <numerusform>%n problemi</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>1 foto non trovata</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>%n foto non trovata</numerusform>
            <numerusform>%n foto non trovate</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>Niente da ridimensionare: l’elenco foto o l’elenco dimensioni è vuoto</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>nessun problema</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>interrotto dopo %1 coppie su %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::StartFiles</name>
    <message>
        <source>%1: no such file</source>
        <translation>%1: file inesistente</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>Una riga per ogni file scritto (in blu) e per ogni problema incontrato (in rosso) nell’ultima esecuzione</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Scritto</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problema</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Aggiungi foto</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>Aggiunge all’elenco foto i file scelti in una finestra di dialogo</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>Elimina foto</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>Rimuove le foto selezionate dall’elenco foto</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Su</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>Sposta le foto in su</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>Sposta le foto selezionate in su di una riga</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Giù</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>Sposta le foto in giù</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>Sposta le foto selezionate in giù di una riga</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Svuota</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>Svuota l’elenco foto</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>Rimuove tutte le foto dall’elenco foto</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>Carica elenco foto</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>Aggiunge all’elenco foto le foto di un file di elenco foto</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>Salva elenco foto</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>Scrive l’elenco foto in un file di elenco foto</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>Aggiungi una dimensione</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>Aggiunge una dimensione all’elenco dimensioni tramite la finestra «Impostazioni dimensione»</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>Modifica la dimensione</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>Modifica la dimensione selezionata nella finestra «Impostazioni dimensione»</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>Elimina la dimensione</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>Rimuove la dimensione selezionata dall’elenco dimensioni</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>Sposta la dimensione in su</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>Sposta la dimensione selezionata in su di una riga</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>Sposta la dimensione in giù</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>Sposta la dimensione selezionata in giù di una riga</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>Svuota l’elenco dimensioni</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>Rimuove tutte le dimensioni dall’elenco dimensioni</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>Carica elenco dimensioni</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>Aggiunge all’elenco dimensioni le dimensioni di un file di elenco dimensioni</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>Salva elenco dimensioni</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>Scrive l’elenco dimensioni in un file di elenco dimensioni</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>&amp;Aggiungi foto</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>Aggiungi &amp;cartella…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>&amp;Mantieni struttura cartelle</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>Aggiungi &amp;dimensione</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Esci</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Informazioni</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>&amp;Elimina foto</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Aggiungi</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifica</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Elimina</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>&amp;Elenco foto</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>Trascina qui foto o cartelle</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>Elenco foto</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>Le foto da ridimensionare, nell’ordine in cui vengono elaborate. Trascina qui foto o cartelle; trascina le righe per riordinarle. Canc rimuove le foto selezionate.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>Quante foto contiene l’elenco foto</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>Anteprima foto</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>L’ultima foto selezionata nell’elenco foto</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>Elenco &amp;dimensioni</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>Aggiungi una dimensione con «Aggiungi» o scegli un preset</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>Elenco dimensioni</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>Le dimensioni a cui viene ridimensionata ogni foto, un file ciascuna. Fai doppio clic su una dimensione per modificarla; Canc rimuove la dimensione selezionata.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Ridimensiona</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>Ridimensiona ogni foto a ogni dimensione (Ctrl+R o F5); durante un’esecuzione, la interrompe dopo la foto in corso (Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Registro attività</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>Coppie foto-dimensione completate, sul totale</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>La foto in lavorazione; dopo un’esecuzione, il suo esito a parole</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>Nessuna foto</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 foto</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>%n foto</numerusform>
            <numerusform>%n foto</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>Tutte le immagini</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Aggiungi cartella</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Caricamento…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Fatto!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Apri cartella</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Interrompi</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
Ultima riga: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>È in corso un ridimensionamento. Interromperlo dopo la foto in corso e chiudere?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>Anteprima del risultato</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>La foto in anteprima come la scrive la dimensione selezionata dell’elenco dimensioni</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>Le dimensioni in pixel e la dimensione del file del risultato</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Confronta</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>Confronta con la foto</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>Finché è premuto, mostra la foto alla scala del risultato al posto del risultato</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>Seleziona una dimensione per vederne il risultato</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>Risultato: %1 × %2 pixel, %3 (%4 byte)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>Nessun file: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>&amp;Riprendi l'ultima esecuzione</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>&amp;Annulla l'ultima esecuzione…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>il file</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>i %1 file</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>Annullare l'ultima esecuzione? Rimuove %1 di quell'esecuzione, ciascuno solo se non è cambiato.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>1 file rimosso.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>%1 file rimossi.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>Conservati, perché modificati dopo l'esecuzione:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Chiude la finestra «Informazioni»</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Logo di Pixtrel</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>Il logo del programma</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>Apre la pagina del prodotto nel browser</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>Apre la pagina di supporto nel browser</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>Scrive un’e-mail all’indirizzo di supporto</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versione: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Gli sviluppatori di Pixtrel</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>Informazioni: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>Supporto: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>Impostazioni dimensione</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>Scrive ogni foto alla sua dimensione; Larghezza e Altezza non sono usate</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>La larghezza della nuova immagine in pixel; in modalità Percentuale, la percentuale</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>L’altezza della nuova immagine in pixel</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>Mantiene le proporzioni della foto entro larghezza e altezza</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>Scrive ogni nuovo file nella cartella della sua foto</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>La cartella in cui vengono scritti i nuovi file</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>Sceglie la cartella di salvataggio in una finestra di dialogo</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>Scrive ogni nuovo file nel formato della sua foto</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>Il formato dei nuovi file</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>Controlla la voce e chiude la finestra confermandola</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>Chiude la finestra e lascia la voce com’era</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> Stessa dimensione della foto originale</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Larghezza:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Altezza:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Mantieni proporzioni</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> Salva nella cartella della foto originale</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Percorso:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Scegli</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Stesso formato di file della foto originale</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>La larghezza non è un numero intero valido!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>La percentuale deve essere maggiore di 0!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>La larghezza deve essere maggiore di 0!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>L’altezza non è un numero intero valido!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>L’altezza deve essere maggiore di 0!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>Nessun percorso di salvataggio!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>Nessun formato di file!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>Scegli il percorso di salvataggio</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>e</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>File inesistente</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>Errore sconosciuto</translation>
    </message>
</context>
</TS>
