#pragma once

#include <QPixmap>
#include <QString>

namespace shell {

// The system's own pictures, drawn rather than shipped.
QPixmap logoPicture(const QSize &size);

// Toolbar pictures by command: "new", "open", "quick", "delete", "print", "dir", "help", "exit".
QPixmap toolbarPicture(const QString &command, int sizePx);

} // namespace shell
