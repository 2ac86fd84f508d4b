#pragma once

#include <QDialog>
#include <QLabel>

class QDialogButtonBox;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace pixtrel::shell {

class FitImage;

// A label that reports left clicks, for the About box's links. It takes the keyboard focus by Tab,
// shows it, and reports Enter and Space as clicks.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The About box: logo, product name, version, copyright and three links opened by the desktop, and
// a Close button; Escape closes it too.
class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(QWidget* parent = nullptr);

  // The link targets, fixed when the program is built.
  static QString ProductPage();
  static QString SupportPage();
  static QString SupportAddress();
  static QString MailLink();

  void FormShow();
  void lblProductNameClick();
  void lblAboutClick();
  void lblSupportClick();
  void lblEmailClick();
  // Asks the desktop to open `target`; whether it could is not reported.
  static void ShellOpen(const QString& target);

  FitImage* Image1;
  LinkLabel* lblProductName;
  QLabel* lblVersion;
  QLabel* lblCopyright;
  LinkLabel* lblAbout;
  LinkLabel* lblSupport;
  LinkLabel* lblEmail;
  QDialogButtonBox* ButtonBox;

  // "Version: " and the program's own version.
  static QString VersionText();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The links in blue, or in a tint of it that reads on the dialog's background.
  void ColourLinks();
};

}  // namespace pixtrel::shell
