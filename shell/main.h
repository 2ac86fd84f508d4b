#pragma once

#include <QMainWindow>
#include <QStringList>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "engine/entries.h"

class QAction;
class QColor;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace pixtrel::shell {

class FitImage;
class ReportListView;
class TfrmAbout;
class TfrmResizeSetup;

// The main window. Its two list views hold the photo list and the resize list (each view's model is
// the only copy of its rows); every menu entry, tool button and list event runs one handler below.
class TFrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFrmMain(QWidget* parent = nullptr);
  // Stops a run that is still going and waits for the pair in progress.
  ~TFrmMain() override;

  // The dialogs made after the window at start-up. They stay the caller's; both must outlive the
  // window's use of them.
  void SetDialogs(TfrmResizeSetup* resize_setup, TfrmAbout* about);

  std::vector<engine::PhotoEntry> PhotoRows() const;
  std::vector<engine::ResizeEntry> ResizeRows() const;
  void AppendPhotoRow(const engine::PhotoEntry& row);
  void AppendResizeRow(const engine::ResizeEntry& row);
  bool Running() const { return running_; }

  // The picture dialog's filters, from the formats the table offers in the open dialog: "All"
  // first, then one per extension. The extensions match in any letter case.
  static QStringList PictureFilters();

  // Handlers. They are virtual so that a test can see which one a user action reaches; an
  // exception they throw goes to the default error handler.
  virtual void AddPhotoClick();
  virtual void DeletePhotoClick();
  virtual void btn26Click();
  virtual void btn27Click();
  virtual void btn3Click();
  virtual void lv1Click();
  // Files dropped on `target`: when it is lv1, those of a format offered for dropping (the table
  // of formats: .jpg, .jpeg, .png, .bmp in any case) are appended.
  virtual void AppMessage(QWidget* target, const QStringList& paths);
  virtual void ToolButton2Click();
  virtual void ToolButton4Click();
  virtual void btn7Click();
  virtual void ToolButton10Click();
  virtual void btn11Click();
  virtual void btn29Click();
  virtual void btn30Click();
  virtual void btn10Click();
  virtual void ToolButton6Click();
  virtual void ToolButton8Click();
  // Starts a run on another thread, or asks the run going to stop after the pair in progress.
  virtual void Button3Click();
  virtual void Ablout1Click();
  virtual void Exit1Click();

  QMenu* File1;
  QAction* AddPhoto1;
  QAction* AddResize1;
  QAction* Exit1;
  QAction* Ablout1;
  QMenu* pm2;
  QAction* pm2AddPhoto;
  QAction* pm2DeletePhoto;
  QMenu* pm3;
  QAction* pm3Add;
  QAction* pm3Edit;
  QAction* pm3Delete;

  QToolBar* tlb1;
  QToolButton* btn1;
  QToolButton* btn5;
  QToolButton* btn26;
  QToolButton* btn27;
  QToolButton* btn3;
  QToolButton* ToolButton2;
  QToolButton* ToolButton4;
  ReportListView* lv1;
  FitImage* Image1;

  QToolBar* tlb2;
  QToolButton* btn7;
  QToolButton* ToolButton10;
  QToolButton* btn11;
  QToolButton* btn29;
  QToolButton* btn30;
  QToolButton* btn10;
  QToolButton* ToolButton6;
  QToolButton* ToolButton8;
  ReportListView* lv2;

  QPushButton* Button3;
  QTextEdit* RichEdit1;
  QLabel* StatusPanel0;  // pairs done of all during a run
  QLabel* StatusPanel1;  // the photo being resized

 signals:
  // A run has ended: "Done!" and any error that stopped it have been shown.
  void RunFinished();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The parts of the window, made by the constructor.
  void CreateMenus();
  QWidget* CreatePhotoArea();
  QWidget* CreateResizeArea();
  QWidget* CreateRunBar(QWidget* parent);
  void CreateLog();
  void CreateStatusBar();
  void SetStartGeometry(QSplitter* splitter);

  void FormCreate();
  void FormShow();
  void SetRunning(bool running);
  void RunWorker(const std::vector<engine::PhotoEntry>& photos,
                 const std::vector<engine::ResizeEntry>& entries);
  void ShowProgress(std::size_t done, std::size_t total, const QString& photo);
  void FinishRun(std::exception_ptr error);
  void AppendLogLine(const QString& line, const QColor& color);

  QStandardItemModel* photo_model_;
  QStandardItemModel* resize_model_;
  TfrmResizeSetup* frmResizeSetup_ = nullptr;
  TfrmAbout* frmAbout_ = nullptr;
  bool shown_ = false;

  // Everything that changes a list or starts a run, disabled while a run is going.
  std::vector<QWidget*> list_controls_;
  std::vector<QAction*> list_actions_;
  bool running_ = false;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace pixtrel::shell
