#pragma once

// Shared pieces of the window tests: a main() that runs the tests under the program's own
// application object (so its default error handler is in place), and a script that answers the
// program's message boxes and file dialogs.

#include <QDialog>
#include <QList>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <functional>

#include "shell/application.h"
#include "shell/message_dialogs.h"

namespace pixtrel::testing {

// Answers every dialog while it lives and records what was asked; restores the previous answers
// when it goes.
class DialogScript {
 public:
  struct Message {
    QString text;
    ui::MessageIcon icon;
  };

  DialogScript() {
    ui::DialogHooks hooks;
    hooks.message = [this](QWidget*, const QString& text, ui::MessageIcon icon) {
      messages.append({text, icon});
    };
    hooks.open_files = [this](QWidget*, const ui::FileQuestion& question) {
      questions.append(question);
      return open_answer;
    };
    hooks.save_file = [this](QWidget*, const ui::FileQuestion& question) {
      questions.append(question);
      return save_answer;
    };
    hooks.directory = [this](QWidget*, const ui::FileQuestion& question) {
      questions.append(question);
      return directory_answer;
    };
    hooks.notice = [this](QWidget*, const ui::Notice& notice) {
      messages.append({notice.text, notice.icon});
      notices.append(notice);
      return press_action && !notice.action.isEmpty();
    };
    hooks.yes_no = [this](QWidget*, const QString& text) {
      questions_asked.append(text);
      return yes_answer;
    };
    previous_ = ui::SetDialogHooks(std::move(hooks));
  }
  ~DialogScript() { ui::SetDialogHooks(std::move(previous_)); }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  QStringList Texts() const {
    QStringList texts;
    for (const Message& message : messages) texts.append(message.text);
    return texts;
  }

  QList<Message> messages;  // notices too, by their text
  QList<ui::Notice> notices;
  bool press_action = false;  // a notice's extra button, if it has one, is pressed
  QList<ui::FileQuestion> questions;
  QStringList open_answer;
  QString save_answer;
  QString directory_answer;
  QStringList questions_asked;  // Yes/No questions
  bool yes_answer = false;

 private:
  ui::DialogHooks previous_;
};

// Runs `action` once the modal `dialog` is showing, from inside its own event loop.
inline void WhenShown(QDialog* dialog, std::function<void()> action) {
  auto* timer = new QTimer(dialog);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, action = std::move(action)] {
    if (!dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

// Drags `data` onto `viewport` at `at` and drops it there; whether the drop was taken.
inline bool DragAndDrop(QWidget* viewport, const QMimeData& data, QPoint at,
                        Qt::DropActions actions = Qt::CopyAction) {
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &move);
  QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  return drop.isAccepted();
}

// Drags local files onto `viewport` and drops them there, as the desktop's file manager would.
inline void DropOn(QWidget* viewport, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data.setUrls(urls);
  DragAndDrop(viewport, data, QPoint(viewport->width() / 2, viewport->height() / 2));
}

}  // namespace pixtrel::testing

// Like QTEST_MAIN, with the program's application object. A dialog no test answers must never
// block a run of the tests, so the default answers are "cancelled" and a warning.
#define PIXTREL_QTEST_MAIN(TestClass)                                                            \
  int main(int argc, char** argv) {                                                              \
    pixtrel::shell::Application application(argc, argv);                                         \
    pixtrel::ui::DialogHooks unanswered;                                                         \
    unanswered.message = [](QWidget*, const QString& text, pixtrel::ui::MessageIcon) {           \
      qWarning("message box nobody answered: %s", qPrintable(text));                             \
    };                                                                                           \
    unanswered.open_files = [](QWidget*, const pixtrel::ui::FileQuestion&) {                     \
      return QStringList();                                                                      \
    };                                                                                           \
    unanswered.save_file = [](QWidget*, const pixtrel::ui::FileQuestion&) { return QString(); }; \
    unanswered.directory = [](QWidget*, const pixtrel::ui::FileQuestion&) { return QString(); }; \
    unanswered.yes_no = [](QWidget*, const QString& text) {                                      \
      qWarning("question nobody answered: %s", qPrintable(text));                                \
      return false;                                                                              \
    };                                                                                           \
    pixtrel::ui::SetDialogHooks(unanswered);                                                     \
    TestClass test;                                                                              \
    QTEST_SET_MAIN_SOURCE_PATH                                                                   \
    return QTest::qExec(&test, argc, argv);                                                      \
  }
