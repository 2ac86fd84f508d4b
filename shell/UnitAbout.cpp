/*
 * Builds the About box and the labels that act as its links. The constructor makes the widgets,
 * their layout and their connections but leaves the labels empty; FormShow fills in texts, colours
 * and focus each time the box is shown. A click or key on a link emits Clicked, which runs that
 * label's handler, and the handler passes its target to the desktop through ShellOpen.
 */
#include "shell/UnitAbout.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>
#include <QVBoxLayout>

#include "about_links.h"
#include "shell/contrast.h"
#include "shell/fit_image.h"

namespace pixtrel::shell {

namespace {

constexpr int kLogoHeight = 142;

// Returns the label as its own type, so that a LinkLabel's Clicked can be connected without a
// cast.
template <typename Label>
Label* MakeLabel(QWidget* parent, const char* name, int point_size) {
  auto* label = new Label(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSize(point_size);
  label->setFont(font);
  return label;
}

// Changes a copy of the label's present font, so the size set by MakeLabel stays. The colour is
// left to ColourLinks.
void MakeLink(QLabel* label) {
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  label->setCursor(Qt::PointingHandCursor);
}

}  // namespace

// A plain QLabel takes no focus, and without it keyPressEvent would not be reached.
LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::StrongFocus); }

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The release comes to the label that was pressed even when the pointer has left it, so dragging
  // off before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // The key stops here. Passed on, Enter would reach the dialog and press its default button,
      // closing the box instead of opening the link.
      event->accept();
      emit Clicked();
      return;
    default:
      // QLabel leaves other keys unhandled, so Escape still reaches the dialog and closes it.
      QLabel::keyPressEvent(event);
  }
}

void LinkLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // A label draws no focus of its own; a keyboard user must see which link Enter opens.
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  // Set after initFrom, which fills in the widget's whole rectangle. The frame is drawn inside the
  // edges: contents of 351 by 20 give 347 by 18.
  option.rect = contentsRect().adjusted(2, 1, -2, -1);
  option.backgroundColor = palette().color(QPalette::Window);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(tr("About"));
  // The logo takes 142 of the 314 pixels and the bottom margin 8, which leaves 164 for the six
  // labels and the button box.
  setFixedSize(351, 314);

  Image1 = new FitImage(this);
  Image1->setObjectName("Image1");
  Image1->setFixedHeight(kLogoHeight);
  Image1->SetImage(QImage(":/pixtrel/logo.jpg"));
  // pointSize() is -1 for a font sized in pixels, and then 9 is used.
  const int base_size = font().pointSize() > 0 ? font().pointSize() : 9;
  lblProductName = MakeLabel<LinkLabel>(this, "lblProductName", 10);
  lblVersion = MakeLabel<QLabel>(this, "lblVersion", 10);
  lblCopyright = MakeLabel<QLabel>(this, "lblCopyright", 8);
  lblAbout = MakeLabel<LinkLabel>(this, "lblAbout", base_size);
  lblSupport = MakeLabel<LinkLabel>(this, "lblSupport", base_size);
  lblEmail = MakeLabel<LinkLabel>(this, "lblEmail", base_size);
  // Clickable like the links below, but it gets only the cursor: no underline here and no link
  // colour in ColourLinks.
  lblProductName->setCursor(Qt::PointingHandCursor);
  MakeLink(lblAbout);
  MakeLink(lblSupport);
  MakeLink(lblEmail);

  // The platform's dialogs close with a button at the bottom.
  ButtonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
  ButtonBox->setObjectName("ButtonBox");
  ButtonBox->setContentsMargins(8, 0, 8, 0);
  QPushButton* close = ButtonBox->button(QDialogButtonBox::Close);
  close->setDefault(true);
  close->setAccessibleDescription(tr("Closes the About box"));
  // The Close button has the reject role, so pressing it arrives here as rejected.
  connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->setSpacing(0);
  layout->addWidget(Image1);
  // The casts give the list one element type; with LinkLabel and QLabel pointers mixed it could
  // not be deduced.
  for (QLabel* label : {static_cast<QLabel*>(lblProductName), lblVersion, lblCopyright,
                        static_cast<QLabel*>(lblAbout), static_cast<QLabel*>(lblSupport),
                        static_cast<QLabel*>(lblEmail)}) {
    layout->addWidget(label, 1);
  }
  layout->addWidget(ButtonBox);

  Image1->setAccessibleName(tr("Pixtrel logo"));
  Image1->setAccessibleDescription(tr("The program's logo"));
  lblProductName->setAccessibleDescription(tr("Opens the product page in the web browser"));
  lblAbout->setAccessibleDescription(tr("Opens the support page in the web browser"));
  lblSupport->setAccessibleDescription(tr("Opens the product page in the web browser"));
  lblEmail->setAccessibleDescription(tr("Writes a mail to the support address"));

  connect(lblProductName, &LinkLabel::Clicked, this, [this] { lblProductNameClick(); });
  connect(lblAbout, &LinkLabel::Clicked, this, [this] { lblAboutClick(); });
  connect(lblSupport, &LinkLabel::Clicked, this, [this] { lblSupportClick(); });
  connect(lblEmail, &LinkLabel::Clicked, this, [this] { lblEmailClick(); });
}

QString TfrmAbout::ProductPage() { return PIXTREL_PRODUCT_URL; }
QString TfrmAbout::SupportPage() { return PIXTREL_SUPPORT_URL; }
QString TfrmAbout::SupportAddress() { return PIXTREL_SUPPORT_EMAIL; }

// The part after the question mark fills in the new mail's subject.
QString TfrmAbout::MailLink() { return "mailto:" + SupportAddress() + "?subject=Pixtrel"; }

QString TfrmAbout::VersionText() { return tr("Version: %1").arg(PIXTREL_VERSION); }

// FormShow runs first, so the texts are in place before the box appears. It may run many times for
// one dialog and so must only set state, not add to it.
void TfrmAbout::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TfrmAbout::ColourLinks() {
  // Read at each show, so a changed palette is followed the next time the box opens.
  const QColor link = ReadableOn(Qt::blue, palette().color(QPalette::Window));
  for (QLabel* label : {lblAbout, lblSupport, lblEmail}) {
    // Starts from the label's own palette, so that its other colours stay as they are.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, link);
    label->setPalette(colours);
  }
}

void TfrmAbout::FormShow() {
  // Enter closes the box, as in the platform's own dialogs; Tab goes on to the links.
  ButtonBox->button(QDialogButtonBox::Close)->setFocus();
  ColourLinks();
  lblProductName->setText("Pixtrel");
  lblVersion->setText(VersionText());
  lblCopyright->setText(tr("Copyright \u00A9 2026 The Pixtrel developers"));
  // Each link shows the address its click handler opens, and the constructor describes the same
  // page to screen readers; change the three together.
  lblAbout->setText(tr("About: %1").arg(SupportPage()));
  lblSupport->setText(tr("Support: %1").arg(ProductPage()));
  lblEmail->setText(SupportAddress());
}

void TfrmAbout::lblProductNameClick() { ShellOpen(ProductPage()); }
void TfrmAbout::lblAboutClick() { ShellOpen(SupportPage()); }
void TfrmAbout::lblSupportClick() { ShellOpen(ProductPage()); }
void TfrmAbout::lblEmailClick() { ShellOpen(MailLink()); }

void TfrmAbout::ShellOpen(const QString& target) {
  // TolerantMode lets QUrl mend small slips in the target, such as a space, rather than reject it.
  QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
}

}  // namespace pixtrel::shell
