<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>Szerokość</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Wysokość</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>Taki sam rozmiar jak oryginalne zdjęcie</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Zachowaj proporcje</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>Zapisz w folderze oryginalnego zdjęcia</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Ścieżka zapisu</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Taki sam format pliku jak oryginalne zdjęcie</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Format pliku</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>Próbkowanie</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Tryb</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Tylko zmniejszaj</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Jakość</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Tło</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadane</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>Jakość i rozmiar</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Najbliższy</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Wygładzony</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Płótno</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Dopasuj</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Wypełnij</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Procent</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Brak</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Zachowaj</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>Zachowaj bez lokalizacji</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Próbkowanie:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>Sposób próbkowania pikseli zdjęcia: najbliższy piksel lub wygładzanie</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Tryb:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>Sposób umieszczenia zdjęcia w rozmiarze: na płótnie, dopasowane, wypełniające lub procentowo</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Tylko zmniejszaj, nigdy nie powiększaj</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>Pozostawia zdjęcie mniejsze niż rozmiar w jego własnym rozmiarze</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Jakość:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>Jakość plików {formats taking quality}, od 1 do 100; pozostałe formaty jej nie mają.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>Jakość musi wynosić od 1 do 100!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Tło:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>Kolor wokół zdjęcia na płótnie, jako #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>Tło musi mieć postać #RRGGBB!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Zachowaj:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>Co nowy plik zachowuje z danych EXIF (data, aparat, ekspozycja), profilu kolorów i XMP zdjęcia. Pliki {formats keeping metadata} je zachowują; pliki {formats keeping no metadata} nie zachowują niczego.
„Zachowaj bez lokalizacji” pomija, gdzie zrobiono zdjęcie i jakie miejsce przedstawia (pozycja GPS, współrzędne, nazwy miejsc).</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>Zachowaj daty</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>Zachowaj czas modyfikacji zdjęcia</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>Nadaje każdemu nowemu plikowi czas modyfikacji jego zdjęcia</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Bezstratnie</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Piksele</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Pierwsza</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Wszystkie</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG XL z JPEG</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG XL z JPEG:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>Jak JPEG w swoim rozmiarze staje się JPEG XL</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>Rozmiary ikony</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>Rozmiary ikony:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>Rozmiary obrazów ikony, np. 16,32,256; puste dla jednego</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>Rozmiary ikony muszą wynosić od 1 do 256, rozdzielone przecinkami!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Klatki</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Klatki:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>Które klatki zachowuje animowany GIF lub WebP</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>Nie dodano do listy zdjęć:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... i %1 więcej</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>Dodawanie zdjęć…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>Dodawanie zdjęć…
znalezione: %1, folderów: %2
%3</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoListModel</name>
    <message>
        <source>Photo</source>
        <translation>Zdjęcie</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Ścieżka</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Rozmiar w pikselach</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Rozmiar pliku</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 pikseli, %2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 B</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>Nie można odczytać zdjęcia: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>Nie można zmienić rozmiaru: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>Nieobsługiwany format pliku: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>Nie można zapisać: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>zapisano 1 plik</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>zapisano %n plik</numerusform>
            <numerusform>zapisano %n pliki</numerusform>
            <numerusform>zapisano %n plików</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>1 problem</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>%n problem</numerusform>
            <numerusform>%n problemy</numerusform>
            <numerusform>%n problemów</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>nie znaleziono 1 zdjęcia</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>nie znaleziono %n zdjęcia</numerusform>
            <numerusform>nie znaleziono %n zdjęć</numerusform>
            <numerusform>nie znaleziono %n zdjęć</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>Nie ma czego zmieniać: lista zdjęć lub lista rozmiarów jest pusta</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>bez problemów</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>zatrzymano po %1 z %2 par</translation>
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
        <translation>%1: nie ma takiego pliku</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>Jeden wiersz na każdy zapisany plik (niebieski) i każdy napotkany problem (czerwony) w ostatnim przebiegu</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Zapisano</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Dodaj</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Dodaj zdjęcia</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>Dodaje do listy zdjęć pliki wybrane w oknie dialogowym</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>Usuń zdjęcia</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>Usuwa zaznaczone zdjęcia z listy zdjęć</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>W górę</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>Przesuń zdjęcia w górę</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>Przesuwa zaznaczone zdjęcia o jeden wiersz w górę</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>W dół</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>Przesuń zdjęcia w dół</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>Przesuwa zaznaczone zdjęcia o jeden wiersz w dół</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Wyczyść</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>Wyczyść listę zdjęć</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>Usuwa wszystkie zdjęcia z listy zdjęć</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>Wczytaj listę zdjęć</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>Dodaje do listy zdjęć zdjęcia z pliku listy zdjęć</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>Zapisz listę zdjęć</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>Zapisuje listę zdjęć do pliku listy zdjęć</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>Dodaj rozmiar</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>Dodaje rozmiar do listy rozmiarów w oknie „Ustawienia rozmiaru”</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edytuj</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>Edytuj rozmiar</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>Zmienia zaznaczony rozmiar w oknie „Ustawienia rozmiaru”</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>Usuń rozmiar</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>Usuwa zaznaczony rozmiar z listy rozmiarów</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>Przesuń rozmiar w górę</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>Przesuwa zaznaczony rozmiar o jeden wiersz w górę</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>Przesuń rozmiar w dół</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>Przesuwa zaznaczony rozmiar o jeden wiersz w dół</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>Wyczyść listę rozmiarów</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>Usuwa wszystkie rozmiary z listy rozmiarów</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>Wczytaj listę rozmiarów</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>Dodaje do listy rozmiarów rozmiary z pliku listy rozmiarów</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>Zapisz listę rozmiarów</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>Zapisuje listę rozmiarów do pliku listy rozmiarów</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Plik</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>&amp;Dodaj zdjęcie</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>Dodaj &amp;folder…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>&amp;Zachowaj strukturę folderów</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>Dodaj &amp;rozmiar</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Za&amp;kończ</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;O programie</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>&amp;Usuń zdjęcie</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Dodaj</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edytuj</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Usuń</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>Lista &amp;zdjęć</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>Upuść tutaj zdjęcia lub foldery</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>Lista zdjęć</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>Zdjęcia do zmiany rozmiaru w kolejności przetwarzania. Upuść tutaj zdjęcia lub foldery; przeciągnij wiersze, aby zmienić kolejność. Delete usuwa zaznaczone zdjęcia.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>Liczba zdjęć na liście zdjęć</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>Podgląd zdjęcia</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>Zdjęcie kliknięte ostatnio na liście zdjęć</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>&amp;Lista rozmiarów</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>Dodaj rozmiar przyciskiem „Dodaj” lub wybierz ustawienie wstępne</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>Lista rozmiarów</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>Rozmiary, do których zmieniane jest każde zdjęcie, po jednym pliku. Kliknij dwukrotnie rozmiar, aby go edytować; Delete usuwa zaznaczony rozmiar.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Zmień rozmiar</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>Zmienia rozmiar każdego zdjęcia na każdy rozmiar (Ctrl+R lub F5); w trakcie przebiegu zatrzymuje go po bieżącym zdjęciu (Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Dziennik działań</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>Wykonane pary zdjęcie–rozmiar spośród wszystkich</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>Zdjęcie w trakcie zmiany; po przebiegu jego wynik słowami</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>Brak zdjęć</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 zdjęcie</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>%n zdjęcie</numerusform>
            <numerusform>%n zdjęcia</numerusform>
            <numerusform>%n zdjęć</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>Wszystkie</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>Wszystkie obrazy</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Dodaj folder</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Wczytywanie…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Gotowe!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Otwórz folder</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Zatrzymaj</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
Ostatni wiersz: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>Trwa zmiana rozmiaru. Zatrzymać ją po bieżącym zdjęciu i zamknąć?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>Podgląd wyniku</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>Zdjęcie z podglądu tak, jak zapisze je zaznaczony rozmiar z listy rozmiarów</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>Rozmiar w pikselach i rozmiar pliku wyniku</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Porównaj</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>Porównaj ze zdjęciem</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>Gdy wciśnięty, pokazuje zdjęcie w skali wyniku zamiast wyniku</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>Zaznacz rozmiar, aby zobaczyć wynik</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>Wynik: %1 × %2 pikseli, %3 (%4 B)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>Brak pliku: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>&amp;Wznów ostatnie uruchomienie</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>&amp;Cofnij ostatnie uruchomienie…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>plik</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>pliki (%1)</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>Cofnąć ostatnie uruchomienie? Usuwa to: %1 – każdy plik tylko wtedy, gdy się nie zmienił.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>Usunięto 1 plik.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>Usunięto pliki: %1.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>Zachowane, bo zmieniły się od uruchomienia:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Zamyka okno „O programie”</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Logo Pixtrel</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>Logo programu</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>Otwiera stronę produktu w przeglądarce</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>Otwiera stronę pomocy technicznej w przeglądarce</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>Pisze wiadomość na adres pomocy technicznej</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Wersja: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Twórcy programu Pixtrel</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>O programie: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>Pomoc: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>Ustawienia rozmiaru</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>Zapisuje każde zdjęcie w jego własnym rozmiarze; szerokość i wysokość nie są używane</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>Szerokość nowego obrazu w pikselach; w trybie Procent wartość procentowa</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>Wysokość nowego obrazu w pikselach</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>Zachowuje proporcje zdjęcia w obrębie szerokości i wysokości</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>Zapisuje każdy nowy plik w folderze jego zdjęcia</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>Folder, do którego zapisywane są nowe pliki</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>Wybiera folder zapisu w oknie wyboru folderu</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>Zapisuje każdy nowy plik w formacie jego zdjęcia</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>Format nowych plików</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>Sprawdza wpis i zamyka okno, zachowując go</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>Zamyka okno i pozostawia wpis bez zmian</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> Taki sam rozmiar jak oryginalne zdjęcie</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Szerokość:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Wysokość:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Zachowaj proporcje</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> Zapisz w folderze oryginalnego zdjęcia</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Ścieżka zapisu:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Wybierz</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Taki sam format pliku jak oryginalne zdjęcie</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>Format pliku:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>Szerokość nie jest poprawną liczbą całkowitą!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>Wartość procentowa musi być większa od 0!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>Szerokość musi być większa od 0!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>Wysokość nie jest poprawną liczbą całkowitą!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>Wysokość musi być większa od 0!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>Nie podano ścieżki zapisu!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>Nie wybrano formatu pliku!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>Wybierz ścieżkę zapisu</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>i</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>Nie ma takiego pliku</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>Nieznany błąd</translation>
    </message>
</context>
</TS>
