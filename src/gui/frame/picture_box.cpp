#include "gui/frame/picture_box.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

#include "core/base/app_vars.h"
#include "core/disk/file_services.h"

namespace tovalin {

Q_LOGGING_CATEGORY(lcPictures, "tovalin.pictures")

QString ImgPath(const QString& name) { return QString::fromStdString(AppVars.AppPath) + "imgs/" + name; }

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

bool PictureBox::LoadPicture(const QString& path) {
  file_ = path;
  pixmap_ = QPixmap();
  // The pictures are found like every other file: letter case aside.
  const std::string wanted = path.toStdString();
  const std::optional<std::string> onDisk = FileExists(wanted) ? ResolveCase(wanted) : std::nullopt;
  // A missing file or a picture that does not decode takes the failure path, while file_ still
  // keeps the path asked for.
  if (!onDisk || !pixmap_.load(QString::fromStdString(*onDisk))) {
    pixmap_ = QPixmap();
    qCWarning(lcPictures).noquote() << "picture not loaded:" << path;
    update();
    return false;
  }
  // The size follows each successful load only, so on failure the box keeps its old size.
  if (auto_size_) resize(pixmap_.size());
  update();
  return true;
}

void PictureBox::SetStandInText(const QString& text) {
  stand_in_text_ = text;
  update();
}

void PictureBox::SetStandInFill(const QColor& colour) {
  stand_in_fill_ = colour;
  update();
}

void PictureBox::connectNotify(const QMetaMethod& signal) {
  // Only NoFocus turns into StrongFocus; a policy set to anything else is left as it is.
  if (signal == QMetaMethod::fromSignal(&PictureBox::clicked) && focusPolicy() == Qt::NoFocus)
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // A box without focus policy hands these keys on to QWidget's handler like any other key.
  if (focusPolicy() != Qt::NoFocus && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    event->accept();
    Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintFace(painter);
  if (hasFocus()) {
    // The focus mark: a ring in the highlight colour inside the edge.
    QPen ring(palette().color(QPalette::Highlight), 2);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void PictureBox::PaintFace(QPainter& painter) {
  if (!pixmap_.isNull()) {
    // Scaled to the screen smoothly: a picture (and the caption drawn in a
    // button's picture) is not jagged at 1.5 or 2.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0, pixmap_);
    return;
  }
  if (!stand_in_text_.isEmpty()) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset lays the one-pixel antialiased outline on whole pixels.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, QColor(0x4f, 0x7d, 0xb8));
    shade.setColorAt(1, QColor(0x2b, 0x4f, 0x86));
    painter.setPen(QColor(0x1d, 0x36, 0x5c));
    painter.setBrush(shade);
    painter.drawRoundedRect(face, 5, 5);
    painter.setPen(Qt::white);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(rect(), Qt::AlignCenter, stand_in_text_);
  } else if (stand_in_fill_.isValid()) {
    painter.fillRect(rect(), stand_in_fill_);
  }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps the mouse with us until the release.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the armed left press and a release inside the box, so dragging off before
  // letting go cancels it.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace tovalin
