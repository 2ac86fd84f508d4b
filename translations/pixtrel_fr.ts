<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>Largeur</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Hauteur</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>Même taille que la photo d’origine</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Conserver les proportions</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>Enregistrer dans le dossier de la photo d’origine</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Dossier d’enregistrement</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Même format de fichier que la photo d’origine</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Format de fichier</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>Rééchantillonnage</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Réduire seulement</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Arrière-plan</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Métadonnées</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>Qualité et taille</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Plus proche</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Lissé</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Canevas</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajuster</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Remplir</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Pourcentage</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserver</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>Conserver sans le lieu</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Rééchantillonnage :</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>Comment les pixels de la photo sont échantillonnés : pixel le plus proche, ou lissé</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>Comment la photo est placée dans la taille : sur un canevas, ajustée, remplie ou en pourcentage</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Réduire seulement, ne jamais agrandir</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>Laisse à sa taille une photo plus petite que la taille</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualité :</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>La qualité des fichiers {formats taking quality}, de 1 à 100 ; les autres formats n’en ont pas.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>La qualité doit être comprise entre 1 et 100 !</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Arrière-plan :</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>La couleur autour de la photo sur le canevas, au format #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>L’arrière-plan doit être au format #RRGGBB !</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Conserver :</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>Ce que le nouveau fichier conserve des données EXIF (date, appareil, exposition), du profil de couleur et des XMP de la photo. Les fichiers {formats keeping metadata} les conservent ; les fichiers {formats keeping no metadata} ne conservent rien.
« Conserver sans le lieu » omet l’endroit où la photo a été prise et le lieu qu’elle montre (position GPS, coordonnées, noms de lieux).</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>Conserver les dates</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>Conserver la date de modification de la photo</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>Donne à chaque nouveau fichier la date de modification de sa photo</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Sans perte</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Première</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG XL depuis JPEG</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG XL depuis JPEG :</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>Comment un JPEG gardé à sa taille devient JPEG XL</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>Tailles d&apos;icône</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>Tailles d&apos;icône :</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>Les tailles des images d&apos;une icône, comme 16,32,256 ; vide pour une seule</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>Les tailles d&apos;icône doivent être de 1 à 256, séparées par des virgules !</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Images :</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>Les images qu&apos;un GIF ou WebP animé garde</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>Non ajouté à la liste des photos :</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... et %1 de plus</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>Ajout des photos…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>Ajout des photos…
%1 trouvées dans %2 dossiers
%3</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoListModel</name>
    <message>
        <source>Photo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Taille en pixels</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Taille du fichier</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 pixels, %2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>Impossible de lire la photo : %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>Impossible de redimensionner : %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>Format de fichier non pris en charge : %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>Impossible d’écrire : %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>1 fichier écrit</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>%n fichier écrit</numerusform>
            <numerusform>%n fichiers écrits</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>1 problème</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>%n problème</numerusform>
            <numerusform>%n problèmes</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>1 photo introuvable</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>%n photo introuvable</numerusform>
            <numerusform>%n photos introuvables</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>Rien à redimensionner : la liste des photos ou la liste des tailles est vide</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>aucun problème</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>arrêté après %1 paires sur %2</translation>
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
        <translation>%1 : fichier introuvable</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>Une ligne pour chaque fichier écrit (en bleu) et chaque problème rencontré (en rouge) lors de la dernière exécution</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Écrit</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problème</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Ajouter des photos</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>Ajoute à la liste des photos les fichiers choisis dans une boîte de dialogue</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>Supprimer des photos</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>Retire les photos sélectionnées de la liste des photos</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>Monter les photos</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>Monte les photos sélectionnées d’une ligne</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>Descendre les photos</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>Descend les photos sélectionnées d’une ligne</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vider</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>Vider la liste des photos</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>Retire toutes les photos de la liste des photos</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>Charger une liste de photos</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>Ajoute à la liste des photos celles d’un fichier de liste de photos</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>Enregistrer la liste des photos</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>Écrit la liste des photos dans un fichier de liste de photos</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>Ajouter une taille</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>Ajoute une taille à la liste des tailles par la boîte « Réglages de taille »</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>Modifier la taille</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>Modifie la taille sélectionnée dans la boîte « Réglages de taille »</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>Supprimer la taille</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>Retire la taille sélectionnée de la liste des tailles</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>Monter la taille</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>Monte la taille sélectionnée d’une ligne</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>Descendre la taille</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>Descend la taille sélectionnée d’une ligne</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>Vider la liste des tailles</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>Retire toutes les tailles de la liste des tailles</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>Charger une liste de tailles</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>Ajoute à la liste des tailles celles d’un fichier de liste de tailles</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>Enregistrer la liste des tailles</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>Écrit la liste des tailles dans un fichier de liste de tailles</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>&amp;Ajouter une photo</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>Ajouter un &amp;dossier…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>&amp;Conserver l’arborescence</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>Ajouter une &amp;taille</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>&amp;Supprimer la photo</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ajouter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>Liste des p&amp;hotos</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>Déposez ici des photos ou des dossiers</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>Liste des photos</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>Les photos à redimensionner, dans l’ordre de traitement. Déposez ici des photos ou des dossiers ; faites glisser les lignes pour les réordonner. Suppr retire les photos sélectionnées.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>Nombre de photos dans la liste des photos</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>Aperçu de la photo</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>La dernière photo cliquée dans la liste des photos</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>&amp;Liste des tailles</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>Ajoutez une taille avec « Ajouter » ou choisissez un préréglage</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>Liste des tailles</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>Les tailles dans lesquelles chaque photo est écrite, un fichier chacune. Double-cliquez sur une taille pour la modifier ; Suppr retire la taille sélectionnée.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Redimensionner</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>Redimensionne chaque photo à chaque taille (Ctrl+R ou F5) ; pendant une exécution, l’arrête après la photo en cours (Échap)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Journal d’activité</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>Paires photo-taille traitées, sur le total</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>La photo en cours ; après une exécution, son bilan en toutes lettres</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>Aucune photo</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 photo</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>%n photo</numerusform>
            <numerusform>%n photos</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>Toutes les images</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Chargement…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé !</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
Dernière ligne : %2 : %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>Un redimensionnement est en cours. L’arrêter après la photo en cours et fermer ?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>Aperçu du résultat</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>La photo en aperçu telle que l’écrit la taille sélectionnée de la liste des tailles</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>La taille en pixels et la taille du fichier du résultat</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Comparer</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>Comparer avec la photo</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>Tant qu’il est enfoncé, montre la photo à l’échelle du résultat à la place du résultat</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>Sélectionnez une taille pour voir son résultat</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>Résultat : %1 × %2 pixels, %3 (%4 octets)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>Aucun fichier : %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>&amp;Reprendre la dernière exécution</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>&amp;Annuler la dernière exécution…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>le fichier</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>les %1 fichiers</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>Annuler la dernière exécution ? Cela supprime %1 de cette exécution, chacun seulement s'il n'a pas été modifié.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>1 fichier supprimé.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>%1 fichiers supprimés.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>Conservés, car modifiés depuis l'exécution :
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Ferme la boîte « À propos »</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Logo de Pixtrel</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>Le logo du programme</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>Ouvre la page du produit dans le navigateur</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>Ouvre la page d’assistance dans le navigateur</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>Écrit un courriel à l’adresse d’assistance</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version : %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Les développeurs de Pixtrel</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>À propos : %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>Assistance : %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>Réglages de taille</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>Écrit chaque photo à sa propre taille ; Largeur et Hauteur ne servent pas</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>La largeur de la nouvelle image en pixels ; en mode Pourcentage, le pourcentage</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>La hauteur de la nouvelle image en pixels</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>Conserve les proportions de la photo dans la largeur et la hauteur</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>Écrit chaque nouveau fichier dans le dossier de sa photo</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>Le dossier où les nouveaux fichiers sont écrits</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>Choisit le dossier d’enregistrement dans une boîte de dialogue</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>Écrit chaque nouveau fichier au format de sa photo</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>Le format des nouveaux fichiers</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>Vérifie l’entrée et ferme la boîte de dialogue en la gardant</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>Ferme la boîte de dialogue et laisse l’entrée telle quelle</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> Même taille que la photo d’origine</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Largeur :</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Hauteur :</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Conserver les proportions</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> Enregistrer dans le dossier de la photo d’origine</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Dossier :</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Même format de fichier que la photo d’origine</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>Format :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>La largeur n’est pas un entier valide !</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>Le pourcentage doit être supérieur à 0 !</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>La largeur doit être supérieure à 0 !</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>La hauteur n’est pas un entier valide !</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>La hauteur doit être supérieure à 0 !</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>Aucun dossier d’enregistrement !</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>Aucun format de fichier !</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>Choisir le dossier d’enregistrement</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>et</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>Fichier introuvable</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
</context>
</TS>
