#include "shell/main.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <span>
#include <utility>

#include "engine/journal.h"
#include "engine/paths.h"
#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "lists/list_files.h"
#include "lists/run_journals.h"
#include "shell/UnitAbout.h"
#include "shell/UnitResizeSetup.h"
#include "shell/accessible_names.h"
#include "shell/contrast.h"
#include "shell/fit_image.h"
#include "shell/latest_request.h"
#include "shell/message_dialogs.h"
#include "shell/photo_list_model.h"
#include "shell/preview_loader.h"
#include "shell/report_list_view.h"
#include "shell/resize_list_model.h"
#include "shell/result_preview.h"
#include "shell/result_view.h"
#include "shell/run_controller.h"
#include "shell/thumbnail_loader.h"

namespace pixtrel::shell {

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }
std::string S(const QString& text) { return text.toStdString(); }

// The selected rows in ascending order.
std::vector<int> SelectedRows(const QAbstractItemView* view) {
  std::vector<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The first selected row in list order, or -1.
int SelectedRow(const QAbstractItemView* view) {
  const std::vector<int> rows = SelectedRows(view);
  return rows.empty() ? -1 : rows.front();
}

// The rows as whole-row ranges, a range for each run of neighbouring rows.
QItemSelection RowSelection(const QAbstractItemModel* model, const std::vector<int>& rows) {
  QItemSelection selection;
  const int last_column = model->columnCount() - 1;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t end = i + 1;
    while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
    selection.select(model->index(rows[i], 0), model->index(rows[end - 1], last_column));
    i = end;
  }
  return selection;
}

// Makes `row` the selected and current row, or leaves no row selected for -1.
void SetItemIndex(QAbstractItemView* view, int row) {
  QItemSelectionModel* selection = view->selectionModel();
  if (row < 0) {
    selection->clearSelection();
    selection->clearCurrentIndex();
    return;
  }
  selection->setCurrentIndex(view->model()->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The log pane shows a file written in blue and a problem in red, each in the tint or shade of its
// hue that reads on the pane's background (pure red falls short even on white).
QColor LogColour(bool written, const QColor& background) {
  return ReadableOn(written ? QColor(Qt::blue) : QColor(Qt::red), background);
}

constexpr const char* kLogDescription = QT_TRANSLATE_NOOP(
    "pixtrel::shell::TFrmMain",
    "One line for each file written (blue) and each problem met (red) by the last run");

// A log block's user state: how its pair ended. The default, -1, is a line the user typed.
constexpr int kLineWritten = 1;
constexpr int kLineProblem = 2;

// The outcome in words, for those who cannot tell the colours apart or cannot see them.
QString OutcomeWord(bool written) {
  return written ? TFrmMain::tr("Written") : TFrmMain::tr("Problem");
}

// A button of a tool bar: the window's member for it, its name and caption, the handler a click
// runs, and whether it changes a list or starts a run (then it waits while one is going); what a
// screen reader says of it (the captions alone repeat between the two bars), and its key.
struct ToolButtonRow {
  QToolButton* TFrmMain::*button;
  const char* name;
  const char* caption;
  void (TFrmMain::*handler)();
  bool changes_lists;
  const char* accessible_name;
  const char* description;
  const char* shortcut;  // or null
};

// The buttons of tlb1 and tlb2 from left to right, a separator between each two. Their texts are
// translated where a button takes them.
const ToolButtonRow kPhotoTools[] = {
    {&TFrmMain::btn1, "btn1", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Add"),
     &TFrmMain::AddPhotoClick, true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Add photos"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Adds photo files chosen in a dialog to the photo list"),
     nullptr},
    {&TFrmMain::btn5, "btn5", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Delete"),
     &TFrmMain::DeletePhotoClick, true,
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Delete photos"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Removes the selected photos from the photo list"),
     nullptr},
    {&TFrmMain::btn26, "btn26", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Up"),
     &TFrmMain::btn26Click, true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Move photos up"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Moves the selected photos up by one row"),
     nullptr},
    {&TFrmMain::btn27, "btn27", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Down"),
     &TFrmMain::btn27Click, true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Move photos down"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Moves the selected photos down by one row"),
     nullptr},
    {&TFrmMain::btn3, "btn3", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Clear"),
     &TFrmMain::btn3Click, true,
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Clear the photo list"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Removes every photo from the photo list"),
     nullptr},
    {&TFrmMain::ToolButton2, "ToolButton2",
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Load Photo List"), &TFrmMain::ToolButton2Click,
     true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Load Photo List"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Adds the photos of a photo list file to the photo list"),
     "Ctrl+O"},
    {&TFrmMain::ToolButton4, "ToolButton4",
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Save Photo List"), &TFrmMain::ToolButton4Click,
     false, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Save Photo List"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Writes the photo list into a photo list file"),
     "Ctrl+S"},
};
const ToolButtonRow kResizeTools[] = {
    {&TFrmMain::btn7, "btn7", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Add"),
     &TFrmMain::btn7Click, true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Add a size"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Adds a size to the resize list through the Resize Setup dialog"),
     nullptr},
    {&TFrmMain::ToolButton10, "ToolButton10", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Edit"),
     &TFrmMain::ToolButton10Click, true,
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Edit the size"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Changes the selected size in the Resize Setup dialog"),
     nullptr},
    {&TFrmMain::btn11, "btn11", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Delete"),
     &TFrmMain::btn11Click, true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Delete the size"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Removes the selected size from the resize list"),
     nullptr},
    {&TFrmMain::btn29, "btn29", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Up"),
     &TFrmMain::btn29Click, true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Move the size up"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Moves the selected size up by one row"),
     nullptr},
    {&TFrmMain::btn30, "btn30", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Down"),
     &TFrmMain::btn30Click, true,
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Move the size down"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Moves the selected size down by one row"),
     nullptr},
    {&TFrmMain::btn10, "btn10", QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Clear"),
     &TFrmMain::btn10Click, true,
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Clear the resize list"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Removes every size from the resize list"),
     nullptr},
    {&TFrmMain::ToolButton6, "ToolButton6",
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Load Resize List"), &TFrmMain::ToolButton6Click,
     true, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Load Resize List"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Adds the sizes of a resize list file to the resize list"),
     "Ctrl+Shift+O"},
    {&TFrmMain::ToolButton8, "ToolButton8",
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Save Resize List"), &TFrmMain::ToolButton8Click,
     false, QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain", "Save Resize List"),
     QT_TRANSLATE_NOOP("pixtrel::shell::TFrmMain",
                       "Writes the resize list into a resize list file"),
     "Ctrl+Shift+S"},
};
const std::span<const ToolButtonRow> kToolBars[] = {kPhotoTools, kResizeTools};

// A bold bar over a list; its caption's mnemonic (Alt and the underlined letter) moves the focus
// into the list, and names the list to a screen reader.
QLabel* HeaderBar(const QString& caption, QWidget* list, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(list);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setFrameStyle(QFrame::Panel | QFrame::Raised);
  label->setContentsMargins(4, 2, 4, 2);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Button);
  return label;
}

// A tool bar of buttons that show their captions only, each at least `width` wide; the window's
// members point to them.
QToolBar* MakeToolBar(TFrmMain& window, const char* name, std::span<const ToolButtonRow> buttons,
                      int width, QWidget* parent) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(name);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->setContentsMargins(0, 0, 0, 0);
  for (const ToolButtonRow& row : buttons) {
    if (&row != buttons.data()) bar->addSeparator();
    auto* button = new QToolButton(bar);
    button->setObjectName(row.name);
    button->setText(TFrmMain::tr(row.caption));
    button->setAccessibleName(TFrmMain::tr(row.accessible_name));
    button->setAccessibleDescription(TFrmMain::tr(row.description));
    QString tip = TFrmMain::tr(row.description);
    if (row.shortcut != nullptr) {
      button->setShortcut(QKeySequence(row.shortcut));
      tip += " (" + button->shortcut().toString(QKeySequence::NativeText) + ")";
    }
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(width, 21);
    button->setAutoRaise(false);
    bar->addWidget(button);
    window.*row.button = button;
  }
  return bar;
}

// The list-file dialogs start where the user keeps files: the folder of the list file chosen last,
// else the documents folder, else home. Never the program's own folder, which on this platform is
// a system folder the user cannot write to.
ui::FileQuestion ListFileQuestion(const QString& last_folder, const QString& proposed_name) {
  ui::FileQuestion question;
  question.directory = last_folder;
  if (question.directory.isEmpty()) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    question.directory =
        !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
  }
  question.name_filters = QStringList{"ini (*.ini)"};
  question.default_suffix = "ini";
  question.proposed_name = proposed_name;
  return question;
}

// Appends the rows of the list file chosen in the open dialog (its first file), or nothing when it
// was cancelled. What `load` throws leaves the list as it was. `last_folder` becomes the chosen
// file's folder.
template <typename Model, typename Load>
void AppendListFile(QWidget* parent, QString& last_folder, Model* model,
                    const QString& proposed_name, Load load) {
  const QStringList files = ui::AskOpenFiles(parent, ListFileQuestion(last_folder, proposed_name));
  if (files.isEmpty() || files.first().isEmpty()) return;
  last_folder = QFileInfo(files.first()).absolutePath();
  for (const auto& row : load(S(files.first()))) model->Append(row);
}

// Writes every row into the list file chosen in the save dialog, or nothing when it was cancelled.
template <typename Model, typename Save>
void SaveListFile(QWidget* parent, QString& last_folder, const Model* model,
                  const QString& proposed_name, Save save) {
  const QString file = ui::AskSaveFile(parent, ListFileQuestion(last_folder, proposed_name));
  if (file.isEmpty()) return;
  last_folder = QFileInfo(file).absolutePath();
  save(S(file), model->Rows());
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FrmMain");
  setWindowTitle("Pixtrel");
  CreateMenus();
  QWidget* photo_area = CreatePhotoArea();
  QWidget* resize_area = CreateResizeArea();
  CreateLog();
  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->setObjectName("Splitter");
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(photo_area);
  splitter->addWidget(resize_area);
  splitter->addWidget(RichEdit1);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 0);
  setCentralWidget(splitter);
  CreateStatusBar();
  SetStartGeometry(splitter);

  for (const std::span<const ToolButtonRow> tools : kToolBars) {
    for (const ToolButtonRow& row : tools) {
      if (row.changes_lists) list_controls_.push_back(this->*row.button);
    }
  }
  list_actions_ = {AddPhoto1,      AddFolder1, AddResize1, pm2AddPhoto,
                   pm2DeletePhoto, pm3Add,     pm3Edit,    pm3Delete};

  adder_ = new PhotoAdder(this, [this](const engine::PhotoEntry& row) { AppendNewPhoto(row); });
  connect(adder_, &PhotoAdder::Finished, this, [this](bool cancelled, const QStringList& left_out) {
    ui::RunHandler([&] { FinishAdding(cancelled, left_out); });
  });
  preview_ = new PreviewLoader(
      LoadPreview,
      [this](QImage image) {
        Image1->SetImage(std::move(image));
        emit PreviewFinished();
      },
      [this](std::exception_ptr error) {
        // A photo that cannot be loaded leaves the picture shown before it.
        Image1->SetPlaceholder({});
        ui::RunHandler([&] { std::rethrow_exception(error); });
        emit PreviewFinished();
      },
      this);
  result_ = new LatestRequest<ResultPreview>(
      [this](ResultPreview result) { ShowResult(std::move(result)); },
      [this](std::exception_ptr) {
        // MakeResultPreview tells its problems in the result; nothing else is expected to reach
        // here, and a preview is no reason for a message box.
        ResultImage->Clear();
        emit ResultFinished();
      },
      this);
  run_ = std::make_unique<RunController>(
      [this](const QString& line, engine::PairStatus status) {
        AppendLogLine(line, status == engine::PairStatus::kWritten);
      },
      [this](std::size_t done, std::size_t total, const QString& photo) {
        ShowProgress(done, total, photo);
      },
      [this](const RunSummary& summary, std::exception_ptr error) { FinishRun(summary, error); });

  FormCreate();
}

// The captions carry their mnemonics: Alt+F opens File, and in a menu the underlined letter
// chooses.
void TFrmMain::CreateMenus() {
  File1 = menuBar()->addMenu(tr("&File"));
  File1->setObjectName("File1");
  AddPhoto1 = File1->addAction(tr("&Add Photo"));
  AddFolder1 = File1->addAction(tr("Add &Folder…"));
  KeepTree1 = File1->addAction(tr("&Keep Folder Tree"));
  KeepTree1->setCheckable(true);
  File1->addSeparator();
  AddResize1 = File1->addAction(tr("Add &Resize"));
  Exit1 = File1->addAction(tr("E&xit"));
  Exit1->setShortcut(QKeySequence("Ctrl+Q"));
  Ablout1 = menuBar()->addAction(tr("&About"));
  // Apart from the fixed menus: on the log's context menu, below its own entries.
  ResumeLastRun1 = new QAction(tr("&Resume Last Run"), this);
  UndoLastRun1 = new QAction(tr("&Undo Last Run…"), this);
  pm2 = new QMenu(this);
  pm2->setObjectName("pm2");
  pm2AddPhoto = pm2->addAction(tr("&Add Photo"));
  pm2DeletePhoto = pm2->addAction(tr("&Delete Photo"));
  pm3 = new QMenu(this);
  pm3->setObjectName("pm3");
  pm3Add = pm3->addAction(tr("&Add"));
  pm3Edit = pm3->addAction(tr("&Edit"));
  pm3Delete = pm3->addAction(tr("&Delete"));

  const std::pair<QAction*, const char*> action_names[] = {{AddPhoto1, "AddPhoto1"},
                                                           {AddFolder1, "AddFolder1"},
                                                           {KeepTree1, "KeepTree1"},
                                                           {AddResize1, "AddResize1"},
                                                           {Exit1, "Exit1"},
                                                           {Ablout1, "Ablout1"},
                                                           {ResumeLastRun1, "ResumeLastRun1"},
                                                           {UndoLastRun1, "UndoLastRun1"},
                                                           {pm2AddPhoto, "pm2AddPhoto"},
                                                           {pm2DeletePhoto, "pm2DeletePhoto"},
                                                           {pm3Add, "pm3Add"},
                                                           {pm3Edit, "pm3Edit"},
                                                           {pm3Delete, "pm3Delete"}};
  for (const auto& [action, name] : action_names) action->setObjectName(name);
}

// Header, tool bar, then the list beside the preview.
QWidget* TFrmMain::CreatePhotoArea() {
  constexpr int kButtonWidth = 82;
  auto* photo_area = new QWidget;
  photo_area->setObjectName("PhotoArea");
  auto* photo_layout = new QVBoxLayout(photo_area);
  photo_layout->setContentsMargins(0, 0, 0, 0);
  photo_layout->setSpacing(0);
  lv1 = new ReportListView(photo_area);
  photo_layout->addWidget(HeaderBar(tr("&Photo List"), lv1, photo_area));
  tlb1 = MakeToolBar(*this, "tlb1", kPhotoTools, kButtonWidth, photo_area);
  photo_layout->addWidget(tlb1);
  auto* photo_row = new QHBoxLayout;
  photo_row->setSpacing(0);
  photo_model_ = new PhotoListModel(this);
  thumbnails_ = new ThumbnailLoader(kThumbnailSide, devicePixelRatioF(), ReadPhotoFacts, this);
  photo_model_->SetThumbnails(thumbnails_);
  lv1->setObjectName("lv1");
  lv1->setModel(photo_model_);
  lv1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv1->setFixedWidth(650);
  lv1->setContextMenuPolicy(Qt::CustomContextMenu);
  lv1->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
  lv1->verticalHeader()->setDefaultSectionSize(
      std::max(lv1->verticalHeader()->defaultSectionSize(), kThumbnailSide + 2));
  lv1->SetEmptyHint(tr("Drop photos or folders here"));
  lv1->SetRowsDraggable(true);
  lv1->setAccessibleName(tr("Photo list"));
  lv1->setAccessibleDescription(
      tr("The photos to resize, in the order they are done. Drop photos or folders here; drag rows "
         "to reorder them. Delete removes the selected photos."));
  PhotoCount = new QLabel(photo_area);
  PhotoCount->setObjectName("PhotoCount");
  PhotoCount->setContentsMargins(4, 1, 4, 1);
  PhotoCount->setAccessibleDescription(tr("How many photos the photo list holds"));
  auto* list_column = new QVBoxLayout;
  list_column->setSpacing(0);
  list_column->addWidget(lv1, 1);
  list_column->addWidget(PhotoCount);
  Image1 = new FitImage(photo_area);
  Image1->setObjectName("Image1");
  Image1->setAccessibleName(tr("Photo preview"));
  Image1->setAccessibleDescription(tr("The photo clicked last in the photo list"));
  CreateResult(photo_area);
  auto* pictures = new QHBoxLayout;
  pictures->setSpacing(0);
  pictures->addWidget(Image1, 1);
  pictures->addWidget(ResultImage, 1);
  auto* previews = new QVBoxLayout;
  previews->setSpacing(0);
  previews->addLayout(pictures, 1);
  previews->addWidget(ResultBar);
  photo_row->addLayout(list_column);
  photo_row->addLayout(previews, 1);
  photo_layout->addLayout(photo_row, 1);
  return photo_area;
}

// The result of the previewed photo by the selected size beside the preview, and under both the
// result's facts and Compare; all hidden until there is a result to show.
void TFrmMain::CreateResult(QWidget* parent) {
  ResultImage = new ResultView(parent);
  ResultImage->setObjectName("ResultImage");
  ResultImage->hide();
  ResultImage->setAccessibleName(tr("Result preview"));
  ResultImage->setAccessibleDescription(
      tr("The previewed photo as the selected size of the resize list writes it"));
  ResultBar = new QWidget(parent);
  ResultBar->setObjectName("ResultBar");
  ResultBar->hide();
  parent = ResultBar;
  ResultFacts = new QLabel(parent);
  ResultFacts->setObjectName("ResultFacts");
  ResultFacts->setContentsMargins(4, 1, 4, 1);
  // A long problem is cut at the bar's end rather than widen the window.
  ResultFacts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ResultFacts->setAccessibleDescription(tr("The pixel size and the file size of the result"));
  CompareButton = new QToolButton(parent);
  CompareButton->setObjectName("CompareButton");
  CompareButton->setText(tr("&Compare"));
  CompareButton->setCheckable(true);
  CompareButton->setAccessibleName(tr("Compare with the photo"));
  CompareButton->setAccessibleDescription(
      tr("While pressed in, shows the photo at the result's scale in place of the result"));
  CompareButton->setToolTip(CompareButton->accessibleDescription());
  connect(CompareButton, &QToolButton::toggled, ResultImage, &ResultView::SetComparing);
  auto* bar = new QHBoxLayout(ResultBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  bar->addWidget(ResultFacts, 1);
  bar->addWidget(CompareButton);
}

// Header, tool bar, list, and the bar with the Resize button.

QWidget* TFrmMain::CreateResizeArea() {
  constexpr int kButtonWidth = 86;
  auto* resize_area = new QWidget;
  resize_area->setObjectName("ResizeArea");
  auto* resize_layout = new QVBoxLayout(resize_area);
  resize_layout->setContentsMargins(0, 0, 0, 0);
  resize_layout->setSpacing(0);
  lv2 = new ReportListView(resize_area);
  resize_layout->addWidget(HeaderBar(tr("Resize &List"), lv2, resize_area));
  tlb2 = MakeToolBar(*this, "tlb2", kResizeTools, kButtonWidth, resize_area);
  resize_layout->addWidget(tlb2);
  resize_model_ = new ResizeListModel(this);
  lv2->setObjectName("lv2");
  lv2->SetEmptyHint(tr("Add a size with Add, or pick a preset"));
  lv2->setAccessibleName(tr("Resize list"));
  lv2->setAccessibleDescription(
      tr("The sizes every photo is resized to, one file each. Double-click a size to edit it; "
         "Delete removes the selected size."));
  lv2->setModel(resize_model_);
  lv2->setSelectionMode(QAbstractItemView::SingleSelection);
  lv2->setContextMenuPolicy(Qt::CustomContextMenu);
  resize_layout->addWidget(lv2, 1);
  resize_layout->addWidget(CreateRunBar(resize_area));
  return resize_area;
}

QWidget* TFrmMain::CreateRunBar(QWidget* parent) {
  auto* run_bar = new QWidget(parent);
  run_bar->setObjectName("RunBar");
  run_bar->setFixedHeight(41);
  auto* run_layout = new QHBoxLayout(run_bar);
  run_layout->setContentsMargins(1, 1, 1, 1);
  Button3 = new QPushButton(tr("Resize"), run_bar);
  Button3->setObjectName("Button3");
  Button3->setFixedSize(192, 39);
  QFont bold = Button3->font();
  bold.setBold(true);
  Button3->setFont(bold);
  Button3->setAccessibleDescription(
      tr("Resizes every photo by every size (Ctrl+R or F5); during a run, stops it after the photo "
         "in progress (Escape)"));
  Button3->setToolTip(Button3->accessibleDescription());
  run_layout->addWidget(Button3);
  run_layout->addStretch(1);
  return run_bar;
}

void TFrmMain::CreateLog() {
  RichEdit1 = new QTextEdit;
  RichEdit1->setObjectName("RichEdit1");
  RichEdit1->setAcceptRichText(false);
  RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setAccessibleName(tr("Activity log"));
  RichEdit1->setAccessibleDescription(tr(kLogDescription));
  RichEdit1->installEventFilter(this);
}

void TFrmMain::CreateStatusBar() {
  StatusPanel0 = new QLabel;
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setFixedWidth(150);
  StatusPanel1 = new QLabel;
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setFixedWidth(500);
  // A label's text is its name to a screen reader; the description says what it counts.
  StatusPanel0->setAccessibleDescription(tr("Pairs of a photo and a size done, of all"));
  StatusPanel1->setAccessibleDescription(
      tr("The photo being resized; after a run, what it did in words"));
  statusBar()->addWidget(StatusPanel0);
  statusBar()->addWidget(StatusPanel1);
}

// The client area below the menu bar is 1025 x 617; the photo area and the log keep their heights
// when the window grows. The window starts in the middle of the screen.
void TFrmMain::SetStartGeometry(QSplitter* splitter) {
  constexpr int kClientWidth = 1025;
  constexpr int kClientHeight = 617;
  constexpr int kLogHeight = 77;
  constexpr int kPhotoHeight = 219;
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  splitter->setSizes({kPhotoHeight,
                      kClientHeight - kPhotoHeight - kLogHeight - 2 * splitter->handleWidth() -
                          statusBar()->sizeHint().height(),
                      kLogHeight});
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::SetDialogs(TfrmResizeSetup* resize_setup, TfrmAbout* about) {
  frmResizeSetup_ = resize_setup;
  frmAbout_ = about;
}

void TFrmMain::FormCreate() {
  // Every route ends in one handler; what a handler throws goes to the default error handler.
  const auto route = [this](auto* sender, auto signal, void (TFrmMain::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { ui::RunHandler([this, handler] { (this->*handler)(); }); });
  };
  for (const std::span<const ToolButtonRow> tools : kToolBars) {
    for (const ToolButtonRow& row : tools) {
      route(this->*row.button, &QToolButton::clicked, row.handler);
    }
  }
  route(pm2AddPhoto, &QAction::triggered, &TFrmMain::AddPhotoClick);
  connect(AddPhoto1, &QAction::triggered, btn1, &QToolButton::click);
  route(AddFolder1, &QAction::triggered, &TFrmMain::AddFolderClick);
  route(pm2DeletePhoto, &QAction::triggered, &TFrmMain::DeletePhotoClick);
  route(lv1, &ReportListView::Click, &TFrmMain::lv1Click);
  route(pm3Add, &QAction::triggered, &TFrmMain::btn7Click);
  connect(AddResize1, &QAction::triggered, btn7, &QToolButton::click);
  route(pm3Edit, &QAction::triggered, &TFrmMain::ToolButton10Click);
  connect(lv2, &ReportListView::DblClick, ToolButton10, &QToolButton::click);
  route(pm3Delete, &QAction::triggered, &TFrmMain::btn11Click);
  route(Button3, &QPushButton::clicked, &TFrmMain::Button3Click);
  route(Ablout1, &QAction::triggered, &TFrmMain::Ablout1Click);
  route(Exit1, &QAction::triggered, &TFrmMain::Exit1Click);
  route(ResumeLastRun1, &QAction::triggered, &TFrmMain::ResumeLastRunClick);
  route(UndoLastRun1, &QAction::triggered, &TFrmMain::UndoLastRunClick);
  RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const LastRun last = FindLastRun();
    ResumeLastRun1->setEnabled(!Running() && last.resumable);
    UndoLastRun1->setEnabled(!Running() && last.files != 0);
    QMenu* menu = RichEdit1->createStandardContextMenu(at);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(ResumeLastRun1);
    menu->addAction(UndoLastRun1);
    menu->popup(RichEdit1->viewport()->mapToGlobal(at));
  });

  connect(lv1, &ReportListView::FilesDropped, this,
          [this](const QStringList& paths) { ui::RunHandler([&] { AppMessage(lv1, paths); }); });
  connect(lv2, &ReportListView::FilesDropped, this,
          [this](const QStringList& paths) { ui::RunHandler([&] { AppMessage(lv2, paths); }); });
  connect(lv1, &ReportListView::RowsDropped, this,
          [this](const std::vector<int>& rows, int before) {
            ui::RunHandler([&] { DragPhotos(rows, before); });
          });
  connect(lv1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pm2->popup(lv1->viewport()->mapToGlobal(at)); });
  connect(lv2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pm3->popup(lv2->viewport()->mapToGlobal(at)); });
  for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(photo_model_, signal, this, [this] { CountPhotos(); });
  }
  // The result follows the selected size and every change of the resize list: a run loads a photo
  // once for all its sizes, which can change how much of it is decoded.
  connect(lv2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { RequestResult(); });
  for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(resize_model_, signal, this, [this] { RequestResult(); });
  }
  connect(resize_model_, &QAbstractItemModel::rowsMoved, this, [this] { RequestResult(); });
  connect(resize_model_, &QAbstractItemModel::modelReset, this, [this] { RequestResult(); });
  connect(resize_model_, &QAbstractItemModel::dataChanged, this, [this] { RequestResult(); });
  CountPhotos();
  CreateShortcuts();
  NameFieldsByTheirLabels(this);
}

// The keys beside the buttons' own (Load and Save): they press the buttons, so that a key does
// nothing while its button waits for a run to end.
void TFrmMain::CreateShortcuts() {
  const auto shortcut = [this](QKeySequence keys, QWidget* where, Qt::ShortcutContext context,
                               auto action) {
    auto* key = new QShortcut(keys, where, this, action, context);
    key->setObjectName("Shortcut " + keys.toString());
  };
  for (const QKeySequence& keys : {QKeySequence("Ctrl+R"), QKeySequence(Qt::Key_F5)}) {
    shortcut(keys, this, Qt::WindowShortcut, [this] {
      if (!Running()) Button3->click();
    });
  }
  shortcut(QKeySequence(Qt::Key_Escape), this, Qt::WindowShortcut, [this] {
    if (Running()) Button3->click();
  });
  shortcut(QKeySequence::Delete, lv1, Qt::WidgetWithChildrenShortcut, [this] { btn5->click(); });
  shortcut(QKeySequence::Delete, lv2, Qt::WidgetWithChildrenShortcut, [this] { btn11->click(); });
}

void TFrmMain::CountPhotos() {
  const int count = photo_model_->rowCount();
  PhotoCount->setText(count == 0   ? tr("No photos")
                      : count == 1 ? tr("1 photo")
                                   : tr("%n photos", nullptr, count));
}

void TFrmMain::showEvent(QShowEvent* event) {
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QMainWindow::showEvent(event);
}

void TFrmMain::FormShow() {
  photo_model_->ShowColumns();
  lv1->setColumnWidth(0, 180);
  lv1->setColumnWidth(1, 800);
  lv1->setColumnWidth(PhotoListModel::kPixelSizeColumn, 110);
  lv1->setColumnWidth(PhotoListModel::kFileSizeColumn, 90);
  resize_model_->ShowColumns();
  for (int column = 0; column < resize_model_->columnCount(); ++column) {
    lv2->setColumnWidth(column, column < ResizeListModel::kFixedColumns ? 280 : 110);
  }
}

std::vector<engine::PhotoEntry> TFrmMain::PhotoRows() const { return photo_model_->Rows(); }

std::vector<engine::ResizeEntry> TFrmMain::ResizeRows() const { return resize_model_->Rows(); }

void TFrmMain::AppendPhotoRow(const engine::PhotoEntry& row) { photo_model_->Append(row); }

void TFrmMain::AppendResizeRow(const engine::ResizeEntry& row) { resize_model_->Append(row); }

bool TFrmMain::Running() const { return run_->Running(); }

QStringList TFrmMain::PictureFilters() {
  // Qt matches patterns case-sensitively here, so each letter gets both cases; the dialog shows
  // only the text before the patterns.
  const auto any_case = [](const QString& extension) {
    QString pattern = "*.";
    for (const QChar c : extension) pattern += QString("[%1%2]").arg(c.toLower(), c.toUpper());
    return pattern;
  };
  const auto filter = [&](const QString& caption, const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) patterns.append(any_case(extension));
    return caption + " (" + patterns.join(' ') + ")";
  };
  // "All pictures (...)" with every extension the loader reads, "All (*.png;*.jpg;...)" with every
  // offered extension, then one filter per offered extension.
  QStringList readable;
  QStringList all;
  QStringList filters;
  for (const imaging::Format& format : imaging::Formats()) {
    for (const std::string_view extension : format.extensions) {
      const QString ext = Q(extension);
      readable.append(ext);
      if (!format.OfferedIn(imaging::kOfferedInOpenDialog)) continue;
      all.append(ext);
      filters.append(filter(Q(format.open_dialog_caption) + " (*." + ext + ")", {ext}));
    }
  }
  filters.prepend(filter(tr("All") + " (*." + all.join(";*.") + ")", all));
  filters.prepend(filter(tr("All pictures") + " (*." + readable.join(";*.") + ")", readable));
  return filters;
}

// Photo list.

// Add (photos): the files chosen in the picture dialog, in the order it gives them, but for those
// already in the list.
void TFrmMain::AddPhotoClick() {
  ui::FileQuestion question;
  question.name_filters = PictureFilters();
  std::vector<PhotoAdder::Source> sources;
  for (const QString& path : ui::AskOpenFiles(this, question)) sources.push_back({S(path), false});
  AddPhotoSources(std::move(sources));
}

void TFrmMain::AddFolderClick() {
  ui::FileQuestion question;
  question.caption = tr("Add Folder");
  const QString folder = ui::AskDirectory(this, question);
  if (folder.isEmpty()) return;
  AddPhotoSources({{S(QDir::cleanPath(folder)), true}});
}

void TFrmMain::CancelAddClick() { adder_->Cancel(); }

void TFrmMain::AddPhotoSources(std::vector<PhotoAdder::Source> sources, QStringList left_out) {
  if (Running() || adder_->Busy()) return;
  const bool folders = std::any_of(sources.begin(), sources.end(),
                                   [](const PhotoAdder::Source& source) { return source.folder; });
  StartAdding();
  if (!folders) {
    for (const PhotoAdder::Source& source : sources) {
      AppendNewPhoto({engine::ExtractFileName(source.path), source.path});
    }
    left_out.append(std::exchange(already_listed_, {}));
    if (!left_out.isEmpty()) ui::ShowMessage(this, NotAddedMessage(left_out));
    return;
  }
  adding_from_row_ = photo_model_->rowCount();
  adder_->Start(std::move(sources), KeepTree1->isChecked(), std::move(left_out));
  connect(adder_->Progress(), &QProgressDialog::canceled, this,
          [this] { ui::RunHandler([this] { CancelAddClick(); }); });
  EnableControls();
}

void TFrmMain::FinishAdding(bool cancelled, QStringList left_out) {
  if (cancelled) {
    photo_model_->RemoveRun(adding_from_row_, photo_model_->rowCount() - adding_from_row_);
  }
  left_out.append(std::exchange(already_listed_, {}));
  EnableControls();
  if (!cancelled && !left_out.isEmpty()) ui::ShowMessage(this, NotAddedMessage(left_out));
  emit AddFinished();
}

// A photo is the same file whatever way its path is written: "./a.jpg", "a.jpg" and "/in/a.jpg"
// run in /in are one.
std::string TFrmMain::PhotoKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

void TFrmMain::StartAdding() {
  listed_.clear();
  already_listed_.clear();
  for (const engine::PhotoEntry& row : photo_model_->Rows()) listed_.insert(PhotoKey(row.path));
}

// A photo already in the list is left out, and named in the message that ends the add: a second
// row for it would only write every size of it twice, as "(2)" copies, which is never what adding
// the same photos again (a folder dropped twice) means. A list file still loads every row it holds.
void TFrmMain::AppendNewPhoto(const engine::PhotoEntry& row) {
  if (!listed_.insert(PhotoKey(row.path)).second) {
    already_listed_.append(Q(row.path) + ": already in the photo list");
    return;
  }
  AppendPhotoRow(row);
}

void TFrmMain::AppMessage(QWidget* target, const QStringList& paths) {
  if (target != lv1 || Running() || adder_->Busy()) return;
  // Dropped files are taken by their extension; dropped folders give every photo beneath them.
  std::vector<PhotoAdder::Source> sources;
  for (const QString& path : paths) {
    const std::string file = S(path);
    const imaging::Format* format = imaging::FormatOfFile(file);
    if (QFileInfo(path).isDir()) {
      sources.push_back({S(QDir::cleanPath(path)), true});
    } else if (format != nullptr && format->OfferedIn(imaging::kOfferedForDrop)) {
      sources.push_back({file, false});
    }
  }
  AddPhotoSources(std::move(sources));
}

// Delete (photos): the selected photos go, and the preview with them.
void TFrmMain::DeletePhotoClick() {
  if (photo_model_->Remove(SelectedRows(lv1))) ClearPhotoSelection();
}

// Up (photos): the selected photos move up by one, a block at the top staying.
void TFrmMain::btn26Click() { ReselectPhotos(photo_model_->MoveUp(SelectedRows(lv1))); }

// Down (photos): the selected photos move down by one, a block at the bottom staying.
void TFrmMain::btn27Click() { ReselectPhotos(photo_model_->MoveDown(SelectedRows(lv1))); }

// Dragging photos: the selected ones go where they were dropped, the selection with them.
void TFrmMain::DragPhotos(const std::vector<int>& rows, int before) {
  if (Running() || adder_->Busy()) return;
  const std::vector<int> moved = photo_model_->MoveTo(rows, before);
  QItemSelectionModel* selection = lv1->selectionModel();
  selection->clearSelection();
  selection->select(RowSelection(photo_model_, moved), QItemSelectionModel::Select);
}

// Clear (photos): every row goes; the preview keeps its picture.
void TFrmMain::btn3Click() { photo_model_->Clear(); }

// A click on the photo list: the preview of the first selected photo, cleared when there is none
// or its file is missing.
void TFrmMain::lv1Click() {
  const int row = SelectedRow(lv1);
  const std::string path =
      row < 0 ? std::string() : photo_model_->Rows()[static_cast<std::size_t>(row)].path;
  if (path.empty() || !QFileInfo(Q(path)).isFile()) {
    preview_->Cancel();
    Image1->Clear();
    previewed_.clear();
    RequestResult();
    return;
  }
  // Decoding a large photo takes seconds; the window goes on meanwhile.
  Image1->SetPlaceholder(tr("Loading…"));
  preview_->Request(path);
  previewed_ = path;
  RequestResult();
}

// The result takes room from the preview only while there is a photo and a size to show it for.
void TFrmMain::RequestResult() {
  const bool shown = !previewed_.empty() && resize_model_->rowCount() > 0;
  ResultImage->setVisible(shown);
  ResultBar->setVisible(shown);
  const int row = SelectedRow(lv2);
  if (!shown || row < 0) {
    result_->Cancel();
    ResultImage->Clear();
    ResultImage->SetPlaceholder(shown ? tr("Select a size to see its result") : QString());
    ResultFacts->clear();
    return;
  }
  ResultImage->SetPlaceholder("Making…");
  result_->Request([photo = previewed_, entries = ResizeRows(), row] {
    return MakeResultPreview(photo, entries, static_cast<std::size_t>(row));
  });
}

void TFrmMain::ShowResult(ResultPreview result) {
  ResultFacts->setText(
      result.problem.isEmpty()
          ? tr("Result: %1 × %2 pixels, %3 (%4 bytes)")
                .arg(result.size.width())
                .arg(result.size.height())
                .arg(QLocale().formattedDataSize(result.bytes), QLocale().toString(result.bytes))
          : tr("No file: %1").arg(result.problem));
  ResultImage->SetResult(std::move(result));
  emit ResultFinished();
}

void TFrmMain::ClearPhotoSelection() {
  SetItemIndex(lv1, -1);
  lv1Click();
}

void TFrmMain::ReselectPhotos(const std::vector<int>& rows) {
  const std::vector<int> before = SelectedRows(lv1);
  std::vector<int> lost;
  std::vector<int> gained;
  std::set_difference(before.begin(), before.end(), rows.begin(), rows.end(),
                      std::back_inserter(lost));
  std::set_difference(rows.begin(), rows.end(), before.begin(), before.end(),
                      std::back_inserter(gained));
  // Nothing is asked of the selection when it stays, as when nothing moved.
  QItemSelectionModel* selection = lv1->selectionModel();
  if (!lost.empty()) {
    selection->select(RowSelection(photo_model_, lost), QItemSelectionModel::Deselect);
  }
  if (!gained.empty()) {
    selection->select(RowSelection(photo_model_, gained), QItemSelectionModel::Select);
  }
}

// Resize list.

// Add (resize list): the entry the Resize Setup dialog closes with, at the end.
void TFrmMain::btn7Click() {
  if (const auto entry = AskResizeEntry()) resize_model_->Append(*entry);
}

// Edit (resize list): the selected entry, through the Resize Setup dialog.
void TFrmMain::ToolButton10Click() {
  const int row = SelectedRow(lv2);
  if (row < 0) return;
  frmResizeSetup_->LoadEntry(resize_model_->Rows()[static_cast<std::size_t>(row)]);
  if (const auto entry = AskResizeEntry()) resize_model_->Replace(row, *entry);
}

// Delete (resize list): the selected entry goes; the one above it is selected.
void TFrmMain::btn11Click() { SelectResizeRow(resize_model_->Remove(SelectedRow(lv2))); }

// Up (resize list): the selected entry changes places with the one above.
void TFrmMain::btn29Click() { SelectResizeRow(resize_model_->MoveUp(SelectedRow(lv2))); }

// Down (resize list): the selected entry changes places with the one below.
void TFrmMain::btn30Click() { SelectResizeRow(resize_model_->MoveDown(SelectedRow(lv2))); }

// Clear (resize list): every entry goes.
void TFrmMain::btn10Click() { resize_model_->Clear(); }

std::optional<engine::ResizeEntry> TFrmMain::AskResizeEntry() {
  if (frmResizeSetup_->exec() != QDialog::Accepted) return std::nullopt;
  return frmResizeSetup_->EntryFromDialog();
}

void TFrmMain::SelectResizeRow(std::optional<int> row) {
  if (row) SetItemIndex(lv2, *row);
}

// List files.

// Load Photo List: the rows of a chosen list file, after those there are.
void TFrmMain::ToolButton2Click() {
  AppendListFile(this, list_folder_, photo_model_, "PhotoList.ini", lists::LoadPhotoList);
}

// Save Photo List: every row into a chosen list file.
void TFrmMain::ToolButton4Click() {
  SaveListFile(this, list_folder_, photo_model_, "PhotoList.ini", lists::SavePhotoList);
}

// Load Resize List: the entries of a chosen list file, after those there are.
void TFrmMain::ToolButton6Click() {
  AppendListFile(this, list_folder_, resize_model_, "ResizeList.ini", lists::LoadResizeList);
}

// Save Resize List: every entry into a chosen list file.
void TFrmMain::ToolButton8Click() {
  SaveListFile(this, list_folder_, resize_model_, "ResizeList.ini", lists::SaveResizeList);
}

// The run.

// Resize: every photo with every entry, on another thread; during a run, Stop.
void TFrmMain::Button3Click() {
  if (Running()) {
    run_->Stop();
    Button3->setEnabled(false);
    return;
  }
  RichEdit1->clear();
  StatusPanel0->clear();
  StatusPanel1->clear();
  // Each run keeps a journal for Resume and Undo; one that cannot be made leaves the run as it
  // was without them.
  std::string journal;
  try {
    journal = lists::NewRunJournal();
  } catch (const std::exception&) {
  }
  run_->Start(PhotoRows(), ResizeRows(), std::move(journal));
  ShowRunning();
}

TFrmMain::LastRun TFrmMain::FindLastRun() {
  LastRun last;
  last.journal = lists::LastRunJournal();
  if (last.journal.empty()) return last;
  try {
    const engine::JournalContents contents = engine::ReadJournal(last.journal);
    if (contents.undone) return last;
    last.resumable = !contents.finished;
    std::set<std::string> files;
    for (const engine::JournalPair& pair : contents.pairs) {
      if (pair.status == engine::PairStatus::kWritten && pair.facts) files.insert(pair.output);
    }
    last.files = files.size();
  } catch (const engine::JournalError&) {
  }
  return last;
}

void TFrmMain::ResumeLastRunClick() {
  const LastRun last = FindLastRun();
  if (Running() || !last.resumable) return;
  RichEdit1->clear();
  StatusPanel0->clear();
  StatusPanel1->clear();
  run_->Start(PhotoRows(), ResizeRows(), last.journal, true);
  ShowRunning();
}

void TFrmMain::UndoLastRunClick() {
  const LastRun last = FindLastRun();
  if (Running() || last.files == 0) return;
  const QString files = last.files == 1 ? tr("the file") : tr("the %1 files").arg(last.files);
  if (!ui::AskYesNo(this, tr("Undo the last run? This removes %1 it wrote, each only if it is "
                             "still as written.")
                              .arg(files))) {
    return;
  }
  const engine::UndoResult undone = engine::UndoJournal(last.journal);
  int removed = 0;
  QStringList kept;
  for (const engine::UndoItem& item : undone.files) {
    if (item.result == engine::UndoItem::Result::kRemoved) ++removed;
    if (item.result == engine::UndoItem::Result::kChanged ||
        item.result == engine::UndoItem::Result::kFailed) {
      kept.append(QString::fromStdString(item.path + ": " + item.reason));
    }
  }
  ui::Notice notice{
      removed == 1 ? tr("1 file removed.") : tr("%1 files removed.").arg(removed), {}, {}};
  if (!kept.isEmpty()) {
    notice.details = tr("Kept, as they changed since the run:\n%1").arg(kept.join("\n"));
  }
  ui::ShowNotice(this, notice);
}

void TFrmMain::ShowProgress(std::size_t done, std::size_t total, const QString& photo) {
  StatusPanel0->setText(QString("%1 / %2").arg(done).arg(total));
  StatusPanel1->setText(photo);
}

void TFrmMain::FinishRun(const RunSummary& summary, std::exception_ptr error) {
  ShowRunning();
  const QString words = SummaryText(summary);
  StatusPanel1->setText(words);
  if (close_after_run_) {
    close();
    emit RunFinished();
    return;
  }
  // "Open Folder" only where one folder holds everything written.
  const ui::Notice done{tr("Done!"), words, summary.folder ? tr("Open Folder") : QString()};
  if (ui::ShowNotice(this, done)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(*summary.folder)));
  }
  if (error) ui::RunHandler([&] { std::rethrow_exception(error); });
  emit RunFinished();
}

void TFrmMain::ShowRunning() {
  EnableControls();
  Button3->setText(Running() ? tr("Stop") : tr("Resize"));
}

// A run and an add each keep the lists as they are until they end; a run cannot start while
// photos are being added.
void TFrmMain::EnableControls() {
  const bool busy = Running() || adder_->Busy();
  for (QWidget* control : list_controls_) control->setEnabled(!busy);
  for (QAction* action : list_actions_) action->setEnabled(!busy);
  Button3->setEnabled(!adder_->Busy());
}

void TFrmMain::AppendLogLine(const QString& line, bool written) {
  QTextCursor cursor(RichEdit1->document());
  cursor.movePosition(QTextCursor::End);
  if (!RichEdit1->document()->isEmpty()) cursor.insertBlock();
  cursor.block().setUserState(written ? kLineWritten : kLineProblem);
  QTextCharFormat format;
  format.setForeground(LogColour(written, LogBackground()));
  format.setToolTip(OutcomeWord(written));
  cursor.insertText(line, format);
  RichEdit1->verticalScrollBar()->setValue(RichEdit1->verticalScrollBar()->maximum());
  // The assistive technology hears each line with its outcome, which the colour alone would hide.
  RichEdit1->setAccessibleDescription(
      tr("%1\nLast line: %2: %3").arg(tr(kLogDescription), OutcomeWord(written), line));
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(RichEdit1, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

QColor TFrmMain::LogBackground() const {
  return RichEdit1->palette().color(QPalette::Active, QPalette::Base);
}

void TFrmMain::RecolourLog() {
  const QColor background = LogBackground();
  for (QTextBlock block = RichEdit1->document()->begin(); block.isValid(); block = block.next()) {
    const int state = block.userState();
    if (state != kLineWritten && state != kLineProblem) continue;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(LogColour(state == kLineWritten, background));
    cursor.mergeCharFormat(format);
  }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  // The log's own palette, which it takes after the window's.
  if (watched == RichEdit1 && event->type() == QEvent::PaletteChange) RecolourLog();
  return QMainWindow::eventFilter(watched, event);
}

// Menus.

// About: the About box.
void TFrmMain::Ablout1Click() { frmAbout_->exec(); }

// Exit: closes the window, which asks first during a run; the program ends with its last window.
void TFrmMain::Exit1Click() { close(); }

void TFrmMain::closeEvent(QCloseEvent* event) {
  if (!Running()) {
    QMainWindow::closeEvent(event);
    return;
  }
  event->ignore();
  if (close_after_run_) return;
  if (!ui::AskYesNo(this,
                    tr("A resize is running. Stop it after the photo in progress and close?"))) {
    return;
  }
  close_after_run_ = true;
  run_->Stop();
  Button3->setEnabled(false);
}

}  // namespace pixtrel::shell
