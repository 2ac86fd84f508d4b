// The photo list of the main window: adding by dialog and by drop (a photo already listed left
// out), the selection rules of Delete, Up and Down, dragging rows, Clear, the preview, the
// thumbnails and sizes, and the count.

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include "shell/command_line.h"
#include "shell/fit_image.h"
#include "shell/main.h"
#include "shell/photo_adder.h"
#include "shell/report_list_view.h"
#include "shell_test_support.h"
#include "tests/support/resize_entries.h"

using pixtrel::shell::TFrmMain;
using pixtrel::testing::DialogScript;
using pixtrel::testing::DropOn;

namespace {

// Exercises the real main window: a test fills the list with AppendPhotoRow, presses a button or
// sends a click, key or drop, then reads the outcome back through PhotoRows, the list's model and
// its selection model. The helpers turn that state into plain lists, so that one QCOMPARE covers
// both order and count. Several tests make a DialogScript before the window; it holds the answers
// to file dialogs and records the questions and messages. Previews, folder adds and thumbnails
// arrive after the call that starts them, so those tests wait for a signal or poll before they
// compare.
QStringList Names(const TFrmMain& window) {
  QStringList names;
  for (const auto& row : window.PhotoRows()) names.append(QString::fromStdString(row.name));
  return names;
}

// Walks the rows from the top, so the result is ascending whatever the order of selection, and
// expected lists must be written that way. isRowSelected asks for the whole row: a row with a
// single selected cell would not be counted.
QList<int> SelectedRows(const TFrmMain& window) {
  QList<int> rows;
  for (int row = 0; row < window.lv1->model()->rowCount(); ++row) {
    if (window.lv1->selectionModel()->isRowSelected(row, QModelIndex())) rows.append(row);
  }
  return rows;
}

// Adds to the selection without clearing it, so the result is exactly the given rows only when
// nothing was selected before. It goes through the selection model and sends no click; a test that
// wants a preview calls lv1Click itself. An empty list leaves the selection alone, which the
// "nothing selected" cases use.
void Select(TFrmMain& window, const QList<int>& rows) {
  for (int row : rows) {
    // The Rows flag widens the index in column 0 to the full row; without it the other columns
    // would stay unselected and SelectedRows would miss the row.
    window.lv1->selectionModel()->select(window.lv1->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// The path is derived from the name, "r3" giving "/nowhere/r3.jpg", so a test can tell after a
// move whether a row kept its own path.
QString PathOf(const QString& name) { return "/nowhere/" + name + ".jpg"; }

// Names start at r0 on each call: a count of 3 gives r0, r1 and r2. A test that calls it twice on
// one window empties the list in between.
void AddRows(TFrmMain& window, int count) {
  for (int i = 0; i < count; ++i) {
    const QString name = QString("r%1").arg(i);
    window.AppendPhotoRow({name.toStdString(), PathOf(name).toStdString()});
  }
}

// A photo file the engine's loader reads, written by Qt's own encoder.
QString WritePhoto(const QTemporaryDir& dir, const QString& name, QColor color, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  const QString path = dir.filePath(name);
  // QImage::save takes the format from the suffix of the name, so "red.bmp" becomes a bitmap and
  // "big.jpg" a JPEG. A failure ends the run with qFatal, because QVERIFY returns without a value
  // and cannot stand in a function that returns a string.
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
  return path;
}

}  // namespace

// Each test builds its own window, so rows, selection and preview do not carry over from one to
// the next. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class PhotoListTest : public QObject {
  Q_OBJECT

 private slots:
  // Five rows named r0 to r4 are the start of each case, so the expected order also tells which
  // old row went where. The selection afterwards is given in new row numbers.
  void SelectionCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("selected_after");
    const QStringList untouched{"r0", "r1", "r2", "r3", "r4"};
    // Traced from the top: r1 trades with r0, giving r1 r0 r2, then r2 trades with r0, giving r1
    // r2 r0. Both selected rows have moved up by one, so the selection is 0 and 1.
    QTest::newRow("rows 1 and 2 up: the old row 0 becomes row 2")
        << "up" << QList<int>{1, 2} << QStringList{"r1", "r2", "r0", "r3", "r4"}
        << QList<int>{0, 1};
    QTest::newRow("rows 0 and 3 up: row 0 stays, row 3 moves")
        << "up" << QList<int>{0, 3} << QStringList{"r0", "r1", "r3", "r2", "r4"}
        << QList<int>{0, 2};
    // Row 1 has a row above it, but that row is selected and cannot move. If r1 traded with it,
    // each press of Up would flip the two.
    QTest::newRow("a block at the top stays")
        << "up" << QList<int>{0, 1} << untouched << QList<int>{0, 1};
    QTest::newRow("the last two down: nothing moves")
        << "down" << QList<int>{3, 4} << untouched << QList<int>{3, 4};
    // Traced from the bottom: r2 trades with r3, then r1 trades with r3. Taken from the top, r1
    // would trade with r2 first and the block would lose its inner order.
    QTest::newRow("a block in the middle moves down as a whole")
        << "down" << QList<int>{1, 2} << QStringList{"r0", "r3", "r1", "r2", "r4"}
        << QList<int>{2, 3};
    QTest::newRow("rows 1 and 3 down, each by one")
        << "down" << QList<int>{1, 3} << QStringList{"r0", "r2", "r1", "r4", "r3"}
        << QList<int>{2, 4};
    QTest::newRow("up with nothing selected") << "up" << QList<int>{} << untouched << QList<int>{};
    // The gaps matter, because row numbers shift as rows go. Removing by the old numbers from the
    // top would take r0, then r3 from the shortened list, and then find no row 4, leaving r1, r2
    // and r4.
    QTest::newRow("three selected rows deleted")
        << "delete" << QList<int>{0, 2, 4} << QStringList{"r1", "r3"} << QList<int>{};
    QTest::newRow("delete with nothing selected")
        << "delete" << QList<int>{} << untouched << QList<int>{};
  }

  void SelectionCommands() {
    QFETCH(QString, command);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, selected_after);
    TFrmMain window;
    AddRows(window, 5);
    Select(window, selected);
    // A command other than "up" and "down" falls through to the delete button, so a new command
    // word in the table needs a branch here.
    QToolButton* button = command == "up"     ? window.btn26
                          : command == "down" ? window.btn27
                                              : window.btn5;
    button->click();
    QCOMPARE(Names(window), order);
    QCOMPARE(SelectedRows(window), selected_after);
    // The paths travel with the names.
    for (const auto& row : window.PhotoRows()) {
      QCOMPARE(QString::fromStdString(row.path), PathOf(QString::fromStdString(row.name)));
    }
  }

  // Previews a real photo, clears the list and sees the picture stay, then fills the list again
  // without a click. The picture on show in the second half is therefore still the one from the
  // first, and Delete has to remove it.
  void DeleteClearsThePreviewAndClearKeepsIt() {
    QTemporaryDir dir;
    DialogScript script;
    TFrmMain window;
    const QString photo = WritePhoto(dir, "red.bmp", Qt::red, {8, 6});
    window.AppendPhotoRow({"red.bmp", photo.toStdString()});
    AddRows(window, 2);
    Select(window, {0});
    // The spy must exist before the click that leads to the signal. The wait then runs the event
    // loop, through which the finished picture arrives.
    QSignalSpy previewed(&window, &TFrmMain::PreviewFinished);
    window.lv1Click();
    QVERIFY(previewed.wait());
    QCOMPARE(window.Image1->Image().size(), QSize(8, 6));

    window.btn3->click();
    QCOMPARE(window.lv1->model()->rowCount(), 0);
    QCOMPARE(window.Image1->Image().size(), QSize(8, 6));

    window.AppendPhotoRow({"red.bmp", photo.toStdString()});
    AddRows(window, 3);
    // The rows are now red.bmp, r0, r1 and r2, so taking out 0, 1 and 3 leaves r1.
    Select(window, {0, 1, 3});
    window.btn5->click();
    QCOMPARE(Names(window), QStringList{"r1"});
    QVERIFY(window.Image1->Image().isNull());
    QVERIFY(script.messages.isEmpty());
  }

  void PreviewFollowsClicksAndKeepsThePictureOnALoadError() {
    QTemporaryDir dir;
    DialogScript script;
    TFrmMain window;
    window.resize(1025, 640);
    window.show();
    const QString blue = WritePhoto(dir, "blue.bmp", Qt::blue, {10, 20});
    const QString broken = dir.filePath("broken.bmp");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file opens with "BM", the signature of a bitmap, but no valid header follows. It is thus
    // taken for a BMP and fails while being read, which is why the message is expected to name
    // that format.
    file.write("BM not really a bitmap");
    file.close();
    window.AppendPhotoRow({"blue.bmp", blue.toStdString()});
    window.AppendPhotoRow({"broken.bmp", broken.toStdString()});
    window.AppendPhotoRow({"gone.bmp", dir.filePath("gone.bmp").toStdString()});
    QSignalSpy previewed(&window, &TFrmMain::PreviewFinished);
    // Sends a real mouse event to the viewport, the widget in which an item view receives its
    // clicks. The centre of the cell is known only once the list is laid out, so the window is
    // shown first.
    const auto click_row = [&](int row) {
      const QRect cell = window.lv1->visualRect(window.lv1->model()->index(row, 0));
      QTest::mouseClick(window.lv1->viewport(), Qt::LeftButton, {}, cell.center());
    };

    // The click returns with a placeholder; the picture follows from the loader's thread.
    click_row(0);
    // This has to be read before the wait, since the finished picture takes the placeholder away.
    QCOMPARE(window.Image1->Placeholder(), QString("Loading…"));
    QVERIFY(previewed.wait());
    QVERIFY(window.Image1->Placeholder().isEmpty());
    QCOMPARE(window.Image1->Image().size(), QSize(10, 20));
    QCOMPARE(window.Image1->Image().pixelColor(3, 3), QColor(Qt::blue));

    click_row(1);
    // PreviewFinished comes for a failed load too; without it this wait would run into its
    // timeout.
    QVERIFY(previewed.wait());
    QVERIFY(window.Image1->Placeholder().isEmpty());
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].icon, pixtrel::ui::MessageIcon::kError);
    QVERIFY2(script.messages[0].text.contains("BMP"), qPrintable(script.messages[0].text));
    QCOMPARE(window.Image1->Image().size(), QSize(10, 20));

    // A keyboard move does not refresh the preview; a click on a missing file clears it.
    QTest::keyClick(window.lv1, Qt::Key_Down);
    // The click left row 1 current, so Down goes to row 2, the missing file. A refresh would have
    // cleared the picture, as the click below does; the blue photo's size shows that none took
    // place.
    QCOMPARE(window.Image1->Image().size(), QSize(10, 20));
    click_row(2);
    // Read without a wait: for a missing file the picture is gone when the click returns. The
    // message count stays at the one from the broken bitmap.
    QVERIFY(window.Image1->Image().isNull());
    QCOMPARE(script.messages.size(), 1);
  }

  void AddAppendsTheChosenFilesInOrder() {
    DialogScript script;
    TFrmMain window;
    AddRows(window, 1);
    // The names are out of alphabetical order, so a list that sorted its additions would fail, and
    // the capital ending must survive in the row.
    script.open_answer = {"/photos/b.PNG", "/photos/a.jpg"};
    window.btn1->click();
    QCOMPARE(Names(window), (QStringList{"r0", "b.PNG", "a.jpg"}));
    QCOMPARE(window.PhotoRows()[1].path, "/photos/b.PNG");
    QCOMPARE(script.questions.size(), 1);
    QCOMPARE(script.questions[0].name_filters, TFrmMain::PictureFilters());
    QVERIFY(script.messages.isEmpty());

    // With no file in the answer, Add leaves the three rows as they are.
    script.open_answer.clear();
    window.btn1->click();
    QCOMPARE(window.lv1->model()->rowCount(), 3);
  }

  // However a photo comes a second time (the dialog, a drop, a folder, the command line), it is
  // left out and named; a list file still loads every row it holds.
  void PhotosAlreadyListedAreLeftOutAndNamed_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("dialog") << "dialog";
    QTest::newRow("drop") << "drop";
    QTest::newRow("folder") << "folder";
    QTest::newRow("command line") << "command line";
  }

  void PhotosAlreadyListedAreLeftOutAndNamed() {
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString a = WritePhoto(dir, "a.png", Qt::red, {4, 4});
    const QString b = WritePhoto(dir, "b.png", Qt::blue, {4, 4});
    DialogScript script;
    TFrmMain window;
    window.show();
    // The same file under another spelling of its path.
    window.AppendPhotoRow({"a.png", (dir.path() + "/./a.png").toStdString()});
    // The folder case alone waits for this signal; the other ways are compared as soon as their
    // call returns.
    QSignalSpy added(&window, &TFrmMain::AddFinished);
    // The first path is in the list already, the second is new, and the third repeats the second
    // within the same request. One row is added and two paths are refused.
    const QStringList twice{a, b, b};
    if (way == "dialog") {
      script.open_answer = twice;
      window.btn1->click();
    } else if (way == "drop") {
      DropOn(window.lv1->viewport(), twice);
    } else if (way == "folder") {
      script.directory_answer = dir.path();
      window.AddFolder1->trigger();
      QVERIFY(added.wait());
    } else {
      pixtrel::shell::AddStartFiles(window, twice);
    }
    QCOMPARE(Names(window), (QStringList{"a.png", "b.png"}));
    QCOMPARE(window.PhotoRows()[1].path, b.toStdString());
    // A refused photo is named by the path that came in, not by the "/./" spelling its row holds.
    // A folder yields b.png just once, so there a.png is the one refusal. All refusals share a
    // single message.
    QStringList named{a + ": already in the photo list"};
    if (way != "folder") named.append(b + ": already in the photo list");
    QCOMPARE(script.Texts(), QStringList{pixtrel::shell::NotAddedMessage(named)});

    const QString list = dir.filePath("PhotoList.ini");
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[PhotoSection0]\nPhoto=b.png\nPath=" + b + "\n").toUtf8());
    file.close();
    script.open_answer = {list};
    window.ToolButton2->click();
    QCOMPARE(Names(window), (QStringList{"a.png", "b.png", "b.png"}));
  }

  // Each photo shows a thumbnail, made on another thread, and its pixel and file sizes once
  // read; a photo that cannot be read says why. The count under the list follows its rows.
  void ThumbnailsSizesAndCount() {
    // The sizes are compared as text, so the decimal sign must not depend on the machine. The
    // default locale belongs to the whole process and is set back at the end.
    QLocale::setDefault(QLocale::c());
    QTemporaryDir dir;
    const QString big = WritePhoto(dir, "big.jpg", Qt::green, {1600, 1200});
    const QString small = WritePhoto(dir, "small.png", Qt::red, {8, 6});
    TFrmMain window;
    QCOMPARE(window.PhotoCount->text(), "No photos");
    window.show();
    window.AppendPhotoRow({"big.jpg", big.toStdString()});
    QCOMPARE(window.PhotoCount->text(), "1 photo");
    window.AppendPhotoRow({"small.png", small.toStdString()});
    window.AppendPhotoRow({"gone.png", dir.filePath("gone.png").toStdString()});
    QCOMPARE(window.PhotoCount->text(), "3 photos");
    const QAbstractItemModel* model = window.lv1->model();
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
      return model->index(row, column).data(role);
    };
    // The sizes come from another thread, so these lines poll while the event loop runs. The
    // comparisons below do not wait; they count on a row's other cells being filled once its pixel
    // size or its error shows.
    QTRY_COMPARE(cell(0, 2).toString(), QString::fromUtf8("1600 × 1200"));
    QTRY_COMPARE(cell(1, 2).toString(), QString::fromUtf8("8 × 6"));
    QTRY_VERIFY(cell(2, 0, Qt::ToolTipRole).toString().endsWith("No such file"));

    const qint64 big_bytes = QFileInfo(big).size();
    // The encoder decides how large the JPEG gets, so the test first makes sure that the size
    // falls in the kB range. There it is shown in thousands with one decimal: 23456 bytes would
    // read "23.5 kB".
    QVERIFY(big_bytes >= 1000 && big_bytes < 1000000);
    QCOMPARE(cell(0, 3).toString(), QString::number(big_bytes / 1000.0, 'f', 1) + " kB");
    QCOMPARE(cell(1, 3).toString(), QString("%1 bytes").arg(QFileInfo(small).size()));
    QCOMPARE(cell(2, 2).toString(), "");
    QCOMPARE(cell(2, 3).toString(), "");
    // The thumbnail fits a square of 32: 1600 / 50 is 32 and 1200 / 50 is 24. A photo smaller than
    // the square, such as 8 × 6, is not enlarged.
    QCOMPARE(cell(0, 0, Qt::DecorationRole).value<QImage>().size(), QSize(32, 24));
    QCOMPARE(cell(1, 0, Qt::DecorationRole).value<QImage>().size(), QSize(8, 6));
    // The point is the middle of the 32 × 24 thumbnail. JPEG does not keep colours exactly, so the
    // green has some room.
    const QColor thumbnail = cell(0, 0, Qt::DecorationRole).value<QImage>().pixelColor(16, 12);
    QVERIFY2(thumbnail.green() > 240 && thumbnail.red() < 16, qPrintable(thumbnail.name()));
    // The missing photo keeps the room of a thumbnail, so that the names stay in one column.
    QCOMPARE(cell(2, 0, Qt::DecorationRole).value<QImage>().size(), QSize(32, 32));
    QVERIFY(
        cell(0, 0, Qt::ToolTipRole).toString().contains(QString::fromUtf8("1600 × 1200 pixels")));
    QVERIFY(window.lv1->rowHeight(0) >= 32);

    Select(window, {0, 2});
    window.btn5->click();
    QCOMPARE(window.PhotoCount->text(), "1 photo");
    window.btn3->click();
    QCOMPARE(window.PhotoCount->text(), "No photos");
    QLocale::setDefault(QLocale::system());
  }

  // Dragging the selected rows within the list moves them where they are dropped, the selection
  // with them; rows dragged from elsewhere are refused.
  void DraggingReordersThePhotos() {
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AddRows(window, 5);
    Select(window, {0, 1});
    // The lower half of row 3: the rows go after it.
    const QRect row3 = window.lv1->visualRect(window.lv1->model()->index(3, 0));
    const QPoint below_middle(row3.center().x(), row3.bottom() - 2);
    // The test owns the data it gets from the view; DragAndDrop is given a reference.
    std::unique_ptr<QMimeData> data(window.lv1->RowsMimeData({0, 1}));
    QVERIFY(
        pixtrel::testing::DragAndDrop(window.lv1->viewport(), *data, below_middle, Qt::MoveAction));
    // The drop aims at the gap before row 4. Once r0 and r1 are taken out from above it, that gap
    // lies before row 2, so they land at 2 and 3.
    QCOMPARE(Names(window), (QStringList{"r2", "r3", "r0", "r1", "r4"}));
    QCOMPARE(SelectedRows(window), (QList<int>{2, 3}));
    for (const auto& row : window.PhotoRows()) {
      QCOMPARE(QString::fromStdString(row.path), PathOf(QString::fromStdString(row.name)));
    }

    // Rows of the resize list, and rows of a list that is not there, are not photos to move.
    window.AppendResizeRow(pixtrel::testing::SizedEntry("8", "8"));
    // Row 0 exists in both lists, so the refusal has to come from where the rows were taken and
    // not from their number.
    std::unique_ptr<QMimeData> other(window.lv2->RowsMimeData({0}));
    QVERIFY(!pixtrel::testing::DragAndDrop(window.lv1->viewport(), *other, below_middle,
                                           Qt::MoveAction));
    // The list ends at row 4, so row 7 points past it.
    std::unique_ptr<QMimeData> stale(window.lv1->RowsMimeData({7}));
    QVERIFY(!pixtrel::testing::DragAndDrop(window.lv1->viewport(), *stale, below_middle,
                                           Qt::MoveAction));
    QCOMPARE(Names(window), (QStringList{"r2", "r3", "r0", "r1", "r4"}));
  }

  void PictureFiltersAreTheFixedTexts() {
    // Each text ends in two groups in brackets: the endings as the user reads them, and the
    // patterns that match either letter case. Digits are doubled in the same way, so "cr2" becomes
    // [cC][rR][22], which still matches just a 2. The order counts as well, since
    // PictureFilterIgnoresLetterCase picks filters by their index.
    QCOMPARE(TFrmMain::PictureFilters(),
             (QStringList{
                 "All pictures (*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.gif;*.tif;*.tiff;*.wmf;"
                 "*.emf;*.webp;*.heic;*.heif;*.hif;*.avif;*.avifs;*.jxl;"
                 "*.dng;*.cr2;*.cr3;*.crw;*.nef;*.nrw;*.arw;*.srf;*.sr2;*.orf;*.rw2;*.rwl;*.raf;"
                 "*.pef;*.srw;*.3fr;*.fff;*.erf;*.iiq;*.kdc;*.dcr;*.k25;*.mef;*.mos;*.mrw;*.qtk) "
                 "(*.[pP][nN][gG] "
                 "*.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[bB][mM][pP] *.[iI][cC][oO] "
                 "*.[gG][iI][fF] *.[tT][iI][fF] *.[tT][iI][fF][fF] *.[wW][mM][fF] "
                 "*.[eE][mM][fF] *.[wW][eE][bB][pP] *.[hH][eE][iI][cC] "
                 "*.[hH][eE][iI][fF] *.[hH][iI][fF] *.[aA][vV][iI][fF] "
                 "*.[aA][vV][iI][fF][sS] *.[jJ][xX][lL] "
                 "*.[dD][nN][gG] *.[cC][rR][22] *.[cC][rR][33] *.[cC][rR][wW] "
                 "*.[nN][eE][fF] *.[nN][rR][wW] *.[aA][rR][wW] *.[sS][rR][fF] "
                 "*.[sS][rR][22] *.[oO][rR][fF] *.[rR][wW][22] *.[rR][wW][lL] "
                 "*.[rR][aA][fF] *.[pP][eE][fF] *.[sS][rR][wW] *.[33][fF][rR] "
                 "*.[fF][fF][fF] *.[eE][rR][fF] *.[iI][iI][qQ] *.[kK][dD][cC] "
                 "*.[dD][cC][rR] *.[kK][22][55] *.[mM][eE][fF] *.[mM][oO][sS] "
                 "*.[mM][rR][wW] *.[qQ][tT][kK])",
                 "All (*.png;*.jpg;*.jpeg;*.bmp;*.ico) (*.[pP][nN][gG] *.[jJ][pP][gG] "
                 "*.[jJ][pP][eE][gG] *.[bB][mM][pP] *.[iI][cC][oO])",
                 "Portable Network Graphics (*.png) (*.[pP][nN][gG])",
                 "JPEG Image File (*.jpg) (*.[jJ][pP][gG])",
                 "JPEG Image File (*.jpeg) (*.[jJ][pP][eE][gG])",
                 "Bitmaps (*.bmp) (*.[bB][mM][pP])", "Icons (*.ico) (*.[iI][cC][oO])"}));
  }

  // The dialog offers IMG_01.JPG under "*.jpg" and under "All", and never a text file; a HEIC
  // photo only under "All pictures".
  void PictureFilterIgnoresLetterCase_data() {
    // The number is an index into PictureFilters: 0 is "All pictures", 1 "All", 3 the "*.jpg"
    // entry and 6 the icons.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("All pictures") << 0 << QStringList{"IMG_01.JPG", "b.Png", "c.jpeg",
                                                      "d.BMP",      "e.ico", "f.HEIC"};
    QTest::newRow("All") << 1 << QStringList{"IMG_01.JPG", "b.Png", "c.jpeg", "d.BMP", "e.ico"};
    QTest::newRow("png") << 2 << QStringList{"b.Png"};
    QTest::newRow("jpg") << 3 << QStringList{"IMG_01.JPG"};
    QTest::newRow("ico") << 6 << QStringList{"e.ico"};
  }

  void PictureFilterIgnoresLetterCase() {
    QFETCH(int, filter);
    QFETCH(QStringList, offered);
    QTemporaryDir dir;
    // Empty files are enough, because the dialog filters by name. The text file belongs to none of
    // the expected lists.
    for (const char* name :
         {"IMG_01.JPG", "b.Png", "c.jpeg", "d.BMP", "e.ico", "f.HEIC", "notes.txt"}) {
      QFile file(dir.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog;
    // The type box and the file model looked up below are children of Qt's own dialog; a native
    // one would not have them.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    pixtrel::ui::FileQuestion question;
    question.name_filters = TFrmMain::PictureFilters();
    pixtrel::ui::PrepareFileDialog(dialog, question);
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types != nullptr);
    QVERIFY(types->itemText(0).startsWith("All pictures (*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.gif;"));
    QCOMPARE(types->itemText(1), "All (*.png;*.jpg;*.jpeg;*.bmp;*.ico)");
    QCOMPARE(types->itemText(3), "JPEG Image File (*.jpg)");
    // The box shows a filter without its pattern group, but the filter is selected by its full
    // text.
    dialog.selectNameFilter(TFrmMain::PictureFilters()[filter]);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(dir.path());
    const QModelIndex root = model->index(dir.path());
    // QFileSystemModel reads a directory on its own thread. Either the signal or the first rows
    // will do, and the count is then polled until the filter has taken effect.
    QTRY_VERIFY(loaded.count() > 0 || model->rowCount(root) > 0);
    QStringList shown;
    QTRY_COMPARE(model->rowCount(root), static_cast<int>(offered.size()));
    for (int row = 0; row < model->rowCount(root); ++row) {
      shown.append(model->index(row, 0, root).data().toString());
    }
    // Sorting both lists the same way takes the model's own order out of the comparison.
    shown.sort();
    offered.sort();
    QCOMPARE(shown, offered);
  }

  void DropAddsEveryReadableKindOnThePhotoList() {
    TFrmMain window;
    window.show();
    const QString long_dir = "/" + QString(900, 'd');
    // None of these files is written, so the ending alone decides. Of the 18 paths 14 stay;
    // "c.txt", "noext", ".png." and "o.heic.txt" go, the last because only the final ending
    // counts. The directory name of 900 letters shows that a long path is kept whole.
    DropOn(
        window.lv1->viewport(),
        {"/in/a.JPG", "/in/b.ico", "/in/c.txt", "/in/noext", "/in/d.jpeg", long_dir + "/e.Png",
         "/in/f.bmp", "/in/g.gif", "/in/h.tif", "/in/i.wmf", "/in/j.emf", "/in/.png.", "/in/k.HEIC",
         "/in/l.avif", "/in/m.webp", "/in/n.jxl", "/in/o.heic.txt", "/in/p.avifs"});
    QCOMPARE(Names(window),
             (QStringList{"a.JPG", "b.ico", "d.jpeg", "e.Png", "f.bmp", "g.gif", "h.tif", "i.wmf",
                          "j.emf", "k.HEIC", "l.avif", "m.webp", "n.jxl", "p.avifs"}));
    QCOMPARE(window.PhotoRows()[3].path, (long_dir + "/e.Png").toStdString());

    // A picture dropped on the resize list is added to neither list.
    DropOn(window.lv2->viewport(), {"/in/g.jpg"});
    QCOMPARE(window.lv1->model()->rowCount(), 14);
    QCOMPARE(window.lv2->model()->rowCount(), 0);
  }
};

PIXTREL_QTEST_MAIN(PhotoListTest)
#include "photo_list_test.moc"
