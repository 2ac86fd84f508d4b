// The two list models on their own, without a window: the photo list's commands on a selection
// (Up, Down, dragging, Delete by runs), its kept folders, the resize list's cells and its one-row
// commands.

#include <QSignalSpy>
#include <QtTest>
#include <optional>
#include <vector>

#include "engine/resize_options.h"
#include "shell/photo_list_model.h"
#include "shell/resize_list_model.h"
#include "tests/support/resize_entries.h"

using pixtrel::engine::PhotoEntry;
using pixtrel::engine::ResizeEntry;
using pixtrel::shell::PhotoListModel;
using pixtrel::shell::ResizeListModel;
using pixtrel::testing::SizedEntry;

namespace {

// Rows r0, r1, ... with paths of their own; every third row has a kept folder.
void AddPhotos(PhotoListModel& model, int count) {
  for (int i = 0; i < count; ++i) {
    const QString name = QString("r%1").arg(i);
    // Of six rows, 1 and 4 get a folder, "sub/r1" and "sub/r4". VerifyRowsWhole works out the same
    // rule from the number in the name, so the two must change together.
    model.Append({name.toStdString(), ("/in/" + name + ".jpg").toStdString(),
                  i % 3 == 1 ? ("sub/" + name).toStdString() : ""});
  }
}

// Reads the first column through index() and data(), as a view does, so the order compared is the
// one a view would show.
QStringList Names(const PhotoListModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) {
    names.append(model.index(row, 0).data().toString());
  }
  return names;
}

// Each row's path and folder still belong to its name.
void VerifyRowsWhole(const PhotoListModel& model) {
  for (int row = 0; row < model.rowCount(); ++row) {
    const QString name = model.index(row, 0).data().toString();
    // A failed check returns from this helper only. The test is marked as failed, but its caller
    // goes on with the next line.
    QCOMPARE(model.index(row, 1).data().toString(), "/in/" + name + ".jpg");
    // The number comes from the name and not from the row, so it still fits after a move: r4 in
    // row 3 gives 4, and 4 % 3 is 1, so "sub/r4" must have come along.
    const int number = name.mid(1).toInt();
    const QVariant folder = model.index(row, 0).data(PhotoListModel::kFolderRole);
    if (number % 3 == 1) {
      QCOMPARE(folder.toString(), "sub/" + name);
    } else {
      // A photo without a kept folder answers with an invalid QVariant, not with an empty string.
      QVERIFY2(!folder.isValid(), qPrintable(name));
    }
  }
}

// The tests give their rows different widths, so the width column alone tells which entry stands
// where.
QStringList Widths(const ResizeListModel& model) {
  QStringList widths;
  for (int row = 0; row < model.rowCount(); ++row) {
    widths.append(model.index(row, 0).data().toString());
  }
  return widths;
}

using Removals = QList<QPair<int, int>>;

}  // namespace

// The models are called directly and watched through data() and their signals, with no view
// attached. Each data row runs on a model of its own, so no case depends on the one before it.
class ListModelsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every case starts from the six rows r0 to r5. Both selections are row numbers, the first
  // before the command and the second after it, so selected_after follows the photos to their new
  // rows.
  void PhotoSelectionCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<std::vector<int>>("selected_after");
    QTest::addColumn<Removals>("removals");  // first and last row of each removal, in turn
    const QStringList untouched{"r0", "r1", "r2", "r3", "r4", "r5"};
    // Rows 2 and 3 go up by one, and r1, which stood above them, ends up below the block in row 3.
    QTest::newRow("up: a block in the middle moves as a whole")
        << "up" << std::vector<int>{2, 3} << QStringList{"r0", "r2", "r3", "r1", "r4", "r5"}
        << std::vector<int>{1, 2} << Removals{};
    // Rows 0 and 1 have no room above and must not change places with each other. Row 3 still
    // moves to 2, so the selection closes up to 0, 1, 2.
    QTest::newRow("up: a block at the top stays, a row below it moves")
        << "up" << std::vector<int>{0, 1, 3} << QStringList{"r0", "r1", "r3", "r2", "r4", "r5"}
        << std::vector<int>{0, 1, 2} << Removals{};
    QTest::newRow("up: rows one apart each move by one")
        << "up" << std::vector<int>{1, 3, 5} << QStringList{"r1", "r0", "r3", "r2", "r5", "r4"}
        << std::vector<int>{0, 2, 4} << Removals{};
    QTest::newRow("up: nothing selected")
        << "up" << std::vector<int>{} << untouched << std::vector<int>{} << Removals{};
    QTest::newRow("down: a block at the bottom stays, a row above it moves")
        << "down" << std::vector<int>{2, 4, 5} << QStringList{"r0", "r1", "r3", "r2", "r4", "r5"}
        << std::vector<int>{3, 4, 5} << Removals{};
    QTest::newRow("down: the whole list stays")
        << "down" << std::vector<int>{0, 1, 2, 3, 4, 5} << untouched
        << std::vector<int>{0, 1, 2, 3, 4, 5} << Removals{};
    QTest::newRow("down: a block at the top moves as a whole")
        << "down" << std::vector<int>{0, 1} << QStringList{"r2", "r0", "r1", "r3", "r4", "r5"}
        << std::vector<int>{1, 2} << Removals{};
    // Row 9 does not exist in a list of six. It is dropped from the returned selection as well,
    // which holds only 5, the new place of r4.
    QTest::newRow("down: a row past the end is no row")
        << "down" << std::vector<int>{4, 9} << QStringList{"r0", "r1", "r2", "r3", "r5", "r4"}
        << std::vector<int>{5} << Removals{};
    // The target is a row number from before the move. Two of the dragged rows stand above row 5,
    // so the block begins at 5 - 2 = 3 and r5 stays right behind it.
    QTest::newRow("drag: rows apart go together before the row dropped on")
        << "drag before 5" << std::vector<int>{0, 2}
        << QStringList{"r1", "r3", "r4", "r0", "r2", "r5"} << std::vector<int>{3, 4} << Removals{};
    QTest::newRow("drag: a row to the top")
        << "drag before 0" << std::vector<int>{4} << QStringList{"r4", "r0", "r1", "r2", "r3", "r5"}
        << std::vector<int>{0} << Removals{};
    // A target equal to the row count, here 6, means behind the last row. One dragged row stood
    // above it, so r1 lands in row 6 - 1 = 5.
    QTest::newRow("drag: a row to the end")
        << "drag before 6" << std::vector<int>{1} << QStringList{"r0", "r2", "r3", "r4", "r5", "r1"}
        << std::vector<int>{5} << Removals{};
    // One dragged row, 2, stands above the target 3, so the block begins at 3 - 1 = 2, which is
    // where it already was.
    QTest::newRow("drag: a block dropped inside itself stays")
        << "drag before 3" << std::vector<int>{2, 3} << untouched << std::vector<int>{2, 3}
        << Removals{};
    QTest::newRow("drag: past the end is the end")
        << "drag before 99" << std::vector<int>{0}
        << QStringList{"r1", "r2", "r3", "r4", "r5", "r0"} << std::vector<int>{5} << Removals{};
    // Neighbouring rows go in one removal. Taking 3 to 5 before 0 to 1 keeps the numbers of the
    // earlier run valid; the other way round, the later run would have slid up to 1 to 3.
    QTest::newRow("delete: two runs, the later first")
        << "delete" << std::vector<int>{0, 1, 3, 4, 5} << QStringList{"r2"} << std::vector<int>{}
        << Removals{{3, 5}, {0, 1}};
    QTest::newRow("delete: every row at once")
        << "delete" << std::vector<int>{0, 1, 2, 3, 4, 5} << QStringList{} << std::vector<int>{}
        << Removals{{0, 5}};
    QTest::newRow("delete: single rows")
        << "delete" << std::vector<int>{1, 4} << QStringList{"r0", "r2", "r3", "r5"}
        << std::vector<int>{} << Removals{{4, 4}, {1, 1}};
    QTest::newRow("delete: nothing selected")
        << "delete" << std::vector<int>{} << untouched << std::vector<int>{} << Removals{};
  }

  void PhotoSelectionCommands() {
    QFETCH(QString, command);
    QFETCH(std::vector<int>, selected);
    QFETCH(QStringList, order);
    QFETCH(std::vector<int>, selected_after);
    QFETCH(Removals, removals);
    PhotoListModel model;
    AddPhotos(model, 6);
    Removals removed;
    // The pairs are collected in the order of the signals, since the order of the runs is part of
    // what is checked. For the moving commands the expected list is empty, so any removal fails
    // them.
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int last) {
              removed.append({first, last});
            });
    // The spies are made after AddPhotos, so the rows appended there do not count as insertions.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

    if (command == "delete") {
      // Remove tells whether it took out anything, so false is expected exactly where the case
      // lists no removals.
      QCOMPARE(model.Remove(selected), !removals.isEmpty());
    } else if (command.startsWith("drag before ")) {
      // Field 2 of the command, split at spaces, is the target: "drag before 5" gives 5.
      QCOMPARE(model.MoveTo(selected, command.section(' ', 2).toInt()), selected_after);
    } else {
      QCOMPARE(command == "up" ? model.MoveUp(selected) : model.MoveDown(selected), selected_after);
    }

    QCOMPARE(Names(model), order);
    VerifyRowsWhole(model);
    QCOMPARE(removed, removals);
    // Moving exchanges contents: the rows stay where they are, and so does a view's current row.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(layout.count(), 0);
  }

  void PhotoCellsAndColumns() {
    PhotoListModel model;
    QSignalSpy columns(&model, &QAbstractItemModel::columnsInserted);
    QCOMPARE(model.columnCount(), 0);
    model.Append({"a.jpg", "/in/a.jpg", "x/y"});
    model.Append({"b.png", "/in/b.png"});
    // The columns appear with the first row appended. The ShowColumns call after this finds them
    // there and adds nothing, which is why columnsInserted has come only once.
    QCOMPARE(model.columnCount(), 4);
    model.ShowColumns();
    QCOMPARE(columns.count(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "Photo");
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "Path");
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), "Pixel size");
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), "File size");
    // Without a thumbnail loader the sizes stay empty and no picture is asked for.
    QVERIFY(!model.index(0, 2).data().isValid());
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
    QCOMPARE(model.index(0, 0).data().toString(), "a.jpg");
    QCOMPARE(model.index(0, 1).data().toString(), "/in/a.jpg");
    QCOMPARE(model.index(0, 0).data(PhotoListModel::kFolderRole).toString(), "x/y");
    // The kept folder is given on the first column alone. The second photo, added without a
    // folder, has none there either.
    QVERIFY(!model.index(0, 1).data(PhotoListModel::kFolderRole).isValid());
    QVERIFY(!model.index(1, 0).data(PhotoListModel::kFolderRole).isValid());
    QVERIFY(!model.index(2, 0).isValid());
    QVERIFY(!model.index(0, 4).isValid());
    QVERIFY(model.Rows() ==
            (std::vector<PhotoEntry>{{"a.jpg", "/in/a.jpg", "x/y"}, {"b.png", "/in/b.png"}}));
    QVERIFY((model.flags(model.index(0, 0)) & Qt::ItemIsEditable) == 0);

    // A range outside the list takes nothing; clearing keeps the columns.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.RemoveRun(2, 0);
    // A run that is only partly outside is not cut to fit: row 1 exists, yet it stays.
    model.RemoveRun(1, 2);
    model.RemoveRun(-1, 1);
    QCOMPARE(removed.count(), 0);
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 4);
    // Clearing an empty list sends no rowsRemoved. The one signal counted is from the first Clear,
    // which reported both rows together.
    model.Clear();
    QCOMPARE(removed.count(), 1);
  }

  // Fixed fields first, then each option as the text its key stores in a list file.
  void ResizeCellsFollowTheFieldsAndTheOptions() {
    ResizeListModel model;
    QCOMPARE(model.columnCount(), 0);
    model.ShowColumns();
    // The eight fixed fields and one column per option.
    const int columns = 8 + static_cast<int>(pixtrel::engine::OptionKeys().size());
    QCOMPARE(model.columnCount(), columns);
    ResizeEntry entry;
    entry.width = "64";
    entry.height = "$30";
    // The yes and no fields differ in case on purpose: the cells must show each text as it was
    // given, not in one common spelling.
    entry.same_size = "No";
    entry.keep_aspect = "YES";
    entry.save_to_original = "no";
    entry.save_path = "/out dir";
    entry.same_format = "";
    entry.file_format = ".webp";
    entry.options.resampling = pixtrel::engine::Resampling::kSmooth;
    entry.options.mode = pixtrel::engine::SizeMode::kFill;
    entry.options.quality = 7;
    entry.options.background = 0x0000FF;
    entry.options.metadata = pixtrel::engine::MetadataKept::kKeep;
    model.Append(entry);
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
      cells.append(model.index(0, column).data().toString());
    }
    // These are the eight fixed fields and the first six options. The "No" between "Fill" and "7"
    // is an option not set above, so it shows its default. An option put in among these six would
    // shift the texts behind it, while those from index 6 on are taken from the keys themselves.
    QStringList expected{"64",    "$30",    "No",   "YES", "no", "/out dir", "",
                         ".webp", "Smooth", "Fill", "No",  "7",  "#0000FF",  "Keep"};
    // The options after these stand at their defaults.
    for (std::size_t i = 6; i < pixtrel::engine::OptionKeys().size(); ++i) {
      expected.append(QString::fromStdString(pixtrel::engine::OptionKeys()[i].DefaultText()));
    }
    QCOMPARE(cells, expected);
    // Columns 7 and 8 are the border: the last fixed field and the first option.
    QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), "File format");
    QCOMPARE(model.headerData(8, Qt::Horizontal).toString(), "Resampling");
    QVERIFY(model.Rows()[0] == entry);

    // Edit writes the whole row, and says so for every cell of it.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.Replace(0, SizedEntry("5", "9"));
    // The list has only row 0, so this call changes nothing and sends no signal. The single
    // dataChanged counted below belongs to the first Replace.
    model.Replace(1, SizedEntry("6", "9"));
    QCOMPARE(Widths(model), QStringList{"5"});
    // The options are replaced along with the fields: the Smooth set before is gone.
    QCOMPARE(model.index(0, 8).data().toString(), "Nearest");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex(), model.index(0, 0));
    QCOMPARE(changed[0][1].toModelIndex(), model.index(0, columns - 1));
  }

  // The select column is the value a command returns. No value means that nothing was done, while
  // -1 means that the row was deleted and none is to be selected.
  void ResizeRowCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("widths");
    QTest::addColumn<std::optional<int>>("select");
    QTest::newRow("up") << "up" << 2 << QStringList{"1", "3", "2"} << std::optional<int>(1);
    QTest::newRow("up from the first")
        << "up" << 0 << QStringList{"1", "2", "3"} << std::optional<int>();
    QTest::newRow("up without a row")
        << "up" << -1 << QStringList{"1", "2", "3"} << std::optional<int>();
    QTest::newRow("down") << "down" << 0 << QStringList{"2", "1", "3"} << std::optional<int>(1);
    QTest::newRow("down from the last")
        << "down" << 2 << QStringList{"1", "2", "3"} << std::optional<int>();
    QTest::newRow("down past the end")
        << "down" << 3 << QStringList{"1", "2", "3"} << std::optional<int>();
    // The row to select is the one above the deleted row: 0 - 1 = -1 here, although two rows are
    // left, and 2 - 1 = 1 when the last of three goes.
    QTest::newRow("delete the first: none to select")
        << "delete" << 0 << QStringList{"2", "3"} << std::optional<int>(-1);
    QTest::newRow("delete the last: the one above")
        << "delete" << 2 << QStringList{"1", "2"} << std::optional<int>(1);
    QTest::newRow("delete without a row")
        << "delete" << -1 << QStringList{"1", "2", "3"} << std::optional<int>();
  }

  void ResizeRowCommands() {
    QFETCH(QString, command);
    QFETCH(int, row);
    QFETCH(QStringList, widths);
    QFETCH(std::optional<int>, select);
    ResizeListModel model;
    for (const char* width : {"1", "2", "3"}) model.Append(SizedEntry(width, "9"));
    // All three commands return the same optional row, so one comparison serves them all. A
    // command refused for its row must also leave the widths in their old order.
    const std::optional<int> after = command == "up"     ? model.MoveUp(row)
                                     : command == "down" ? model.MoveDown(row)
                                                         : model.Remove(row);
    QCOMPARE(after, select);
    QCOMPARE(Widths(model), widths);
  }
};

// The models need no widgets, so a plain QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(ListModelsTest)
#include "list_models_test.moc"
