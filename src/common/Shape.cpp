/*
 * Paints a filled rectangle or circle widget; the setters store a colour or border and schedule a
 * repaint, and mouse events pass through to what lies beneath.
 */
#include "common/Shape.h"

#include <QPainter>

namespace common {

Shape::Shape(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setFillColor(const QColor &c)
{
    m_fill = c;
    update();
}

void Shape::setBorder(const QColor &c, int width)
{
    m_border = c;
    m_borderWidth = width;
    update();
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_kind == Kind::Circle);
    p.setBrush(m_fill);
    if (m_borderWidth > 0)
        p.setPen(QPen(m_border, m_borderWidth));
    else
        p.setPen(Qt::NoPen);
    // Inset by half the pen width so a border of width 4 (inset 2) lies wholly inside the widget
    // instead of being clipped at its edges.
    const qreal inset = m_borderWidth / 2.0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_kind == Kind::Circle)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

} // namespace common
