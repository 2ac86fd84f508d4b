// The desktop entry offers Pixtrel in "Open with" for exactly the picture types the loader reads,
// and the shell completion offers the same files as photos. The loader's extensions are found by
// asking it about every file name suffix the system's MIME database knows; the MIME types are the
// ones that database (which file managers use) gives those suffixes. The entry and the AppStream
// metadata name the program in each language the window has a catalogue for.

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <string>

#include "imaging/load_picture.h"
#include "shell/translations.h"

namespace {

QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  return QString::fromUtf8(file.readAll());
}

// The value of `key` (a pattern) in the [Desktop Entry] group, or "" without one.
QString DesktopValue(const QString& key) {
  const QString text = ReadText(PIXTREL_SOURCE_DIR "/shell/pixtrel.desktop");
  const QRegularExpression line("^" + key + "=(.*)$", QRegularExpression::MultilineOption);
  return line.match(text).captured(1);
}

// The value of `key` in the [Desktop Entry] group, split at ";".
QStringList DesktopListValue(const QString& key) {
  const QString value = DesktopValue(key);
  if (value.isEmpty()) qFatal("no %s in the desktop entry", qPrintable(key));
  return value.split(';', Qt::SkipEmptyParts);
}

// The photo extensions the completion, as the build makes it, hands to _filedir.
QStringList CompletionPhotoExtensions() {
  const QString text = ReadText(PIXTREL_BINARY_DIR "/packaging/pixtrel-batch.bash-completion");
  const QRegularExpressionMatch match = QRegularExpression("local photos='([^']*)'").match(text);
  if (!match.hasMatch()) qFatal("no photo extensions in the completion");
  return match.captured(1).split('|');
}

// The readable extensions that shared-mime-info 2.2 gives no type.
const QSet<QString> kRawsWithoutType = {"rwl", "srw", "3fr", "fff", "erf",
                                        "iiq", "mef", "mos", "qtk"};

bool LoaderReads(const QString& extension) {
  try {
    pixtrel::imaging::LoadPicture("/nonexistent directory/x." + extension.toStdString());
  } catch (const std::exception& error) {
    return std::string(error.what()).rfind("Unknown picture file extension", 0) != 0;
  }
  return true;
}

// Every extension among `candidates` and the MIME database's suffixes that the loader reads.
QSet<QString> ReadableExtensions(const QStringList& candidates) {
  QSet<QString> suffixes(candidates.begin(), candidates.end());
  for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
    for (const QString& suffix : type.suffixes()) suffixes.insert(suffix.toLower());
  }
  QSet<QString> readable;
  for (const QString& suffix : suffixes) {
    if (LoaderReads(suffix)) readable.insert(suffix);
  }
  return readable;
}

}  // namespace

class DesktopEntryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    readable_ = ReadableExtensions(CompletionPhotoExtensions());
    // The probe itself must see the loader: these have been read since the first version.
    for (const char* extension : {"jpg", "png", "bmp"}) QVERIFY(readable_.contains(extension));
  }

  void MimeTypesCoverEveryReadableExtension() {
    const QStringList listed = DesktopListValue("MimeType");
    const QMimeDatabase database;
    for (const QString& extension : readable_) {
      const QMimeType type =
          database.mimeTypeForFile("x." + extension, QMimeDatabase::MatchExtension);
      // An entry can only name the types the database knows. Of the camera raws read, several
      // (.srw, .3fr, .rwl, ...) have none in Debian's: file managers open them with no program
      // named by type.
      if (type.isDefault() && kRawsWithoutType.contains(extension)) continue;
      QVERIFY2(!type.isDefault(), qPrintable("no MIME type for ." + extension));
      QVERIFY2(listed.contains(type.name()),
               qPrintable(type.name() + " (." + extension + ") missing from the desktop entry"));
    }
  }

  void MimeTypesAreOnlyReadableOnes() {
    const QMimeDatabase database;
    for (const QString& name : DesktopListValue("MimeType")) {
      const QMimeType type = database.mimeTypeForName(name);
      QVERIFY2(type.isValid() && type.name() == name,
               qPrintable(name + " is not a MIME type's own name"));
      bool read = false;
      for (const QString& suffix : type.suffixes())
        read = read || readable_.contains(suffix.toLower());
      QVERIFY2(read, qPrintable(name + " has no extension the loader reads"));
    }
  }

  void CompletionOffersEveryReadableExtension() {
    const QStringList offered = CompletionPhotoExtensions();
    QCOMPARE(QSet<QString>(offered.begin(), offered.end()), readable_);
  }

  // The menus and the software centres speak each language the window speaks.
  void NameAndSummaryInEveryLanguageOfTheWindow() {
    const QString metainfo =
        ReadText(PIXTREL_BINARY_DIR "/packaging/org.example.pixtrel.metainfo.xml");
    const QStringList languages = pixtrel::shell::CatalogueLanguages();
    QVERIFY(!languages.isEmpty());
    for (const QString& language : languages) {
      for (const QString& key : {"GenericName", "Comment"}) {
        const QString localized = key + "\\[" + language + "\\]";
        QVERIFY2(!DesktopValue(localized).isEmpty(), qPrintable(key + "[" + language + "]"));
      }
      const QRegularExpression summary("<summary xml:lang=\"" + language + "\">[^<]+</summary>");
      QVERIFY2(metainfo.contains(summary), qPrintable("no summary in " + language));
    }
  }

 private:
  QSet<QString> readable_;
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "desktop_entry_test.moc"
