// The Resize Setup dialog (its checks, its key filter, its check boxes) and the resize list
// commands of the main window that use it.

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "shell/UnitResizeSetup.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "shell_test_support.h"
#include "tests/support/option_texts.h"
#include "tests/support/resize_entries.h"

using pixtrel::engine::ResizeEntry;
using pixtrel::shell::TFrmMain;
using pixtrel::shell::TfrmResizeSetup;
using pixtrel::testing::DialogScript;
using pixtrel::testing::SizedEntry;
using pixtrel::testing::WhenShown;

// Takes the resize dialog through its checks, first alone and then from the main window's buttons.
// An entry goes from its row into the controls, past the checks of OK, and back into a row. The
// window's button returns only after the dialog has closed, so WhenShown must be given the steps
// inside the dialog before that button is clicked. The dialog object lives as long as its window
// and keeps its contents between uses, which some tests rely on. ResizeEntry is registered as a
// meta type here because a test table has columns of it.
Q_DECLARE_METATYPE(ResizeEntry)

namespace {

// The fixed fields in their order, between bars.
QString Describe(const ResizeEntry& e) {
  // Follows the table of fixed fields through its member pointers, so the order is the table's. An
  // empty field leaves nothing between its bars: "1|1|No|No|Yes||Yes|" has no save path and no
  // file format. The options are not part of the text, so a test about them compares whole entries
  // instead.
  QStringList texts;
  for (const pixtrel::engine::FixedField& field : pixtrel::engine::kFixedFields) {
    texts.append(QString::fromStdString(e.*field.member));
  }
  return texts.join('|');
}

// The main window with its dialog, as start-up makes them.
struct Window {
  // The window is declared before the dialog because the dialog's constructor takes its address.
  // Members are destroyed in reverse order, so the dialog goes while the window still exists;
  // swapping the two would break both.
  Window() : setup(&main) { main.SetDialogs(&setup, nullptr); }
  TFrmMain main;
  TfrmResizeSetup setup;
};

// Gives -1 when nothing is selected, the value the tables use for that case.
int SelectedRow(const TFrmMain& window) {
  const QModelIndexList rows = window.lv2->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// Replaces the selection and makes the row current as well. The row must exist; a test without a
// selection skips the call.
void SelectRow(TFrmMain& window, int row) {
  window.lv2->selectionModel()->setCurrentIndex(
      window.lv2->model()->index(row, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The controls of the options, by their keys.
QComboBox* Choice(const TfrmResizeSetup& dialog, const char* key) {
  // The cast gives null when the option has another kind of control, so the helper must suit the
  // key: Choice for "Mode", Flag for "OnlyShrink", TextField for "Quality".
  return qobject_cast<QComboBox*>(dialog.OptionControl(key));
}
QCheckBox* Flag(const TfrmResizeSetup& dialog, const char* key) {
  return qobject_cast<QCheckBox*>(dialog.OptionControl(key));
}
QLineEdit* TextField(const TfrmResizeSetup& dialog, const char* key) {
  return qobject_cast<QLineEdit*>(dialog.OptionControl(key));
}

// The tests that use this give each row its own width, so the widths tell which row stands where.
QStringList Widths(const TFrmMain& window) {
  QStringList widths;
  for (const ResizeEntry& row : window.ResizeRows())
    widths.append(QString::fromStdString(row.width));
  return widths;
}

}  // namespace

// Tests of the checks and controls make a lone dialog, and tests of the rows make a Window, which
// joins the two. A DialogScript, where there is one, is made first and collects the messages.
class ResizeListTest : public QObject {
  Q_OBJECT

 private slots:
  // Several cases hold more than one wrong value, and the expected message shows which check comes
  // first. "empty width" also lacks a height, a save path and a format, yet only the width is
  // reported. The order is width, height, save path, file format.
  void OkChecksInOrder_data() {
    QTest::addColumn<bool>("same_size");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("to_original");
    QTest::addColumn<QString>("save_path");
    QTest::addColumn<bool>("same_format");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("message");  // "" when OK closes the dialog
    const QString ok;
    QTest::newRow("defaults") << false << "100"
                              << "100" << true << "" << true << "" << ok;
    QTest::newRow("empty width") << false << ""
                                 << "" << false << "" << false << ""
                                 << "Width is invalid integer!";
    QTest::newRow("zero width") << false << "0"
                                << "" << true << "" << true << ""
                                << "Width must > 0!";
    // Ticking and unticking the same-size box leaves -1 in both fields, as
    // CheckBoxesSetTheControls shows. That value must not pass as a width once the box is off.
    QTest::newRow("the -1 left by same size") << false << "-1"
                                              << "-1" << true << "" << true << ""
                                              << "Width must > 0!";
    QTest::newRow("empty height") << false << "5"
                                  << "" << false << "" << true << ""
                                  << "Height is invalid integer!";
    QTest::newRow("negative height") << false << "5"
                                     << "-3" << true << "" << true << ""
                                     << "Height must > 0!";
    // Both sizes are empty here and would be refused if the box were not ticked.
    QTest::newRow("same size skips the sizes") << true << ""
                                               << "" << true << "" << true << "" << ok;
    QTest::newRow("empty save path") << false << "5"
                                     << "5" << false << "" << false << ""
                                     << "Save path is null!";
    QTest::newRow("save path given") << false << "5"
                                     << "5" << false << "/out" << true << "" << ok;
    QTest::newRow("empty file format") << false << "5"
                                       << "5" << true << "" << false << ""
                                       << "File Format is null!";
    QTest::newRow("file format chosen") << false << "5"
                                        << "5" << true << "" << false << ".ico" << ok;
    // A leading $ marks a hexadecimal number, so "$20" counts as 32 and passes. The entry keeps
    // the text as typed, not the number.
    QTest::newRow("hexadecimal height, as typed") << false << "5"
                                                  << "$20" << true << "" << true << "" << ok;
    QTest::newRow("height with a leading blank") << false << "5"
                                                 << " 12" << true << "" << true << "" << ok;
    // Text that is present but no number gets a message quoting it, unlike an empty field, which
    // has a message of its own.
    QTest::newRow("height that is no integer") << false << "5"
                                               << "12a" << true << "" << true << ""
                                               << "'12a' is not a valid integer value.";
  }

  void OkChecksInOrder() {
    QFETCH(bool, same_size);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, to_original);
    QFETCH(QString, save_path);
    QFETCH(bool, same_format);
    QFETCH(QString, format);
    QFETCH(QString, message);
    DialogScript script;
    TfrmResizeSetup dialog;
    dialog.show();
    dialog.Edit1->setText(width);
    dialog.Edit2->setText(height);
    // The sizes are filled in before this box is set, since ticking it can put -1 over them.
    dialog.CheckBox1->setChecked(same_size);
    dialog.CheckBox3->setChecked(to_original);
    dialog.Edit3->setText(save_path);
    dialog.CheckBox4->setChecked(same_format);
    // The format comes after its box, because ticking that box can empty the choice.
    dialog.ComboBox1->setCurrentText(format);
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    QTest::mouseClick(dialog.Button1, Qt::LeftButton);

    if (message.isEmpty()) {
      QCOMPARE(script.Texts(), QStringList());
      QCOMPARE(accepted.count(), 1);
      // The entry returns the height as typed, leading blank included. With same size it is "-1",
      // whatever the field held before.
      QCOMPARE(QString::fromStdString(dialog.EntryFromDialog().height),
               same_size ? QString("-1") : height);
    } else {
      QCOMPARE(script.Texts(), QStringList{message});
      // A failed conversion is the one message that opens with an apostrophe, around the quoted
      // text. It carries the error icon, and the refusals by rule carry the information icon.
      const bool conversion = message.startsWith('\'');
      QCOMPARE(script.messages[0].icon, conversion ? pixtrel::ui::MessageIcon::kError
                                                   : pixtrel::ui::MessageIcon::kInformation);
      QCOMPARE(accepted.count(), 0);
      // A refused OK leaves the dialog open, so the value can be corrected.
      QVERIFY(dialog.isVisible());
    }
  }

  // The checks of the "Quality and size" group, after the fixed ones.
  void OptionChecks_data() {
    // The sizes pass in most cases, so that the check of an option is reached. The limits of
    // quality are tried from both sides: 0 and 101 are refused, while 1 and 100 get through to the
    // background check.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("message");  // "" when OK closes the dialog
    const QString ok;
    QTest::newRow("defaults") << "Canvas"
                              << "5"
                              << "5"
                              << "90"
                              << "#FFFFFF" << ok;
    // In this mode the width field holds the percentage, so the message speaks of percent.
    QTest::newRow("percent of zero") << "Percent"
                                     << "0"
                                     << "5"
                                     << "90"
                                     << "#FFFFFF"
                                     << "Percent must > 0!";
    // A percentage needs no height, so the empty field passes; the next case refuses the same
    // empty field under "Fit".
    QTest::newRow("percent ignores the height") << "Percent"
                                                << "50"
                                                << ""
                                                << "90"
                                                << "#FFFFFF" << ok;
    QTest::newRow("fit checks the height") << "Fit"
                                           << "50"
                                           << ""
                                           << "90"
                                           << "#FFFFFF"
                                           << "Height is invalid integer!";
    QTest::newRow("quality of zero") << "Fit"
                                     << "5"
                                     << "5"
                                     << "0"
                                     << "#FFFFFF"
                                     << "Quality must be 1 to 100!";
    QTest::newRow("quality above 100") << "Canvas"
                                       << "5"
                                       << "5"
                                       << "101"
                                       << "#FFFFFF"
                                       << "Quality must be 1 to 100!";
    QTest::newRow("empty quality") << "Canvas"
                                   << "5"
                                   << "5"
                                   << ""
                                   << "#FFFFFF"
                                   << "Quality must be 1 to 100!";
    // The quality of 1 is accepted here, which is why the background is what gets reported.
    QTest::newRow("background without #") << "Fill"
                                          << "5"
                                          << "5"
                                          << "1"
                                          << "FFFFFF"
                                          << "Background must be #RRGGBB!";
    QTest::newRow("background by name") << "Canvas"
                                        << "5"
                                        << "5"
                                        << "100"
                                        << "black"
                                        << "Background must be #RRGGBB!";
    QTest::newRow("background in lower case") << "Canvas"
                                              << "5"
                                              << "5"
                                              << "100"
                                              << "#a0b0c0" << ok;
  }

  void OptionChecks() {
    QFETCH(QString, mode);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, quality);
    QFETCH(QString, background);
    QFETCH(QString, message);
    DialogScript script;
    TfrmResizeSetup dialog;
    dialog.show();
    Choice(dialog, "Mode")->setCurrentText(mode);
    dialog.Edit1->setText(width);
    dialog.Edit2->setText(height);
    TextField(dialog, "Quality")->setText(quality);
    TextField(dialog, "Background")->setText(background);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    // One list covers both outcomes: no message when OK goes through, and exactly one when it is
    // refused, since the checks stop at the first failure.
    QCOMPARE(script.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(accepted.count(), message.isEmpty() ? 1 : 0);
  }

  // Every option goes from a row into the group and back, and shows in its own column.
  void EditKeepsTheOptions() {
    DialogScript script;
    Window window;
    window.main.show();
    // The options get values that can be told apart in their columns, so an option that is lost or
    // lands in the wrong column shows.
    ResizeEntry row = SizedEntry("50", "1").ToOriginal().SameFormat();
    row.options.resampling = pixtrel::engine::Resampling::kSmooth;
    row.options.mode = pixtrel::engine::SizeMode::kPercent;
    row.options.only_shrink = true;
    row.options.quality = 42;
    row.options.background = 0x102030;
    row.options.metadata = pixtrel::engine::MetadataKept::kKeepWithoutLocation;
    row.options.jxl_from_jpeg = pixtrel::engine::JxlFromJpeg::kPixels;
    row.options.icon_sizes = {16, 32};
    row.options.frames = pixtrel::engine::FramesKept::kAll;
    window.main.AppendResizeRow(row);
    // Eight fixed columns come first, then one for each option. Column 10 is therefore the third
    // option, 8 + 2.
    QCOMPARE(window.main.lv2->model()->columnCount(),
             8 + static_cast<int>(pixtrel::engine::OptionKeys().size()));
    QCOMPARE(window.main.lv2->model()->headerData(10, Qt::Horizontal).toString(), "Only shrink");
    QStringList cells;
    for (int column = 8; column < 18; ++column) {
      cells.append(window.main.lv2->model()->index(0, column).data().toString());
    }
    // The cells show the stored texts. The background 0x102030 is written as "#102030", and the
    // icon sizes are joined by a comma. The "No" in the seventh place belongs to an option this
    // test leaves at its default.
    QCOMPARE(cells, (QStringList{"Smooth", "Percent", "Yes", "42", "#102030", "KeepWithoutLocation",
                                 "No", "Pixels", "16,32", "All"}));
    // The steps below read six controls, so the comparison is cut to the first six options.
    cells = cells.mid(0, 6);

    SelectRow(window.main, 0);
    QStringList shown;
    // Registered before the click on ToolButton10, which does not return while the dialog is open.
    // The controls are read first and then changed, so that the list holds what the row brought
    // along.
    WhenShown(&window.setup, [&] {
      shown = {Choice(window.setup, "Resampling")->currentText(),
               Choice(window.setup, "Mode")->currentText(),
               Flag(window.setup, "OnlyShrink")->isChecked() ? "Yes" : "No",
               TextField(window.setup, "Quality")->text(),
               TextField(window.setup, "Background")->text(),
               Choice(window.setup, "Metadata")->currentText()};
      TextField(window.setup, "Quality")->setText("77");
      Choice(window.setup, "Mode")->setCurrentText("Fill");
      Choice(window.setup, "Metadata")->setCurrentText("Keep");
      window.setup.Button1->click();
    });
    window.main.ToolButton10->click();
    cells.last() = "Keep without location";  // the dialog's words for the stored value
    QCOMPARE(shown, cells);
    QCOMPARE(script.Texts(), QStringList());
    // The expected row is the first one with just the three edits applied. An option that the
    // dialog drops on the way in or out makes the rows differ, including those whose controls were
    // not read above.
    ResizeEntry stored = row;
    stored.options.quality = 77;
    stored.options.mode = pixtrel::engine::SizeMode::kFill;
    stored.options.metadata = pixtrel::engine::MetadataKept::kKeep;
    QVERIFY(window.main.ResizeRows()[0] == stored);
  }

  // Every row of the table of options has its control in its group: a choice's items are its
  // values' captions, each value goes into the control and back, and a text field's refused text
  // stops OK with the row's message. A new row is checked here without a line of its own.
  void EveryOptionHasItsControl() {
    using pixtrel::engine::OptionKey;
    for (const OptionKey& option : pixtrel::engine::OptionKeys()) {
      // A new script and dialog for each option keep messages and control values from reaching the
      // next turn of the loop.
      DialogScript script;
      TfrmResizeSetup dialog;
      QWidget* control = dialog.OptionControl(option.key);
      QCOMPARE(control->parentWidget()->objectName(), QString(option.dialog.group->name));
      QCOMPARE(control->toolTip(),
               option.dialog.tooltip != nullptr
                   ? QString::fromStdString(pixtrel::engine::OptionText(option.dialog.tooltip))
                   : QString());
      if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStringList items;
        QStringList expected;
        for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
        for (const pixtrel::engine::OptionValue& value : option.values) {
          // A value without a caption of its own is offered by its stored text.
          expected.append(value.caption != nullptr ? value.caption : value.text);
        }
        QCOMPARE(items, expected);
      }
      const pixtrel::engine::ResizeOptions options = pixtrel::testing::WithOtherText(option);
      dialog.LoadOptions(options);
      QVERIFY2(dialog.EntryFromDialog().options == options, option.key);
      // Loading the defaults over the other value must leave nothing of it behind, as happens when
      // a plain row is edited after one with options.
      dialog.LoadOptions({});
      QVERIFY(dialog.EntryFromDialog().options == pixtrel::engine::ResizeOptions{});
      // An option without a message has no text to refuse, so its check ends here. The cast below
      // relies on this: an option with a message must have a line edit as its control.
      if (option.check_message == nullptr) continue;
      dialog.show();
      // The question mark must be unacceptable to each option that has a message; one that took it
      // as valid would close the dialog and fail here.
      qobject_cast<QLineEdit*>(control)->setText("?");
      dialog.Button1->click();
      QCOMPARE(script.Texts(), QStringList{option.check_message});
      QVERIFY(dialog.isVisible());
    }
  }

  // Draws the dialog for the README when PIXTREL_DIALOG_SCREENSHOT names the file.
  void DialogScreenshot() {
    const QString target = qEnvironmentVariable("PIXTREL_DIALOG_SCREENSHOT");
    // An unset variable reads as empty, so an ordinary run reports this test as skipped.
    if (target.isEmpty()) QSKIP("makes the README picture when asked to");
    TfrmResizeSetup dialog;
    dialog.LoadEntry(
        SizedEntry("800", "600").KeepAspect().SavePath("/home/anna/thumbs").Format(".jpg"));
    Choice(dialog, "Resampling")->setCurrentText("Smooth");
    Choice(dialog, "Mode")->setCurrentText("Fit");
    Flag(dialog, "OnlyShrink")->setChecked(true);
    TextField(dialog, "Quality")->setText("85");
    Choice(dialog, "Metadata")->setCurrentText("Keep without location");
    dialog.show();
    // The picture is taken once the dialog is on screen, after its layout is done.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(target));
  }

  // The field starts with "12" and the cursor at its end. Each case records key events, which the
  // test replays in one go.
  void Edit1TakesOnlyDigits_data() {
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    QTestEventList digits;
    digits.addKeyClicks("345");
    QTest::newRow("digits") << digits << "12345";
    QTestEventList others;
    others.addKeyClicks("a-+ x$.");
    QTest::newRow("letters, signs, blanks") << others << "12";
    QTestEventList backspace;
    backspace.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("backspace") << backspace << "1";
    QTestEventList moves;
    // Home and Delete remove the 1 and leave "2". End and Left put the cursor back before the 2,
    // and the 9 goes in there, giving "92".
    moves.addKeyClick(Qt::Key_Home);
    moves.addKeyClick(Qt::Key_Delete);
    moves.addKeyClick(Qt::Key_End);
    moves.addKeyClick(Qt::Key_Left);
    moves.addKeyClick(Qt::Key_9);
    QTest::newRow("Home, Delete, End and Left still work") << moves << "92";
    QTestEventList paste_shortcut;
    paste_shortcut.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    QTest::newRow("Ctrl+V is a control character") << paste_shortcut << "12";
    QTestEventList cut_shortcut;
    // Had these worked, the field would be empty: all of it selected, then cut.
    cut_shortcut.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    cut_shortcut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    QTest::newRow("Ctrl+A, Ctrl+X do nothing") << cut_shortcut << "12";
  }

  void Edit1TakesOnlyDigits() {
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    // The clipboard holds digits, so the digit filter alone would let them in. A working paste
    // would give "1277"; the case expects "12".
    QGuiApplication::clipboard()->setText("77");
    TfrmResizeSetup dialog;
    dialog.Edit1->setText("12");
    keys.simulate(dialog.Edit1);
    QCOMPARE(dialog.Edit1->text(), text);
  }

  // The letter lands after the initial "100", which shows that the second field takes any key.
  // Return is pressed in the first field, so that field's filter has to let it through to the
  // dialog.
  void Edit2HasNoFilterAndEnterPressesOk() {
    DialogScript script;
    TfrmResizeSetup dialog;
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClicks(dialog.Edit2, "a");
    QCOMPARE(dialog.Edit2->text(), "100a");
    // OK would refuse "100a", so a valid height goes in before Return.
    dialog.Edit2->setText("7");
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
  }

  void CheckBoxesSetTheControls() {
    TfrmResizeSetup dialog;
    dialog.show();
    QVERIFY(dialog.Edit1->isEnabled());
    QVERIFY(!dialog.Edit3->isEnabled());
    QVERIFY(!dialog.Button3->isEnabled());
    QVERIFY(!dialog.ComboBox1->isEnabled());

    dialog.CheckBox1->click();
    QVERIFY(!dialog.Edit1->isEnabled());
    QVERIFY(!dialog.Edit2->isEnabled());
    QCOMPARE(dialog.Edit1->text(), "-1");
    QCOMPARE(dialog.Edit2->text(), "-1");
    // Unticking opens the fields again but does not bring the old size back. The -1 stays until
    // the user types over it, and OK refuses it until then.
    dialog.CheckBox1->click();
    QVERIFY(dialog.Edit1->isEnabled());
    QCOMPARE(dialog.Edit1->text(), "-1");

    // This box starts out ticked, so the click unticks it and opens the path field with its
    // button.
    dialog.CheckBox3->click();
    QVERIFY(dialog.Edit3->isEnabled());
    QVERIFY(dialog.Button3->isEnabled());

    // The first click unticks the box and opens the choice, and index 2 picks ".jpg". The second
    // click ticks it again, which closes the choice and empties it.
    dialog.CheckBox4->click();
    dialog.ComboBox1->setCurrentIndex(2);
    dialog.CheckBox4->click();
    QVERIFY(!dialog.ComboBox1->isEnabled());
    QCOMPARE(dialog.ComboBox1->currentText(), "");
  }

  // The fixed items keep their places; the formats written beyond them come after.
  void FileFormatOffersTheFixedItemsFirst() {
    TfrmResizeSetup dialog;
    QStringList items;
    for (int i = 0; i < dialog.ComboBox1->count(); ++i) items.append(dialog.ComboBox1->itemText(i));
    // The empty first item stands for no format and is what OK refuses when a format is needed.
    QCOMPARE(items, (QStringList{"", ".png", ".jpg", ".jpeg", ".bmp", ".ico", ".webp", ".avif",
                                 ".gif", ".tif", ".tiff", ".heic", ".jxl"}));
  }

  void SelectFillsTheSavePath() {
    DialogScript script;
    TfrmResizeSetup dialog;
    dialog.Edit3->setText("/before");
    script.directory_answer = "/srv/out";
    dialog.Button3Click();
    QCOMPARE(dialog.Edit3->text(), "/srv/out");
    QCOMPARE(script.questions.size(), 1);
    QCOMPARE(script.questions[0].caption, "Select Save Path");
    // The question starts at the root even though the field holds "/before".
    QCOMPARE(script.questions[0].directory, "/");
    // An empty answer must leave the path found before, not wipe it.
    script.directory_answer.clear();
    dialog.Button3Click();
    QCOMPARE(dialog.Edit3->text(), "/srv/out");
  }

  void AddWithTheUntouchedDialog() {
    Window window;
    WhenShown(&window.setup, [&] { window.setup.Button1->click(); });
    window.main.btn7->click();
    QCOMPARE(window.main.ResizeRows().size(), 1u);
    // An untouched dialog gives 100 by 100, with the last two texts, save path and format, left
    // empty or unset.
    QCOMPARE(Describe(window.main.ResizeRows()[0]), "100|100|No|Yes|Yes||Yes|");

    // Button2 closes the dialog without accepting, so the count stays at one.
    WhenShown(&window.setup, [&] { window.setup.Button2->click(); });
    window.main.btn7->click();
    QCOMPARE(window.main.ResizeRows().size(), 1u);
  }

  void EditLoadsTheRowAndWritesItBack_data() {
    QTest::addColumn<ResizeEntry>("row");
    QTest::addColumn<QString>("width_shown");
    QTest::addColumn<ResizeEntry>("stored");
    // The row brings 640 by 480 and ".png", but its two ticked boxes win: the sizes turn into -1
    // and the format is emptied. The save path has no such box set and comes back unchanged.
    QTest::newRow("same size shows -1 and stores it")
        << SizedEntry("640", "480").SameSize().SavePath("/out").SameFormat().Format(".png").Entry()
        << "-1" << SizedEntry("-1", "-1").SameSize().SavePath("/out").SameFormat().Entry();
    // "YES" and "yes" are not equal to "Yes", so both boxes stay unticked and are written back as
    // "No".
    QTest::newRow("only exactly Yes checks a box")
        << SizedEntry("10", "20")
               .KeepAspect("YES")
               .ToOriginal("yes")
               .SavePath("/o")
               .SameFormat()
               .Entry()
        << "10" << SizedEntry("10", "20").SavePath("/o").SameFormat().Entry();
    QTest::newRow("the file format is selected")
        << SizedEntry("10", "20").KeepAspect().ToOriginal().Format(".jpeg").Entry() << "10"
        << SizedEntry("10", "20").KeepAspect().ToOriginal().Format(".jpeg").Entry();
  }

  void EditLoadsTheRowAndWritesItBack() {
    QFETCH(ResizeEntry, row);
    QFETCH(QString, width_shown);
    QFETCH(ResizeEntry, stored);
    DialogScript script;
    Window window;
    // A row above the edited one shows that the dialog is filled from the selected row and that OK
    // writes to that row alone.
    window.main.AppendResizeRow(SizedEntry("1", "1").ToOriginal().SameFormat());
    window.main.AppendResizeRow(row);
    SelectRow(window.main, 1);
    QString shown;
    WhenShown(&window.setup, [&] {
      shown = window.setup.Edit1->text();
      window.setup.Button1->click();
    });
    window.main.ToolButton10->click();
    QCOMPARE(shown, width_shown);
    QCOMPARE(script.Texts(), QStringList());
    QCOMPARE(Describe(window.main.ResizeRows()[1]), Describe(stored));
    QCOMPARE(Describe(window.main.ResizeRows()[0]), "1|1|No|No|Yes||Yes|");

    // Cancel leaves the row; the next Add starts from what the dialog holds.
    WhenShown(&window.setup, [&] { window.setup.Button2->click(); });
    window.main.ToolButton10->click();
    QCOMPARE(Describe(window.main.ResizeRows()[1]), Describe(stored));
    // Add does not reset the dialog, so after the cancelled edit it still holds the loaded row,
    // and pressing OK appends a copy of it as row 2.
    WhenShown(&window.setup, [&] { window.setup.Button1->click(); });
    window.main.btn7->click();
    QCOMPARE(Describe(window.main.ResizeRows()[2]), Describe(stored));
  }

  void DoubleClickOnEmptySpaceEditsTheSelectedRow() {
    Window window;
    window.main.show();
    window.main.AppendResizeRow(SizedEntry("11", "1").ToOriginal().SameFormat());
    window.main.AppendResizeRow(SizedEntry("22", "2").ToOriginal().SameFormat());
    SelectRow(window.main, 1);
    QString shown;
    WhenShown(&window.setup, [&] {
      shown = window.setup.Edit1->text();
      window.setup.Button2->click();
    });
    QWidget* viewport = window.main.lv2->viewport();
    // A point 5 pixels above the bottom edge, below the two short rows. The check after it makes
    // sure that no row lies there, as otherwise the test would show an ordinary double click.
    const QPoint empty(10, viewport->height() - 5);
    QVERIFY(!window.main.lv2->indexAt(empty).isValid());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
    // "22" is the width of the selected second row, so the edit goes by the selection and not by
    // the place of the click. The double click must not clear that selection.
    QCOMPARE(shown, "22");
    QCOMPARE(SelectedRow(window.main), 1);
  }

  // One row at most is selected in these cases, so a number describes the selection and -1 stands
  // for none.
  void ListCommandsMoveTheSelection_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("widths");
    QTest::addColumn<int>("selected_after");
    QTest::newRow("delete the first: nothing selected")
        << "delete" << 0 << QStringList{"2", "3"} << -1;
    // After row 2 is gone the list ends at row 1, which takes over the selection. Deleting the
    // first row has none above it, so nothing is selected then.
    QTest::newRow("delete the last: the one above") << "delete" << 2 << QStringList{"1", "2"} << 1;
    QTest::newRow("delete with nothing selected")
        << "delete" << -1 << QStringList{"1", "2", "3"} << -1;
    // The selection follows the moved row: "2" goes from row 1 to row 0 and stays selected there.
    // At either end the row and its selection stay put.
    QTest::newRow("up") << "up" << 1 << QStringList{"2", "1", "3"} << 0;
    QTest::newRow("up from the first") << "up" << 0 << QStringList{"1", "2", "3"} << 0;
    QTest::newRow("down") << "down" << 1 << QStringList{"1", "3", "2"} << 2;
    QTest::newRow("down from the last") << "down" << 2 << QStringList{"1", "2", "3"} << 2;
    QTest::newRow("clear") << "clear" << 1 << QStringList{} << -1;
  }

  void ListCommandsMoveTheSelection() {
    QFETCH(QString, command);
    QFETCH(int, selected);
    QFETCH(QStringList, widths);
    QFETCH(int, selected_after);
    Window window;
    for (const char* width : {"1", "2", "3"}) {
      window.main.AppendResizeRow(SizedEntry(width, "9").KeepAspect().ToOriginal().SameFormat());
    }
    // A case with -1 presses its button with no row selected.
    if (selected >= 0) SelectRow(window.main, selected);
    // A word other than the three named here presses the clear button, so a new command needs its
    // own branch.
    QToolButton* button = command == "delete" ? window.main.btn11
                          : command == "up"   ? window.main.btn29
                          : command == "down" ? window.main.btn30
                                              : window.main.btn10;
    button->click();
    QCOMPARE(Widths(window.main), widths);
    QCOMPARE(SelectedRow(window.main), selected_after);
  }
};

PIXTREL_QTEST_MAIN(ResizeListTest)
#include "resize_list_test.moc"
