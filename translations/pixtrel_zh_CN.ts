<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>pixtrel::engine</name>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>Same size as the original photo</source>
        <translation>与原照片尺寸相同</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>保持纵横比</translation>
    </message>
    <message>
        <source>Save to original photo directory</source>
        <translation>保存到原照片所在文件夹</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>保存路径</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>与原照片文件格式相同</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>文件格式</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>重采样</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>仅缩小</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>元数据</translation>
    </message>
    <message>
        <source>Quality and size</source>
        <translation>质量与尺寸</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>最近邻</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适应</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>百分比</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>保留</translation>
    </message>
    <message>
        <source>Keep without location</source>
        <translation>保留但去除位置</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>重采样：</translation>
    </message>
    <message>
        <source>How the photo&apos;s pixels are sampled: nearest pixel, or smooth</source>
        <translation>照片像素的采样方式：最近邻像素或平滑</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>模式：</translation>
    </message>
    <message>
        <source>How the photo is placed in the size: on a canvas, fitted, filled, or by percent</source>
        <translation>照片在尺寸中的放置方式：画布、适应、填充或按百分比</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>仅缩小，不放大</translation>
    </message>
    <message>
        <source>Leaves a photo smaller than the size at its own size</source>
        <translation>小于该尺寸的照片保持原尺寸</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>质量：</translation>
    </message>
    <message>
        <source>The quality of {formats taking quality} files, from 1 to 100; the other formats take none.</source>
        <translation>{formats taking quality} 文件的质量，1 到 100；其他格式不使用。</translation>
    </message>
    <message>
        <source>Quality must be 1 to 100!</source>
        <translation>质量必须在 1 到 100 之间！</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>背景：</translation>
    </message>
    <message>
        <source>The colour around the photo on the canvas, as #RRGGBB</source>
        <translation>画布上照片周围的颜色，格式为 #RRGGBB</translation>
    </message>
    <message>
        <source>Background must be #RRGGBB!</source>
        <translation>背景必须为 #RRGGBB！</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>保留：</translation>
    </message>
    <message>
        <source>What the new file keeps of the photo&apos;s EXIF (date, camera, exposure), colour profile and XMP. {formats keeping metadata} files keep them; {formats keeping no metadata} files keep nothing.
&quot;Keep without location&quot; leaves out where the photo was taken and what place it shows (GPS position, coordinates, place names).</source>
        <translation>新文件保留照片的哪些 EXIF（日期、相机、曝光）、颜色配置文件和 XMP。{formats keeping metadata} 文件会保留；{formats keeping no metadata} 文件什么都不保留。
“保留但去除位置”会去掉拍摄地点及照片所示地点（GPS 位置、坐标、地名）。</translation>
    </message>
    <message>
        <source>Keep dates</source>
        <translation>保留日期</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s modification time</source>
        <translation>保留照片的修改时间</translation>
    </message>
    <message>
        <source>Gives each new file the modification time of its photo</source>
        <translation>为每个新文件设置其照片的修改时间</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>无损</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>First</source>
        <translation>第一帧</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG</source>
        <translation>由 JPEG 生成 JPEG XL</translation>
    </message>
    <message>
        <source>JPEG XL from JPEG:</source>
        <translation>由 JPEG 生成 JPEG XL：</translation>
    </message>
    <message>
        <source>How a JPEG kept at its size becomes JPEG XL</source>
        <translation>保持原尺寸的 JPEG 如何转为 JPEG XL</translation>
    </message>
    <message>
        <source>Icon sizes</source>
        <translation>图标尺寸</translation>
    </message>
    <message>
        <source>Icon sizes:</source>
        <translation>图标尺寸：</translation>
    </message>
    <message>
        <source>The sizes of an icon&apos;s images, as 16,32,256; empty for one</source>
        <translation>图标中各图像的尺寸，如 16,32,256；留空为一张</translation>
    </message>
    <message>
        <source>Icon sizes must be 1 to 256, separated by commas!</source>
        <translation>图标尺寸必须为 1 到 256，以逗号分隔！</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>帧</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>帧：</translation>
    </message>
    <message>
        <source>Which frames an animated GIF or WebP keeps</source>
        <translation>动画 GIF 或 WebP 保留哪些帧</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoAdder</name>
    <message>
        <source>Not added to the photo list:</source>
        <translation>未添加到照片列表：</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... 以及另外 %1 个</translation>
    </message>
    <message>
        <source>Adding photos…</source>
        <translation>正在添加照片…</translation>
    </message>
    <message>
        <source>Adding photos…
%1 found in %2 folders
%3</source>
        <translation>正在添加照片…
在 %2 个文件夹中找到 %1 张
%3</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::PhotoListModel</name>
    <message>
        <source>Photo</source>
        <translation>照片</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>像素尺寸</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>文件大小</translation>
    </message>
    <message>
        <source>%1 pixels, %2</source>
        <translation>%1 像素，%2</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 字节</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ResultPreview</name>
    <message>
        <source>Cannot read photo: %1</source>
        <translation>无法读取照片：%1</translation>
    </message>
    <message>
        <source>Cannot resize: %1</source>
        <translation>无法调整大小：%1</translation>
    </message>
    <message>
        <source>Unsupport File Format: %1</source>
        <translation>不支持的文件格式：%1</translation>
    </message>
    <message>
        <source>Cannot write: %1</source>
        <translation>无法写入：%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::RunController</name>
    <message>
        <source>1 file written</source>
        <translation>已写入 1 个文件</translation>
    </message>
    <message numerus="yes">
        <source>%n files written</source>
        <translation>
            <numerusform>已写入 %n 个文件</numerusform>
        </translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>1 个问题</translation>
    </message>
    <message numerus="yes">
        <source>%n problems</source>
        <translation>
            <numerusform>%n 个问题</numerusform>
        </translation>
    </message>
    <message>
        <source>1 photo not found</source>
        <translation>1 张照片未找到</translation>
    </message>
    <message numerus="yes">
        <source>%n photos not found</source>
        <translation>
            <numerusform>%n 张照片未找到</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to resize: the photo list or the resize list is empty</source>
        <translation>没有可调整的内容：照片列表或尺寸列表为空</translation>
    </message>
    <message>
        <source>no problems</source>
        <translation>没有问题</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 pairs</source>
        <translation>在 %2 对中的第 %1 对后停止</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::StartFiles</name>
    <message>
        <source>%1: no such file</source>
        <translation>%1：文件不存在</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TFrmMain</name>
    <message>
        <source>One line for each file written (blue) and each problem met (red) by the last run</source>
        <translation>上次运行中每个已写入的文件（蓝色）和每个遇到的问题（红色）各占一行</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>已写入</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>添加照片</translation>
    </message>
    <message>
        <source>Adds photo files chosen in a dialog to the photo list</source>
        <translation>将在对话框中选择的照片文件添加到照片列表</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete photos</source>
        <translation>删除照片</translation>
    </message>
    <message>
        <source>Removes the selected photos from the photo list</source>
        <translation>从照片列表中移除所选照片</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move photos up</source>
        <translation>上移照片</translation>
    </message>
    <message>
        <source>Moves the selected photos up by one row</source>
        <translation>将所选照片上移一行</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Move photos down</source>
        <translation>下移照片</translation>
    </message>
    <message>
        <source>Moves the selected photos down by one row</source>
        <translation>将所选照片下移一行</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Clear the photo list</source>
        <translation>清空照片列表</translation>
    </message>
    <message>
        <source>Removes every photo from the photo list</source>
        <translation>从照片列表中移除所有照片</translation>
    </message>
    <message>
        <source>Load Photo List</source>
        <translation>载入照片列表</translation>
    </message>
    <message>
        <source>Adds the photos of a photo list file to the photo list</source>
        <translation>将照片列表文件中的照片添加到照片列表</translation>
    </message>
    <message>
        <source>Save Photo List</source>
        <translation>保存照片列表</translation>
    </message>
    <message>
        <source>Writes the photo list into a photo list file</source>
        <translation>将照片列表写入照片列表文件</translation>
    </message>
    <message>
        <source>Add a size</source>
        <translation>添加尺寸</translation>
    </message>
    <message>
        <source>Adds a size to the resize list through the Resize Setup dialog</source>
        <translation>通过“尺寸设置”对话框向尺寸列表添加尺寸</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Edit the size</source>
        <translation>编辑尺寸</translation>
    </message>
    <message>
        <source>Changes the selected size in the Resize Setup dialog</source>
        <translation>在“尺寸设置”对话框中修改所选尺寸</translation>
    </message>
    <message>
        <source>Delete the size</source>
        <translation>删除尺寸</translation>
    </message>
    <message>
        <source>Removes the selected size from the resize list</source>
        <translation>从尺寸列表中移除所选尺寸</translation>
    </message>
    <message>
        <source>Move the size up</source>
        <translation>上移尺寸</translation>
    </message>
    <message>
        <source>Moves the selected size up by one row</source>
        <translation>将所选尺寸上移一行</translation>
    </message>
    <message>
        <source>Move the size down</source>
        <translation>下移尺寸</translation>
    </message>
    <message>
        <source>Moves the selected size down by one row</source>
        <translation>将所选尺寸下移一行</translation>
    </message>
    <message>
        <source>Clear the resize list</source>
        <translation>清空尺寸列表</translation>
    </message>
    <message>
        <source>Removes every size from the resize list</source>
        <translation>从尺寸列表中移除所有尺寸</translation>
    </message>
    <message>
        <source>Load Resize List</source>
        <translation>载入尺寸列表</translation>
    </message>
    <message>
        <source>Adds the sizes of a resize list file to the resize list</source>
        <translation>将尺寸列表文件中的尺寸添加到尺寸列表</translation>
    </message>
    <message>
        <source>Save Resize List</source>
        <translation>保存尺寸列表</translation>
    </message>
    <message>
        <source>Writes the resize list into a resize list file</source>
        <translation>将尺寸列表写入尺寸列表文件</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Add Photo</source>
        <translation>添加照片(&amp;A)</translation>
    </message>
    <message>
        <source>Add &amp;Folder…</source>
        <translation>添加文件夹(&amp;F)…</translation>
    </message>
    <message>
        <source>&amp;Keep Folder Tree</source>
        <translation>保留文件夹结构(&amp;K)</translation>
    </message>
    <message>
        <source>Add &amp;Resize</source>
        <translation>添加尺寸(&amp;R)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>关于(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Delete Photo</source>
        <translation>删除照片(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>添加(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>删除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Photo List</source>
        <translation>照片列表(&amp;P)</translation>
    </message>
    <message>
        <source>Drop photos or folders here</source>
        <translation>将照片或文件夹拖放到此处</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>照片列表</translation>
    </message>
    <message>
        <source>The photos to resize, in the order they are done. Drop photos or folders here; drag rows to reorder them. Delete removes the selected photos.</source>
        <translation>要调整大小的照片，按处理顺序排列。将照片或文件夹拖放到此处；拖动行可调整顺序。Delete 键移除所选照片。</translation>
    </message>
    <message>
        <source>How many photos the photo list holds</source>
        <translation>照片列表中的照片数</translation>
    </message>
    <message>
        <source>Photo preview</source>
        <translation>照片预览</translation>
    </message>
    <message>
        <source>The photo clicked last in the photo list</source>
        <translation>在照片列表中最后点击的照片</translation>
    </message>
    <message>
        <source>Resize &amp;List</source>
        <translation>尺寸列表(&amp;L)</translation>
    </message>
    <message>
        <source>Add a size with Add, or pick a preset</source>
        <translation>用“添加”添加尺寸，或选择一个预设</translation>
    </message>
    <message>
        <source>Resize list</source>
        <translation>尺寸列表</translation>
    </message>
    <message>
        <source>The sizes every photo is resized to, one file each. Double-click a size to edit it; Delete removes the selected size.</source>
        <translation>每张照片要调整到的尺寸，每个尺寸一个文件。双击尺寸可编辑；Delete 键移除所选尺寸。</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>调整大小</translation>
    </message>
    <message>
        <source>Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo in progress (Escape)</source>
        <translation>将每张照片调整为每个尺寸（Ctrl+R 或 F5）；运行期间，在当前照片完成后停止（Esc）</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>活动日志</translation>
    </message>
    <message>
        <source>Pairs of a photo and a size done, of all</source>
        <translation>已完成的照片与尺寸组合数 / 总数</translation>
    </message>
    <message>
        <source>The photo being resized; after a run, what it did in words</source>
        <translation>正在调整的照片；运行结束后以文字说明结果</translation>
    </message>
    <message>
        <source>No photos</source>
        <translation>没有照片</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 张照片</translation>
    </message>
    <message numerus="yes">
        <source>%n photos</source>
        <translation>
            <numerusform>%n 张照片</numerusform>
        </translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>所有图片</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>添加文件夹</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>正在载入…</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>完成！</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>%1
Last line: %2: %3</source>
        <translation>%1
最后一行：%2：%3</translation>
    </message>
    <message>
        <source>A resize is running. Stop it after the photo in progress and close?</source>
        <translation>正在调整大小。在当前照片完成后停止并关闭？</translation>
    </message>
    <message>
        <source>Result preview</source>
        <translation>结果预览</translation>
    </message>
    <message>
        <source>The previewed photo as the selected size of the resize list writes it</source>
        <translation>按尺寸列表中所选尺寸写出的预览照片</translation>
    </message>
    <message>
        <source>The pixel size and the file size of the result</source>
        <translation>结果的像素尺寸和文件大小</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>比较(&amp;C)</translation>
    </message>
    <message>
        <source>Compare with the photo</source>
        <translation>与照片比较</translation>
    </message>
    <message>
        <source>While pressed in, shows the photo at the result&apos;s scale in place of the result</source>
        <translation>按下时，以结果的比例显示照片以代替结果</translation>
    </message>
    <message>
        <source>Select a size to see its result</source>
        <translation>选择一个尺寸以查看其结果</translation>
    </message>
    <message>
        <source>Result: %1 × %2 pixels, %3 (%4 bytes)</source>
        <translation>结果：%1 × %2 像素，%3（%4 字节）</translation>
    </message>
    <message>
        <source>No file: %1</source>
        <translation>无文件：%1</translation>
    </message>
    <message>
        <source>&amp;Resume Last Run</source>
        <translation>继续上次运行(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Undo Last Run…</source>
        <translation>撤销上次运行(&amp;U)…</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>该文件</translation>
    </message>
    <message>
        <source>the %1 files</source>
        <translation>这 %1 个文件</translation>
    </message>
    <message>
        <source>Undo the last run? This removes %1 it wrote, each only if it is still as written.</source>
        <translation>撤销上次运行？这将删除它写入的%1，每个文件仅在未被更改时删除。</translation>
    </message>
    <message>
        <source>1 file removed.</source>
        <translation>已删除 1 个文件。</translation>
    </message>
    <message>
        <source>%1 files removed.</source>
        <translation>已删除 %1 个文件。</translation>
    </message>
    <message>
        <source>Kept, as they changed since the run:
%1</source>
        <translation>以下文件在运行后已更改，已保留：
%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>关闭“关于”对话框</translation>
    </message>
    <message>
        <source>Pixtrel logo</source>
        <translation>Pixtrel 徽标</translation>
    </message>
    <message>
        <source>The program&apos;s logo</source>
        <translation>程序的徽标</translation>
    </message>
    <message>
        <source>Opens the product page in the web browser</source>
        <translation>在网页浏览器中打开产品页面</translation>
    </message>
    <message>
        <source>Opens the support page in the web browser</source>
        <translation>在网页浏览器中打开支持页面</translation>
    </message>
    <message>
        <source>Writes a mail to the support address</source>
        <translation>给支持邮箱写邮件</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>版本：%1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Pixtrel developers</source>
        <translation>版权所有 © 2026 Pixtrel 开发者</translation>
    </message>
    <message>
        <source>About: %1</source>
        <translation>关于：%1</translation>
    </message>
    <message>
        <source>Support: %1</source>
        <translation>支持：%1</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::TfrmResizeSetup</name>
    <message>
        <source>Resize Setup</source>
        <translation>尺寸设置</translation>
    </message>
    <message>
        <source>Writes each photo at its own size; Width and Height are not used</source>
        <translation>按照片自身尺寸写入；不使用宽度和高度</translation>
    </message>
    <message>
        <source>The width of the new picture in pixels; in the Percent mode, the percentage</source>
        <translation>新图片的宽度（像素）；在百分比模式下为百分比</translation>
    </message>
    <message>
        <source>The height of the new picture in pixels</source>
        <translation>新图片的高度（像素）</translation>
    </message>
    <message>
        <source>Keeps the photo&apos;s proportions inside the width and height</source>
        <translation>在宽度和高度内保持照片的比例</translation>
    </message>
    <message>
        <source>Writes each new file into the folder of its photo</source>
        <translation>将每个新文件写入其照片所在的文件夹</translation>
    </message>
    <message>
        <source>The folder the new files are written into</source>
        <translation>新文件写入的文件夹</translation>
    </message>
    <message>
        <source>Chooses the save folder in a folder dialog</source>
        <translation>在文件夹对话框中选择保存文件夹</translation>
    </message>
    <message>
        <source>Writes each new file in the format of its photo</source>
        <translation>以照片自身的格式写入每个新文件</translation>
    </message>
    <message>
        <source>The format of the new files</source>
        <translation>新文件的格式</translation>
    </message>
    <message>
        <source>Checks the entry and closes the dialog with it</source>
        <translation>检查该条目并以其关闭对话框</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the entry as it was</source>
        <translation>关闭对话框，条目保持不变</translation>
    </message>
    <message>
        <source> Same size as the original photo</source>
        <translation> 与原照片尺寸相同</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>宽度：</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高度：</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>保持纵横比</translation>
    </message>
    <message>
        <source> Save to original photo directory</source>
        <translation> 保存到原照片所在文件夹</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>保存路径：</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Same file format as the original photo</source>
        <translation>与原照片文件格式相同</translation>
    </message>
    <message>
        <source>File Format:</source>
        <translation>文件格式：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Width is invalid integer!</source>
        <translation>宽度不是有效的整数！</translation>
    </message>
    <message>
        <source>Percent must &gt; 0!</source>
        <translation>百分比必须大于 0！</translation>
    </message>
    <message>
        <source>Width must &gt; 0!</source>
        <translation>宽度必须大于 0！</translation>
    </message>
    <message>
        <source>Height is invalid integer!</source>
        <translation>高度不是有效的整数！</translation>
    </message>
    <message>
        <source>Height must &gt; 0!</source>
        <translation>高度必须大于 0！</translation>
    </message>
    <message>
        <source>Save path is null!</source>
        <translation>未指定保存路径！</translation>
    </message>
    <message>
        <source>File Format is null!</source>
        <translation>未选择文件格式！</translation>
    </message>
    <message>
        <source>Select Save Path</source>
        <translation>选择保存路径</translation>
    </message>
    <message>
        <source>and</source>
        <comment>joins the last two of a list of formats</comment>
        <translation>和</translation>
    </message>
</context>
<context>
    <name>pixtrel::shell::ThumbnailLoader</name>
    <message>
        <source>No such file</source>
        <translation>文件不存在</translation>
    </message>
</context>
<context>
    <name>pixtrel::ui</name>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
</context>
</TS>
