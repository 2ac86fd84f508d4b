<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>幅</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高さ</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>元の写真と同じサイズ</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>縦横比を保持</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>元の写真のフォルダーに保存</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>保存先</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>元の写真と同じファイル形式</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>ファイル形式</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>リサンプリング</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>モード</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>縮小のみ</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>品質</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>メタデータ</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>品質とサイズ</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>最近傍</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>滑らか</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>キャンバス</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>フィット</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>フィル</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>パーセント</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>保持</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>位置情報を除いて保持</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>リサンプリング:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>写真のピクセルの取り方: 最近傍または滑らか</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>モード:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>写真をサイズに収める方法: キャンバス、フィット、フィル、パーセント</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>縮小のみ (拡大しない)</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>サイズより小さい写真は元のサイズのままにします</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>品質:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>{formats taking quality} ファイルの品質 (1～100)。ほかの形式には使いません。</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>品質は 1～100 にしてください!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>背景:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>キャンバス上の写真の周りの色 (#RRGGBB)</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>背景は #RRGGBB で指定してください!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>保持:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>新しいファイルに写真の EXIF (日付、カメラ、露出)、カラープロファイル、XMP のどれを残すか。{formats keeping metadata} ファイルは残し、{formats keeping no metadata} ファイルは何も残しません。
「位置情報を除いて保持」は、撮影場所や写っている場所 (GPS 位置、座標、地名) を除きます。</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>日時を保持</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>写真の更新日時を保持</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>新しいファイルに元の写真の更新日時を付けます</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>ロスレス</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>ピクセル</translation>
    </message>
    <message>
        <source>First</source>
        <translation>最初</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG から JPEG XL</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG から JPEG XL:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>元のサイズの JPEG を JPEG XL にする方法</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>アイコンのサイズ</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>アイコンのサイズ:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>アイコンの画像のサイズ (例: 16,32,256)。空なら 1 枚</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>アイコンのサイズは 1～256 をカンマ区切りにしてください!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>フレーム</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>フレーム:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>アニメーション GIF や WebP が残すフレーム</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>写真リストに追加されなかったもの:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... ほか %1 件</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>写真を追加しています…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>写真を追加しています…
%2 個のフォルダーで %1 枚見つかりました
%3</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoListModel</name>
    <message>
        <source>Photo</source>
        <translation>写真</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>パス</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>ピクセルサイズ</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>ファイルサイズ</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 ピクセル、%2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 バイト</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>写真を読み込めません: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>リサイズできません: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>対応していないファイル形式: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>書き込めません: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>1 個のファイルを書き込みました</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>%n 個のファイルを書き込みました</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>問題 1 件</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>問題 %n 件</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>見つからない写真 1 枚</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>見つからない写真 %n 枚</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>リサイズするものがありません: 写真リストかサイズリストが空です</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>問題なし</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>%2 組中 %1 組で停止</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::StartFiles</name>
    <message>
        <source>%1: no such file</source>
        <translation>%1: ファイルがありません</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>前回の実行で書き込んだファイル (青) と発生した問題 (赤) を 1 行ずつ表示します</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>書き込み済み</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>問題</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>写真を追加</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>ダイアログで選んだ写真ファイルを写真リストに追加します</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>写真を削除</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>選択した写真を写真リストから取り除きます</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上へ</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>写真を上へ移動</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>選択した写真を 1 行上へ移動します</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下へ</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>写真を下へ移動</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>選択した写真を 1 行下へ移動します</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>写真リストをクリア</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>写真リストからすべての写真を取り除きます</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>写真リストを読み込む</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>写真リストファイルの写真を写真リストに追加します</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>写真リストを保存</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>写真リストを写真リストファイルに書き込みます</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>サイズを追加</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>「サイズ設定」ダイアログでサイズリストにサイズを追加します</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>サイズを編集</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>選択したサイズを「サイズ設定」ダイアログで変更します</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>サイズを削除</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>選択したサイズをサイズリストから取り除きます</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>サイズを上へ移動</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>選択したサイズを 1 行上へ移動します</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>サイズを下へ移動</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>選択したサイズを 1 行下へ移動します</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>サイズリストをクリア</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>サイズリストからすべてのサイズを取り除きます</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>サイズリストを読み込む</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>サイズリストファイルのサイズをサイズリストに追加します</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>サイズリストを保存</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>サイズリストをサイズリストファイルに書き込みます</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>写真を追加(&amp;A)</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>フォルダーを追加(&amp;F)…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>フォルダー構成を保持(&amp;K)</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>サイズを追加(&amp;R)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>バージョン情報(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>写真を削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>追加(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>写真リスト(&amp;P)</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>ここに写真やフォルダーをドロップ</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>写真リスト</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>リサイズする写真 (処理する順)。ここに写真やフォルダーをドロップし、行をドラッグして並べ替えます。Delete キーで選択した写真を取り除きます。</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>写真リストにある写真の数</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>写真のプレビュー</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>写真リストで最後にクリックした写真</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>サイズリスト(&amp;L)</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>「追加」でサイズを追加するか、プリセットを選びます</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>サイズリスト</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>各写真をリサイズするサイズ (サイズごとに 1 ファイル)。サイズをダブルクリックすると編集できます。Delete キーで選択したサイズを取り除きます。</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>リサイズ</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>すべての写真をすべてのサイズにリサイズします (Ctrl+R または F5)。実行中は処理中の写真の後で停止します (Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>アクティビティログ</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>処理済みの写真とサイズの組 / 全体</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>リサイズ中の写真。実行後は結果を言葉で表示します</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>写真なし</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>写真 1 枚</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>写真 %n 枚</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>すべての画像</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>フォルダーを追加</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>読み込み中…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>完了しました！</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>フォルダーを開く</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
最後の行: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>リサイズの実行中です。処理中の写真の後で停止して閉じますか?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>結果のプレビュー</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>サイズリストで選択したサイズで書き込んだときのプレビュー写真</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>結果のピクセルサイズとファイルサイズ</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>比較(&amp;C)</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>写真と比較</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>押している間、結果の代わりに結果と同じ縮尺で写真を表示します</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>サイズを選ぶと結果が表示されます</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>結果: %1 × %2 ピクセル、%3 (%4 バイト)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>ファイルなし: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>前回の実行を再開(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>前回の実行を元に戻す(&amp;U)…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>そのファイル</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>%1 個のファイル</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>前回の実行を元に戻しますか？書き込まれた%1を削除します（書き込まれたときのままのものだけ）。</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>1 個のファイルを削除しました。</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>%1 個のファイルを削除しました。</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>実行後に変更されたため残しました:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>「バージョン情報」を閉じます</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Pixtrel のロゴ</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>プログラムのロゴ</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>製品ページを Web ブラウザーで開きます</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>サポートページを Web ブラウザーで開きます</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>サポート宛てにメールを書きます</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>バージョン: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Pixtrel 開発者</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>概要: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>サポート: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>サイズ設定</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>各写真を元のサイズで書き込みます。幅と高さは使いません</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>新しい画像の幅 (ピクセル)。パーセントモードでは割合</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>新しい画像の高さ (ピクセル)</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>幅と高さの中で写真の縦横比を保ちます</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>新しいファイルを元の写真のフォルダーに書き込みます</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>新しいファイルを書き込むフォルダー</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>フォルダーダイアログで保存先を選びます</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>新しいファイルを元の写真の形式で書き込みます</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>新しいファイルの形式</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>項目を確認してダイアログを閉じます</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>項目を変えずにダイアログを閉じます</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> 元の写真と同じサイズ</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>幅:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高さ:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>縦横比を保持</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> 元の写真のフォルダーに保存</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>保存先:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>元の写真と同じファイル形式</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>ファイル形式:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>幅が正しい整数ではありません!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>パーセントは 0 より大きくしてください!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>幅は 0 より大きくしてください!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>高さが正しい整数ではありません!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>高さは 0 より大きくしてください!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>保存先が指定されていません!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>ファイル形式が選ばれていません!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>保存先を選択</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>および</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>ファイルがありません</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>不明なエラー</translation>
    </message>
</context>
</TS>
