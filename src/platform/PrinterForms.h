#pragma once

#include <QList>
#include <QString>

namespace platform {

// A named printer form: its length down the stock and, where the form fixes it, its width;
// both in twips.
struct PrinterForm {
    QString name;
    int length = 0;
    int width = 0; // 0: the form takes the width of the page set-up
};

// The list kept in the program folder.
inline const QString kPrinterFormsFile = QStringLiteral("PrinterForms.txt");

// Reads "name<TAB>length[<TAB>width]" lines, lengths in inches ("#" comments); a line
// without a positive length is skipped. A missing file gives no forms.
QList<PrinterForm> loadPrinterForms(const QString &path);

// The page of a form in twips. A form of the list gives its length, and its width or else
// setupWidth; a name the list lacks (an empty one too) takes the set-up's whole page.
struct FormPage {
    qint64 width = 0, height = 0;
    bool listed = false;
};
FormPage formPage(const QList<PrinterForm> &forms, const QString &name, qint64 setupWidth, qint64 setupHeight);

} // namespace platform
