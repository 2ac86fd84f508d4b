<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Высота</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>Размер как у исходной фотографии</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Сохранять пропорции</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>Сохранять в папку исходной фотографии</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Путь сохранения</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Формат файла как у исходной фотографии</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Формат файла</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>Ресэмплинг</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Только уменьшать</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Качество</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Фон</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Метаданные</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>Качество и размер</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Ближайший</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Сглаженный</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Холст</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Вписать</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Заполнить</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Проценты</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Сохранять</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>Сохранять без местоположения</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Ресэмплинг:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>Как берутся пиксели фотографии: ближайший пиксель или сглаживание</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Режим:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>Как фотография вписывается в размер: на холст, вписать, заполнить или в процентах</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Только уменьшать, не увеличивать</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>Оставляет фотографию меньше размера в её собственном размере</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Качество:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>Качество файлов {formats taking quality}, от 1 до 100; у остальных форматов его нет.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>Качество должно быть от 1 до 100!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Фон:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>Цвет вокруг фотографии на холсте в виде #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>Фон должен быть в виде #RRGGBB!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Сохранять:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>Что новый файл сохраняет из EXIF (дата, камера, экспозиция), цветового профиля и XMP фотографии. Файлы {formats keeping metadata} сохраняют их; файлы {formats keeping no metadata} не сохраняют ничего.
«Сохранять без местоположения» опускает, где сделана фотография и какое место на ней (GPS-позиция, координаты, названия мест).</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>Сохранять даты</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>Сохранять время изменения фотографии</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>Присваивает каждому новому файлу время изменения его фотографии</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Без потерь</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Пиксели</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Первый</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG XL из JPEG</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG XL из JPEG:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>Как JPEG в своём размере становится JPEG XL</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>Размеры значка</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>Размеры значка:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>Размеры изображений значка, например 16,32,256; пусто — одно</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>Размеры значка должны быть от 1 до 256, через запятую!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Кадры</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Кадры:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>Какие кадры сохраняет анимированный GIF или WebP</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>Не добавлено в список фотографий:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... и ещё %1</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>Добавление фотографий…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>Добавление фотографий…
найдено: %1, папок: %2
%3</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoListModel</name>
    <message>
        <source>Photo</source>
        <translation>Фото</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Размер в пикселях</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Размер файла</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 пикселей, %2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Б</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>Не удаётся прочитать фотографию: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>Не удаётся изменить размер: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>Неподдерживаемый формат файла: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>Не удаётся записать: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>записан 1 файл</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>записан %n файл</numerusform>
            <numerusform>записано %n файла</numerusform>
            <numerusform>записано %n файлов</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>1 проблема</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>%n проблема</numerusform>
            <numerusform>%n проблемы</numerusform>
            <numerusform>%n проблем</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>не найдена 1 фотография</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>не найдена %n фотография</numerusform>
            <numerusform>не найдено %n фотографии</numerusform>
            <numerusform>не найдено %n фотографий</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>Нечего обрабатывать: список фотографий или список размеров пуст</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>без проблем</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>остановлено после %1 из %2 пар</translation>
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
        <translation>%1: нет такого файла</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>По строке на каждый записанный файл (синим) и каждую проблему (красным) последнего запуска</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Записано</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Проблема</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Добавить фотографии</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>Добавляет в список фотографий файлы, выбранные в диалоге</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>Удалить фотографии</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>Убирает выбранные фотографии из списка</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>Переместить фотографии вверх</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>Перемещает выбранные фотографии на строку вверх</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>Переместить фотографии вниз</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>Перемещает выбранные фотографии на строку вниз</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>Очистить список фотографий</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>Убирает все фотографии из списка</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>Загрузить список фотографий</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>Добавляет в список фотографии из файла списка фотографий</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>Сохранить список фотографий</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>Записывает список фотографий в файл</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>Добавить размер</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>Добавляет размер в список через диалог «Настройка размера»</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>Изменить размер в списке</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>Изменяет выбранный размер в диалоге «Настройка размера»</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>Удалить размер</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>Убирает выбранный размер из списка размеров</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>Переместить размер вверх</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>Перемещает выбранный размер на строку вверх</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>Переместить размер вниз</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>Перемещает выбранный размер на строку вниз</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>Очистить список размеров</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>Убирает все размеры из списка размеров</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>Загрузить список размеров</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>Добавляет в список размеры из файла списка размеров</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>Сохранить список размеров</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>Записывает список размеров в файл</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>&amp;Добавить фотографию</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>Добавить &amp;папку…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>&amp;Сохранять структуру папок</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>Добавить &amp;размер</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>&amp;Удалить фотографию</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Добавить</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Изменить</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>Список фо&amp;тографий</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>Перетащите сюда фотографии или папки</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>Список фотографий</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>Фотографии для изменения размера в порядке обработки. Перетащите сюда фотографии или папки; перетаскивайте строки, чтобы изменить порядок. Delete убирает выбранные фотографии.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>Сколько фотографий в списке</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>Просмотр фотографии</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>Фотография, выбранная последней в списке</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>Список &amp;размеров</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>Добавьте размер кнопкой «Добавить» или выберите предустановку</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>Список размеров</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>Размеры, в которые переводится каждая фотография, по файлу на размер. Дважды щёлкните размер, чтобы изменить его; Delete убирает выбранный размер.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Изменить размер</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>Переводит каждую фотографию в каждый размер (Ctrl+R или F5); во время обработки останавливает её после текущей фотографии (Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Журнал работы</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>Обработано пар «фотография — размер» из всех</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>Обрабатываемая фотография; после запуска — итог словами</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>Нет фотографий</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 фотография</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>%n фотография</numerusform>
            <numerusform>%n фотографии</numerusform>
            <numerusform>%n фотографий</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>Все изображения</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Добавить папку</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Загрузка…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Готово!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
Последняя строка: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>Идёт изменение размера. Остановить его после текущей фотографии и закрыть?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>Просмотр результата</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>Просматриваемая фотография в том виде, в каком её запишет выбранный размер из списка</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>Размер в пикселях и размер файла результата</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Сравнить</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>Сравнить с фотографией</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>Пока кнопка нажата, показывает фотографию в масштабе результата вместо результата</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>Выберите размер, чтобы увидеть результат</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>Результат: %1 × %2 пикселей, %3 (%4 Б)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>Нет файла: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>&amp;Продолжить последний запуск</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>&amp;Отменить последний запуск…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>файл</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>файлы (%1)</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>Отменить последний запуск? Будет удалено: %1 — каждый файл, только если он не изменился.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>Удалён 1 файл.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>Удалено файлов: %1.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>Оставлены, так как изменились после запуска:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Закрывает окно «О программе»</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Логотип Pixtrel</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>Логотип программы</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>Открывает страницу продукта в браузере</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>Открывает страницу поддержки в браузере</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>Пишет письмо на адрес поддержки</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Версия: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>© 2026 Разработчики Pixtrel</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>О программе: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>Поддержка: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>Настройка размера</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>Записывает каждую фотографию в её собственном размере; ширина и высота не используются</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>Ширина нового изображения в пикселях; в режиме «Проценты» — процент</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>Высота нового изображения в пикселях</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>Сохраняет пропорции фотографии в пределах ширины и высоты</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>Записывает каждый новый файл в папку его фотографии</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>Папка, в которую записываются новые файлы</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>Выбирает папку сохранения в диалоге</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>Записывает каждый новый файл в формате его фотографии</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>Формат новых файлов</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>Проверяет запись и закрывает диалог с ней</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>Закрывает диалог, не меняя запись</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> Размер как у исходной фотографии</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Ширина:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Высота:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Сохранять пропорции</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> Сохранять в папку исходной фотографии</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Путь:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Формат файла как у исходной фотографии</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>Формат:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>Ширина — не целое число!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>Процент должен быть больше 0!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>Ширина должна быть больше 0!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>Высота — не целое число!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>Высота должна быть больше 0!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>Не указан путь сохранения!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>Не выбран формат файла!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>Выбор пути сохранения</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>и</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>Нет такого файла</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
</context>
</TS>
