#include "shell/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pixtrel::shell {

namespace {

// The catalogues are embedded by the build under this resource folder.
constexpr const char* kCatalogueFolder = ":/i18n";

QString CatalogueFile(const QString& language) { return "pixtrel_" + language + ".qm"; }

// "de-DE" or "de_DE.UTF-8" as the catalogue's name for it: "pt_BR" and "zh_CN" have their
// own catalogues; the others are by language alone.
QString CatalogueFor(const QString& ui_language, const QStringList& available) {
  const QLocale locale(ui_language);
  const QString full = locale.name();  // "pt_BR"
  if (available.contains(full)) return full;
  const QString language = full.section('_', 0, 0);
  if (language == "zh") {
    // Simplified Chinese is the one written; Hong Kong and Taiwan read Traditional.
    return locale.script() == QLocale::TraditionalChineseScript ? QString() : QString("zh_CN");
  }
  if (language == "pt") return available.contains("pt_BR") ? QString("pt_BR") : QString();
  return available.contains(language) ? language : QString();
}

}  // namespace

QStringList CatalogueLanguages() {
  QStringList languages;
  for (const QString& file : QDir(kCatalogueFolder).entryList({"pixtrel_*.qm"}, QDir::Files)) {
    languages.append(file.mid(8, file.size() - 8 - 3));
  }
  return languages;
}

QString InstallTranslations(const QStringList& languages) {
  const QStringList available = CatalogueLanguages();
  for (const QString& ui_language : languages) {
    if (QLocale(ui_language).language() == QLocale::English) return {};
    const QString language = CatalogueFor(ui_language, available);
    if (language.isEmpty()) continue;
    auto* own = new QTranslator(QCoreApplication::instance());
    if (!own->load(CatalogueFile(language), kCatalogueFolder)) {
      delete own;
      continue;
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts: the standard buttons, the file and colour dialogs. Without the package
    // that holds them the window is translated and Qt's dialogs stay English.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load("qtbase_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(qt);
    } else {
      delete qt;
    }
    return language;
  }
  return {};
}

}  // namespace pixtrel::shell
