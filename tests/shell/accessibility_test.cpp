// What a screen reader finds in the three windows: every control a user can reach has a name of
// its own in its window and a description, and every label of a field points to its field.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QTextEdit>
#include <QtTest>

#include "shell/UnitAbout.h"
#include "shell/UnitResizeSetup.h"
#include "shell/main.h"
#include "shell_test_support.h"

namespace {

// Qt's own parts inside a composite control (a list's scroll bars and corner button, a combo
// box's editor) are named by Qt through the control.
bool InsideComposite(const QWidget* widget, const QWidget* window) {
  for (const QWidget* up = widget->parentWidget(); up != nullptr && up != window;
       up = up->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(up) || qobject_cast<const QComboBox*>(up) ||
        qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QTextEdit*>(up)) {
      return true;
    }
  }
  return widget->objectName().startsWith("qt_");
}

// A control a user reaches with the keyboard or the mouse.
bool Interactive(const QWidget* widget) {
  return widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget);
}

QString Describe(const QWidget* widget) {
  return QString("%1 (%2)").arg(widget->objectName(), widget->metaObject()->className());
}

// Every failure in one window, one line each.
QStringList Faults(QWidget* window) {
  QStringList faults;
  QMap<QString, QString> named;  // name -> the control that has it
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // The dialogs the main window owns are windows of their own.
    if (widget->window() != window || InsideComposite(widget, window)) continue;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      if (label->text().endsWith(':') && label->buddy() == nullptr) {
        faults.append("label without its field: " + label->text());
      }
    }
    if (!Interactive(widget)) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr) {
      faults.append("not accessible: " + Describe(widget));
      continue;
    }
    const QString name = accessible->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) {
      faults.append("no name: " + Describe(widget));
    } else if (named.contains(name)) {
      faults.append("\"" + name + "\" names both " + named[name] + " and " + Describe(widget));
    } else {
      named[name] = Describe(widget);
    }
    if (accessible->text(QAccessible::Description).trimmed().isEmpty()) {
      faults.append("no description: " + Describe(widget) + " \"" + name + "\"");
    }
  }
  return faults;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryControlIsNamed_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "main";
    QTest::newRow("Resize Setup") << "resize setup";
    QTest::newRow("About") << "about";
  }

  void EveryControlIsNamed() {
    QFETCH(QString, window);
    pixtrel::shell::TFrmMain main;
    pixtrel::shell::TfrmResizeSetup resize_setup(&main);
    pixtrel::shell::TfrmAbout about(&main);
    QWidget* shown = window == "main"           ? static_cast<QWidget*>(&main)
                     : window == "resize setup" ? static_cast<QWidget*>(&resize_setup)
                                                : static_cast<QWidget*>(&about);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QStringList faults = Faults(shown);
    for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), "see the warnings above");
  }
};

PIXTREL_QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
