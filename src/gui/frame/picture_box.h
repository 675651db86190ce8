// An image control: shows a picture from <App>/imgs/, can be clicked like a
// button, and takes the picture's size when it is a button or an icon. A
// picture that cannot be loaded never stops a window: the box stays empty (or
// draws its stand-in text) and the failure goes to the "tovalin.pictures" log.
#pragma once

#include <QColor>
#include <QLoggingCategory>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

namespace tovalin {

Q_DECLARE_LOGGING_CATEGORY(lcPictures)

// <App> + "imgs/" + name.
QString ImgPath(const QString& name);

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // Loads the file (letter case of its name aside). True when shown; on failure
  // the old picture is dropped and the failure logged.
  bool LoadPicture(const QString& path);
  bool HasPicture() const { return !pixmap_.isNull(); }
  // The file asked for last, loaded or not.
  QString PictureFile() const { return file_; }

  // Resize to each loaded picture (buttons, icons); off for backgrounds.
  void SetAutoSize(bool on) { auto_size_ = on; }
  // Drawn while no picture is loaded: a button face with this text...
  void SetStandInText(const QString& text);
  // ...or, without text, this colour (empty colour: nothing).
  void SetStandInFill(const QColor& colour);

  // What a mouse click does (a key press on a focused button does the same).
  void Click() { emit clicked(); }

 signals:
  void clicked();

 protected:
  // A picture whose click someone answers is a button: it takes the focus
  // by Tab and by click.
  void connectNotify(const QMetaMethod& signal) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PaintFace(QPainter& painter);

  QPixmap pixmap_;
  QString file_;
  bool auto_size_ = true;
  bool pressed_ = false;
  QString stand_in_text_;
  QColor stand_in_fill_;
};

}  // namespace tovalin
