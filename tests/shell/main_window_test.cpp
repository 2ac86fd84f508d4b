// The main window's layout and command routing, its keys and mnemonics, the empty lists' hints, the
// default error handler, the list file buttons and where their dialogs start, and the About box.

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <stdexcept>

#include "engine/resize_options.h"
#include "shell/UnitAbout.h"
#include "shell/fit_image.h"
#include "shell/main.h"
#include "shell/report_list_view.h"
#include "shell_test_support.h"
#include "tests/support/resize_entries.h"

using pixtrel::shell::ReportListView;
using pixtrel::shell::TfrmAbout;
using pixtrel::shell::TFrmMain;
using pixtrel::testing::DialogScript;

namespace {

// Records which handler each user action reaches instead of running it.
class RecordingFrmMain : public TFrmMain {
 public:
  // Handlers append here in the order they run. The tests compare the whole list, so a handler
  // that runs twice, or a second one that runs as well, fails just as a missing call does.
  QStringList calls;
  void AddPhotoClick() override { calls << "AddPhotoClick"; }
  void AddFolderClick() override { calls << "AddFolderClick"; }
  void DeletePhotoClick() override { calls << "DeletePhotoClick"; }
  void btn26Click() override { calls << "btn26Click"; }
  void btn27Click() override { calls << "btn27Click"; }
  void btn3Click() override { calls << "btn3Click"; }
  void lv1Click() override { calls << "lv1Click"; }
  // One handler serves drops on both lists, so the target is written into the entry. A target
  // other than lv1 is recorded as lv2.
  void AppMessage(QWidget* target, const QStringList&) override {
    calls << (target == lv1 ? "AppMessage(lv1)" : "AppMessage(lv2)");
  }
  void ToolButton2Click() override { calls << "ToolButton2Click"; }
  void ToolButton4Click() override { calls << "ToolButton4Click"; }
  void btn7Click() override { calls << "btn7Click"; }
  void ToolButton10Click() override { calls << "ToolButton10Click"; }
  void btn11Click() override { calls << "btn11Click"; }
  void btn29Click() override { calls << "btn29Click"; }
  void btn30Click() override { calls << "btn30Click"; }
  void btn10Click() override { calls << "btn10Click"; }
  void ToolButton6Click() override { calls << "ToolButton6Click"; }
  void ToolButton8Click() override { calls << "ToolButton8Click"; }
  void Button3Click() override { calls << "Button3Click"; }
  void Ablout1Click() override { calls << "Ablout1Click"; }
  void Exit1Click() override { calls << "Exit1Click"; }
};

// Throws out of event() itself, so the exception leaves the object and travels up into whatever
// delivered the event.
class Thrower : public QObject {
 public:
  bool event(QEvent*) override { throw std::runtime_error("Cannot open the frobnicator"); }
};

// QDesktopServices calls its handler by slot name through the meta-object, which is why this class
// needs Q_OBJECT and a slot taking a QUrl.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

// A caption as it reads: without the "&" that marks its mnemonic letter.
QString Visible(QString text) { return text.replace(QRegularExpression("&(.)"), "\\1"); }

// Captions come in the order the actions were added. Separators are left out, so expected lists
// name real entries and moving a separator does not fail a test.
QStringList ActionTexts(const QWidget* widget) {
  QStringList texts;
  for (const QAction* action : widget->actions()) {
    if (!action->isSeparator()) texts.append(Visible(action->text()));
  }
  return texts;
}

// The mnemonic letter of a caption, lower case; none without one.
QChar Mnemonic(const QString& text) {
  // Takes the first "&" followed by something other than "&": "&File" gives 'f', and a caption
  // with no "&" gives no match. Lower case makes "&File" and "&format" count as the same letter,
  // as they do on the keyboard.
  const QRegularExpressionMatch match = QRegularExpression("&([^&])").match(text);
  // The null QChar is what MenusHaveMnemonics tests for with isNull().
  return match.hasMatch() ? match.captured(1).at(0).toLower() : QChar();
}

// Asks for the widget standing for each action rather than the action's text, so it reads what the
// bar really shows. Separators have a widget too, but not a QToolButton, and the cast drops them.
QStringList ToolBarCaptions(const QToolBar* bar) {
  QStringList captions;
  for (QAction* action : bar->actions()) {
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
      captions.append(button->text());
    }
  }
  return captions;
}

// Reads the captions from the model, not from the header widget, so it also works for a column
// scrolled out of sight. A model without columns gives an empty list.
QStringList HeaderCaptions(const QAbstractItemView* view) {
  QStringList captions;
  const QAbstractItemModel* model = view->model();
  for (int column = 0; column < model->columnCount(); ++column) {
    captions.append(model->headerData(column, Qt::Horizontal).toString());
  }
  return captions;
}

// A failure ends the whole program, because QVERIFY in a helper would return from the helper alone
// and let the test go on without its file. The file is closed on return, so the text is on disk
// before a caller opens it.
void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
}

}  // namespace

// Qt Test runs each private slot as a test and uses a slot ending in _data to fill the table for
// the slot it is named after, which then runs once per row. Windows are locals of the slots, so
// list rows do not carry over from one test to the next.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void LayoutCaptionsAndColumns() {
    TFrmMain window;
    QCOMPARE(window.lv1->model()->columnCount(), 0);  // the columns come with the first showing
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), "Pixtrel");
    QCOMPARE(window.width(), 1025);
    // A main window's height includes its menu bar, whose height depends on the style and font.
    // Taking it off leaves the area below, which has to be 617.
    QCOMPARE(window.height() - window.menuBar()->height(), 617);

    QCOMPARE(ActionTexts(window.menuBar()), (QStringList{"File", "About"}));
    QCOMPARE(ActionTexts(window.File1),
             (QStringList{"Add Photo", "Add Folder…", "Keep Folder Tree", "Add Resize", "Exit"}));
    QVERIFY(window.KeepTree1->isCheckable());
    QVERIFY(!window.KeepTree1->isChecked());
    QCOMPARE(ActionTexts(window.pm2), (QStringList{"Add Photo", "Delete Photo"}));
    QCOMPARE(ActionTexts(window.pm3), (QStringList{"Add", "Edit", "Delete"}));
    QCOMPARE(ToolBarCaptions(window.tlb1), (QStringList{"Add", "Delete", "Up", "Down", "Clear",
                                                        "Load Photo List", "Save Photo List"}));
    QCOMPARE(ToolBarCaptions(window.tlb2),
             (QStringList{"Add", "Edit", "Delete", "Up", "Down", "Clear", "Load Resize List",
                          "Save Resize List"}));
    // The widths are lower bounds, which leaves a button room to grow with its caption in a wider
    // font; the height is exact.
    QVERIFY(window.btn1->width() >= 82);
    QCOMPARE(window.btn1->height(), 21);
    QVERIFY(window.btn7->width() >= 86);

    QCOMPARE(HeaderCaptions(window.lv1), (QStringList{"Photo", "Path", "Pixel size", "File size"}));
    QCOMPARE(window.lv1->columnWidth(0), 180);
    QCOMPARE(window.lv1->columnWidth(1), 800);
    QStringList captions{"Width",
                         "Height",
                         "Same size as the original photo",
                         "Keep Aspect Ratio",
                         "Save to original photo directory",
                         "Save Path",
                         "Same file format as the original photo",
                         "File format",
                         "Resampling",
                         "Mode",
                         "Only shrink",
                         "Quality",
                         "Background",
                         "Metadata"};
    // The options after these, each captioned as its row of the table says.
    for (std::size_t i = 6; i < pixtrel::engine::OptionKeys().size(); ++i) {
      // The first six options, from "Resampling" to "Metadata", are spelled out above, so the loop
      // starts at index 6. An option added at the end of the table is expected here without an
      // edit, while one inserted among the first six shifts the captions and fails the comparison.
      captions.append(pixtrel::engine::OptionKeys()[i].caption);
    }
    QCOMPARE(HeaderCaptions(window.lv2), captions);
    // Covers columns 0 to 7, "Width" to "File format". The widths of the option columns after them
    // are not checked.
    for (int column = 0; column < 8; ++column) QCOMPARE(window.lv2->columnWidth(column), 280);
    QVERIFY(window.lv1->showGrid());
    QCOMPARE(window.lv1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(window.lv2->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(window.lv1->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(window.lv2->editTriggers(), QAbstractItemView::NoEditTriggers);

    QCOMPARE(window.lv1->width(), 650);
    QVERIFY(window.Image1->width() > 300);
    // PhotoArea and RunBar are looked up by object name, so renaming either object in the window
    // makes findChild return null and this test crash instead of failing with a message.
    QCOMPARE(window.findChild<QWidget*>("PhotoArea")->height(), 219);
    QCOMPARE(window.RichEdit1->height(), 77);
    QVERIFY(!window.RichEdit1->isReadOnly());
    QCOMPARE(window.Button3->text(), "Resize");
    QCOMPARE(window.Button3->size(), QSize(192, 39));
    QVERIFY(window.Button3->font().bold());
    QCOMPARE(window.findChild<QWidget*>("RunBar")->height(), 41);
    QCOMPARE(window.StatusPanel0->width(), 150);
    QCOMPARE(window.StatusPanel1->width(), 500);

    // Growing the window grows the resize list, not the photo area or the log.
    window.resize(1025, 900);
    QTRY_COMPARE(window.RichEdit1->height(), 77);
    QCOMPARE(window.findChild<QWidget*>("PhotoArea")->height(), 219);
  }

  // A route is mostly the object name of a button or action; the ones with a space, such as "lv1
  // drop", are gestures on a list. Several routes may share a handler: btn7, pm3Add and AddResize1
  // all have to end in btn7Click.
  void EveryRouteReachesItsHandler_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("handler");
    // The route also serves as the row's name, so a failure report says which control went astray.
    const auto row = [](const char* route, const char* handler) {
      QTest::newRow(route) << QString(route) << QString(handler);
    };
    row("btn1", "AddPhotoClick");
    row("pm2AddPhoto", "AddPhotoClick");
    row("AddPhoto1", "AddPhotoClick");
    row("AddFolder1", "AddFolderClick");
    row("btn5", "DeletePhotoClick");
    row("pm2DeletePhoto", "DeletePhotoClick");
    row("btn26", "btn26Click");
    row("btn27", "btn27Click");
    row("btn3", "btn3Click");
    row("lv1 click", "lv1Click");
    row("lv1 drop", "AppMessage(lv1)");
    row("lv2 drop", "AppMessage(lv2)");
    row("ToolButton2", "ToolButton2Click");
    row("ToolButton4", "ToolButton4Click");
    row("btn7", "btn7Click");
    row("pm3Add", "btn7Click");
    row("AddResize1", "btn7Click");
    row("ToolButton10", "ToolButton10Click");
    row("pm3Edit", "ToolButton10Click");
    row("lv2 double-click", "ToolButton10Click");
    row("btn11", "btn11Click");
    row("pm3Delete", "btn11Click");
    row("btn29", "btn29Click");
    row("btn30", "btn30Click");
    row("btn10", "btn10Click");
    row("ToolButton6", "ToolButton6Click");
    row("ToolButton8", "ToolButton8Click");
    row("Button3", "Button3Click");
    row("Ablout1", "Ablout1Click");
    row("Exit1", "Exit1Click");
  }

  // Gestures are sorted out first, since their names match no object. Other routes are looked up
  // as a button and then as an action, so a name shared by both would test the button.
  void EveryRouteReachesItsHandler() {
    QFETCH(QString, route);
    QFETCH(QString, handler);
    RecordingFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (route.endsWith(" drop")) {
      // An item view receives mouse and drop events on its viewport, not on the view itself, so
      // the events must be sent there.
      QWidget* viewport = (route.startsWith("lv1") ? window.lv1 : window.lv2)->viewport();
      pixtrel::testing::DropOn(viewport, {"/in/a.jpg"});
    } else if (route == "lv1 click") {
      // The window has no rows, so this click and the double-click below land on empty space. The
      // handlers must be reached even then and cannot count on a row under the pointer.
      QTest::mouseClick(window.lv1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    } else if (route == "lv2 double-click") {
      QTest::mouseDClick(window.lv2->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    } else if (auto* button = window.findChild<QAbstractButton*>(route)) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else if (auto* action = window.findChild<QAction*>(route)) {
      // Triggers the action directly, without opening the menu that holds it.
      // KeysReachTheirHandlers covers the keyboard.
      action->trigger();
    } else {
      // A control renamed in the window but not in the table ends up here.
      QFAIL(qPrintable("no control named " + route));
    }
    QCOMPARE(window.calls, QStringList{handler});
  }

  // The rule goes by character order: a full stop is added when the last character sorts above
  // '.', which is 46. So '/' (47) and '5' (53) get one, while ')' (41), '!' (33) and a blank (32)
  // do not, nor does '.' itself. An empty text stays empty.
  void ErrorTextGetsAFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "'abc' is not a valid integer value"
                            << "'abc' is not a valid integer value.";
    QTest::newRow("digit") << "Code 5"
                           << "Code 5.";
    QTest::newRow("slash sorts above") << "Cannot write /tmp/"
                                       << "Cannot write /tmp/.";
    QTest::newRow("full stop already") << "Broken."
                                       << "Broken.";
    QTest::newRow("closing parenthesis sorts below") << "Unknown extension (.txt)"
                                                     << "Unknown extension (.txt)";
    QTest::newRow("exclamation mark sorts below") << "Stop!"
                                                  << "Stop!";
    QTest::newRow("blank sorts below") << "Trailing "
                                       << "Trailing ";
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("Fehler in Datei \u00e4")
                                      << QString::fromUtf8("Fehler in Datei \u00e4.");
    QTest::newRow("empty") << ""
                           << "";
  }

  void ErrorTextGetsAFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(pixtrel::ui::ErrorMessageText(message), shown);
  }

  void NotifyShowsWhatAnEventHandlerThrows() {
    DialogScript script;
    Thrower thrower;
    QEvent event(QEvent::User);
    // sendEvent passes through the application's notify(), where the exception has to be caught.
    // The event then counts as not handled, hence false, and the text arrives in one error message
    // with its full stop added.
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    QCOMPARE(script.Texts(), QStringList{"Cannot open the frobnicator."});
    QCOMPARE(script.messages[0].icon, pixtrel::ui::MessageIcon::kError);
  }

  void ListFileButtonsAppendAndReportErrors() {
    QTemporaryDir dir;
    DialogScript script;
    TFrmMain window;
    // A row is already there before the load, so appending can be told from replacing: one row
    // plus two from the file makes 3.
    window.AppendPhotoRow({"first.jpg", "/p/first.jpg"});
    const QString photos = dir.filePath("photos.ini");
    // The second section has another name and no Photo key. It must still give a row, with
    // "invalid" in place of the missing name.
    WriteText(photos, "[PhotoSection0]\nPhoto=a.jpg\nPath=/p/a.jpg\n[Misc]\nPath=/p/b.png\n");
    // Two files are answered, but the second does not exist. The load must use the first alone;
    // trying the other would add an error message, and there must be none further down.
    script.open_answer = {photos, dir.filePath("ignored.ini")};
    window.ToolButton2->click();
    QCOMPARE(window.PhotoRows().size(), 3u);
    QCOMPARE(window.PhotoRows()[1].path, "/p/a.jpg");
    QCOMPARE(window.PhotoRows()[2].name, "invalid");
    QCOMPARE(script.questions.size(), 1);
    QCOMPARE(script.questions[0].name_filters, QStringList{"ini (*.ini)"});
    QCOMPARE(script.questions[0].default_suffix, "ini");
    QCOMPARE(script.questions[0].proposed_name, "PhotoList.ini");

    // Saving and loading the resize list twice gives every row twice.
    window.AppendResizeRow(pixtrel::testing::SizedEntry("800", "600")
                               .KeepAspect()
                               .SavePath("/out dir")
                               .Format(".jpg"));
    // This row differs from the first in size, switches and format, so a setting lost or swapped
    // between rows on the way through the file shows in the comparisons below.
    window.AppendResizeRow(
        pixtrel::testing::SizedEntry("-1", "-1").SameSize().ToOriginal().SameFormat());
    const QString resizes = dir.filePath("ResizeList.ini");
    script.save_answer = resizes;
    // Saving comes first because the file it writes is the one loaded next. Two rows saved and
    // then appended again make four, with rows 2 and 3 equal to rows 0 and 1.
    window.ToolButton8->click();
    QCOMPARE(script.questions.last().proposed_name, "ResizeList.ini");
    script.open_answer = {resizes};
    window.ToolButton6->click();
    const auto rows = window.ResizeRows();
    QCOMPARE(rows.size(), 4u);
    QVERIFY(rows[2] == rows[0]);
    QVERIFY(rows[3] == rows[1]);
    // The counts of 1 and 2 messages below rely on none having been shown up to here.
    QVERIFY(script.messages.isEmpty());

    // Cancelling does nothing; errors are shown, not dropped.
    script.open_answer.clear();
    // An empty answer stands for a cancelled dialog: the row count stays at 4 and no message
    // appears.
    window.ToolButton6->click();
    QCOMPARE(window.ResizeRows().size(), 4u);
    // The folder does not exist, so the file cannot be created and the save has to report it.
    script.save_answer = dir.filePath("no such folder/PhotoList.ini");
    window.ToolButton4->click();
    QCOMPARE(script.messages.size(), 1);
    QVERIFY2(script.messages[0].text.contains("Unable to write to"),
             qPrintable(script.messages[0].text));
    QCOMPARE(script.messages[0].icon, pixtrel::ui::MessageIcon::kError);
    script.open_answer = {dir.filePath("missing.ini")};
    window.ToolButton2->click();
    QCOMPARE(script.messages.size(), 2);
    QVERIFY2(script.messages[1].text.contains("missing.ini"), qPrintable(script.messages[1].text));
    // The failed load leaves the photo list as it was, with neither a cleared list nor a partial
    // row.
    QCOMPARE(window.PhotoRows().size(), 3u);
  }

  void AboutBoxTextsAndLinks_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");  // 0 for a mouse click
    QTest::newRow("product name") << "lblProductName" << TfrmAbout::ProductPage() << 0;
    QTest::newRow("about") << "lblAbout" << TfrmAbout::SupportPage() << 0;
    QTest::newRow("support") << "lblSupport" << TfrmAbout::ProductPage() << 0;
    QTest::newRow("mail") << "lblEmail"
                          << "mailto:" + TfrmAbout::SupportAddress() + "?subject=Pixtrel" << 0;
    // An empty target marks a label that is not a link: clicking it must open nothing.
    QTest::newRow("version") << "lblVersion"
                             << "" << 0;
    QTest::newRow("about by Enter")
        << "lblAbout" << TfrmAbout::SupportPage() << int(Qt::Key_Return);
    QTest::newRow("mail by Space")
        << "lblEmail"
        << "mailto:" + TfrmAbout::SupportAddress() + "?subject=Pixtrel" << int(Qt::Key_Space);
  }

  void AboutBoxTextsAndLinks() {
    QFETCH(QString, label);
    QFETCH(QString, target);
    QFETCH(int, key);
    UrlRecorder recorder;
    for (const char* scheme : {"http", "https", "mailto"}) {
      // From here on these schemes go to the recorder, so a click starts no browser or mail
      // program on the machine running the tests.
      QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    }
    TfrmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), "About");
    QCOMPARE(about.size(), QSize(351, 314));
    QCOMPARE(about.lblProductName->text(), "Pixtrel");
    // The version the project and its package carry.
    QCOMPARE(about.lblVersion->text(), "Version: " PIXTREL_VERSION);
    QVERIFY(about.lblCopyright->text().startsWith(QString::fromUtf8("Copyright \u00a9")));
    QCOMPARE(about.lblAbout->text(), "About: " + TfrmAbout::SupportPage());
    QCOMPARE(about.lblSupport->text(), "Support: " + TfrmAbout::ProductPage());
    QCOMPARE(about.lblEmail->text(), TfrmAbout::SupportAddress());
    QVERIFY(TfrmAbout::SupportPage().endsWith("support.html"));
    QVERIFY(!about.Image1->Image().isNull());

    auto* clicked = about.findChild<QLabel*>(label);
    if (key == 0) {
      QTest::mouseClick(clicked, Qt::LeftButton);
    } else {
      // Tab reaches every link; the key opens the one with the focus.
      for (int tabs = 0; tabs < 8 && !clicked->hasFocus(); ++tabs) {
        // At most eight tabs are sent, so a label that cannot take the focus fails the check below
        // instead of looping forever.
        QTest::keyClick(&about, Qt::Key_Tab);
      }
      QVERIFY(clicked->hasFocus());
      QTest::keyClick(clicked, Qt::Key(key));
      // Enter on a link must not also press Close, the box's default button.
      QVERIFY(about.isVisible());
    }
    for (const char* scheme : {"http", "https", "mailto"})
      QDesktopServices::unsetUrlHandler(scheme);
    if (target.isEmpty()) {
      QVERIFY(recorder.urls.isEmpty());
    } else {
      QCOMPARE(recorder.urls.size(), 1);
      QCOMPARE(recorder.urls[0].toString(), target);
      // A link opens the address its caption shows.
      if (label == "lblAbout" || label == "lblSupport") {
        // Cuts the prefix off at the first ": ", so "About: " followed by an address leaves the
        // address. The colon inside the address has no blank after it and does not split it.
        QCOMPARE(target, clicked->text().section(": ", 1));
      }
    }
  }

  // Escape, the Close button, and Enter (Close is the default button, and has the focus when
  // the box opens) each close the box.
  void AboutBoxCloses_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Close button") << "Close";
    QTest::newRow("Enter") << "Enter";
  }

  void AboutBoxCloses() {
    QFETCH(QString, way);
    TfrmAbout about;
    QPushButton* close = about.ButtonBox->button(QDialogButtonBox::Close);
    QVERIFY(close != nullptr);
    bool focused = false;
    // exec() does not return until the box closes, so the key or click has to be arranged
    // beforehand and runs from inside exec().
    pixtrel::testing::WhenShown(&about, [&] {
      // Noted here and checked after exec(), because a failing QVERIFY inside the lambda would
      // return from the lambda alone and leave the box open.
      focused = about.focusWidget() == close;
      if (way == "Escape") {
        QTest::keyClick(&about, Qt::Key_Escape);
      } else if (way == "Enter") {
        QTest::keyClick(about.focusWidget(), Qt::Key_Return);
      } else {
        QTest::mouseClick(close, Qt::LeftButton);
      }
    });
    // Close has the reject role in a QDialogButtonBox, so the button and Enter give the same
    // result as Escape.
    QCOMPARE(about.exec(), int(QDialog::Rejected));
    QVERIFY(focused);
    QCOMPARE(about.size(), QSize(351, 314));
  }

  // The four list-file dialogs start where a user keeps files, never in the program's folder:
  // the folder of the list file chosen last, else the documents folder, else home.
  void ListFileDialogsStartWhereTheUsersFilesAre() {
    QTemporaryDir home;
    const QByteArray old_home = qgetenv("HOME");
    const QByteArray old_config = qgetenv("XDG_CONFIG_HOME");
    // A failing check returns from the test at once; the guard puts the environment back on that
    // path too, so later tests do not run with a deleted home folder.
    const auto restore = qScopeGuard([&] {
      qputenv("HOME", old_home);
      // qgetenv gives a null array for a variable that was not set, which differs from one set to
      // nothing. Unsetting it restores the first case exactly.
      if (old_config.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
      } else {
        qputenv("XDG_CONFIG_HOME", old_config);
      }
    });
    qputenv("HOME", home.path().toUtf8());
    // QStandardPaths looks in this folder for the user's own choice of documents folder. With the
    // variable gone it looks under the temporary home, where no such setting exists.
    qunsetenv("XDG_CONFIG_HOME");
    DialogScript script;
    // Returns the folder in which the dialog opened by this click started, or "none" if the click
    // did not lead to exactly one dialog.
    const auto started_in = [&](QToolButton* button) {
      const int asked = script.questions.size();
      button->click();
      return script.questions.size() == asked + 1 ? script.questions.last().directory : "none";
    };
    {
      // No Documents folder exists yet, so the last fallback, home, applies. The window has a
      // scope of its own; the rest of the test uses a fresh one.
      TFrmMain window;
      QCOMPARE(started_in(window.ToolButton2), home.path());
    }
    const QString documents = home.filePath("Documents");
    QVERIFY(QDir().mkdir(documents));
    TFrmMain window;
    // No answers are set yet, so these four dialogs are cancelled. None of them may count as a
    // chosen folder, or the next would not start in Documents.
    for (QToolButton* button :
         {window.ToolButton2, window.ToolButton4, window.ToolButton6, window.ToolButton8}) {
      QCOMPARE(started_in(button), documents);
    }

    // A photo list loaded from elsewhere: every list-file dialog starts there, a cancelled one
    // changing nothing; a resize list saved somewhere else moves them on.
    QTemporaryDir lists;
    const QString photos = lists.filePath("holiday.ini");
    WriteText(photos, "[PhotoSection0]\nPhoto=a.jpg\nPath=/p/a.jpg\n");
    script.open_answer = {photos};
    // This dialog still starts in Documents, as the folder moves only once a file has been chosen
    // in it. The next dialog is the first to show the change.
    QCOMPARE(started_in(window.ToolButton2), documents);
    QCOMPARE(window.PhotoRows().size(), 1u);
    script.open_answer.clear();
    QCOMPARE(started_in(window.ToolButton6), lists.path());
    QCOMPARE(started_in(window.ToolButton8), lists.path());
    QVERIFY(QDir().mkdir(lists.filePath("sizes")));
    script.save_answer = lists.filePath("sizes/ResizeList.ini");
    // The same step for saving: the dialog starts in the old folder, and the choice made in it
    // moves the following ones to "sizes".
    QCOMPARE(started_in(window.ToolButton8), lists.path());
    script.save_answer.clear();
    QCOMPARE(started_in(window.ToolButton4), lists.filePath("sizes"));
    // The folder is shared between the dialogs but the proposed name is not: after ResizeList.ini
    // was chosen, saving photos still proposes PhotoList.ini.
    QCOMPARE(script.questions.last().proposed_name, "PhotoList.ini");
  }

  // Every key reaches its handler through the button it stands for.
  void KeysReachTheirHandlers_data() {
    QTest::addColumn<QString>("focus");  // the list with the focus, or ""
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QStringList>("calls");
    const auto row = [](const char* name, const char* focus, QKeySequence keys, QStringList calls) {
      QTest::newRow(name) << QString(focus) << keys << calls;
    };
    row("Ctrl+O loads a photo list", "", QKeySequence("Ctrl+O"), {"ToolButton2Click"});
    row("Ctrl+S saves the photo list", "", QKeySequence("Ctrl+S"), {"ToolButton4Click"});
    row("Ctrl+Shift+O loads a resize list", "", QKeySequence("Ctrl+Shift+O"), {"ToolButton6Click"});
    row("Ctrl+Shift+S saves the resize list", "", QKeySequence("Ctrl+Shift+S"),
        {"ToolButton8Click"});
    row("Ctrl+R resizes", "", QKeySequence("Ctrl+R"), {"Button3Click"});
    row("F5 resizes", "lv2", QKeySequence(Qt::Key_F5), {"Button3Click"});
    // An empty list of calls means that the key must reach no handler at all.
    row("Escape without a run does nothing", "", QKeySequence(Qt::Key_Escape), {});
    row("Delete in the photo list", "lv1", QKeySequence(Qt::Key_Delete), {"DeletePhotoClick"});
    // Delete depends on the focus: the same key goes to btn11Click here, to DeletePhotoClick in
    // lv1 and nowhere outside the lists.
    row("Delete in the resize list", "lv2", QKeySequence(Qt::Key_Delete), {"btn11Click"});
    row("Delete elsewhere does nothing", "", QKeySequence(Qt::Key_Delete), {});
    row("Ctrl+Q exits", "lv1", QKeySequence("Ctrl+Q"), {"Exit1Click"});
  }

  void KeysReachTheirHandlers() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, keys);
    QFETCH(QStringList, calls);
    RecordingFrmMain window;
    window.show();
    // Waits for the window to be active, not merely exposed, since focus and shortcuts work in the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (focus.isEmpty()) {
      // The button stands for "elsewhere": with the focus on it, neither list can claim the Delete
      // key.
      window.Button3->setFocus();
    } else {
      window.findChild<QWidget*>(focus)->setFocus();
    }
    QTest::keySequence(&window, keys);
    // A button's own key presses it after a moment, as a click would.
    QTRY_COMPARE(window.calls, calls);
    // Where no call is expected, the comparison above passes at once. Another turn of the event
    // loop lets a late or second call arrive before the list is compared again.
    QTest::qWait(0);
    QCOMPARE(window.calls, calls);
  }

  // Alt and a menu's letter opens it; within each menu, and on the menu bar, every entry has a
  // letter of its own.
  void MenusHaveMnemonics() {
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const QWidget* menu :
         {static_cast<const QWidget*>(window.menuBar()), static_cast<const QWidget*>(window.File1),
          static_cast<const QWidget*>(window.pm2), static_cast<const QWidget*>(window.pm3)}) {
      // A new set for each menu: two menus may use the same letter, but two entries of one menu
      // may not.
      QSet<QChar> letters;
      for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const QChar letter = Mnemonic(action->text());
        QVERIFY2(!letter.isNull(), qPrintable(action->text()));
        QVERIFY2(!letters.contains(letter), qPrintable(action->text()));
        letters.insert(letter);
      }
    }
    QCOMPARE(Mnemonic(window.File1->title()), QChar('f'));
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(window.File1->isVisible());
    // An open menu is a popup that takes the input, so it is closed before the window goes away.
    window.File1->close();
  }

  // The two lists tell in their empty areas how to fill them, and stop once they have a row.
  void EmptyListsShowAHint() {
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.lv1->EmptyHint(), "Drop photos or folders here");
    QCOMPARE(window.lv2->EmptyHint(), "Add a size with Add, or pick a preset");
    // What is drawn in the middle of a list, where the hint stands and no row of one reaches.
    const auto drawn_in_middle = [](ReportListView* list) {
      const QImage image = list->viewport()->grab().toImage();
      const QColor base = list->palette().color(QPalette::Base);
      int marks = 0;
      // Scans the middle third: in an image 300 pixels high, rows 100 to 199. A single list row at
      // the top stays above that band.
      for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y) {
        // Each comparison adds 0 or 1, so marks is the number of pixels that differ from the plain
        // background.
        for (int x = 0; x < image.width(); ++x) marks += image.pixelColor(x, y) != base;
      }
      return marks;
    };
    for (ReportListView* list : {window.lv1, window.lv2}) {
      QVERIFY2(drawn_in_middle(list) > 0, qPrintable(list->objectName()));
    }
    window.AppendPhotoRow({"a.jpg", "/in/a.jpg"});
    // One row is enough to remove the hint; a second would bring the drawing closer to the scanned
    // band.
    window.AppendResizeRow(pixtrel::testing::SizedEntry("8", "8"));
    for (ReportListView* list : {window.lv1, window.lv2}) {
      // Exactly 0 also means that the empty area below the row is painted in the Base colour, with
      // no grid lines running on into it.
      QCOMPARE(drawn_in_middle(list), 0);
    }
  }
};

PIXTREL_QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
