/*
 * Converts twip geometry to screen pixels for placing widgets, and maps designed font names to
 * families that are installed.
 */
#include "common/Twips.h"

#include <QHash>
#include <QWidget>

namespace common {

QRect twipRect(int left, int top, int width, int height)
{
    // Each value is divided separately with truncation: a left of 1000 twips gives 66 pixels.
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipRect(left, top, width, height));
}

QFont screenFont(const QString &family, double points, bool bold)
{
    static const QHash<QString, QString> installed = {
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("system"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
    };
    // The lookup ignores letter case, so "Arial" becomes Liberation Sans; a name not in the table,
    // such as "Verdana", is used as given.
    QFont f(installed.value(family.toLower(), family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace common
