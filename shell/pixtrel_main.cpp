#include "shell/UnitResizeSetup.h"
#include "shell/UnitAbout.h"
#include "shell/application.h"
#include "shell/main.h"

int main(int argc, char** argv) {
  pixtrel::shell::Application application(argc, argv);
  // The main window first, then the two dialogs it shows again and again. The dialogs are
  // destroyed before the window that is their parent.
  pixtrel::shell::TFrmMain FrmMain;
  pixtrel::shell::TfrmResizeSetup frmResizeSetup(&FrmMain);
  pixtrel::shell::TfrmAbout frmAbout(&FrmMain);
  FrmMain.SetDialogs(&frmResizeSetup, &frmAbout);
  FrmMain.show();
  return application.exec();
}
