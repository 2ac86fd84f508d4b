<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>Ancho</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Alto</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>Mismo tamaño que la foto original</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Mantener la relación de aspecto</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>Guardar en la carpeta de la foto original</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Carpeta de destino</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Mismo formato de archivo que la foto original</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Formato de archivo</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>Remuestreo</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modo</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Solo reducir</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Calidad</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Fondo</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadatos</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>Calidad y tamaño</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Más cercano</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Suave</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Lienzo</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Rellenar</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Porcentaje</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>Conservar sin ubicación</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Remuestreo:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>Cómo se muestrean los píxeles de la foto: píxel más cercano o suave</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>Cómo se coloca la foto en el tamaño: sobre un lienzo, ajustada, rellenando o por porcentaje</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Solo reducir, nunca ampliar</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>Deja a su tamaño una foto más pequeña que el tamaño</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Calidad:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>La calidad de los archivos {formats taking quality}, de 1 a 100; los demás formatos no la usan.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>¡La calidad debe estar entre 1 y 100!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Fondo:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>El color alrededor de la foto en el lienzo, como #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>¡El fondo debe ser #RRGGBB!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Conservar:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>Lo que el archivo nuevo conserva del EXIF (fecha, cámara, exposición), el perfil de color y el XMP de la foto. Los archivos {formats keeping metadata} los conservan; los archivos {formats keeping no metadata} no conservan nada.
«Conservar sin ubicación» omite dónde se tomó la foto y qué lugar muestra (posición GPS, coordenadas, nombres de lugares).</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>Conservar fechas</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>Conservar la fecha de modificación de la foto</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>Da a cada archivo nuevo la fecha de modificación de su foto</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Sin pérdida</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Píxeles</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Primero</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG XL desde JPEG</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG XL desde JPEG:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>Cómo un JPEG en su tamaño pasa a JPEG XL</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>Tamaños de icono</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>Tamaños de icono:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>Los tamaños de las imágenes de un icono, como 16,32,256; vacío para una</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>¡Los tamaños de icono deben ser de 1 a 256, separados por comas!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Fotogramas</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Fotogramas:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>Qué fotogramas conserva un GIF o WebP animado</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>No se añadió a la lista de fotos:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... y %1 más</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>Añadiendo fotos…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>Añadiendo fotos…
%1 encontradas en %2 carpetas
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
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Tamaño en píxeles</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Tamaño del archivo</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 píxeles, %2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>No se puede leer la foto: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>No se puede redimensionar: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>Formato de archivo no admitido: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>No se puede escribir: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>1 archivo escrito</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>%n archivo escrito</numerusform>
            <numerusform>%n archivos escritos</numerusform>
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
            <numerusform>%n problemas</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>1 foto no encontrada</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>%n foto no encontrada</numerusform>
            <numerusform>%n fotos no encontradas</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>Nada que redimensionar: la lista de fotos o la lista de tamaños está vacía</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>ningún problema</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>detenido tras %1 de %2 pares</translation>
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
        <translation>%1: no existe el archivo</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>Una línea por cada archivo escrito (en azul) y cada problema encontrado (en rojo) en la última ejecución</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Escrito</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problema</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Añadir fotos</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>Añade a la lista de fotos los archivos elegidos en un diálogo</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>Eliminar fotos</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>Quita las fotos seleccionadas de la lista de fotos</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Subir</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>Subir las fotos</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>Sube una fila las fotos seleccionadas</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Bajar</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>Bajar las fotos</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>Baja una fila las fotos seleccionadas</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vaciar</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>Vaciar la lista de fotos</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>Quita todas las fotos de la lista de fotos</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>Cargar lista de fotos</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>Añade a la lista de fotos las fotos de un archivo de lista de fotos</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>Guardar lista de fotos</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>Escribe la lista de fotos en un archivo de lista de fotos</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>Añadir un tamaño</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>Añade un tamaño a la lista de tamaños mediante el diálogo «Configuración de tamaño»</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>Editar el tamaño</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>Cambia el tamaño seleccionado en el diálogo «Configuración de tamaño»</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>Eliminar el tamaño</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>Quita el tamaño seleccionado de la lista de tamaños</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>Subir el tamaño</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>Sube una fila el tamaño seleccionado</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>Bajar el tamaño</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>Baja una fila el tamaño seleccionado</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>Vaciar la lista de tamaños</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>Quita todos los tamaños de la lista de tamaños</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>Cargar lista de tamaños</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>Añade a la lista de tamaños los tamaños de un archivo de lista de tamaños</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>Guardar lista de tamaños</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>Escribe la lista de tamaños en un archivo de lista de tamaños</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>&amp;Añadir foto</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>Añadir &amp;carpeta…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>&amp;Mantener árbol de carpetas</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>Añadir &amp;tamaño</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Acerca &amp;de</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>&amp;Eliminar foto</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Añadir</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>E&amp;liminar</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>Lista de &amp;fotos</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>Suelte aquí fotos o carpetas</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>Lista de fotos</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>Las fotos que se redimensionan, en el orden en que se procesan. Suelte aquí fotos o carpetas; arrastre las filas para reordenarlas. Supr quita las fotos seleccionadas.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>Cuántas fotos contiene la lista de fotos</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>Vista previa de la foto</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>La última foto pulsada en la lista de fotos</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>&amp;Lista de tamaños</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>Añada un tamaño con «Añadir» o elija un ajuste predefinido</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>Lista de tamaños</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>Los tamaños a los que se redimensiona cada foto, un archivo por tamaño. Haga doble clic en un tamaño para editarlo; Supr quita el tamaño seleccionado.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Redimensionar</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>Redimensiona cada foto a cada tamaño (Ctrl+R o F5); durante una ejecución, la detiene tras la foto en curso (Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Registro de actividad</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>Pares de foto y tamaño hechos, del total</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>La foto en curso; tras una ejecución, su resultado en palabras</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>Ninguna foto</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 foto</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>%n foto</numerusform>
            <numerusform>%n fotos</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>Todas las imágenes</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Añadir carpeta</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>¡Hecho!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Abrir carpeta</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
Última línea: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>Hay un redimensionado en curso. ¿Detenerlo tras la foto en curso y cerrar?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>Vista previa del resultado</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>La foto en vista previa tal como la escribe el tamaño seleccionado de la lista de tamaños</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>El tamaño en píxeles y el tamaño del archivo del resultado</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Comparar</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>Comparar con la foto</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>Mientras está pulsado, muestra la foto a la escala del resultado en lugar del resultado</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>Seleccione un tamaño para ver su resultado</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>Resultado: %1 × %2 píxeles, %3 (%4 bytes)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>Ningún archivo: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>&amp;Reanudar la última ejecución</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>&amp;Deshacer la última ejecución…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>el archivo</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>los %1 archivos</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>¿Deshacer la última ejecución? Esto elimina %1 de esa ejecución, cada uno solo si no ha cambiado.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>1 archivo eliminado.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>%1 archivos eliminados.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>Conservados, porque cambiaron desde la ejecución:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Cierra el cuadro «Acerca de»</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Logotipo de Pixtrel</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>El logotipo del programa</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>Abre la página del producto en el navegador</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>Abre la página de soporte en el navegador</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>Escribe un correo a la dirección de soporte</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versión: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Los desarrolladores de Pixtrel</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>Acerca de: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>Soporte: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>Configuración de tamaño</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>Escribe cada foto a su propio tamaño; no se usan Ancho ni Alto</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>El ancho de la nueva imagen en píxeles; en el modo Porcentaje, el porcentaje</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>El alto de la nueva imagen en píxeles</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>Mantiene las proporciones de la foto dentro del ancho y el alto</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>Escribe cada archivo nuevo en la carpeta de su foto</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>La carpeta donde se escriben los archivos nuevos</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>Elige la carpeta de destino en un diálogo de carpetas</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>Escribe cada archivo nuevo en el formato de su foto</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>El formato de los archivos nuevos</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>Comprueba la entrada y cierra el diálogo con ella</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>Cierra el diálogo y deja la entrada como estaba</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> Mismo tamaño que la foto original</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Ancho:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Alto:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Mantener la relación de aspecto</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> Guardar en la carpeta de la foto original</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Carpeta:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Mismo formato de archivo que la foto original</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>¡El ancho no es un número entero válido!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>¡El porcentaje debe ser mayor que 0!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>¡El ancho debe ser mayor que 0!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>¡El alto no es un número entero válido!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>¡El alto debe ser mayor que 0!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>¡No hay carpeta de destino!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>¡No hay formato de archivo!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>Elegir la carpeta de destino</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>y</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>No existe el archivo</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
</context>
</TS>
