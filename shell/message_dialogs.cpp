/*
 * Puts modal questions and messages to the user, either through an installed hook or through a Qt
 * dialog built on the spot. One shared set of hooks is consulted at each call, so swapping it
 * changes the answers from then on. Plain messages and errors funnel into the notice path, and the
 * three choosers share one routine that applies the question to the dialog. The Qt dialogs block
 * in exec() until answered, and a cancelled chooser gives an empty result.
 */
#include "shell/message_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QToolButton>
#include <exception>
#include <memory>
#include <utility>

namespace pixtrel::ui {

namespace {

DialogHooks& Hooks() {
  static DialogHooks hooks;
  return hooks;
}

// Without a parent the active window owns the dialog; when no window is active this is null too,
// and the dialog stands alone.
QWidget* Owner(QWidget* parent) {
  return parent != nullptr ? parent : QApplication::activeWindow();
}

}  // namespace

// An empty field leaves the dialog's own setting untouched.
void PrepareFileDialog(QFileDialog& dialog, const FileQuestion& question) {
  if (!question.caption.isEmpty()) dialog.setWindowTitle(question.caption);
  if (!question.directory.isEmpty()) dialog.setDirectory(question.directory);
  // A filter's text before its patterns is all the chooser shows, as "ini" for "ini (*.ini)".
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (!question.name_filters.isEmpty()) dialog.setNameFilters(question.name_filters);
  if (!question.default_suffix.isEmpty()) dialog.setDefaultSuffix(question.default_suffix);
  if (!question.proposed_name.isEmpty()) dialog.selectFile(question.proposed_name);
}

// The old hooks are moved out as the new ones go in, so passing the returned value back restores
// them.
DialogHooks SetDialogHooks(DialogHooks hooks) { return std::exchange(Hooks(), std::move(hooks)); }

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
  if (Hooks().message) {
    Hooks().message(parent, text, icon);
    return;
  }
  // Empty details and action leave a box with OK alone. ShowNotice tries its own hook first, so a
  // `notice` hook also receives plain messages when no `message` hook is set.
  ShowNotice(parent, {text, {}, {}, icon});
}

std::unique_ptr<QMessageBox> MakeNoticeBox(QWidget* parent, const Notice& notice) {
  auto box = std::make_unique<QMessageBox>(
      notice.icon == MessageIcon::kError ? QMessageBox::Critical : QMessageBox::Information,
      QGuiApplication::applicationDisplayName(), notice.text, QMessageBox::Ok, Owner(parent));
  if (!notice.details.isEmpty()) box->setInformativeText(notice.details);
  if (!notice.action.isEmpty()) box->addButton(notice.action, QMessageBox::ActionRole);
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

bool ShowNotice(QWidget* parent, const Notice& notice) {
  if (Hooks().notice) return Hooks().notice(parent, notice);
  // This hook takes only text and icon, so details and action are dropped and the extra button
  // counts as not pressed.
  if (Hooks().message) {
    Hooks().message(parent, notice.text, notice.icon);
    return false;
  }
  const std::unique_ptr<QMessageBox> box = MakeNoticeBox(parent, notice);
  box->exec();
  // For a custom button exec() returns no standard button code, so the role of the clicked button
  // decides; OK has the accept role and gives false.
  return box->buttonRole(box->clickedButton()) == QMessageBox::ActionRole;
}

bool AskYesNo(QWidget* parent, const QString& text) {
  if (Hooks().yes_no) return Hooks().yes_no(parent, text);
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Yes | QMessageBox::No, Owner(parent));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QStringList AskOpenFiles(QWidget* parent, const FileQuestion& question) {
  if (Hooks().open_files) return Hooks().open_files(parent, question);
  QFileDialog dialog(Owner(parent));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  PrepareFileDialog(dialog, question);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString AskSaveFile(QWidget* parent, const FileQuestion& question) {
  if (Hooks().save_file) return Hooks().save_file(parent, question);
  QFileDialog dialog(Owner(parent));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A caller that must not replace a file has to ask for itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  PrepareFileDialog(dialog, question);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString AskDirectory(QWidget* parent, const FileQuestion& question) {
  if (Hooks().directory) return Hooks().directory(parent, question);
  QFileDialog dialog(Owner(parent));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Read-only keeps the chooser from making or renaming folders.
  dialog.setOption(QFileDialog::ReadOnly);
  PrepareFileDialog(dialog, question);
  // The button is looked up by the object name Qt's own widget dialog gives it; without such a
  // child nothing is hidden.
  if (auto* new_folder = dialog.findChild<QToolButton*>("newFolderButton")) new_folder->hide();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// Compares character codes: "Disk full" ends in "l", above ".", and becomes "Disk full."; "Done."
// and "Stop!" stay as they are, as does an empty message.
QString ErrorMessageText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowError(const QString& message) {
  ShowMessage(nullptr, ErrorMessageText(message), MessageIcon::kError);
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    // what() is read as UTF-8, so handlers should throw text in that encoding.
    ShowError(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowError(QCoreApplication::translate("pixtrel::ui", "Unknown error"));
  }
}

}  // namespace pixtrel::ui
