#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "engine/entries.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pixtrel::shell {

// The Resize Setup dialog: edits one resize entry and checks it on OK. It is made once and keeps
// its control values between showings; the main window loads a row into it for Edit.
class TfrmResizeSetup : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmResizeSetup(QWidget* parent = nullptr);

  // The entry as the controls stand: the texts as typed, check boxes as "Yes"/"No"; an option
  // whose text is not valid keeps its default (OK refuses it first).
  engine::ResizeEntry EntryFromDialog() const;
  // Puts a row into the controls; a check box is checked only for exactly "Yes", and the combo box
  // selects nothing when the format is none of its items.
  void LoadEntry(const engine::ResizeEntry& entry);
  void LoadOptions(const engine::ResizeOptions& options);

  // Whether Edit1 lets a key event through: digits, Backspace, Enter and keys that type nothing.
  static bool Edit1KeyPress(const QKeyEvent& event);

  void FormShow();
  void CheckBox1Click();
  void CheckBox3Click();
  void CheckBox4Click();
  // Validates and accepts. Shows the first failing check's message, or throws
  // engine::ConversionError for a size text that is not an integer; the dialog stays open then.
  // In the Percent mode Width is the percentage and Height is not checked.
  void Button1Click();
  void Button2Click();
  void Button3Click();

  QCheckBox* CheckBox1;
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  QLabel* Label3;
  QLineEdit* Edit3;
  QPushButton* Button3;
  QCheckBox* CheckBox4;
  QLabel* Label4;
  QComboBox* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;

  // The control of an option (a row of engine::OptionKeys()) in its group below the fixed
  // controls: a combo box for a choice, a check box for a flag, a text field for the others.
  QWidget* OptionControl(const std::string& key) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The parts of the dialog, made by the constructor in this order.
  QGridLayout* CreateFixedControls();
  std::vector<QGroupBox*> CreateOptionGroups();
  void LayOut(QGridLayout* fixed, const std::vector<QGroupBox*>& groups);
  void ConnectHandlers();
  void DescribeControls();

  // The control that edits a fixed field (one of engine::kFixedFields).
  QWidget* FieldControl(std::string engine::ResizeEntry::*field) const;
  // The options as the groups stand; an option whose text is not valid keeps its default.
  engine::ResizeOptions OptionsFromDialog() const;

  std::vector<QWidget*> option_controls_;  // by row of engine::OptionKeys()
};

}  // namespace pixtrel::shell
