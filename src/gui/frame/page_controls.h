// Small controls the wizard pages share: labels that answer a click (the
// captions over the image buttons), the fonts the pages are drawn in, and the
// builders of the labels and image buttons every page places.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QRect>
#include <QString>
#include <string>

#include "gui/frame/picture_box.h"
#include "gui/frame/twips.h"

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

// The bold heading font of the page titles and field names.
inline QFont HeadingFont() { return PageFont(QStringLiteral("MS Sans Serif"), 9.75, true); }

// A page title: left-aligned and centred on its line, as a plain label is.
inline QLabel* MakeHeading(QWidget* parent, const char* name, const QString& text, const QRect& at) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(HeadingFont());
  label->setGeometry(at);
  return label;
}

// A label whose text starts at the top left of its place.
inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& at, bool wrap = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(at);
  label->setWordWrap(wrap);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A bold name of a field (or a title) whose text starts at the top left.
inline QLabel* MakeFieldName(QWidget* parent, const char* name, const QString& text, const QRect& at) {
  QLabel* label = MakeLabel(parent, name, text, at);
  label->setFont(HeadingFont());
  return label;
}

// A label for text that comes from the user or the product (a folder, a
// description): shown as it is, never as markup.
inline QLabel* MakePlainLabel(QWidget* parent, const char* name, const QRect& at, bool wrap = true) {
  QLabel* label = MakeLabel(parent, name, QString(), at, wrap);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// An image button; until its picture loads it draws standIn on a button face.
inline PictureBox* MakePicture(QWidget* parent, const char* name, const QRect& at, const QString& standIn = {}) {
  auto* box = new PictureBox(parent);
  box->setObjectName(name);
  box->setGeometry(at);
  box->SetStandInText(standIn);
  box->setCursor(Qt::PointingHandCursor);
  return box;
}

// The program keeps its texts with CR LF line ends; Qt's widgets break lines
// at LF alone.
inline QString FromCrLf(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}
inline QString FromCrLf(const std::string& text) { return FromCrLf(QString::fromStdString(text)); }

// A rectangle given in twips, in pixels.
constexpr QRect Twips(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace tovalin
