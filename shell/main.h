#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/entries.h"
#include "shell/photo_adder.h"

class QAction;
class QColor;
class QLabel;
class QMenu;
class QProgressDialog;
class QPushButton;
class QSplitter;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace pixtrel::shell {

class FitImage;
template <typename Result>
class LatestRequest;
struct ResultPreview;
class ResultView;
class PhotoListModel;
class PreviewLoader;
class ReportListView;
class ThumbnailLoader;
class ResizeListModel;
class RunController;
struct RunSummary;
class TfrmAbout;
class TfrmResizeSetup;

// The main window. Its two list views show the photo list and the resize list (each view's model
// holds the only copy of its rows); every menu entry, tool button and list event runs one handler
// below.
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
  bool Running() const;

  // Appends the photos of files and folders in order (a folder's as Add Folder finds them, kept
  // below it when Keep Folder Tree is checked), but for photos already in the list, then names in
  // one message what was not added: `left_out`, already refused by the caller, what the folders'
  // scans left out, and the photos already in the list. Without a
  // folder it is done before it returns; with one the scan runs on another thread, the list
  // controls wait, and AddFinished tells the end. Nothing happens during a run or another add.
  void AddPhotoSources(std::vector<PhotoAdder::Source> sources, QStringList left_out = {});
  bool Adding() const { return adder_->Busy(); }
  // The progress dialog of a folder being added (with its Cancel), or null.
  QProgressDialog* AddProgress() const { return adder_->Progress(); }

  // The side of a photo's thumbnail in the photo list, in pixels.
  static constexpr int kThumbnailSide = 32;

  // The picture dialog's filters, from the formats the table offers in the open dialog: "All"
  // first, then one per extension. The extensions match in any letter case.
  static QStringList PictureFilters();

  // Handlers. They are virtual so that a test can see which one a user action reaches; an
  // exception they throw goes to the default error handler.
  virtual void AddPhotoClick();
  // Add Folder: every photo beneath a chosen folder.
  virtual void AddFolderClick();
  // Cancel of the progress dialog: the folder's rows added so far are taken out again.
  virtual void CancelAddClick();
  virtual void DeletePhotoClick();
  virtual void btn26Click();
  virtual void btn27Click();
  virtual void btn3Click();
  virtual void lv1Click();
  // Files dropped on `target`: when it is lv1, those of a format the table of formats offers for
  // dropping (every format the loader reads, in any letter case) are appended, and the photos
  // beneath dropped folders.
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
  // Apart from the fixed menus, on the log's context menu: go on with the last run where it ended,
  // or take back the files it wrote once a confirmation that counts them is answered Yes.
  virtual void ResumeLastRunClick();
  virtual void UndoLastRunClick();

  QMenu* File1;
  QAction* AddPhoto1;
  QAction* AddFolder1;
  QAction* KeepTree1;  // checkable: the Add Folder flow keeps the folder tree
  QAction* AddResize1;
  QAction* Exit1;
  QAction* Ablout1;
  // On the log's context menu.
  QAction* ResumeLastRun1;  // enabled when the last run did not finish
  QAction* UndoLastRun1;    // enabled when the last run wrote files and was not undone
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
  // Beside the preview: the previewed photo as the selected size of the resize list writes it, its
  // pixel and file sizes under it, and the button that shows the photo at the same scale instead.
  // These are hidden without a previewed photo or a resize list.
  ResultView* ResultImage;
  QWidget* ResultBar;
  QLabel* ResultFacts;
  QToolButton* CompareButton;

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

  QLabel* PhotoCount;  // under lv1: how many photos it holds

  QPushButton* Button3;
  QTextEdit* RichEdit1;
  QLabel* StatusPanel0;  // pairs done of all during a run
  QLabel* StatusPanel1;  // the photo being resized

 signals:
  // A run has ended: "Done!" and any error that stopped it have been shown, or the window has
  // closed when closing it stopped the run.
  void RunFinished();
  // The preview asked for by the last click has been shown, or its load error has been.
  void PreviewFinished();
  // The result asked for last has been shown, or why there is none.
  void ResultFinished();
  // Photos from a folder have been added (or cancelled), and what was left out has been shown.
  void AddFinished();

 protected:
  void showEvent(QShowEvent* event) override;
  // During a run, asks whether to stop it; on Yes the window closes once the pair in progress
  // has ended.
  void closeEvent(QCloseEvent* event) override;
  // A new palette (a light or dark desktop theme) recolours the log.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The parts of the window, made by the constructor.
  void CreateMenus();
  QWidget* CreatePhotoArea();
  void CreateResult(QWidget* parent);
  QWidget* CreateResizeArea();
  QWidget* CreateRunBar(QWidget* parent);
  void CreateLog();
  void CreateStatusBar();
  void SetStartGeometry(QSplitter* splitter);

  void FormCreate();
  void FormShow();
  // The window's look during a run and after it.
  void ShowRunning();
  void EnableControls();
  void FinishAdding(bool cancelled, QStringList left_out);
  // An add of photos begins: the photos in the list are the ones it leaves out.
  void StartAdding();
  void AppendNewPhoto(const engine::PhotoEntry& row);
  static std::string PhotoKey(const std::string& path);
  void DragPhotos(const std::vector<int>& rows, int before);
  void CountPhotos();
  void CreateShortcuts();
  void ShowProgress(std::size_t done, std::size_t total, const QString& photo);
  void FinishRun(const RunSummary& summary, std::exception_ptr error);
  // Appends a pair's line in the colour of its outcome: blue for a file written, red for a problem.
  void AppendLogLine(const QString& line, bool written);
  QColor LogBackground() const;
  // Gives every pair's line the colour that reads on the log's background as it is now.
  void RecolourLog();
  // Makes the result of the previewed photo and the selected size, or clears it without them.
  void RequestResult();
  void ShowResult(ResultPreview result);
  // Leaves no photo selected, and so no preview.
  void ClearPhotoSelection();
  // The photo rows a selection command left selected; the current row stays where it is.
  void ReselectPhotos(const std::vector<int>& rows);
  // Makes the row a resize list command gives the selected and current one; nothing without one.
  void SelectResizeRow(std::optional<int> row);
  // Shows the Resize Setup dialog with what it holds; the entry it closes with OK, or nothing.
  std::optional<engine::ResizeEntry> AskResizeEntry();
  // The journal of the window's last run and what it allows.
  struct LastRun {
    std::string journal;  // "" when there is none
    bool resumable = false;
    std::size_t files = 0;  // files it records as written, while not undone
  };
  static LastRun FindLastRun();

  PhotoListModel* photo_model_;
  ResizeListModel* resize_model_;
  TfrmResizeSetup* frmResizeSetup_ = nullptr;
  TfrmAbout* frmAbout_ = nullptr;
  bool shown_ = false;
  // The folder of the list file chosen last, photo or resize list alike; empty before the first.
  QString list_folder_;

  // Everything that changes a list or starts a run, disabled while a run is going.
  std::vector<QWidget*> list_controls_;
  std::vector<QAction*> list_actions_;
  bool close_after_run_ = false;
  PhotoAdder* adder_;
  int adding_from_row_ = 0;
  // During an add: the photos in the list (PhotoKey) and those the add left out for it.
  std::unordered_set<std::string> listed_;
  QStringList already_listed_;
  ThumbnailLoader* thumbnails_;
  PreviewLoader* preview_;
  std::string previewed_;  // the photo file of the preview; empty without one
  LatestRequest<ResultPreview>* result_;
  // Last, so that a run still going stops before anything else of the window goes.
  std::unique_ptr<RunController> run_;
};

}  // namespace pixtrel::shell
