// Folders in the window: Add Folder and dropped folders add every photo beneath them in the scan's
// order, off the UI thread; Keep Folder Tree keeps each photo's sub-folder through the photo list
// file and a run; Cancel takes the rows out again.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <filesystem>

#include "lists/list_files.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "shell_test_support.h"
#include "tests/support/photo_tree.h"
#include "tests/support/resize_entries.h"

using pixtrel::engine::PhotoEntry;
using pixtrel::shell::TFrmMain;
using pixtrel::testing::DialogScript;

namespace {

namespace fs = std::filesystem;

std::vector<PhotoEntry> ExpectedTreeRows(const std::string& root, bool keep_tree) {
  std::vector<PhotoEntry> rows;
  for (const pixtrel::testing::TreePhoto& photo : pixtrel::testing::TreePhotos()) {
    rows.emplace_back(fs::path(photo.relative_path).filename().string(),
                      root + "/" + photo.relative_path, keep_tree ? photo.folder : "");
  }
  return rows;
}

void Touch(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

class AddFolderTest : public QObject {
  Q_OBJECT

 private slots:
  // The shared tree through Add Folder: the rows of the scan in its order after the rows already
  // there, one message naming what was left out; with Keep Folder Tree the sub-folders go into
  // the photo list file and, in a run, below the entry's save path.
  void TreeAddedInOrderAndKeptThroughListFileAndRun() {
    QTemporaryDir dir;
    const std::string root = QDir(dir.path()).canonicalPath().toStdString() + "/tree";
    const pixtrel::testing::PhotoTreeRemover remover(root);
    pixtrel::testing::MakePhotoTree(root);
    const pixtrel::testing::PermissionBitsApply permission_bits;
    if (!permission_bits.Holds()) QSKIP("a folder of mode 000 stays readable here");

    TFrmMain window;
    window.show();
    window.AppendPhotoRow({"first.jpg", "/p/first.jpg"});
    DialogScript script;
    script.directory_answer = QString::fromStdString(root);
    QSignalSpy added(&window, &TFrmMain::AddFinished);
    window.AddFolder1->trigger();
    QVERIFY(window.Adding());
    QVERIFY(!window.btn1->isEnabled());
    QVERIFY(!window.Button3->isEnabled());
    QVERIFY(added.wait());
    QVERIFY(!window.Adding());
    QVERIFY(window.btn1->isEnabled());
    QVERIFY(window.Button3->isEnabled());
    QCOMPARE(script.questions.size(), 1);
    QCOMPARE(script.questions[0].caption, "Add Folder");

    std::vector<PhotoEntry> expected = ExpectedTreeRows(root, false);
    expected.insert(expected.begin(), {"first.jpg", "/p/first.jpg"});
    QVERIFY(window.PhotoRows() == expected);
    QCOMPARE(script.messages.size(), 1);
    const QStringList lines = script.messages[0].text.split('\n');
    QCOMPARE(lines.size(), 1 + int(pixtrel::testing::TreeProblems().size()));
    QCOMPARE(lines[0], "Not added to the photo list:");
    for (std::size_t i = 0; i < pixtrel::testing::TreeProblems().size(); ++i) {
      const auto& problem = pixtrel::testing::TreeProblems()[i];
      const QString& line = lines[int(i) + 1];
      QVERIFY2(line.startsWith(QString::fromStdString(root + "/" + problem.relative_path + ": ")),
               qPrintable(line));
      QVERIFY2(line.contains(QString::fromStdString(problem.reason_part)), qPrintable(line));
    }

    window.btn3->click();
    window.KeepTree1->setChecked(true);
    window.AddFolder1->trigger();
    QVERIFY(added.wait());
    QVERIFY(window.PhotoRows() == ExpectedTreeRows(root, true));

    // The folders travel with their rows when rows move.
    window.lv1->selectionModel()->select(window.lv1->model()->index(4, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.btn26->click();
    QCOMPARE(window.PhotoRows()[3].folder, "a9/deep");
    QCOMPARE(window.PhotoRows()[4].folder, "");
    window.btn27->click();
    QVERIFY(window.PhotoRows() == ExpectedTreeRows(root, true));

    const QString list = dir.filePath("PhotoList.ini");
    script.save_answer = list;
    window.ToolButton4->click();
    QVERIFY(pixtrel::lists::LoadPhotoList(list.toStdString()) == ExpectedTreeRows(root, true));
    window.btn3->click();
    script.open_answer = {list};
    window.ToolButton2->click();
    QVERIFY(window.PhotoRows() == ExpectedTreeRows(root, true));

    const std::string out = QDir(dir.path()).canonicalPath().toStdString() + "/out";
    window.AppendResizeRow(pixtrel::testing::SizedEntry("2", "2").SavePath(out).Format(".bmp"));
    QSignalSpy finished(&window, &TFrmMain::RunFinished);
    window.Button3->click();
    QVERIFY(finished.wait(20000));
    for (const pixtrel::testing::TreePhoto& photo : pixtrel::testing::TreePhotos()) {
      const fs::path file = fs::path(out) / photo.folder /
                            (fs::path(photo.relative_path).stem().string() + "__2X2.bmp");
      QVERIFY2(fs::is_regular_file(file), file.c_str());
    }
  }

  // Dropped folders give their photos where they stand among the dropped files, which are taken
  // by their extension (any the loader reads) as before.
  void DroppedFoldersKeepTheirPlaceAmongFiles() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("holiday/.cache"));
    for (const char* name :
         {"holiday/b.gif", "holiday/A.tif", "holiday/.cache/c.png", "holiday/readme.txt"}) {
      Touch(dir.filePath(name));
    }
    const QString holiday = dir.filePath("holiday");
    TFrmMain window;
    window.show();
    DialogScript script;
    QSignalSpy added(&window, &TFrmMain::AddFinished);
    pixtrel::testing::DropOn(window.lv1->viewport(), {"/in/first.jpg", "/in/notes.txt", holiday,
                                                      "/in/last.PNG", "/in/also.gif"});
    QVERIFY(added.wait());
    const std::vector<PhotoEntry> expected = {
        {"first.jpg", "/in/first.jpg"},
        {"A.tif", (holiday + "/A.tif").toStdString()},
        {"b.gif", (holiday + "/b.gif").toStdString()},
        {"last.PNG", "/in/last.PNG"},
        {"also.gif", "/in/also.gif"},
    };
    QVERIFY(window.PhotoRows() == expected);
    QVERIFY(script.messages.isEmpty());
  }

  // Cancel (the progress dialog's button) takes out every row of the folder, also those not yet
  // appended, and shows nothing; the list is as before.
  void CancelLeavesTheListAsBefore() {
    QTemporaryDir dir;
    for (int i = 0; i < 3000; ++i) Touch(dir.filePath(QString("p%1.jpg").arg(i)));
    TFrmMain window;
    window.show();
    window.AppendPhotoRow({"first.jpg", "/p/first.jpg"});
    DialogScript script;
    script.directory_answer = dir.path();
    QSignalSpy added(&window, &TFrmMain::AddFinished);
    window.AddFolder1->trigger();
    QProgressDialog* progress = window.AddProgress();
    QVERIFY(progress != nullptr);
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel != nullptr);
    cancel->click();
    QVERIFY(added.wait());
    QVERIFY(window.AddProgress() == nullptr);
    QVERIFY((window.PhotoRows() == std::vector<PhotoEntry>{{"first.jpg", "/p/first.jpg"}}));
    QVERIFY(script.messages.isEmpty());

    // Rows already in the list when Cancel comes go as well.
    bool cancelled = false;
    connect(window.lv1->model(), &QAbstractItemModel::rowsInserted, this, [&] {
      if (window.lv1->model()->rowCount() < 3 || cancelled) return;
      cancelled = true;
      window.CancelAddClick();
    });
    window.AddFolder1->trigger();
    QVERIFY(added.wait());
    QVERIFY(cancelled);
    QVERIFY((window.PhotoRows() == std::vector<PhotoEntry>{{"first.jpg", "/p/first.jpg"}}));
    QVERIFY(script.messages.isEmpty());
  }
};

PIXTREL_QTEST_MAIN(AddFolderTest)
#include "add_folder_test.moc"
