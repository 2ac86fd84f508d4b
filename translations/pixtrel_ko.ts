<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>너비</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>높이</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>원본 사진과 같은 크기</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>가로세로 비율 유지</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>원본 사진 폴더에 저장</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>저장 경로</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>원본 사진과 같은 파일 형식</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>파일 형식</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>리샘플링</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>모드</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>축소만</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>품질</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>배경</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>메타데이터</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>품질 및 크기</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>최근접</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>부드럽게</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>캔버스</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>맞춤</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>채우기</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>백분율</translation>
    </message>
    <message>
        <source>None</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>유지</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>위치 없이 유지</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>리샘플링:</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>사진 픽셀을 샘플링하는 방식: 최근접 픽셀 또는 부드럽게</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>모드:</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>사진을 크기에 배치하는 방식: 캔버스, 맞춤, 채우기, 백분율</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>축소만 하고 확대하지 않음</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>크기보다 작은 사진은 원래 크기로 둡니다</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>품질:</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>{formats taking quality} 파일의 품질(1~100)이며, 다른 형식에는 쓰이지 않습니다.</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>품질은 1~100이어야 합니다!</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>배경:</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>캔버스에서 사진 주위의 색(#RRGGBB)</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>배경은 #RRGGBB 형식이어야 합니다!</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>유지:</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>새 파일이 사진의 EXIF(날짜, 카메라, 노출), 색 프로필, XMP 중 무엇을 유지할지 정합니다. {formats keeping metadata} 파일은 유지하고 {formats keeping no metadata} 파일은 아무것도 유지하지 않습니다.
‘위치 없이 유지’는 사진을 찍은 곳과 사진에 보이는 장소(GPS 위치, 좌표, 장소 이름)를 뺍니다.</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>날짜 유지</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>사진의 수정 시간 유지</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>새 파일마다 원본 사진의 수정 시간을 붙입니다</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>무손실</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>픽셀</translation>
    </message>
    <message>
        <source>First</source>
        <translation>첫 프레임</translation>
    </message>
    <message>
        <source>All</source>
        <translation>전체</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>JPEG에서 JPEG XL</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>JPEG에서 JPEG XL:</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>원래 크기의 JPEG를 JPEG XL로 만드는 방법</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>아이콘 크기</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>아이콘 크기:</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>아이콘 이미지의 크기(예: 16,32,256), 비우면 하나</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>아이콘 크기는 쉼표로 구분한 1~256이어야 합니다!</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>프레임</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>프레임:</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>애니메이션 GIF나 WebP가 유지하는 프레임</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>사진 목록에 추가되지 않음:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... 외 %1개</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>사진 추가 중…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>사진 추가 중…
폴더 %2개에서 %1장 찾음
%3</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoListModel</name>
    <message>
        <source>Photo</source>
        <translation>사진</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>경로</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>픽셀 크기</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>파일 크기</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 픽셀, %2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1바이트</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>사진을 읽을 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>크기를 조정할 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>지원하지 않는 파일 형식: %1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>쓸 수 없습니다: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>파일 1개 저장됨</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>파일 %n개 저장됨</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>문제 1건</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>문제 %n건</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>찾을 수 없는 사진 1장</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>찾을 수 없는 사진 %n장</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>크기를 조정할 항목이 없습니다: 사진 목록 또는 크기 목록이 비어 있습니다</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>문제 없음</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>%2쌍 중 %1쌍 후 중지됨</translation>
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
        <translation>%1: 파일이 없습니다</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>마지막 실행에서 저장한 파일(파란색)과 발생한 문제(빨간색)를 한 줄씩 표시합니다</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>저장됨</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>문제</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>추가</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>사진 추가</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>대화 상자에서 선택한 사진 파일을 사진 목록에 추가합니다</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>사진 삭제</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>선택한 사진을 사진 목록에서 제거합니다</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>위로</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>사진 위로 이동</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>선택한 사진을 한 줄 위로 옮깁니다</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>아래로</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>사진 아래로 이동</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>선택한 사진을 한 줄 아래로 옮깁니다</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>비우기</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>사진 목록 비우기</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>사진 목록에서 모든 사진을 제거합니다</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>사진 목록 불러오기</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>사진 목록 파일의 사진을 사진 목록에 추가합니다</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>사진 목록 저장</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>사진 목록을 사진 목록 파일에 씁니다</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>크기 추가</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>‘크기 설정’ 대화 상자에서 크기 목록에 크기를 추가합니다</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>편집</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>크기 편집</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>선택한 크기를 ‘크기 설정’ 대화 상자에서 변경합니다</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>크기 삭제</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>선택한 크기를 크기 목록에서 제거합니다</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>크기 위로 이동</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>선택한 크기를 한 줄 위로 옮깁니다</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>크기 아래로 이동</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>선택한 크기를 한 줄 아래로 옮깁니다</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>크기 목록 비우기</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>크기 목록에서 모든 크기를 제거합니다</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>크기 목록 불러오기</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>크기 목록 파일의 크기를 크기 목록에 추가합니다</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>크기 목록 저장</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>크기 목록을 크기 목록 파일에 씁니다</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>파일(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>사진 추가(&amp;A)</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>폴더 추가(&amp;F)…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>폴더 구조 유지(&amp;K)</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>크기 추가(&amp;R)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>끝내기(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>정보(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>사진 삭제(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>추가(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>편집(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>삭제(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>사진 목록(&amp;P)</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>여기에 사진이나 폴더를 끌어다 놓으세요</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>사진 목록</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>크기를 조정할 사진이며 처리 순서대로 표시됩니다. 여기에 사진이나 폴더를 끌어다 놓고, 행을 끌어 순서를 바꿉니다. Delete 키는 선택한 사진을 제거합니다.</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>사진 목록에 있는 사진 수</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>사진 미리 보기</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>사진 목록에서 마지막으로 클릭한 사진</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>크기 목록(&amp;L)</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>‘추가’로 크기를 추가하거나 프리셋을 고르세요</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>크기 목록</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>각 사진의 크기를 조정할 크기이며 크기마다 파일 하나가 만들어집니다. 크기를 두 번 클릭하면 편집하고, Delete 키는 선택한 크기를 제거합니다.</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>크기 조정</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>모든 사진을 모든 크기로 조정합니다(Ctrl+R 또는 F5). 실행 중에는 처리 중인 사진 다음에 중지합니다(Esc)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>작업 기록</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>완료된 사진·크기 쌍 / 전체</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>크기를 조정 중인 사진이며, 실행 후에는 결과를 글로 보여 줍니다</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>사진 없음</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>사진 1장</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>사진 %n장</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>모두</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>모든 그림</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>폴더 추가</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>불러오는 중…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>완료!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>폴더 열기</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>중지</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
마지막 줄: %2: %3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>크기 조정이 실행 중입니다. 처리 중인 사진 다음에 중지하고 닫을까요?</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>결과 미리 보기</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>크기 목록에서 선택한 크기로 저장했을 때의 미리 보기 사진</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>결과의 픽셀 크기와 파일 크기</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>비교(&amp;C)</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>사진과 비교</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>누르고 있는 동안 결과 대신 결과와 같은 배율로 사진을 보여 줍니다</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>크기를 선택하면 결과가 보입니다</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>결과: %1 × %2 픽셀, %3(%4바이트)</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>파일 없음: %1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>마지막 실행 재개(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>마지막 실행 취소(&amp;U)…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>그 파일</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>%1개 파일</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>마지막 실행을 취소할까요? 실행이 쓴 %1을(를) 지웁니다. 쓴 그대로인 파일만 지웁니다.</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>파일 1개를 지웠습니다.</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>파일 %1개를 지웠습니다.</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>실행 후 바뀌어 남겨 둔 파일:
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>‘정보’ 창을 닫습니다</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Pixtrel 로고</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>프로그램 로고</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>웹 브라우저에서 제품 페이지를 엽니다</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>웹 브라우저에서 지원 페이지를 엽니다</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>지원 주소로 메일을 씁니다</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>버전: %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>Copyright © 2026 Pixtrel 개발자</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>정보: %1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>지원: %1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>크기 설정</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>각 사진을 원래 크기로 저장하며 너비와 높이는 쓰지 않습니다</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>새 그림의 너비(픽셀)이며, 백분율 모드에서는 백분율입니다</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>새 그림의 높이(픽셀)</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>너비와 높이 안에서 사진의 비율을 유지합니다</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>새 파일을 원본 사진 폴더에 저장합니다</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>새 파일을 저장할 폴더</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>폴더 대화 상자에서 저장 폴더를 고릅니다</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>새 파일을 원본 사진 형식으로 저장합니다</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>새 파일의 형식</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>항목을 확인하고 대화 상자를 닫습니다</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>항목을 그대로 두고 대화 상자를 닫습니다</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> 원본 사진과 같은 크기</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>너비:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>높이:</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>가로세로 비율 유지</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> 원본 사진 폴더에 저장</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>저장 경로:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>선택</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>원본 사진과 같은 파일 형식</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>파일 형식:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>너비가 올바른 정수가 아닙니다!</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>백분율은 0보다 커야 합니다!</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>너비는 0보다 커야 합니다!</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>높이가 올바른 정수가 아닙니다!</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>높이는 0보다 커야 합니다!</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>저장 경로가 비어 있습니다!</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>파일 형식이 비어 있습니다!</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>저장 경로 선택</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>및</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>파일이 없습니다</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>알 수 없는 오류</translation>
    </message>
</context>
</TS>
