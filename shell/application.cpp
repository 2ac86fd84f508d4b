#include "shell/application.h"

#include <QIcon>
#include <functional>

#include "shell/message_dialogs.h"

namespace pixtrel::shell {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("pixtrel");
  setApplicationDisplayName("Pixtrel");
  setDesktopFileName("pixtrel");
  setWindowIcon(QIcon(":/pixtrel/pixtrel.png"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  const auto deliver = [&] { handled = QApplication::notify(receiver, event); };
  // Passed by reference, so that no copy of the handler is allocated for every event.
  ui::RunHandler(std::ref(deliver));
  return handled;
}

}  // namespace pixtrel::shell
