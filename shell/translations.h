#pragma once

#include <QStringList>

namespace pixtrel::shell {

// Installs the window's catalogue and Qt's own (for its dialogs and standard buttons) for the
// first of `languages` (as QLocale::uiLanguages() gives them, "de-DE" or "de_DE") that the
// program has a catalogue for. English, the language of the texts themselves, needs none: a
// language list that names English before any other loads nothing. Returns the language loaded,
// or "" for none. Call before the windows are made; they take their texts when they are built.
QString InstallTranslations(const QStringList& languages);

// The languages the program has a catalogue for, as "de", "pt_BR", "zh_CN".
QStringList CatalogueLanguages();

}  // namespace pixtrel::shell
