/*
 * Copies the text of each label in a window to its buddy field as the accessible name.
 */
#include "shell/accessible_names.h"

#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace pixtrel::shell {

void NameFieldsByTheirLabels(QWidget* window) {
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    QWidget* field = label->buddy();
    if (field == nullptr || !field->accessibleName().isEmpty()) continue;
    QString name = label->text();
    // "&&" stands for a literal ampersand: "R&&D &Name:" ends as "R&D Name".
    name.replace(QRegularExpression("&(.)"), "\\1");
    if (name.endsWith(':')) name.chop(1);
    field->setAccessibleName(name.trimmed());
  }
}

}  // namespace pixtrel::shell
