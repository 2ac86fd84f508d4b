// The windows in another language: every text a user sees or hears goes through the catalogue,
// and the program's catalogues load for the languages the desktop asks for.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

#include "shell/UnitAbout.h"
#include "shell/UnitResizeSetup.h"
#include "shell/main.h"
#include "shell/photo_adder.h"
#include "shell/report_list_view.h"
#include "shell/run_controller.h"
#include "shell/translations.h"
#include "shell_test_support.h"

namespace {

// A text looked up in a catalogue, as the catalogue is asked for it.
struct LookUp {
  QByteArray context;
  QByteArray source;
  QByteArray disambiguation;
  int n;
};

// Translates every text, Qt's own as well, into itself between brackets, so that a text shown
// without its brackets did not go through the catalogue; notes the program's own texts asked for.
class BracketingTranslator : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    if (QByteArray(context).startsWith("pixtrel::")) {
      asked.append({context, source, disambiguation, n});
    }
    return QString::fromUtf8("\u27e6") + QString::fromUtf8(source) + QString::fromUtf8("\u27e7");
  }
  mutable QList<LookUp> asked;
};

// The texts asked for that a catalogue of the program does not hold: a text handed to the
// catalogue under a context or as a variable lupdate cannot follow.
QStringList NotInCatalogues(const QList<LookUp>& asked) {
  QStringList missing;
  for (const QString& language : pixtrel::shell::CatalogueLanguages()) {
    QTranslator catalogue;
    if (!catalogue.load("pixtrel_" + language, ":/i18n")) return {"no catalogue for " + language};
    for (const LookUp& look_up : asked) {
      if (catalogue.translate(look_up.context, look_up.source, look_up.disambiguation, look_up.n)
              .isEmpty()) {
        missing.append(language + ": " + look_up.context + " \"" + look_up.source + "\"");
      }
    }
  }
  missing.removeDuplicates();
  return missing;
}

// What of `text` was not translated: the text without its bracketed parts, the product's name
// and its web and mail addresses. A letter left alone is a key of a shortcut ("Ctrl+O").
QString Untranslated(const QString& text) {
  static const QRegularExpression kTranslated(QString::fromUtf8("\u27e6[^\u27e6\u27e7]*\u27e7"));
  static const QRegularExpression kAddress(R"((https?://|mailto:)\S+|\S+@\S+)");
  static const QRegularExpression kExtension(R"((?<!\w)\.\w+)");  // ".jpg" in the format list
  static const QRegularExpression kWord(R"(\p{L}{2,})");
  QString left = text;
  // Innermost first: a translated text may hold translated parts.
  while (left.contains(kTranslated)) left.remove(kTranslated);
  left.remove(kAddress).remove(kExtension).remove("Pixtrel");
  return left.contains(kWord) ? left : QString();
}

QString Describe(const QObject* object) {
  return QString("%1 (%2)").arg(object->objectName(), object->metaObject()->className());
}

// Every text in `window` a user sees or a screen reader says that was not translated.
QStringList Untranslated(QWidget* window) {
  QStringList faults;
  const auto check = [&](const QObject* where, const char* what, const QString& text) {
    const QString left = Untranslated(text);
    if (!left.isEmpty()) faults.append(Describe(where) + " " + what + ": \"" + text + "\"");
  };
  check(window, "title", window->windowTitle());
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->window() != window) continue;  // the dialogs the main window owns
    check(widget, "tooltip", widget->toolTip());
    check(widget, "name", widget->accessibleName());
    check(widget, "description", widget->accessibleDescription());
    if (const auto* label = qobject_cast<const QLabel*>(widget))
      check(label, "text", label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      check(button, "text", button->text());
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      check(group, "title", group->title());
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      check(edit, "placeholder", edit->placeholderText());
    }
    if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
      for (int i = 0; i < box->count(); ++i) check(box, "item", box->itemText(i));
    }
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) check(menu, "title", menu->title());
    if (const auto* list = qobject_cast<const pixtrel::shell::ReportListView*>(widget)) {
      check(list, "empty hint", list->EmptyHint());
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (view != nullptr && view->model() != nullptr && !qobject_cast<const QHeaderView*>(view)) {
      for (int column = 0; column < view->model()->columnCount(); ++column) {
        check(view, "column", view->model()->headerData(column, Qt::Horizontal).toString());
      }
    }
  }
  for (const QAction* action : window->findChildren<QAction*>()) {
    check(action, "text", action->text());
    check(action, "tooltip", action->toolTip());
  }
  return faults;
}

}  // namespace

class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryTextIsTranslated_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "main";
    QTest::newRow("Resize Setup") << "resize setup";
    QTest::newRow("About") << "about";
  }

  void EveryTextIsTranslated() {
    QFETCH(QString, window);
    BracketingTranslator brackets;
    QCoreApplication::installTranslator(&brackets);
    pixtrel::shell::TFrmMain main;
    pixtrel::shell::TfrmResizeSetup resize_setup(&main);
    pixtrel::shell::TfrmAbout about(&main);
    main.SetDialogs(&resize_setup, &about);
    QWidget* shown = window == "main"           ? static_cast<QWidget*>(&main)
                     : window == "resize setup" ? static_cast<QWidget*>(&resize_setup)
                                                : static_cast<QWidget*>(&about);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QStringList faults = Untranslated(shown);
    QCoreApplication::removeTranslator(&brackets);
    faults += NotInCatalogues(brackets.asked);
    for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), "see the warnings above");
  }

  // The texts made as a run or an add goes, each part of them.
  void MessagesAreTranslated() {
    BracketingTranslator brackets;
    QCoreApplication::installTranslator(&brackets);
    pixtrel::shell::RunSummary summary;
    summary.total = 40;
    summary.done = 14;
    summary.written = 32;
    summary.problems = 2;
    summary.missing = 3;
    summary.stopped = true;
    pixtrel::shell::RunSummary one = summary;
    one.written = one.problems = one.missing = 1;
    pixtrel::shell::RunSummary none;
    QStringList left_out;
    for (int i = 0; i < 30; ++i) left_out.append(QString("/photos/%1.jpg: no such file").arg(i));
    const QStringList texts{pixtrel::shell::SummaryText(summary), pixtrel::shell::SummaryText(one),
                            pixtrel::shell::SummaryText(none),
                            pixtrel::shell::NotAddedMessage(left_out).section('\n', 0, 0),
                            pixtrel::shell::NotAddedMessage(left_out).section('\n', -1)};
    QCoreApplication::removeTranslator(&brackets);
    for (const QString& text : texts) QVERIFY2(Untranslated(text).isEmpty(), qPrintable(text));
    const QStringList missing = NotInCatalogues(brackets.asked);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
  }

  // The desktop's languages in their order; English first, or a language without a catalogue
  // before it, loads nothing of its own.
  void CatalogueFollowsTheLanguages_data() {
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("resize");  // the Resize button's caption in the loaded language
    QTest::newRow("German") << QStringList{"de-DE"} << "de" << QString::fromUtf8("Größe ändern");
    QTest::newRow("Brazilian Portuguese") << QStringList{"pt-BR"} << "pt_BR"
                                          << "Redimensionar";
    QTest::newRow("Portuguese") << QStringList{"pt-PT"} << "pt_BR"
                                << "Redimensionar";
    QTest::newRow("Chinese") << QStringList{"zh-Hans-CN"} << "zh_CN"
                             << QString::fromUtf8("调整大小");
    QTest::newRow("Japanese, then English")
        << QStringList{"ja-JP", "en-US"} << "ja" << QString::fromUtf8("リサイズ");
    QTest::newRow("English, then German") << QStringList{"en-US", "de-DE"} << ""
                                          << "Resize";
    QTest::newRow("none, then French") << QStringList{"tr-TR", "fr-FR"} << "fr"
                                       << "Redimensionner";
    QTest::newRow("C") << QStringList{"C"} << ""
                       << "Resize";
  }

  void CatalogueFollowsTheLanguages() {
    QFETCH(QStringList, languages);
    QFETCH(QString, loaded);
    QFETCH(QString, resize);
    QCOMPARE(pixtrel::shell::InstallTranslations(languages), loaded);
    const QString caption = pixtrel::shell::TFrmMain::tr("Resize");
    // Qt's own texts come along where the system has them.
    const QString close = QCoreApplication::translate("QPlatformTheme", "Close");
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
    QCOMPARE(caption, resize);
    if (!loaded.isEmpty() && loaded != "en" && close == "Close") {
      qWarning("Qt's own catalogue for %s is not installed", qPrintable(loaded));
    }
  }

  void EveryLanguageHasItsCatalogue() {
    QStringList expected{"de", "es", "fr", "it", "ja", "ko", "pl", "pt_BR", "ru", "zh_CN"};
    QStringList languages = pixtrel::shell::CatalogueLanguages();
    languages.sort();
    QCOMPARE(languages, expected);
  }
};

PIXTREL_QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
