#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// A fixed-pitch font built into label printers ("Courier 10cpi"), drawn with an installed
// monospace family at exactly its pitch.
struct ResidentFont {
    QString name;
    double cpi = 0;
    QString family;
};

// The list kept in the program folder.
inline const QString kResidentFontsFile = QStringLiteral("PrinterFonts.txt");

// The entries of a list file of the program folder, each cut at its tabs; blank lines and
// "#" comments left out. A missing file gives none; one that cannot be read raises PelkError
// naming it.
QList<QStringList> readTabList(const QString &path);

// Reads "name<TAB>family" lines ("#" comments); a line whose name gives no pitch before "cpi"
// is skipped. A missing file gives no fonts.
QList<ResidentFont> loadResidentFonts(const QString &path);

// The scalable families installed on the system.
QStringList scalableFamilies();

// The fonts a printer offers: the resident fonts of the program folder's list, the Windows
// names of installed metric twins ("Arial" for Liberation Sans), then the installed scalable
// families.
QStringList printerFonts(const QString &programDir);

// The installed family that draws a printer font name: a resident font's family, the metric
// twin of a Windows family the system lacks, else the name itself.
QString drawingFamily(const QString &programDir, const QString &fontName);

} // namespace platform
