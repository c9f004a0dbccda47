/*
 * Draws the program's pictures in code: a logo of a wire carrying a lettered marker sleeve, and
 * square toolbar icons picked by command name. Both functions paint onto a fresh pixmap with
 * antialiasing and return it by value. They share three file-level colours, so the red frame, the
 * yellow sleeve and the dark outlines match across the logo and the icons. The toolbar shapes sit
 * on a 16-unit grid scaled to the requested pixel size.
 */
#include "shell/Artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace shell {

namespace {

// The red is used for the logo frame and for the cross and arrow of the delete and exit icons; the
// sleeve yellow is reused for the lightning bolt and the printer paper.
const QColor kRed(192, 0, 0);
const QColor kSleeve(255, 224, 96);
const QColor kInk(40, 40, 40);

// A length of wire with a marker sleeve printed "PELK" on it.
void drawMarkedWire(QPainter &p, const QRectF &r)
{
    // The wire is a rounded bar through the vertical centre, 16% of the box height thick. For a
    // 200-pixel-high box, wireH is 32 and the bar spans y 84 to 116 from the top. The copper ends
    // are half that thick and 5% of the width long at each end.
    const qreal wireY = r.center().y();
    const qreal wireH = r.height() * 0.16;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 80, 160));
    p.drawRoundedRect(QRectF(r.left(), wireY - wireH / 2, r.width(), wireH), wireH / 2, wireH / 2);
    // Copper ends.
    p.setBrush(QColor(200, 120, 50));
    p.drawRect(QRectF(r.left(), wireY - wireH / 4, r.width() * 0.05, wireH / 2));
    p.drawRect(QRectF(r.right() - r.width() * 0.05, wireY - wireH / 4, r.width() * 0.05, wireH / 2));

    // The sleeve leaves 22% of the width on each side, so it is centred, and it covers 76% of the
    // height, so it stands well above and below the wire.
    const QRectF sleeve(r.left() + r.width() * 0.22, r.top() + r.height() * 0.12, r.width() * 0.56,
                        r.height() * 0.76);
    p.setBrush(kSleeve);
    // The outline pen grows with the box at one fortieth of its height, but it is never thinner
    // than one pixel.
    p.setPen(QPen(kInk, qMax<qreal>(1.0, r.height() / 40)));
    p.drawRoundedRect(sleeve, sleeve.height() * 0.2, sleeve.height() * 0.2);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    // The text is 55% of the sleeve height, with a floor of 6 pixels. A 200-high box gives a
    // 152-high sleeve and 83-pixel text.
    f.setPixelSize(qMax(6, int(sleeve.height() * 0.55)));
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(sleeve, Qt::AlignCenter, QStringLiteral("PELK"));
}

} // namespace

QPixmap logoPicture(const QSize &size)
{
    // The pixmap is filled white first, so the logo is opaque. The 2-pixel frame is inset by one
    // pixel so the whole stroke falls inside the pixmap. The wire is drawn in a box inset 6% from
    // each side and 12% from the top and bottom; for 100×50 that box runs from x 6 to 94 and from
    // y 6 to 44.
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kRed, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(pm.rect()).adjusted(1, 1, -1, -1));
    drawMarkedWire(p, QRectF(pm.rect()).adjusted(size.width() * 0.06, size.height() * 0.12, -size.width() * 0.06,
                                                 -size.height() * 0.12));
    return pm;
}

QPixmap toolbarPicture(const QString &command, int s)
{
    QPixmap pm(s, s);
    // The pixmap is filled transparent, so a command that matches no branch below returns a blank
    // icon rather than an error.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate is in sixteenths of the icon size. For s = 32, u is 2, so the page runs
    // from (8,4) to (26,28). The ink pen keeps a one-pixel minimum for tiny icons.
    const qreal u = s / 16.0;
    p.setPen(QPen(kInk, qMax<qreal>(1.0, u)));

    // The page is a sheet with its top-right corner cut off diagonally. It is drawn with whatever
    // pen is current, so callers change the pen only after calling it.
    auto page = [&](const QColor &fill) {
        QPainterPath path;
        path.moveTo(4 * u, 2 * u);
        path.lineTo(10 * u, 2 * u);
        path.lineTo(13 * u, 5 * u);
        path.lineTo(13 * u, 14 * u);
        path.lineTo(4 * u, 14 * u);
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
    };
    auto folder = [&] {
        p.setBrush(QColor(240, 200, 80));
        QPainterPath path;
        path.moveTo(1 * u, 4 * u);
        path.lineTo(6 * u, 4 * u);
        path.lineTo(7 * u, 5 * u);
        path.lineTo(15 * u, 5 * u);
        path.lineTo(15 * u, 13 * u);
        path.lineTo(1 * u, 13 * u);
        path.closeSubpath();
        p.drawPath(path);
    };

    if (command == QLatin1String("new")) {
        page(Qt::white);
        p.setPen(QPen(QColor(0, 140, 0), 2 * u));
        p.drawLine(QPointF(8.5 * u, 6 * u), QPointF(8.5 * u, 12 * u));
        p.drawLine(QPointF(5.5 * u, 9 * u), QPointF(11.5 * u, 9 * u));
    } else if (command == QLatin1String("open")) {
        // The folder is painted first so the page drawn next covers part of it.
        folder();
        page(Qt::white);
    } else if (command == QLatin1String("quick")) {
        p.setBrush(kSleeve);
        QPainterPath bolt;
        bolt.moveTo(9 * u, 1 * u);
        bolt.lineTo(3 * u, 9 * u);
        bolt.lineTo(8 * u, 9 * u);
        bolt.lineTo(6 * u, 15 * u);
        bolt.lineTo(13 * u, 6 * u);
        bolt.lineTo(8 * u, 6 * u);
        bolt.closeSubpath();
        p.drawPath(bolt);
    } else if (command == QLatin1String("delete")) {
        page(Qt::white);
        p.setPen(QPen(kRed, 2 * u));
        p.drawLine(QPointF(5 * u, 6 * u), QPointF(12 * u, 13 * u));
        p.drawLine(QPointF(12 * u, 6 * u), QPointF(5 * u, 13 * u));
    } else if (command == QLatin1String("print")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4 * u, 1.5 * u, 8 * u, 5 * u));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(1.5 * u, 6 * u, 13 * u, 6 * u), u, u);
        p.setBrush(kSleeve);
        p.drawRect(QRectF(4 * u, 10 * u, 8 * u, 4.5 * u));
    } else if (command == QLatin1String("dir")) {
        folder();
        p.setBrush(QColor(240, 200, 80).darker(115));
        p.drawRect(QRectF(4 * u, 8 * u, 11 * u, 5 * u));
    } else if (command == QLatin1String("help")) {
        p.setBrush(QColor(40, 90, 200));
        // The circle has no outline. The white pen set after it only colours the question mark,
        // which is centred over the whole icon.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1.5 * u, 1.5 * u, 13 * u, 13 * u));
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        f.setPixelSize(int(10 * u));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
    } else if (command == QLatin1String("exit")) {
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(3 * u, 1.5 * u, 7 * u, 13 * u));
        p.setPen(QPen(kRed, 2 * u));
        p.drawLine(QPointF(7 * u, 8 * u), QPointF(14.5 * u, 8 * u));
        p.drawLine(QPointF(12 * u, 5.5 * u), QPointF(14.5 * u, 8 * u));
        p.drawLine(QPointF(12 * u, 10.5 * u), QPointF(14.5 * u, 8 * u));
    }
    return pm;
}

} // namespace shell
