#pragma once

#include <QString>
#include <QStringList>

namespace platform {
struct PrinterInfo;
}

namespace printing {

// The rows of the two label-printer families, cut from their "~"-ended texts.
QStringList splitPrinterList(const QString &text);
const QStringList &ListTherm1();
const QStringList &ListTherm2();

// 0 ordinary page printer, 1 thermal label printer, 2 printer of the second family.
struct PrinterKind {
    quint8 PrtKind = 0;
    bool BrivonIP = false;
};

// A queue is known by its name, its description and its make and model; each is searched
// lower-cased, with "_" read as a blank since queue names cannot hold blanks. Every row of
// the first list is tried in all three before the second list.
PrinterKind GetPrinterKind(const QString &name, const QString &description = {}, const QString &makeAndModel = {});
PrinterKind GetPrinterKind(const platform::PrinterInfo &printer);

inline const QString kWin9x = QStringLiteral("Win 9x ");
inline const QString kWinNT = QStringLiteral("Win NT/2000 ");

// The platform word the print path follows: laser sheets (label type 10) and label printers
// draw on the printer object, so they take the 9x word whatever the platform is.
QString operatingSysFor(const QString &platformName, int labType, quint8 prtKind);

// The run OK starts: the label-design program whenever its template is in use, the print
// job of the printing component on the NT platform word, else drawing on the printer object.
enum class PrintPath { LabelDesign, PrintJob, PrinterObject };
PrintPath printPathFor(bool useBtw, const QString &osName);

} // namespace printing
