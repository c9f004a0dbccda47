/*
 * Builders for named child widgets: labels show plain text only, boxed on request, and buttons do
 * not become default through focus, which leaves Enter to setDefaultButton.
 */
#pragma once

#include <QLabel>
#include <QPushButton>

namespace setmgmt {

inline QLabel *makeLabel(QWidget *parent, const char *name, bool framed = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    if (framed)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    return l;
}

inline QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace setmgmt
