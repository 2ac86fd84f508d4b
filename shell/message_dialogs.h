#pragma once

// The modal questions the windows put to the user (message boxes, file and folder choosers) and
// the default error handler's box. Everything goes through replaceable hooks so that tests can
// answer without a person; by default the hooks show Qt dialogs.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace pixtrel::ui {

enum class MessageIcon { kInformation, kError };

// One file or folder question.
struct FileQuestion {
  QString caption;
  QString directory;         // where the chooser starts
  QStringList name_filters;  // Qt filter syntax; the first one is selected
  QString default_suffix;    // added to a typed name without an extension
  QString proposed_name;     // file name filled in when the chooser opens
};

// A message with a line of detail under it and, optionally, a button that does something besides
// OK.
struct Notice {
  QString text;
  QString details;  // the box's informative text; none when empty
  QString action;   // caption of the extra button; none when empty
  MessageIcon icon = MessageIcon::kInformation;
};

struct DialogHooks {
  std::function<void(QWidget* parent, const QString& text, MessageIcon icon)> message;
  // True when the extra button was pressed. Without this hook a notice goes to `message`.
  std::function<bool(QWidget* parent, const Notice& notice)> notice;
  // An empty list or text means the user cancelled.
  std::function<QStringList(QWidget* parent, const FileQuestion& question)> open_files;
  std::function<QString(QWidget* parent, const FileQuestion& question)> save_file;
  std::function<QString(QWidget* parent, const FileQuestion& question)> directory;
  // True for Yes.
  std::function<bool(QWidget* parent, const QString& text)> yes_no;
};

// Installs `hooks`; a hook left empty falls back to the Qt dialog. Returns the hooks it replaced.
// UI thread only.
DialogHooks SetDialogHooks(DialogHooks hooks);

// Applies a question to a file dialog: caption, starting folder, filters, suffix, proposed name.
void PrepareFileDialog(QFileDialog& dialog, const FileQuestion& question);

// A modal message box titled with the application's display name.
void ShowMessage(QWidget* parent, const QString& text,
                 MessageIcon icon = MessageIcon::kInformation);

// A modal message box as ShowMessage, with the notice's details and its extra button beside OK
// (OK the default); true when the extra button closed it.
bool ShowNotice(QWidget* parent, const Notice& notice);

// The box ShowNotice shows, not yet shown: its extra button has the action role.
std::unique_ptr<QMessageBox> MakeNoticeBox(QWidget* parent, const Notice& notice);

// A question with Yes and No buttons, No the default; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// The open dialog with several files selectable; the chosen paths in the order it returns them.
QStringList AskOpenFiles(QWidget* parent, const FileQuestion& question);
// The save dialog; it does not ask before replacing an existing file.
QString AskSaveFile(QWidget* parent, const FileQuestion& question);
// A folder chooser offering folders only, without a button for making new ones.
QString AskDirectory(QWidget* parent, const FileQuestion& question);

// The default error handler's text: the message with a full stop added when its last character
// sorts above ".".
QString ErrorMessageText(const QString& message);

// The default error handler's box: the text above with the error icon.
void ShowError(const QString& message);

// Runs one event handler and shows whatever it throws with ShowError, so that no exception crosses
// Qt's own frames. The program keeps running either way.
void RunHandler(const std::function<void()>& handler);

}  // namespace pixtrel::ui
