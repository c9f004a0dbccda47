#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace common {

// Window geometry is designed in twips; the screen lays it out at 15 twips to a pixel.
constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPx(int twips) { return twips / kTwipsPerPixel; }
constexpr int pxToTwips(int px) { return px * kTwipsPerPixel; }

QRect twipRect(int left, int top, int width, int height);
void placeTwips(QWidget *w, int left, int top, int width, int height);

// A screen font by its designed name, mapped to an installed family where the name is one
// the system lacks ("MS Sans Serif", "System").
QFont screenFont(const QString &family, double points, bool bold = false);

} // namespace common
