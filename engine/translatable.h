#pragma once

// Marks a caption of the engine's tables that the window shows in the user's language: the
// window's catalogue holds it under `context`, and the window translates it where it shows it.
// The engine and the command line use the English text as it stands.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif
