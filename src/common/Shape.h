#pragma once

#include <QColor>
#include <QWidget>

namespace common {

// A filled rectangle or circle drawn on a window's surface, as a shape control.
class Shape : public QWidget {
public:
    enum class Kind { Rectangle, Circle };

    explicit Shape(Kind kind, QWidget *parent = nullptr);

    void setFillColor(const QColor &c);
    void setBorder(const QColor &c, int width);
    int borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
    QColor m_fill = Qt::white;
    QColor m_border = Qt::black;
    int m_borderWidth = 1;
};

} // namespace common
