<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>Largura</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altura</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>Mesmo tamanho da foto original</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Manter proporção</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>Salvar na pasta da foto original</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Pasta de destino</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Mesmo formato de arquivo da foto original</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Formato de arquivo</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>Reamostragem</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modo</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Só reduzir</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualidade</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Fundo</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadados</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>Qualidade e tamanho</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Mais próximo</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Suave</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>Tela</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Preencher</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Porcentagem</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nenhum</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Manter</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>Manter sem localização</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Reamostragem:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>Como os pixels da foto são amostrados: pixel mais próximo ou suave</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>Como a foto é colocada no tamanho: em uma tela, ajustada, preenchida ou por porcentagem</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Só reduzir, nunca ampliar</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>Mantém no próprio tamanho uma foto menor que o tamanho</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualidade:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>A qualidade dos arquivos {formats taking quality}, de 1 a 100; os outros formatos não a usam.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>A qualidade deve estar entre 1 e 100!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Fundo:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>A cor em volta da foto na tela, como #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>O fundo deve ser #RRGGBB!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Manter:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>O que o arquivo novo mantém do EXIF (data, câmera, exposição), do perfil de cor e do XMP da foto. Arquivos {formats keeping metadata} os mantêm; arquivos {formats keeping no metadata} não mantêm nada.
“Manter sem localização” omite onde a foto foi tirada e que lugar ela mostra (posição GPS, coordenadas, nomes de lugares).</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>Manter datas</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>Manter a data de modificação da foto</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>Dá a cada arquivo novo a data de modificação da sua foto</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Sem perdas</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Primeiro</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG XL de JPEG</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG XL de JPEG:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>Como um JPEG no seu tamanho vira JPEG XL</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>Tamanhos do ícone</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>Tamanhos do ícone:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>Os tamanhos das imagens de um ícone, como 16,32,256; vazio para uma</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>Os tamanhos do ícone devem ser de 1 a 256, separados por vírgulas!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Quadros</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Quadros:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>Quais quadros um GIF ou WebP animado mantém</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>Não adicionado à lista de fotos:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... e mais %1</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>Adicionando fotos…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>Adicionando fotos…
%1 encontradas em %2 pastas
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
        <translation>Caminho</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Tamanho em pixels</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Tamanho do arquivo</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 pixels, %2</translation>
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
        <translation>Não é possível ler a foto: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>Não é possível redimensionar: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>Formato de arquivo não suportado: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>Não é possível gravar: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>1 arquivo gravado</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>%n arquivo gravado</numerusform>
            <numerusform>%n arquivos gravados</numerusform>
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
        <translation>1 foto não encontrada</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>%n foto não encontrada</numerusform>
            <numerusform>%n fotos não encontradas</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>Nada para redimensionar: a lista de fotos ou a lista de tamanhos está vazia</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>nenhum problema</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>interrompido após %1 de %2 pares</translation>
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
        <translation>%1: arquivo inexistente</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>Uma linha para cada arquivo gravado (em azul) e cada problema encontrado (em vermelho) na última execução</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Gravado</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problema</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Adicionar fotos</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>Adiciona à lista de fotos os arquivos escolhidos em uma caixa de diálogo</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>Excluir fotos</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>Remove as fotos selecionadas da lista de fotos</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Subir</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>Mover fotos para cima</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>Move as fotos selecionadas uma linha para cima</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descer</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>Mover fotos para baixo</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>Move as fotos selecionadas uma linha para baixo</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpar</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>Limpar a lista de fotos</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>Remove todas as fotos da lista de fotos</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>Carregar lista de fotos</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>Adiciona à lista de fotos as fotos de um arquivo de lista de fotos</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>Salvar lista de fotos</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>Grava a lista de fotos em um arquivo de lista de fotos</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>Adicionar um tamanho</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>Adiciona um tamanho à lista de tamanhos pela caixa “Configuração de tamanho”</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>Editar o tamanho</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>Altera o tamanho selecionado na caixa “Configuração de tamanho”</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>Excluir o tamanho</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>Remove o tamanho selecionado da lista de tamanhos</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>Mover o tamanho para cima</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>Move o tamanho selecionado uma linha para cima</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>Mover o tamanho para baixo</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>Move o tamanho selecionado uma linha para baixo</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>Limpar a lista de tamanhos</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>Remove todos os tamanhos da lista de tamanhos</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>Carregar lista de tamanhos</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>Adiciona à lista de tamanhos os tamanhos de um arquivo de lista de tamanhos</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>Salvar lista de tamanhos</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>Grava a lista de tamanhos em um arquivo de lista de tamanhos</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Arquivo</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>&amp;Adicionar foto</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>Adicionar &amp;pasta…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>&amp;Manter árvore de pastas</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>Adicionar &amp;tamanho</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Sai&amp;r</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Sobre</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>&amp;Excluir foto</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Adicionar</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>E&amp;xcluir</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>Lista de &amp;fotos</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>Solte fotos ou pastas aqui</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>Lista de fotos</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>As fotos a redimensionar, na ordem em que são processadas. Solte fotos ou pastas aqui; arraste as linhas para reordená-las. Delete remove as fotos selecionadas.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>Quantas fotos a lista de fotos contém</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>Prévia da foto</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>A última foto clicada na lista de fotos</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>&amp;Lista de tamanhos</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>Adicione um tamanho com “Adicionar” ou escolha uma predefinição</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>Lista de tamanhos</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>Os tamanhos para os quais cada foto é redimensionada, um arquivo cada. Clique duas vezes em um tamanho para editá-lo; Delete remove o tamanho selecionado.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Redimensionar</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>Redimensiona cada foto em cada tamanho (Ctrl+R ou F5); durante uma execução, interrompe-a após a foto em andamento (Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Registro de atividades</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>Pares de foto e tamanho concluídos, do total</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>A foto em andamento; após uma execução, o resultado em palavras</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>Nenhuma foto</translation>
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
        <translation>Todas as imagens</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Adicionar pasta</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Carregando…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Concluído!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Abrir pasta</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
Última linha: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>Um redimensionamento está em andamento. Interrompê-lo após a foto atual e fechar?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>Prévia do resultado</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>A foto em prévia como o tamanho selecionado da lista de tamanhos a grava</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>O tamanho em pixels e o tamanho do arquivo do resultado</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Comparar</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>Comparar com a foto</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>Enquanto pressionado, mostra a foto na escala do resultado no lugar do resultado</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>Selecione um tamanho para ver o resultado</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>Resultado: %1 × %2 pixels, %3 (%4 bytes)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>Nenhum arquivo: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>&amp;Retomar a última execução</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>&amp;Desfazer a última execução…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>o arquivo</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>os %1 arquivos</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>Desfazer a última execução? Isso remove %1 dessa execução, cada um só se não tiver mudado.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>1 arquivo removido.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>%1 arquivos removidos.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>Mantidos, pois mudaram desde a execução:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Fecha a caixa “Sobre”</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Logotipo do Pixtrel</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>O logotipo do programa</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>Abre a página do produto no navegador</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>Abre a página de suporte no navegador</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>Escreve um e-mail para o endereço de suporte</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versão: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Os desenvolvedores do Pixtrel</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>Sobre: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>Suporte: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>Configuração de tamanho</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>Grava cada foto no próprio tamanho; Largura e Altura não são usadas</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>A largura da nova imagem em pixels; no modo Porcentagem, a porcentagem</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>A altura da nova imagem em pixels</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>Mantém as proporções da foto dentro da largura e da altura</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>Grava cada arquivo novo na pasta da sua foto</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>A pasta onde os arquivos novos são gravados</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>Escolhe a pasta de destino em uma caixa de diálogo</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>Grava cada arquivo novo no formato da sua foto</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>O formato dos arquivos novos</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>Verifica a entrada e fecha a caixa de diálogo com ela</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>Fecha a caixa de diálogo e deixa a entrada como estava</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> Mesmo tamanho da foto original</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Largura:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Altura:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Manter proporção</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> Salvar na pasta da foto original</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Pasta:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Escolher</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>Mesmo formato de arquivo da foto original</translation>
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
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>A largura não é um número inteiro válido!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>A porcentagem deve ser maior que 0!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>A largura deve ser maior que 0!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>A altura não é um número inteiro válido!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>A altura deve ser maior que 0!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>Nenhuma pasta de destino!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>Nenhum formato de arquivo!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>Escolher a pasta de destino</translation>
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
        <translation>Arquivo inexistente</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>Erro desconhecido</translation>
    </message>
</context>
</TS>
