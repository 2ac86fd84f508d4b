#include "shell/UnitResizeSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/int_conversion.h"
#include "engine/resize_options.h"
#include "imaging/formats.h"
#include "shell/accessible_names.h"
#include "shell/message_dialogs.h"

namespace pixtrel::shell {

namespace {

QString YesNo(const QCheckBox* box) { return box->isChecked() ? "Yes" : "No"; }

std::string Text(const QString& text) { return text.toStdString(); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A text of the table of options as the user reads it; the window's catalogue holds them under the
// engine's context.
QString Shown(const char* text) { return QCoreApplication::translate("pixtrel::engine", text); }

// A tooltip of the table of options, with the lists of formats joined as the user's language joins
// the last two.
QString ShownTooltip(const char* text) {
  const std::string last =
      TfrmResizeSetup::tr("and", "joins the last two of a list of formats").toStdString();
  return Text(engine::OptionText(Shown(text).toStdString().c_str(), last));
}

// Sizes in a row are stored as typed, so only the test for a positive value converts them.
int ToInt(const QLineEdit* edit) { return engine::StrToInt(Text(edit->text())); }

// Sets `option` from `text`; false (the options untouched) when the text is not valid.
bool SetOption(engine::ResizeOptions& options, const engine::OptionKey& option,
               const QString& text) {
  try {
    option.parse(Text(text), options);
    return true;
  } catch (const engine::OptionError&) {
    return false;
  }
}

// The control of `option`, made in `group` as a row of its form: a combo box of the values'
// captions (each holding its value's text) for a choice, a check box for a flag, a text field for
// the others.
QWidget* CreateOptionControl(const engine::OptionKey& option, QGroupBox* group) {
  auto* form = static_cast<QFormLayout*>(group->layout());
  QWidget* control = nullptr;
  switch (option.kind) {
    case engine::OptionKind::kChoice: {
      auto* box = new QComboBox(group);
      for (const engine::OptionValue& value : option.values) {
        box->addItem(Shown(value.caption != nullptr ? value.caption : value.text),
                     QString(value.text));
      }
      box->setObjectName(QString(option.key) + "Box");
      form->addRow(Shown(option.dialog.label), box);
      control = box;
      break;
    }
    case engine::OptionKind::kFlag: {
      auto* box = new QCheckBox(Shown(option.dialog.label), group);
      box->setObjectName(QString(option.key) + "Box");
      form->addRow(box);
      control = box;
      break;
    }
    case engine::OptionKind::kIntegerRange:
    case engine::OptionKind::kColour:
    case engine::OptionKind::kIntegerList: {
      auto* edit = new QLineEdit(group);
      edit->setObjectName(QString(option.key) + "Edit");
      form->addRow(Shown(option.dialog.label), edit);
      control = edit;
      break;
    }
  }
  if (option.dialog.tooltip != nullptr) {
    control->setToolTip(ShownTooltip(option.dialog.tooltip));
  }
  if (option.dialog.description != nullptr) {
    control->setAccessibleDescription(Shown(option.dialog.description));
  }
  return control;
}

// An option's text as its control holds it: the chosen value's ("" for none), "Yes" or "No" for a
// check box, an edit's text.
QString OptionControlText(const QWidget* control) {
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
    return combo->currentData().toString();
  }
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) return YesNo(box);
  return qobject_cast<const QLineEdit*>(control)->text();
}

void SetOptionControlText(QWidget* control, const QString& text) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    combo->setCurrentIndex(combo->findData(text));
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setChecked(text == "Yes");
  } else {
    qobject_cast<QLineEdit*>(control)->setText(text);
  }
}

// What a fixed field's control holds as the field's text: an edit's text, "Yes" or "No" for a check
// box, a combo box's item.
QString ControlText(const QWidget* control) {
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) return YesNo(box);
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  return qobject_cast<const QLineEdit*>(control)->text();
}

// Puts a field's text into its control: a check box is checked for exactly "Yes" only, and a combo
// box selects nothing for a text that is none of its items.
void SetControlText(QWidget* control, const QString& text) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setChecked(text == "Yes");
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    combo->setCurrentIndex(combo->findText(text));
  } else {
    qobject_cast<QLineEdit*>(control)->setText(text);
  }
}

}  // namespace

TfrmResizeSetup::TfrmResizeSetup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmResizeSetup");
  setWindowTitle(tr("Resize Setup"));
  setFixedSize(363, 455);
  QGridLayout* fixed = CreateFixedControls();
  const std::vector<QGroupBox*> groups = CreateOptionGroups();
  LayOut(fixed, groups);
  ConnectHandlers();
  DescribeControls();
}

// What a screen reader says of each control beside its caption or label.
void TfrmResizeSetup::DescribeControls() {
  const std::pair<QWidget*, const char*> descriptions[] = {
      {CheckBox1,
       QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                         "Writes each photo at its own size; Width and Height are not used")},
      {Edit1, QT_TRANSLATE_NOOP(
                  "pixtrel::shell::TfrmResizeSetup",
                  "The width of the new picture in pixels; in the Percent mode, the percentage")},
      {Edit2, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                "The height of the new picture in pixels")},
      {CheckBox2, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                    "Keeps the photo's proportions inside the width and height")},
      {CheckBox3, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                    "Writes each new file into the folder of its photo")},
      {Edit3, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                "The folder the new files are written into")},
      {Button3, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                  "Chooses the save folder in a folder dialog")},
      {CheckBox4, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                    "Writes each new file in the format of its photo")},
      {ComboBox1,
       QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup", "The format of the new files")},
      {Button1, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                  "Checks the entry and closes the dialog with it")},
      {Button2, QT_TRANSLATE_NOOP("pixtrel::shell::TfrmResizeSetup",
                                  "Closes the dialog and leaves the entry as it was")},
  };
  for (const auto& [control, description] : descriptions) {
    control->setAccessibleDescription(tr(description));
  }
  NameFieldsByTheirLabels(this);
}

// The controls of the eight fixed fields, with OK and Cancel, in their grid.
QGridLayout* TfrmResizeSetup::CreateFixedControls() {
  CheckBox1 = new QCheckBox(tr(" Same size as the original photo"), this);
  Label1 = new QLabel(tr("Width:"), this);
  Edit1 = new QLineEdit("100", this);
  Label2 = new QLabel(tr("Height:"), this);
  Edit2 = new QLineEdit("100", this);
  CheckBox2 = new QCheckBox(tr("Keep Aspect Ratio"), this);
  CheckBox2->setChecked(true);
  CheckBox3 = new QCheckBox(tr(" Save to original photo directory"), this);
  CheckBox3->setChecked(true);
  Label3 = new QLabel(tr("Save Path:"), this);
  Edit3 = new QLineEdit(this);
  Button3 = new QPushButton(tr("Select"), this);
  CheckBox4 = new QCheckBox(tr("Same file format as the original photo"), this);
  CheckBox4->setChecked(true);
  Label4 = new QLabel(tr("File Format:"), this);
  ComboBox1 = new QComboBox(this);
  // An empty item first, then every output extension of the table of formats.
  ComboBox1->addItem("");
  for (const imaging::Format* format : imaging::OutputFormats()) {
    for (const std::string_view extension : format->OutputExtensions()) {
      ComboBox1->addItem("." + QString::fromUtf8(extension.data(), extension.size()));
    }
  }
  ComboBox1->setCurrentIndex(0);
  Button1 = new QPushButton(tr("OK"), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(tr("Cancel"), this);

  const std::pair<QWidget*, const char*> names[] = {
      {CheckBox1, "CheckBox1"}, {Label1, "Label1"},       {Edit1, "Edit1"},
      {Label2, "Label2"},       {Edit2, "Edit2"},         {CheckBox2, "CheckBox2"},
      {CheckBox3, "CheckBox3"}, {Label3, "Label3"},       {Edit3, "Edit3"},
      {Button3, "Button3"},     {CheckBox4, "CheckBox4"}, {Label4, "Label4"},
      {ComboBox1, "ComboBox1"}, {Button1, "Button1"},     {Button2, "Button2"}};
  for (const auto& [widget, name] : names) widget->setObjectName(name);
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
  return grid;
}

// The groups of the options beyond the fixed fields, in the order they stand below them, holding
// the options' defaults: one group box for each group of the options' rows, in the order the rows
// first name it, with one control for each row.
std::vector<QGroupBox*> TfrmResizeSetup::CreateOptionGroups() {
  std::vector<QGroupBox*> groups;
  std::vector<const engine::OptionGroup*> made;
  for (const engine::OptionKey& option : engine::OptionKeys()) {
    const auto found = std::find(made.begin(), made.end(), option.dialog.group);
    if (found == made.end()) {
      auto* group = new QGroupBox(Shown(option.dialog.group->caption), this);
      group->setObjectName(option.dialog.group->name);
      new QFormLayout(group);
      groups.push_back(group);
      made.push_back(option.dialog.group);
    }
    QGroupBox* group = groups[static_cast<std::size_t>(
        std::find(made.begin(), made.end(), option.dialog.group) - made.begin())];
    option_controls_.push_back(CreateOptionControl(option, group));
  }
  LoadOptions({});
  return groups;
}

// The fixed controls' grid, the option groups below it, and OK and Cancel at the bottom right.
void TfrmResizeSetup::LayOut(QGridLayout* fixed, const std::vector<QGroupBox*>& groups) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addLayout(fixed);
  for (QGroupBox* group : groups) layout->addWidget(group);
  layout->addStretch(1);
  layout->addLayout(buttons);
}

void TfrmResizeSetup::ConnectHandlers() {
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

QWidget* TfrmResizeSetup::FieldControl(std::string engine::ResizeEntry::*field) const {
  using engine::ResizeEntry;
  const std::pair<std::string ResizeEntry::*, QWidget*> controls[] = {
      {&ResizeEntry::width, Edit1},
      {&ResizeEntry::height, Edit2},
      {&ResizeEntry::same_size, CheckBox1},
      {&ResizeEntry::keep_aspect, CheckBox2},
      {&ResizeEntry::save_to_original, CheckBox3},
      {&ResizeEntry::save_path, Edit3},
      {&ResizeEntry::same_format, CheckBox4},
      {&ResizeEntry::file_format, ComboBox1},
  };
  for (const auto& [member, control] : controls) {
    if (member == field) return control;
  }
  throw std::logic_error("a fixed field without a control");
}

engine::ResizeEntry TfrmResizeSetup::EntryFromDialog() const {
  engine::ResizeEntry entry;
  for (const engine::FixedField& field : engine::kFixedFields) {
    entry.*field.member = Text(ControlText(FieldControl(field.member)));
  }
  entry.options = OptionsFromDialog();
  return entry;
}

QWidget* TfrmResizeSetup::OptionControl(const std::string& key) const {
  const auto options = engine::OptionKeys();
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (key == options[i].key) return option_controls_[i];
  }
  throw std::out_of_range("no option " + key);
}

engine::ResizeOptions TfrmResizeSetup::OptionsFromDialog() const {
  engine::ResizeOptions options;
  const auto rows = engine::OptionKeys();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SetOption(options, rows[i], OptionControlText(option_controls_[i]));
  }
  return options;
}

void TfrmResizeSetup::LoadOptions(const engine::ResizeOptions& options) {
  const auto rows = engine::OptionKeys();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SetOptionControlText(option_controls_[i], Text(rows[i].format(options)));
  }
}

void TfrmResizeSetup::LoadEntry(const engine::ResizeEntry& entry) {
  // In the fields' order: a check box's handler runs as soon as it changes.
  for (const engine::FixedField& field : engine::kFixedFields) {
    SetControlText(FieldControl(field.member), Text(entry.*field.member));
  }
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
  const bool percent = OptionsFromDialog().mode == engine::SizeMode::kPercent;
  if (!CheckBox1->isChecked()) {
    if (Edit1->text().isEmpty()) return ui::ShowMessage(this, tr("Width is invalid integer!"));
    if (ToInt(Edit1) <= 0) {
      return ui::ShowMessage(this, percent ? tr("Percent must > 0!") : tr("Width must > 0!"));
    }
    if (!percent) {
      if (Edit2->text().isEmpty()) return ui::ShowMessage(this, tr("Height is invalid integer!"));
      if (ToInt(Edit2) <= 0) return ui::ShowMessage(this, tr("Height must > 0!"));
    }
  }
  if (!CheckBox3->isChecked() && Edit3->text().isEmpty()) {
    return ui::ShowMessage(this, tr("Save path is null!"));
  }
  if (!CheckBox4->isChecked() && ComboBox1->currentText().isEmpty()) {
    return ui::ShowMessage(this, tr("File Format is null!"));
  }
  const auto rows = engine::OptionKeys();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    engine::ResizeOptions options;
    if (rows[i].check_message != nullptr &&
        !SetOption(options, rows[i], OptionControlText(option_controls_[i]))) {
      return ui::ShowMessage(this, Shown(rows[i].check_message));
    }
  }
  accept();
}

void TfrmResizeSetup::Button2Click() { reject(); }

void TfrmResizeSetup::Button3Click() {
  ui::FileQuestion question;
  question.caption = tr("Select Save Path");
  question.directory = "/";
  const QString path = ui::AskDirectory(this, question);
  if (!path.isEmpty()) Edit3->setText(path);
}

}  // namespace pixtrel::shell
