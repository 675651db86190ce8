// Small controls the wizard pages share: labels that answer a click (the
// captions over the image buttons) and the fonts the pages are drawn in.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QRect>
#include <QString>

namespace tovalin {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
  }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
  }
};

// A font by family and size. Where the family is missing, a face with
// Arial's widths keeps the captions within the places drawn for them.
inline QFont PageFont(const QString& family, double points, bool bold = false) {
  QFont font;
  font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// A rectangle given in twips (15 to the pixel), in pixels.
constexpr QRect Twips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

}  // namespace tovalin
