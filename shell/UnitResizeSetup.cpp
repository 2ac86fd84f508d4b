#include "shell/UnitResizeSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/int_conversion.h"
#include "engine/resize_options.h"
#include "imaging/formats.h"
#include "shell/message_dialogs.h"

namespace pixtrel::shell {

namespace {

QString YesNo(const QCheckBox* box) { return box->isChecked() ? "Yes" : "No"; }

std::string Text(const QString& text) { return text.toStdString(); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Sizes in a row are stored as typed, so only the test for a positive value converts them.
int ToInt(const QLineEdit* edit) { return engine::StrToInt(Text(edit->text())); }

// Sets the option `key` from `text`; false (the options untouched) when the text is not valid.
bool SetOption(engine::ResizeOptions& options, const char* key, const QString& text) {
  try {
    engine::FindOptionKey(key).parse(Text(text), options);
    return true;
  } catch (const engine::OptionError&) {
    return false;
  }
}

QString OptionText(const engine::ResizeOptions& options, const char* key) {
  return Text(engine::FindOptionKey(key).format(options));
}

}  // namespace

TfrmResizeSetup::TfrmResizeSetup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmResizeSetup");
  setWindowTitle("Resize Setup");
  setFixedSize(363, 455);

  CheckBox1 = new QCheckBox(" Same size as the original photo", this);
  Label1 = new QLabel("Width:", this);
  Edit1 = new QLineEdit("100", this);
  Label2 = new QLabel("Height:", this);
  Edit2 = new QLineEdit("100", this);
  CheckBox2 = new QCheckBox("Keep Aspect Ratio", this);
  CheckBox2->setChecked(true);
  CheckBox3 = new QCheckBox(" Save to original photo directory", this);
  CheckBox3->setChecked(true);
  Label3 = new QLabel("Save Path:", this);
  Edit3 = new QLineEdit(this);
  Button3 = new QPushButton("Select", this);
  CheckBox4 = new QCheckBox("Same file format as the original photo", this);
  CheckBox4->setChecked(true);
  Label4 = new QLabel("File Format:", this);
  ComboBox1 = new QComboBox(this);
  // An empty item first, then every output extension of the table of formats.
  ComboBox1->addItem("");
  for (const imaging::Format& format : imaging::Formats()) {
    if (!format.OfferedIn(imaging::kOfferedAsOutput)) continue;
    for (const std::string_view extension : format.extensions) {
      ComboBox1->addItem("." + QString::fromUtf8(extension.data(), extension.size()));
    }
  }
  ComboBox1->setCurrentIndex(0);
  Button1 = new QPushButton("OK", this);
  Button1->setDefault(true);
  Button2 = new QPushButton("Cancel", this);

  const char* names[] = {"CheckBox1", "Label1",    "Edit1",     "Label2",  "Edit2",
                         "CheckBox2", "CheckBox3", "Label3",    "Edit3",   "Button3",
                         "CheckBox4", "Label4",    "ComboBox1", "Button1", "Button2"};
  QWidget* widgets[] = {CheckBox1, Label1,    Edit1,     Label2,  Edit2,
                        CheckBox2, CheckBox3, Label3,    Edit3,   Button3,
                        CheckBox4, Label4,    ComboBox1, Button1, Button2};
  for (int i = 0; i < 15; ++i) widgets[i]->setObjectName(names[i]);
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  Label3->setBuddy(Edit3);
  Label4->setBuddy(ComboBox1);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setColumnMinimumWidth(0, 16);
  int row = 0;
  grid->addWidget(CheckBox1, row++, 0, 1, 4);
  grid->addWidget(Label1, row, 1);
  grid->addWidget(Edit1, row++, 2);
  grid->addWidget(Label2, row, 1);
  grid->addWidget(Edit2, row++, 2);
  grid->addWidget(CheckBox2, row++, 0, 1, 4);
  grid->addWidget(CheckBox3, row++, 0, 1, 4);
  grid->addWidget(Label3, row, 1);
  grid->addWidget(Edit3, row, 2);
  grid->addWidget(Button3, row++, 3);
  grid->addWidget(CheckBox4, row++, 0, 1, 4);
  grid->addWidget(Label4, row, 1);
  grid->addWidget(ComboBox1, row++, 2);
  grid->setColumnStretch(2, 1);

  QualityGroup = new QGroupBox("Quality and size", this);
  ResamplingBox = new QComboBox(QualityGroup);
  ResamplingBox->addItems({"Nearest", "Smooth"});
  ModeBox = new QComboBox(QualityGroup);
  ModeBox->addItems({"Canvas", "Fit", "Fill", "Percent"});
  OnlyShrinkBox = new QCheckBox("Only shrink, never enlarge", QualityGroup);
  QualityEdit = new QLineEdit(QualityGroup);
  BackgroundEdit = new QLineEdit(QualityGroup);
  const char* option_names[] = {"QualityGroup",  "ResamplingBox", "ModeBox",
                                "OnlyShrinkBox", "QualityEdit",   "BackgroundEdit"};
  QWidget* option_widgets[] = {QualityGroup,  ResamplingBox, ModeBox,
                               OnlyShrinkBox, QualityEdit,   BackgroundEdit};
  for (int i = 0; i < 6; ++i) option_widgets[i]->setObjectName(option_names[i]);
  auto* options = new QFormLayout(QualityGroup);
  options->addRow("Resampling:", ResamplingBox);
  options->addRow("Mode:", ModeBox);
  options->addRow(OnlyShrinkBox);
  options->addRow("JPEG quality:", QualityEdit);
  options->addRow("Background:", BackgroundEdit);

  MetadataGroup = new QGroupBox("Metadata", this);
  MetadataGroup->setObjectName("MetadataGroup");
  MetadataBox = new QComboBox(MetadataGroup);
  MetadataBox->setObjectName("MetadataBox");
  // In the order of engine::MetadataKept.
  MetadataBox->addItems({"None", "Keep", "Keep without location"});
  MetadataBox->setToolTip(
      "What the new file keeps of the photo's EXIF (date, camera, exposure), colour profile and "
      "XMP. JPEG, PNG, WebP and AVIF files keep them; BMP and ICO files keep nothing.\n"
      "\"Keep without location\" leaves out where the photo was taken and what place it shows "
      "(GPS position, coordinates, place names).");
  auto* metadata = new QFormLayout(MetadataGroup);
  metadata->addRow("Keep:", MetadataBox);
  LoadOptions({});

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addLayout(grid);
  layout->addWidget(QualityGroup);
  layout->addWidget(MetadataGroup);
  layout->addStretch(1);
  layout->addLayout(buttons);

  Edit1->installEventFilter(this);
  // toggled also fires when a state is set from code, as the click handlers must on Edit.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
  connect(CheckBox4, &QCheckBox::toggled, this, [this] { CheckBox4Click(); });
  connect(Button1, &QPushButton::clicked, this,
          [this] { ui::RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this,
          [this] { ui::RunHandler([this] { Button3Click(); }); });
}

engine::ResizeEntry TfrmResizeSetup::EntryFromDialog() const {
  engine::ResizeEntry entry;
  entry.width = Text(Edit1->text());
  entry.height = Text(Edit2->text());
  entry.same_size = Text(YesNo(CheckBox1));
  entry.keep_aspect = Text(YesNo(CheckBox2));
  entry.save_to_original = Text(YesNo(CheckBox3));
  entry.save_path = Text(Edit3->text());
  entry.same_format = Text(YesNo(CheckBox4));
  entry.file_format = Text(ComboBox1->currentText());
  SetOption(entry.options, "Resampling", ResamplingBox->currentText());
  SetOption(entry.options, "Mode", ModeBox->currentText());
  SetOption(entry.options, "OnlyShrink", YesNo(OnlyShrinkBox));
  SetOption(entry.options, "Quality", QualityEdit->text());
  SetOption(entry.options, "Background", BackgroundEdit->text());
  entry.options.metadata = static_cast<engine::MetadataKept>(MetadataBox->currentIndex());
  return entry;
}

void TfrmResizeSetup::LoadOptions(const engine::ResizeOptions& options) {
  ResamplingBox->setCurrentText(OptionText(options, "Resampling"));
  ModeBox->setCurrentText(OptionText(options, "Mode"));
  OnlyShrinkBox->setChecked(options.only_shrink);
  QualityEdit->setText(OptionText(options, "Quality"));
  BackgroundEdit->setText(OptionText(options, "Background"));
  MetadataBox->setCurrentIndex(static_cast<int>(options.metadata));
}

void TfrmResizeSetup::LoadEntry(const engine::ResizeEntry& entry) {
  Edit1->setText(Text(entry.width));
  Edit2->setText(Text(entry.height));
  CheckBox1->setChecked(entry.same_size == "Yes");
  CheckBox2->setChecked(entry.keep_aspect == "Yes");
  CheckBox3->setChecked(entry.save_to_original == "Yes");
  Edit3->setText(Text(entry.save_path));
  CheckBox4->setChecked(entry.same_format == "Yes");
  ComboBox1->setCurrentIndex(ComboBox1->findText(Text(entry.file_format)));
  LoadOptions(entry.options);
}

bool TfrmResizeSetup::Edit1KeyPress(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Focus moves and Escape belong to the dialog, not to the text.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    // X11 reports Delete with the DEL character as its text, yet the key types nothing.
    case Qt::Key_Delete:
      return true;
    default:
      break;
  }
  const bool control = event.modifiers().testFlag(Qt::ControlModifier);
  // Ctrl with a letter or one of @[\]^_ types a control character (Ctrl+V is 0x16), whether or not
  // the platform fills in the event's text.
  const bool types_control = control && key >= Qt::Key_At && key <= Qt::Key_Underscore;
  const QString text = event.text();
  if (text.isEmpty() && !types_control) return true;
  return !types_control && text.size() == 1 && text[0] >= QLatin1Char('0') &&
         text[0] <= QLatin1Char('9');
}

bool TfrmResizeSetup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    return !Edit1KeyPress(*static_cast<QKeyEvent*>(event));
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmResizeSetup::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TfrmResizeSetup::FormShow() {
  CheckBox1Click();
  CheckBox3Click();
  CheckBox4Click();
}

void TfrmResizeSetup::CheckBox1Click() {
  const bool same_size = CheckBox1->isChecked();
  Edit1->setEnabled(!same_size);
  Edit2->setEnabled(!same_size);
  if (same_size) {
    Edit1->setText("-1");
    Edit2->setText("-1");
  }
}

void TfrmResizeSetup::CheckBox3Click() {
  const bool to_original = CheckBox3->isChecked();
  Edit3->setEnabled(!to_original);
  Button3->setEnabled(!to_original);
}

void TfrmResizeSetup::CheckBox4Click() {
  const bool same_format = CheckBox4->isChecked();
  ComboBox1->setEnabled(!same_format);
  if (same_format) ComboBox1->setCurrentIndex(0);
}

void TfrmResizeSetup::Button1Click() {
  const bool percent = ModeBox->currentText() == "Percent";
  if (!CheckBox1->isChecked()) {
    if (Edit1->text().isEmpty()) return ui::ShowMessage(this, "Width is invalid integer!");
    if (ToInt(Edit1) <= 0) {
      return ui::ShowMessage(this, percent ? "Percent must > 0!" : "Width must > 0!");
    }
    if (!percent) {
      if (Edit2->text().isEmpty()) return ui::ShowMessage(this, "Height is invalid integer!");
      if (ToInt(Edit2) <= 0) return ui::ShowMessage(this, "Height must > 0!");
    }
  }
  if (!CheckBox3->isChecked() && Edit3->text().isEmpty()) {
    return ui::ShowMessage(this, "Save path is null!");
  }
  if (!CheckBox4->isChecked() && ComboBox1->currentText().isEmpty()) {
    return ui::ShowMessage(this, "File Format is null!");
  }
  engine::ResizeOptions options;
  if (!SetOption(options, "Quality", QualityEdit->text())) {
    return ui::ShowMessage(this, "JPEG quality must be 1 to 100!");
  }
  if (!SetOption(options, "Background", BackgroundEdit->text())) {
    return ui::ShowMessage(this, "Background must be #RRGGBB!");
  }
  accept();
}

void TfrmResizeSetup::Button2Click() { reject(); }

void TfrmResizeSetup::Button3Click() {
  ui::FileQuestion question;
  question.caption = "Select Save Path";
  question.directory = "/";
  const QString path = ui::AskDirectory(this, question);
  if (!path.isEmpty()) Edit3->setText(path);
}

}  // namespace pixtrel::shell
