#pragma once

class QWidget;

namespace pixtrel::shell {

// Gives every field of `window` that has a label (a QLabel whose buddy it is) and no accessible
// name of its own the label's text as its name, without the mnemonic's "&" and the closing colon:
// a screen reader otherwise names a combo box by the item it shows. Call once the window's fields
// and labels are made.
void NameFieldsByTheirLabels(QWidget* window);

}  // namespace pixtrel::shell
