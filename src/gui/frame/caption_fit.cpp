#include "gui/frame/caption_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "gui/frame/picture_box.h"

namespace tovalin {

namespace {

constexpr char kBackdrop[] = "tovalinBackdrop";
constexpr char kElider[] = "tovalinElider";
constexpr char kHelpPanel[] = "tovalinHelpPanel";
constexpr char kFrameInFront[] = "frameInFront";
// Room kept between a caption and its neighbour, and at the page's edge.
constexpr int kGap = 4;

// Lays text out in width, breaking at word boundaries and inside a word too
// long for a line (a folder path has no blanks to break at).
struct Wrapped {
  explicit Wrapped(const QString& text, const QFont& font, int width) : layout(Lines(text), font) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics metrics(font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, height));
      height += metrics.lineSpacing();
    }
    layout.endLayout();
  }
  static QString Lines(QString text) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
  }
  QTextLayout layout;
  int height = 0;
};

int Lines(const QLabel* label) {
  return std::max(1, label->contentsRect().height() / label->fontMetrics().lineSpacing());
}

// Paints a value label with its shortened text (and, when it wraps, with
// breaks inside long words, which a label cannot do by itself).
class MiddleElider : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* label = static_cast<QLabel*>(watched);
    const QString shown = ShownText(label);
    const bool shortened = shown != label->text();
    label->setToolTip(shortened ? label->text() : QString());
    if (!shortened && !label->wordWrap()) return false;
    QPainter painter(label);
    painter.setPen(
        label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled, label->foregroundRole()));
    const QRect area = label->contentsRect();
    if (label->wordWrap()) {
      Wrapped wrapped(shown, label->font(), area.width());
      wrapped.layout.draw(&painter, area.topLeft());
    } else {
      painter.setFont(label->font());
      painter.drawText(area, static_cast<int>(label->alignment()) | Qt::TextSingleLine, shown);
    }
    return true;
  }
};

bool IsCaption(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return !IsValueLabel(label) && !label->text().isEmpty();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return !button->text().isEmpty();
  return false;
}

bool IsControl(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const PictureBox*>(w);
}

QRect OnPage(const QWidget* w, const QWidget* page) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); }

// Whether what a shows meets what b shows.
bool Overlaps(const QWidget* a, const QRect& b, const QWidget* page) { return ContentRect(a, page).intersects(b); }

// The widest word of text, which a word-wrapping label cannot break.
int WidestWord(const QString& text, const QFontMetrics& metrics) {
  int widest = 0;
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

// The narrowest a value may become when a caption pushes it aside.
int NarrowestValue(const QLabel* value) {
  const int text = value->fontMetrics().horizontalAdvance(value->text()) + kGap;
  return std::min(value->width(), std::max(24, std::min(text, value->width() / 2)));
}

class PageFitter {
 public:
  PageFitter(QWidget* page, int pageWidth, int pageHeight)
      : page_(page), width_(pageWidth), height_(std::min(pageHeight, page->height())) {}

  void Fit(QWidget* caption) {
    if (caption->parentWidget() != page_) return;
    QRect box = caption->geometry();
    band_ = Band(box);
    const QSize need = caption->sizeHint();
    auto* label = qobject_cast<QLabel*>(caption);
    const bool top = !label || (label->alignment() & Qt::AlignTop);
    if (label && label->wordWrap()) {
      if (TextFits(caption) && Free(box, caption)) return;
    } else {
      // One line: as wide as the text needs, up to the next control.
      const int room = RightLimit(box, caption) - box.left();
      if (need.width() > room && label && !band_.isNull()) {
        // A caption drawn on a band stays on it: a line that would wrap
        // below the band takes a smaller size of its font instead.
        Shrink(label, room);
        return;
      }
      if (need.width() <= room) {
        box.setWidth(std::max(need.width(), std::min(box.width(), room)));
        if (need.height() > box.height()) box = Taller(box, need.height(), top, caption);
        Apply(caption, box);
        return;
      }
    }
    if (!label) return;
    // Several lines in the free width, growing downwards where needed.
    const int room = RightLimit(QRect(box.left(), box.top(), 1, box.height()), caption) - box.left();
    if (room < 20 || WidestWord(label->text(), label->fontMetrics()) > room) return;
    const bool wrapped = label->wordWrap();
    label->setWordWrap(true);
    const QRect lines(box.left(), box.top(), room, std::max(box.height(), label->heightForWidth(room)));
    if (lines.bottom() < Bottom() && Free(lines, caption)) {
      Apply(caption, lines);
    } else {
      label->setWordWrap(wrapped);
    }
  }

 private:
  // The band (a backdrop picture) under the top left corner of box, if any.
  QRect Band(const QRect& box) const {
    for (QObject* child : page_->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow() || !w->isVisibleTo(page_) || !w->property(kBackdrop).toBool()) continue;
      const QRect at = OnPage(w, page_);
      if (at.contains(box.topLeft())) return at;
    }
    return {};
  }

  // Where a caption may reach down to (exclusive).
  int Bottom() const { return band_.isNull() ? height_ : std::min(height_, band_.bottom() + 1); }

  void Shrink(QLabel* label, int room) {
    QFont font = label->font();
    for (double points = font.pointSizeF() - 0.25; points >= 6.0; points -= 0.25) {
      font.setPointSizeF(points);
      if (QFontMetrics(font).horizontalAdvance(label->text()) + 2 * label->margin() + 2 * label->frameWidth() <= room)
        break;
    }
    label->setFont(font);
    QRect box = label->geometry();
    box.setWidth(std::max(box.width(), std::min(room, label->sizeHint().width())));
    Apply(label, box);
  }

  // Every control but the caption itself and the values it may push aside.
  bool Blocks(const QWidget* other, const QWidget* caption, const QRect& box) const {
    if (other == caption) return false;
    const auto* value = qobject_cast<const QLabel*>(other);
    if (value && IsValueLabel(value) && other->parentWidget() == page_) {
      const QRect at = OnPage(other, page_);
      // A value further along the same line gives way, down to its narrowest.
      if (at.left() > box.left() && at.top() < box.bottom() + 1 && at.bottom() > box.top()) return false;
    }
    return true;
  }

  int RightLimit(const QRect& box, const QWidget* caption) const {
    int limit = band_.isNull() ? width_ - kGap : std::min(width_, band_.right() + 1) - kGap;
    for (QWidget* other : PageControls(page_, width_)) {
      const QRect at = Blocks(other, caption, box) ? ContentRect(other, page_) : OnPage(other, page_);
      if (at.isEmpty() || at.bottom() < box.top() || at.top() > box.bottom() || at.left() <= box.left()) continue;
      if (Blocks(other, caption, box)) {
        limit = std::min(limit, at.left() - kGap);
      } else {
        const auto* value = static_cast<const QLabel*>(other);
        limit = std::min(limit, at.right() + 1 - NarrowestValue(value) - kGap);
      }
    }
    return limit;
  }

  bool Free(const QRect& box, const QWidget* caption) const {
    for (QWidget* other : PageControls(page_, width_))
      if (Blocks(other, caption, box) && Overlaps(other, box, page_)) return false;
    return box.right() < width_ && box.left() >= 0;
  }

  QRect Taller(QRect box, int height, bool growDown, const QWidget* caption) const {
    QRect taller = box;
    if (growDown) {
      taller.setHeight(height);
    } else {
      taller.setTop(box.top() - (height - box.height()) / 2);
      taller.setHeight(height);
    }
    return taller.top() >= 0 && taller.bottom() < Bottom() && Free(taller, caption) ? taller : box;
  }

  // Takes the new place and moves the values on its line out of it.
  void Apply(QWidget* caption, const QRect& box) {
    caption->setGeometry(box);
    for (QWidget* other : PageControls(page_, width_)) {
      auto* value = qobject_cast<QLabel*>(other);
      if (!value || !IsValueLabel(value) || value->parentWidget() != page_) continue;
      QRect at = value->geometry();
      if (at.left() <= box.left() || !at.intersects(box)) continue;
      at.setLeft(box.right() + 1 + kGap);
      value->setGeometry(at);
    }
  }

  QWidget* page_;
  int width_;
  int height_;
  QRect band_;
};

}  // namespace

void UsePageFontFamily() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}

bool IsValueLabel(const QLabel* label) { return label->textFormat() == Qt::PlainText; }

QString ShownText(const QLabel* label) {
  const QString text = label->text();
  if (!IsValueLabel(label) || text.isEmpty()) return text;
  const QRect area = label->contentsRect();
  const QFontMetrics metrics(label->font());
  if (!label->wordWrap()) {
    if (metrics.horizontalAdvance(text) <= area.width()) return text;
    return metrics.elidedText(text, Qt::ElideMiddle, area.width());
  }
  if (Wrapped(text, label->font(), area.width()).height <= area.height()) return text;
  // Shortened until it lays out in the lines the label has.
  for (int room = area.width() * Lines(label); room > 0; room -= metrics.averageCharWidth()) {
    const QString shorter = metrics.elidedText(text, Qt::ElideMiddle, room);
    if (Wrapped(shorter, label->font(), area.width()).height <= area.height()) return shorter;
  }
  return metrics.elidedText(text, Qt::ElideMiddle, area.width());
}

namespace {

// The frame of its parent, drawn in front of the parent's insides.
class FrameInFront : public QWidget {
 public:
  explicit FrameInFront(QFrame* framed) : QWidget(framed), framed_(framed) {
    setObjectName(kFrameInFront);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    framed->installEventFilter(this);
    Follow();
    show();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::ChildAdded: Follow(); break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::EnabledChange: update(); break;
      default: break;
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatioF();
    // At a whole-number scale the frame's own lines are whole.
    if (ratio == std::floor(ratio)) return;
    // One logical pixel wide, so that a whole screen pixel of each line lies
    // inside the list whatever the rounding of its edges. The colour is the
    // one the desktop's style draws frames in.
    QPainter painter(this);
    painter.setPen(QPen(framed_->palette().window().color().darker(140), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }

 private:
  void Follow() {
    setGeometry(framed_->rect());
    raise();
  }
  QFrame* framed_;
};

}  // namespace

void KeepFramesWhole(QWidget* page) {
  for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
    if (IsHelpPanel(area) || area->frameShape() == QFrame::NoFrame ||
        area->findChild<QWidget*>(kFrameInFront, Qt::FindDirectChildrenOnly))
      continue;
    new FrameInFront(area);
  }
}

void MarkHelpPanel(QWidget* widget) { widget->setProperty(kHelpPanel, true); }

bool IsHelpPanel(const QWidget* widget) { return widget->property(kHelpPanel).toBool(); }

void MarkBackdrop(QWidget* widget) { widget->setProperty(kBackdrop, true); }

bool IsBackdrop(const QWidget* widget) {
  if (widget->property(kBackdrop).toBool()) return true;
  // A plain frame drawn around a group of controls.
  return widget->metaObject() == &QFrame::staticMetaObject;
}

QList<QWidget*> PageControls(QWidget* page, int pageWidth) {
  QList<QWidget*> found;
  const auto visit = [&](auto&& self, QWidget* parent) -> void {
    for (QObject* child : parent->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow() || !w->isVisibleTo(page)) continue;
      // The help panel lies right of the page's width.
      if (OnPage(w, page).left() >= pageWidth || IsHelpPanel(w) || qobject_cast<QScrollArea*>(w)) continue;
      if (IsControl(w)) {
        if (!IsBackdrop(w)) found.append(w);
        continue;  // a control's own parts are not controls of the page
      }
      self(self, w);
    }
  };
  visit(visit, page);
  return found;
}

QRect ContentRect(const QWidget* control, const QWidget* page) {
  const QRect box = OnPage(control, page);
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty()) return label->pixmap().isNull() ? QRect() : box;
    const QRect area = label->contentsRect().translated(box.topLeft());
    const QFontMetrics metrics(label->font());
    const QString shown = ShownText(label);
    if (!label->wordWrap()) {
      return QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                 QSize(metrics.horizontalAdvance(shown), metrics.height()), area);
    }
    const int height = IsValueLabel(label) ? Wrapped(shown, label->font(), area.width()).height
                                           : label->heightForWidth(label->width());
    return QStyle::alignedRect(Qt::LeftToRight, label->alignment() & ~Qt::AlignHorizontal_Mask,
                               QSize(area.width(), std::min(height, area.height())), area);
  }
  if (const auto* button = qobject_cast<const QCheckBox*>(control); button && button->text().isEmpty()) {
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button).translated(box.topLeft());
  }
  return box;
}

bool TextFits(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty()) return true;
    const QRect area = label->contentsRect();
    const QFontMetrics metrics(label->font());
    if (IsValueLabel(label)) {
      const QString shown = ShownText(label);
      if (!label->wordWrap())
        return metrics.horizontalAdvance(shown) <= area.width() && metrics.height() <= area.height();
      return Wrapped(shown, label->font(), area.width()).height <= area.height();
    }
    if (label->wordWrap())
      return label->heightForWidth(label->width()) <= label->height() &&
             WidestWord(label->text(), metrics) <= area.width();
    return label->sizeHint().width() <= label->width() && metrics.height() <= area.height();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    if (button->text().isEmpty()) return true;
    return button->sizeHint().width() <= button->width() && button->fontMetrics().height() <= button->height();
  }
  return true;
}

void FitCaptions(QWidget* page, int pageWidth, int pageHeight) {
  QList<QWidget*> captions;
  for (QWidget* w : PageControls(page, pageWidth)) {
    auto* label = qobject_cast<QLabel*>(w);
    if (label && IsValueLabel(label) && !label->property(kElider).toBool()) {
      label->installEventFilter(new MiddleElider(label));
      label->setProperty(kElider, true);
    }
    if (IsCaption(w)) captions.append(w);
  }
  // Top to bottom, left to right, so that a caption meets its neighbours'
  // final places.
  std::sort(captions.begin(), captions.end(), [page](QWidget* a, QWidget* b) {
    const QRect ra = OnPage(a, page), rb = OnPage(b, page);
    return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
  });
  PageFitter fitter(page, pageWidth, pageHeight);
  for (QWidget* caption : captions) fitter.Fit(caption);
}

}  // namespace tovalin
