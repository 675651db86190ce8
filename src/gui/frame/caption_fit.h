// Keeps every caption of a fixed-size page readable whatever sans font the
// desktop gives: the places of the controls were drawn for one font's widths,
// and a wider face would cut captions or run them into their neighbours.
#pragma once

#include <QFont>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

namespace tovalin {

// The face the pages were drawn for, asked for by name: Liberation Sans has
// Arial's widths. Applied to the whole program before the first window.
void UsePageFontFamily();

// A label that shows a value (a folder, a project name): plain text. Such a
// label never grows; a value too long for it is shortened in the middle and
// the whole value becomes its tool tip.
bool IsValueLabel(const QLabel* label);
// The text a label shows: the value shortened where it does not fit.
QString ShownText(const QLabel* label);

// Widgets a caption may lie over: background pictures and frames around a
// group of controls.
void MarkBackdrop(QWidget* widget);
bool IsBackdrop(const QWidget* widget);

// The help panel's parts: never controls of the page, also where the panel
// lies over it.
void MarkHelpPanel(QWidget* widget);
bool IsHelpPanel(const QWidget* widget);

// Draws the frame of every framed list or text area on page once more over
// its insides: at a fractional scale (1.5) the insides, rounded outwards to
// whole pixels, cover the frame's top and right lines.
void KeepFramesWhole(QWidget* page);

// For every visible caption on page (labels and check boxes left of
// pageWidth) whose text does not fit its box at its font: grow it to the
// right into free space, pushing a value on its line aside; else wrap it in
// the free width, growing downwards where there is room. Values get the
// shortening of IsValueLabel.
void FitCaptions(QWidget* page, int pageWidth, int pageHeight);

// The controls of page that show text or a picture and must not overlap,
// left of pageWidth (backdrops left out).
QList<QWidget*> PageControls(QWidget* page, int pageWidth);

// Where a control shows something, in page coordinates: for a label the
// place of its text inside its box, for a check box without text its mark,
// else the whole control.
QRect ContentRect(const QWidget* control, const QWidget* page);

// The room a control's text needs at its font, beginning at its top left.
bool TextFits(const QWidget* control);

}  // namespace tovalin
