#include "shell/application.h"

#include <QIcon>
#include <exception>

#include "shell/message_dialogs.h"

namespace pixtrel::shell {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("pixtrel");
  setApplicationDisplayName("Pixtrel");
  setDesktopFileName("pixtrel");
  setWindowIcon(QIcon(":/pixtrel/pixtrel.png"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ui::ShowError(QString::fromUtf8(error.what()));
  } catch (...) {
    ui::ShowError("Unknown error");
  }
  return false;
}

}  // namespace pixtrel::shell
