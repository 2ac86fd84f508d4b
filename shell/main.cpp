#include "shell/main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "engine/activity_log.h"
#include "engine/paths.h"
#include "engine/resize_options.h"
#include "engine/run_batch.h"
#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "lists/list_files.h"
#include "shell/UnitAbout.h"
#include "shell/UnitResizeSetup.h"
#include "shell/fit_image.h"
#include "shell/message_dialogs.h"
#include "shell/preview_loader.h"
#include "shell/report_list_view.h"

namespace pixtrel::shell {

namespace {

constexpr int kPhotoColumns = 2;
// The eight fixed fields, then one column per option of engine::OptionKeys().
constexpr int kFixedResizeColumns = 8;
// A photo row's kept sub-folder, on its first cell; rows without one do not carry it.
constexpr int kFolderRole = Qt::UserRole + 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }
std::string S(const QString& text) { return text.toStdString(); }

QString Cell(const QStandardItemModel* model, int row, int column) {
  return model->index(row, column).data().toString();
}

void AppendRow(QStandardItemModel* model, const QStringList& texts) {
  QList<QStandardItem*> items;
  for (const QString& text : texts) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    items.append(item);
  }
  model->appendRow(items);
}

// Exchanges the texts (and kept folders) of two rows; the rows themselves, and so the selection,
// stay in place.
void SwapRows(QStandardItemModel* model, int a, int b) {
  for (int column = 0; column < model->columnCount(); ++column) {
    for (const int role : {int(Qt::DisplayRole), kFolderRole}) {
      const QVariant value_a = model->index(a, column).data(role);
      model->setData(model->index(a, column), model->index(b, column).data(role), role);
      model->setData(model->index(b, column), value_a, role);
    }
  }
}

bool IsSelected(const QAbstractItemView* view, int row) {
  return view->selectionModel()->isRowSelected(row, QModelIndex());
}

void SetSelected(QAbstractItemView* view, int row, bool selected) {
  view->selectionModel()->select(
      view->model()->index(row, 0),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
          QItemSelectionModel::Rows);
}

// The first selected row in list order, or -1.
int SelectedRow(const QAbstractItemView* view) {
  int first = -1;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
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

// The photo drawn on white at its own size, the way a run sees it. The image keeps the bitmap's
// memory instead of copying it, which matters for large photos. A photo larger than any screen
// is reduced here, on the loader's thread, so that the window's own scaling of it stays quick.
QImage LoadPreview(const std::string& path) {
  constexpr int kLargestSide = 4096;
  auto* canvas = [&] {
    const std::unique_ptr<imaging::Picture> picture = imaging::LoadPicture(path);
    const int width = picture->Width();
    const int height = picture->Height();
    return new imaging::Bitmap(
        imaging::DrawOnWhite(*picture, width, height, {0, 0, width, height}));
  }();
  const int width = canvas->Width();
  const int height = canvas->Height();
  QImage image(
      canvas->Data(), canvas->Width(), canvas->Height(), static_cast<qsizetype>(canvas->Stride()),
      QImage::Format_RGB32, [](void* bitmap) { delete static_cast<imaging::Bitmap*>(bitmap); },
      canvas);
  if (width <= kLargestSide && height <= kLargestSide) return image;
  return image.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The log pane shows a file written in blue and a problem in red.
QColor LogColour(engine::PairStatus status) {
  return status == engine::PairStatus::kWritten ? QColor(Qt::blue) : QColor(Qt::red);
}

// Sends every pair outcome of a run to a function, on the run's thread.
class ForwardingReport : public engine::RunReport {
 public:
  explicit ForwardingReport(std::function<void(const engine::PairOutcome&)> sink)
      : sink_(std::move(sink)) {}
  void PairFinished(const engine::PairOutcome& outcome) override { sink_(outcome); }

 private:
  std::function<void(const engine::PairOutcome&)> sink_;
};

QLabel* HeaderBar(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setFrameStyle(QFrame::Panel | QFrame::Raised);
  label->setContentsMargins(4, 2, 4, 2);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Button);
  return label;
}

QToolButton* ToolBarButton(QToolBar* bar, const char* name, const QString& caption, int width) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumSize(width, 21);
  button->setAutoRaise(false);
  bar->addWidget(button);
  return button;
}

QToolBar* MakeToolBar(const char* name, QWidget* parent) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(name);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->setContentsMargins(0, 0, 0, 0);
  return bar;
}

ui::FileQuestion ListFileQuestion(const QString& proposed_name) {
  ui::FileQuestion question;
  question.directory = QCoreApplication::applicationDirPath();
  question.name_filters = QStringList{"ini (*.ini)"};
  question.default_suffix = "ini";
  question.proposed_name = proposed_name;
  return question;
}

// The first file the open dialog returns, or "" when it was cancelled.
QString ChooseListToLoad(QWidget* parent, const QString& proposed_name) {
  const QStringList files = ui::AskOpenFiles(parent, ListFileQuestion(proposed_name));
  return files.isEmpty() ? QString() : files.first();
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

  list_controls_ = {btn1,         btn5,  btn26, btn27, btn3,  ToolButton2, btn7,
                    ToolButton10, btn11, btn29, btn30, btn10, ToolButton6};
  list_actions_ = {AddPhoto1,      AddFolder1, AddResize1, pm2AddPhoto,
                   pm2DeletePhoto, pm3Add,     pm3Edit,    pm3Delete};

  adder_ = new PhotoAdder(this, [this](const engine::PhotoEntry& row) { AppendPhotoRow(row); });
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

  FormCreate();
}

void TFrmMain::CreateMenus() {
  File1 = menuBar()->addMenu("File");
  File1->setObjectName("File1");
  AddPhoto1 = File1->addAction("Add Photo");
  AddFolder1 = File1->addAction("Add Folder…");
  KeepTree1 = File1->addAction("Keep Folder Tree");
  KeepTree1->setCheckable(true);
  File1->addSeparator();
  AddResize1 = File1->addAction("Add Resize");
  Exit1 = File1->addAction("Exit");
  Ablout1 = menuBar()->addAction("About");
  pm2 = new QMenu(this);
  pm2->setObjectName("pm2");
  pm2AddPhoto = pm2->addAction("Add Photo");
  pm2DeletePhoto = pm2->addAction("Delete Photo");
  pm3 = new QMenu(this);
  pm3->setObjectName("pm3");
  pm3Add = pm3->addAction("Add");
  pm3Edit = pm3->addAction("Edit");
  pm3Delete = pm3->addAction("Delete");

  const std::pair<QAction*, const char*> action_names[] = {{AddPhoto1, "AddPhoto1"},
                                                           {AddFolder1, "AddFolder1"},
                                                           {KeepTree1, "KeepTree1"},
                                                           {AddResize1, "AddResize1"},
                                                           {Exit1, "Exit1"},
                                                           {Ablout1, "Ablout1"},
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
  photo_layout->addWidget(HeaderBar("Photo List", photo_area));
  tlb1 = MakeToolBar("tlb1", photo_area);
  btn1 = ToolBarButton(tlb1, "btn1", "Add", kButtonWidth);
  tlb1->addSeparator();
  btn5 = ToolBarButton(tlb1, "btn5", "Delete", kButtonWidth);
  tlb1->addSeparator();
  btn26 = ToolBarButton(tlb1, "btn26", "Up", kButtonWidth);
  tlb1->addSeparator();
  btn27 = ToolBarButton(tlb1, "btn27", "Down", kButtonWidth);
  tlb1->addSeparator();
  btn3 = ToolBarButton(tlb1, "btn3", "Clear", kButtonWidth);
  tlb1->addSeparator();
  ToolButton2 = ToolBarButton(tlb1, "ToolButton2", "Load Photo List", kButtonWidth);
  tlb1->addSeparator();
  ToolButton4 = ToolBarButton(tlb1, "ToolButton4", "Save Photo List", kButtonWidth);
  photo_layout->addWidget(tlb1);
  auto* photo_row = new QHBoxLayout;
  photo_row->setSpacing(0);
  photo_model_ = new QStandardItemModel(this);
  lv1 = new ReportListView(photo_area);
  lv1->setObjectName("lv1");
  lv1->setModel(photo_model_);
  lv1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv1->setFixedWidth(650);
  lv1->setContextMenuPolicy(Qt::CustomContextMenu);
  Image1 = new FitImage(photo_area);
  Image1->setObjectName("Image1");
  photo_row->addWidget(lv1);
  photo_row->addWidget(Image1, 1);
  photo_layout->addLayout(photo_row, 1);
  return photo_area;
}

// Header, tool bar, list, and the bar with the Resize button.
QWidget* TFrmMain::CreateResizeArea() {
  constexpr int kButtonWidth = 86;
  auto* resize_area = new QWidget;
  resize_area->setObjectName("ResizeArea");
  auto* resize_layout = new QVBoxLayout(resize_area);
  resize_layout->setContentsMargins(0, 0, 0, 0);
  resize_layout->setSpacing(0);
  resize_layout->addWidget(HeaderBar("Resize List", resize_area));
  tlb2 = MakeToolBar("tlb2", resize_area);
  btn7 = ToolBarButton(tlb2, "btn7", "Add", kButtonWidth);
  tlb2->addSeparator();
  ToolButton10 = ToolBarButton(tlb2, "ToolButton10", "Edit", kButtonWidth);
  tlb2->addSeparator();
  btn11 = ToolBarButton(tlb2, "btn11", "Delete", kButtonWidth);
  tlb2->addSeparator();
  btn29 = ToolBarButton(tlb2, "btn29", "Up", kButtonWidth);
  tlb2->addSeparator();
  btn30 = ToolBarButton(tlb2, "btn30", "Down", kButtonWidth);
  tlb2->addSeparator();
  btn10 = ToolBarButton(tlb2, "btn10", "Clear", kButtonWidth);
  tlb2->addSeparator();
  ToolButton6 = ToolBarButton(tlb2, "ToolButton6", "Load Resize List", kButtonWidth);
  tlb2->addSeparator();
  ToolButton8 = ToolBarButton(tlb2, "ToolButton8", "Save Resize List", kButtonWidth);
  resize_layout->addWidget(tlb2);
  resize_model_ = new QStandardItemModel(this);
  lv2 = new ReportListView(resize_area);
  lv2->setObjectName("lv2");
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
  Button3 = new QPushButton("Resize", run_bar);
  Button3->setObjectName("Button3");
  Button3->setFixedSize(192, 39);
  QFont bold = Button3->font();
  bold.setBold(true);
  Button3->setFont(bold);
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
}

void TFrmMain::CreateStatusBar() {
  StatusPanel0 = new QLabel;
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setFixedWidth(150);
  StatusPanel1 = new QLabel;
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setFixedWidth(500);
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

TFrmMain::~TFrmMain() {
  if (worker_.joinable()) {
    stop_.store(true);
    worker_.join();
    QApplication::restoreOverrideCursor();
  }
}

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
  route(btn1, &QToolButton::clicked, &TFrmMain::AddPhotoClick);
  route(pm2AddPhoto, &QAction::triggered, &TFrmMain::AddPhotoClick);
  connect(AddPhoto1, &QAction::triggered, btn1, &QToolButton::click);
  route(AddFolder1, &QAction::triggered, &TFrmMain::AddFolderClick);
  route(btn5, &QToolButton::clicked, &TFrmMain::DeletePhotoClick);
  route(pm2DeletePhoto, &QAction::triggered, &TFrmMain::DeletePhotoClick);
  route(btn26, &QToolButton::clicked, &TFrmMain::btn26Click);
  route(btn27, &QToolButton::clicked, &TFrmMain::btn27Click);
  route(btn3, &QToolButton::clicked, &TFrmMain::btn3Click);
  route(lv1, &ReportListView::Click, &TFrmMain::lv1Click);
  route(ToolButton2, &QToolButton::clicked, &TFrmMain::ToolButton2Click);
  route(ToolButton4, &QToolButton::clicked, &TFrmMain::ToolButton4Click);
  route(btn7, &QToolButton::clicked, &TFrmMain::btn7Click);
  route(pm3Add, &QAction::triggered, &TFrmMain::btn7Click);
  connect(AddResize1, &QAction::triggered, btn7, &QToolButton::click);
  route(ToolButton10, &QToolButton::clicked, &TFrmMain::ToolButton10Click);
  route(pm3Edit, &QAction::triggered, &TFrmMain::ToolButton10Click);
  connect(lv2, &ReportListView::DblClick, ToolButton10, &QToolButton::click);
  route(btn11, &QToolButton::clicked, &TFrmMain::btn11Click);
  route(pm3Delete, &QAction::triggered, &TFrmMain::btn11Click);
  route(btn29, &QToolButton::clicked, &TFrmMain::btn29Click);
  route(btn30, &QToolButton::clicked, &TFrmMain::btn30Click);
  route(btn10, &QToolButton::clicked, &TFrmMain::btn10Click);
  route(ToolButton6, &QToolButton::clicked, &TFrmMain::ToolButton6Click);
  route(ToolButton8, &QToolButton::clicked, &TFrmMain::ToolButton8Click);
  route(Button3, &QPushButton::clicked, &TFrmMain::Button3Click);
  route(Ablout1, &QAction::triggered, &TFrmMain::Ablout1Click);
  route(Exit1, &QAction::triggered, &TFrmMain::Exit1Click);

  connect(lv1, &ReportListView::FilesDropped, this,
          [this](const QStringList& paths) { ui::RunHandler([&] { AppMessage(lv1, paths); }); });
  connect(lv2, &ReportListView::FilesDropped, this,
          [this](const QStringList& paths) { ui::RunHandler([&] { AppMessage(lv2, paths); }); });
  connect(lv1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pm2->popup(lv1->viewport()->mapToGlobal(at)); });
  connect(lv2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pm3->popup(lv2->viewport()->mapToGlobal(at)); });
}

void TFrmMain::showEvent(QShowEvent* event) {
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QMainWindow::showEvent(event);
}

void TFrmMain::FormShow() {
  photo_model_->setColumnCount(kPhotoColumns);
  photo_model_->setHorizontalHeaderLabels({"Photo", "Path"});
  lv1->setColumnWidth(0, 180);
  lv1->setColumnWidth(1, 800);
  QStringList captions{"Width",
                       "Height",
                       "Same size as the original photo",
                       "Keep Aspect Ratio",
                       "Save to original photo directory",
                       "Save Path",
                       "Same file format as the original photo",
                       "File format"};
  for (const engine::OptionKey& option : engine::OptionKeys()) captions.append(option.caption);
  resize_model_->setColumnCount(static_cast<int>(captions.size()));
  resize_model_->setHorizontalHeaderLabels(captions);
  for (int column = 0; column < kFixedResizeColumns; ++column) lv2->setColumnWidth(column, 280);
  for (int column = kFixedResizeColumns; column < captions.size(); ++column) {
    lv2->setColumnWidth(column, 110);
  }
}

std::vector<engine::PhotoEntry> TFrmMain::PhotoRows() const {
  std::vector<engine::PhotoEntry> rows;
  rows.reserve(static_cast<std::size_t>(photo_model_->rowCount()));
  for (int row = 0; row < photo_model_->rowCount(); ++row) {
    rows.emplace_back(S(Cell(photo_model_, row, 0)), S(Cell(photo_model_, row, 1)),
                      S(photo_model_->index(row, 0).data(kFolderRole).toString()));
  }
  return rows;
}

std::vector<engine::ResizeEntry> TFrmMain::ResizeRows() const {
  std::vector<engine::ResizeEntry> rows;
  for (int row = 0; row < resize_model_->rowCount(); ++row) {
    const auto cell = [&](int column) { return S(Cell(resize_model_, row, column)); };
    rows.push_back({cell(0), cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), cell(7)});
    // The option cells hold texts the options themselves wrote, which read back unchanged.
    int column = kFixedResizeColumns;
    for (const engine::OptionKey& option : engine::OptionKeys()) {
      option.parse(cell(column++), rows.back().options);
    }
  }
  return rows;
}

QStringList TFrmMain::ResizeRowTexts(const engine::ResizeEntry& row) {
  QStringList texts{Q(row.width),       Q(row.height),           Q(row.same_size),
                    Q(row.keep_aspect), Q(row.save_to_original), Q(row.save_path),
                    Q(row.same_format), Q(row.file_format)};
  for (const engine::OptionKey& option : engine::OptionKeys()) {
    texts.append(Q(option.format(row.options)));
  }
  return texts;
}

void TFrmMain::AppendPhotoRow(const engine::PhotoEntry& row) {
  AppendRow(photo_model_, {Q(row.name), Q(row.path)});
  if (!row.folder.empty()) {
    photo_model_->setData(photo_model_->index(photo_model_->rowCount() - 1, 0), Q(row.folder),
                          kFolderRole);
  }
}

void TFrmMain::AppendResizeRow(const engine::ResizeEntry& row) {
  AppendRow(resize_model_, ResizeRowTexts(row));
}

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
  filters.prepend(filter("All (*." + all.join(";*.") + ")", all));
  filters.prepend(filter("All pictures (*." + readable.join(";*.") + ")", readable));
  return filters;
}

// Photo list.

void TFrmMain::AddPhotoClick() {
  ui::FileQuestion question;
  question.name_filters = PictureFilters();
  for (const QString& path : ui::AskOpenFiles(this, question)) {
    const std::string file = S(path);
    AppendPhotoRow({engine::ExtractFileName(file), file});
  }
}

void TFrmMain::AddFolderClick() {
  ui::FileQuestion question;
  question.caption = "Add Folder";
  const QString folder = ui::AskDirectory(this, question);
  if (folder.isEmpty()) return;
  AddPhotoSources({{S(QDir::cleanPath(folder)), true}});
}

void TFrmMain::CancelAddClick() { adder_->Cancel(); }

void TFrmMain::AddPhotoSources(std::vector<PhotoAdder::Source> sources, QStringList left_out) {
  if (running_ || adder_->Busy()) return;
  const bool folders = std::any_of(sources.begin(), sources.end(),
                                   [](const PhotoAdder::Source& source) { return source.folder; });
  if (!folders) {
    for (const PhotoAdder::Source& source : sources) {
      AppendPhotoRow({engine::ExtractFileName(source.path), source.path});
    }
    if (!left_out.isEmpty()) ui::ShowMessage(this, NotAddedMessage(left_out));
    return;
  }
  adding_from_row_ = photo_model_->rowCount();
  adder_->Start(std::move(sources), KeepTree1->isChecked(), std::move(left_out));
  connect(adder_->Progress(), &QProgressDialog::canceled, this,
          [this] { ui::RunHandler([this] { CancelAddClick(); }); });
  EnableControls();
}

void TFrmMain::FinishAdding(bool cancelled, const QStringList& left_out) {
  if (cancelled) {
    photo_model_->removeRows(adding_from_row_, photo_model_->rowCount() - adding_from_row_);
  }
  EnableControls();
  if (!cancelled && !left_out.isEmpty()) ui::ShowMessage(this, NotAddedMessage(left_out));
  emit AddFinished();
}

void TFrmMain::AppMessage(QWidget* target, const QStringList& paths) {
  if (target != lv1 || running_ || adder_->Busy()) return;
  // Dropped files are taken by their extension; dropped folders give every photo beneath them.
  std::vector<PhotoAdder::Source> sources;
  for (const QString& path : paths) {
    const std::string file = S(path);
    const std::string extension = engine::ExtractFileExt(file);
    const imaging::Format* format =
        extension.empty() ? nullptr : imaging::FindFormat(std::string_view(extension).substr(1));
    if (QFileInfo(path).isDir()) {
      sources.push_back({S(QDir::cleanPath(path)), true});
    } else if (format != nullptr && format->OfferedIn(imaging::kOfferedForDrop)) {
      sources.push_back({file, false});
    }
  }
  AddPhotoSources(std::move(sources));
}

void TFrmMain::DeletePhotoClick() {
  if (SelectedRow(lv1) < 0) return;
  // Runs of selected rows go at once, from the end: quick even for a whole list of many rows.
  for (int end = photo_model_->rowCount(); end > 0;) {
    if (!IsSelected(lv1, end - 1)) {
      --end;
      continue;
    }
    int start = end - 1;
    while (start > 0 && IsSelected(lv1, start - 1)) --start;
    photo_model_->removeRows(start, end - start);
    end = start;
  }
  SetItemIndex(lv1, -1);
  lv1Click();
}

void TFrmMain::btn26Click() {
  if (SelectedRow(lv1) < 0) return;
  for (int row = 1; row < photo_model_->rowCount(); ++row) {
    if (IsSelected(lv1, row) && !IsSelected(lv1, row - 1)) {
      SwapRows(photo_model_, row - 1, row);
      SetSelected(lv1, row - 1, true);
      SetSelected(lv1, row, false);
    }
  }
}

void TFrmMain::btn27Click() {
  if (SelectedRow(lv1) < 0) return;
  for (int row = photo_model_->rowCount() - 2; row >= 0; --row) {
    if (IsSelected(lv1, row) && !IsSelected(lv1, row + 1)) {
      SwapRows(photo_model_, row, row + 1);
      SetSelected(lv1, row + 1, true);
      SetSelected(lv1, row, false);
    }
  }
}

void TFrmMain::btn3Click() { photo_model_->removeRows(0, photo_model_->rowCount()); }

void TFrmMain::lv1Click() {
  const int row = SelectedRow(lv1);
  const QString path = row < 0 ? QString() : Cell(photo_model_, row, 1);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    preview_->Cancel();
    Image1->Clear();
    return;
  }
  // Decoding a large photo takes seconds; the window goes on meanwhile.
  Image1->SetPlaceholder("Loading…");
  preview_->Request(S(path));
}

// Resize list.

void TFrmMain::btn7Click() {
  if (frmResizeSetup_->exec() == QDialog::Accepted) {
    AppendResizeRow(frmResizeSetup_->EntryFromDialog());
  }
}

void TFrmMain::ToolButton10Click() {
  const int row = SelectedRow(lv2);
  if (row < 0) return;
  frmResizeSetup_->LoadEntry(ResizeRows()[static_cast<std::size_t>(row)]);
  if (frmResizeSetup_->exec() != QDialog::Accepted) return;
  const QStringList texts = ResizeRowTexts(frmResizeSetup_->EntryFromDialog());
  for (int column = 0; column < texts.size(); ++column) {
    resize_model_->setData(resize_model_->index(row, column), texts[column]);
  }
}

void TFrmMain::btn11Click() {
  const int row = SelectedRow(lv2);
  if (row < 0) return;
  resize_model_->removeRow(row);
  SetItemIndex(lv2, row - 1);
}

void TFrmMain::btn29Click() {
  const int row = SelectedRow(lv2);
  if (row <= 0) return;
  SwapRows(resize_model_, row - 1, row);
  SetItemIndex(lv2, row - 1);
}

void TFrmMain::btn30Click() {
  const int row = SelectedRow(lv2);
  if (row < 0 || row >= resize_model_->rowCount() - 1) return;
  SwapRows(resize_model_, row, row + 1);
  SetItemIndex(lv2, row + 1);
}

void TFrmMain::btn10Click() { resize_model_->removeRows(0, resize_model_->rowCount()); }

// List files.

void TFrmMain::ToolButton2Click() {
  const QString file = ChooseListToLoad(this, "PhotoList.ini");
  if (file.isEmpty()) return;
  for (const engine::PhotoEntry& row : lists::LoadPhotoList(S(file))) AppendPhotoRow(row);
}

void TFrmMain::ToolButton4Click() {
  const QString file = ui::AskSaveFile(this, ListFileQuestion("PhotoList.ini"));
  if (file.isEmpty()) return;
  lists::SavePhotoList(S(file), PhotoRows());
}

void TFrmMain::ToolButton6Click() {
  const QString file = ChooseListToLoad(this, "ResizeList.ini");
  if (file.isEmpty()) return;
  for (const engine::ResizeEntry& row : lists::LoadResizeList(S(file))) AppendResizeRow(row);
}

void TFrmMain::ToolButton8Click() {
  const QString file = ui::AskSaveFile(this, ListFileQuestion("ResizeList.ini"));
  if (file.isEmpty()) return;
  lists::SaveResizeList(S(file), ResizeRows());
}

// The run.

void TFrmMain::Button3Click() {
  if (running_) {
    stop_.store(true);
    Button3->setEnabled(false);
    return;
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  RichEdit1->clear();
  StatusPanel0->clear();
  StatusPanel1->clear();
  stop_.store(false);
  SetRunning(true);
  try {
    worker_ = std::thread(
        [this, photos = PhotoRows(), entries = ResizeRows()] { RunWorker(photos, entries); });
  } catch (...) {
    SetRunning(false);
    QApplication::restoreOverrideCursor();
    throw;
  }
}

void TFrmMain::RunWorker(const std::vector<engine::PhotoEntry>& photos,
                         const std::vector<engine::ResizeEntry>& entries) {
  // Everything goes back to the window as queued calls, which arrive in the order they were made.
  ForwardingReport report([this](const engine::PairOutcome& outcome) {
    QMetaObject::invokeMethod(
        this,
        [this, text = Q(engine::LogLine(outcome)), color = LogColour(outcome.status)] {
          AppendLogLine(text, color);
        },
        Qt::QueuedConnection);
  });
  engine::RunOptions options;
  options.stop = &stop_;
  options.on_progress = [this](const engine::RunProgress& progress) {
    QMetaObject::invokeMethod(
        this,
        [this, done = progress.done, total = progress.total, photo = Q(progress.photo_path)] {
          ShowProgress(done, total, photo);
        },
        Qt::QueuedConnection);
  };
  std::exception_ptr error;
  try {
    engine::RunBatch(photos, entries, report, options);
  } catch (...) {
    error = std::current_exception();
  }
  QMetaObject::invokeMethod(
      this, [this, error] { FinishRun(error); }, Qt::QueuedConnection);
}

void TFrmMain::ShowProgress(std::size_t done, std::size_t total, const QString& photo) {
  StatusPanel0->setText(QString("%1 / %2").arg(done).arg(total));
  StatusPanel1->setText(photo);
}

void TFrmMain::FinishRun(std::exception_ptr error) {
  if (worker_.joinable()) worker_.join();
  SetRunning(false);
  QApplication::restoreOverrideCursor();
  if (close_after_run_) {
    close();
    emit RunFinished();
    return;
  }
  ui::ShowMessage(this, "Done!");
  if (error) ui::RunHandler([&] { std::rethrow_exception(error); });
  emit RunFinished();
}

void TFrmMain::SetRunning(bool running) {
  running_ = running;
  EnableControls();
  Button3->setText(running ? "Stop" : "Resize");
}

// A run and an add each keep the lists as they are until they end; a run cannot start while
// photos are being added.
void TFrmMain::EnableControls() {
  const bool busy = running_ || adder_->Busy();
  for (QWidget* control : list_controls_) control->setEnabled(!busy);
  for (QAction* action : list_actions_) action->setEnabled(!busy);
  Button3->setEnabled(!adder_->Busy());
}

void TFrmMain::AppendLogLine(const QString& line, const QColor& color) {
  QTextCursor cursor(RichEdit1->document());
  cursor.movePosition(QTextCursor::End);
  if (!RichEdit1->document()->isEmpty()) cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(color);
  cursor.insertText(line, format);
  RichEdit1->verticalScrollBar()->setValue(RichEdit1->verticalScrollBar()->maximum());
}

// Menus.

void TFrmMain::Ablout1Click() { frmAbout_->exec(); }

// Closing asks first during a run; the program ends with its last window.
void TFrmMain::Exit1Click() { close(); }

void TFrmMain::closeEvent(QCloseEvent* event) {
  if (!running_) {
    QMainWindow::closeEvent(event);
    return;
  }
  event->ignore();
  if (close_after_run_) return;
  if (!ui::AskYesNo(this, "A resize is running. Stop it after the photo in progress and close?")) {
    return;
  }
  close_after_run_ = true;
  stop_.store(true);
  Button3->setEnabled(false);
}

}  // namespace pixtrel::shell
