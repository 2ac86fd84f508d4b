#include <QLocale>

#include "shell/UnitAbout.h"
#include "shell/UnitResizeSetup.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/main.h"
#include "shell/translations.h"

int main(int argc, char** argv) {
  if (const auto status = pixtrel::shell::AnswerInfoOptions(argc, argv)) return *status;
  pixtrel::shell::Application application(argc, argv);
  // The language is the desktop's; LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose it.
  pixtrel::shell::InstallTranslations(QLocale::system().uiLanguages());
  const auto files = pixtrel::shell::StartFiles(QCoreApplication::arguments());
  if (!files) return 2;
  // The main window first, then the two dialogs it shows again and again. The dialogs are
  // destroyed before the window that is their parent.
  pixtrel::shell::TFrmMain FrmMain;
  pixtrel::shell::TfrmResizeSetup frmResizeSetup(&FrmMain);
  pixtrel::shell::TfrmAbout frmAbout(&FrmMain);
  FrmMain.SetDialogs(&frmResizeSetup, &frmAbout);
  FrmMain.show();
  pixtrel::shell::AddStartFiles(FrmMain, *files);
  return application.exec();
}
