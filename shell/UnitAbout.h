#pragma once

#include <QDialog>
#include <QLabel>

class QMouseEvent;

namespace pixtrel::shell {

class FitImage;

// A label that reports left clicks, for the About box's links.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The About box: logo, product name, version, copyright and three links opened by the desktop.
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

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace pixtrel::shell
