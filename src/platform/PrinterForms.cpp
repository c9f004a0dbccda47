/*
 * Reads the printer forms list into lengths and widths in twips and looks a form up by name to
 * give the page a print run uses, falling back to the page set-up's size when the name is not
 * listed.
 */
#include "platform/PrinterForms.h"

#include "platform/PrinterFonts.h"

#include <QStringList>
#include <cmath>

namespace platform {

namespace {

// Inches to twips; 0 for anything that is not a positive length of at most 200 inches.
int inchesToTwips(const QString &text)
{
    bool ok = false;
    const double inches = text.trimmed().toDouble(&ok);
    // The negated test also rejects NaN, which fails every comparison.
    if (!ok || !(inches > 0) || inches > 200)
        return 0;
    // 1440 twips to the inch: "11" gives 15840, "2.5" gives 3600.
    return static_cast<int>(std::lround(inches * 1440));
}

} // namespace

QList<PrinterForm> loadPrinterForms(const QString &path)
{
    QList<PrinterForm> out;
    for (const QStringList &parts : readTabList(path)) {
        // A line without a second field gets length 0 and is dropped below.
        PrinterForm form{parts.value(0).trimmed(), inchesToTwips(parts.value(1)), 0};
        if (form.name.isEmpty() || form.length == 0)
            continue;
        if (parts.size() > 2)
            form.width = inchesToTwips(parts.value(2));
        out.append(form);
    }
    return out;
}

FormPage formPage(const QList<PrinterForm> &forms, const QString &name, qint64 setupWidth, qint64 setupHeight)
{
    const QString wanted = name.trimmed();
    if (!wanted.isEmpty())
        for (const PrinterForm &f : forms)
            if (f.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return {f.width > 0 ? f.width : setupWidth, f.length, true};
    return {setupWidth, setupHeight, false};
}

} // namespace platform
