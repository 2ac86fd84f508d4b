<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>Gleiche Größe wie das Originalfoto</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Seitenverhältnis beibehalten</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>Im Ordner des Originalfotos speichern</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Gleiches Dateiformat wie das Originalfoto</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Dateiformat</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>Abtastung</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Nur verkleinern</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadaten</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>Qualität und Größe</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Nächstes Pixel</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Weich</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Leinwand</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Füllen</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>Ohne Standort behalten</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Abtastung:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>Wie die Pixel des Fotos abgetastet werden: nächstes Pixel oder weich</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>Wie das Foto in die Größe gesetzt wird: auf eine Leinwand, eingepasst, füllend oder prozentual</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Nur verkleinern, nie vergrößern</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>Lässt ein Foto, das kleiner als die Größe ist, in seiner eigenen Größe</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>Die Qualität von {formats taking quality}-Dateien, von 1 bis 100; die anderen Formate haben keine.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>Die Qualität muss zwischen 1 und 100 liegen!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Hintergrund:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>Die Farbe um das Foto auf der Leinwand, als #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>Der Hintergrund muss #RRGGBB sein!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Behalten:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>Was die neue Datei von EXIF (Datum, Kamera, Belichtung), Farbprofil und XMP des Fotos behält. {formats keeping metadata}-Dateien behalten sie; {formats keeping no metadata}-Dateien behalten nichts.
„Ohne Standort behalten“ lässt weg, wo das Foto aufgenommen wurde und welchen Ort es zeigt (GPS-Position, Koordinaten, Ortsnamen).</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>Datum behalten</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>Änderungszeit des Fotos behalten</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>Gibt jeder neuen Datei die Änderungszeit ihres Fotos</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Verlustfrei</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Erstes</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG XL aus JPEG</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG XL aus JPEG:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>Wie ein JPEG in seiner Größe zu JPEG XL wird</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>Symbolgrößen</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>Symbolgrößen:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>Die Größen der Bilder eines Symbols, wie 16,32,256; leer für eines</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>Symbolgrößen müssen 1 bis 256 sein, durch Kommas getrennt!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Einzelbilder</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Einzelbilder:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>Welche Einzelbilder ein animiertes GIF oder WebP behält</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>Nicht zur Fotoliste hinzugefügt:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... und %1 weitere</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>Fotos werden hinzugefügt…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>Fotos werden hinzugefügt…
%1 gefunden in %2 Ordnern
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
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Pixelmaße</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 Pixel, %2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>Foto nicht lesbar: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>Größe nicht änderbar: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>Nicht unterstütztes Dateiformat: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>Nicht schreibbar: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>1 Datei geschrieben</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>%n Datei geschrieben</numerusform>
            <numerusform>%n Dateien geschrieben</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>1 Problem</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>%n Problem</numerusform>
            <numerusform>%n Probleme</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>1 Foto nicht gefunden</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>%n Foto nicht gefunden</numerusform>
            <numerusform>%n Fotos nicht gefunden</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>Nichts zu tun: Die Fotoliste oder die Größenliste ist leer</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>keine Probleme</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>nach %1 von %2 Paaren angehalten</translation>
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
        <translation>%1: Datei nicht vorhanden</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>Eine Zeile für jede geschriebene Datei (blau) und jedes Problem (rot) des letzten Laufs</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Geschrieben</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Fotos hinzufügen</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>Fügt in einem Dialog gewählte Fotodateien zur Fotoliste hinzu</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>Fotos entfernen</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>Entfernt die gewählten Fotos aus der Fotoliste</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>Fotos nach oben verschieben</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>Verschiebt die gewählten Fotos um eine Zeile nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>Fotos nach unten verschieben</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>Verschiebt die gewählten Fotos um eine Zeile nach unten</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>Fotoliste leeren</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>Entfernt alle Fotos aus der Fotoliste</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>Fotoliste laden</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>Fügt die Fotos einer Fotolisten-Datei zur Fotoliste hinzu</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>Fotoliste speichern</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>Schreibt die Fotoliste in eine Fotolisten-Datei</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>Größe hinzufügen</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>Fügt über den Dialog „Größe einstellen“ eine Größe zur Größenliste hinzu</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>Größe bearbeiten</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>Ändert die gewählte Größe im Dialog „Größe einstellen“</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>Größe entfernen</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>Entfernt die gewählte Größe aus der Größenliste</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>Größe nach oben verschieben</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>Verschiebt die gewählte Größe um eine Zeile nach oben</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>Größe nach unten verschieben</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>Verschiebt die gewählte Größe um eine Zeile nach unten</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>Größenliste leeren</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>Entfernt alle Größen aus der Größenliste</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>Größenliste laden</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>Fügt die Größen einer Größenlisten-Datei zur Größenliste hinzu</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>Größenliste speichern</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>Schreibt die Größenliste in eine Größenlisten-Datei</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>Foto &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>&amp;Ordner hinzufügen…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>Ordner&amp;struktur beibehalten</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>&amp;Größe hinzufügen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>Foto &amp;entfernen</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>&amp;Fotoliste</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>Fotos oder Ordner hierher ziehen</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>Fotoliste</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>Die Fotos, deren Größe geändert wird, in der Reihenfolge der Bearbeitung. Fotos oder Ordner hierher ziehen; Zeilen ziehen, um sie umzuordnen. Entf entfernt die gewählten Fotos.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>Wie viele Fotos die Fotoliste enthält</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>Fotovorschau</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>Das zuletzt in der Fotoliste angeklickte Foto</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>Größen&amp;liste</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>Eine Größe mit „Hinzufügen“ anlegen oder eine Vorlage wählen</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>Größenliste</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>Die Größen, in denen jedes Foto geschrieben wird, je eine Datei. Doppelklick auf eine Größe bearbeitet sie; Entf entfernt die gewählte Größe.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>Schreibt jedes Foto in jeder Größe (Strg+R oder F5); während eines Laufs hält es ihn nach dem aktuellen Foto an (Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>Erledigte Paare aus Foto und Größe, von allen</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>Das Foto in Arbeit; nach einem Lauf dessen Ergebnis in Worten</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>Keine Fotos</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 Foto</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>%n Foto</numerusform>
            <numerusform>%n Fotos</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>Alle Bilder</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Wird geladen…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Fertig!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
Letzte Zeile: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>Ein Lauf ist im Gange. Nach dem aktuellen Foto anhalten und schließen?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>Ergebnisvorschau</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>Das Vorschaufoto, wie die gewählte Größe der Größenliste es schreibt</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>Pixelmaße und Dateigröße des Ergebnisses</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Vergleichen</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>Mit dem Foto vergleichen</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>Zeigt, solange gedrückt, statt des Ergebnisses das Foto im Maßstab des Ergebnisses</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>Eine Größe wählen, um ihr Ergebnis zu sehen</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>Ergebnis: %1 × %2 Pixel, %3 (%4 Byte)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>Keine Datei: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>Letzten Lauf &amp;fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>Letzten Lauf &amp;rückgängig machen…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>die Datei</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>die %1 Dateien</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>Den letzten Lauf rückgängig machen? Dies entfernt %1, die er geschrieben hat, jede nur, solange sie unverändert ist.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>1 Datei entfernt.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>%1 Dateien entfernt.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>Behalten, da seit dem Lauf geändert:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Schließt das Fenster „Über“</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Pixtrel-Logo</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>Das Logo des Programms</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>Öffnet die Produktseite im Webbrowser</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>Öffnet die Support-Seite im Webbrowser</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>Schreibt eine E-Mail an die Support-Adresse</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Die Pixtrel-Entwickler</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>Über: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>Support: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>Größe einstellen</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>Schreibt jedes Foto in seiner eigenen Größe; Breite und Höhe werden nicht verwendet</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>Die Breite des neuen Bildes in Pixeln; im Modus „Prozent“ der Prozentsatz</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>Die Höhe des neuen Bildes in Pixeln</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>Behält die Proportionen des Fotos innerhalb von Breite und Höhe bei</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>Schreibt jede neue Datei in den Ordner ihres Fotos</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>Der Ordner, in den die neuen Dateien geschrieben werden</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>Wählt den Speicherordner in einem Ordnerdialog</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>Schreibt jede neue Datei im Format ihres Fotos</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>Das Format der neuen Dateien</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>Prüft den Eintrag und schließt den Dialog mit ihm</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>Schließt den Dialog und lässt den Eintrag, wie er war</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> Gleiche Größe wie das Originalfoto</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Seitenverhältnis beibehalten</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> Im Ordner des Originalfotos speichern</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Speicherort:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Wählen</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Gleiches Dateiformat wie das Originalfoto</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>Dateiformat:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>Die Breite ist keine gültige ganze Zahl!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>Der Prozentsatz muss größer als 0 sein!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>Die Breite muss größer als 0 sein!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>Die Höhe ist keine gültige ganze Zahl!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>Die Höhe muss größer als 0 sein!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>Kein Speicherort angegeben!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>Kein Dateiformat gewählt!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>Speicherort wählen</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>und</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>Datei nicht vorhanden</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
</TS>
