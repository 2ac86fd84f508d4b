#pragma once

#include <QApplication>

namespace pixtrel::shell {

// The application object. Its display name "Pixtrel" is the title of every message box, and its
// notify() is the default error handler: an exception escaping any event handler is shown in an
// error box and the program goes on.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pixtrel::shell
