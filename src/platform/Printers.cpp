/*
 * Holds the printer-system steps that do not depend on a back end, plus its CUPS back end. The
 * current printer is the system default until set and is looked up in the installed list for its
 * details. sendPdfToQueue hands a finished PDF to a CUPS queue with a custom page size in points
 * and a copy count. CupsPrinterSystem lists the queues sorted by name and reads the default queue
 * name.
 */
#include "platform/Printers.h"

#include "platform/PrinterObject.h"

#include <QFile>
#include <QPrinterInfo>
#include <algorithm>
#include <cups/cups.h>

namespace platform {

QString PrinterSystem::currentPrinter()
{
    // The default is asked for only while m_current is unset; later calls return the kept value.
    if (!m_current)
        m_current = systemDefaultPrinter();
    return *m_current;
}

PrinterInfo PrinterSystem::currentPrinterInfo()
{
    const QString current = currentPrinter();
    // When the list is unavailable or lacks the name, only the device name is filled in.
    if (const auto installed = printers())
        for (const PrinterInfo &p : *installed)
            if (p.deviceName == current)
                return p;
    return {current, {}, {}, {}};
}

int positionOf(const QList<PrinterInfo> &printers, const QString &deviceName)
{
    for (int i = 0; i < printers.size(); ++i)
        if (printers[i].deviceName == deviceName)
            return i;
    return -1;
}

int PrinterSystem::indexOf(const QString &deviceName)
{
    const auto list = printers();
    // -1 both when the list is unavailable and when the name is not in it.
    return list ? positionOf(*list, deviceName) : -1;
}

void PrinterSystem::printFile(const PdfJob &job)
{
    throw PrinterError(QStringLiteral("The printer %1 takes no documents here.").arg(job.queue).toStdString());
}

namespace {

// Hundredths of a point at most, without trailing zeros: "288", "62.5".
QString pointsText(double points)
{
    // Two decimals, then trailing zeros and a bare point are chopped: 612.00 becomes "612", 595.28
    // stays "595.28".
    QString t = QString::number(points, 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

} // namespace

void sendPdfToQueue(const PdfJob &job)
{
    const QByteArray queue = job.queue.toUtf8();
    // The destination is looked up only to check that the queue exists, and is freed at once.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        throw PrinterError(QStringLiteral("The printer %1 is not installed.").arg(job.queue).toStdString());
    cupsFreeDests(1, dest);
    // Without a page size of its own the document lands on the queue's default paper.
    const QByteArray size =
        QStringLiteral("Custom.%1x%2").arg(pointsText(job.widthPoints), pointsText(job.heightPoints)).toLatin1();
    cups_option_t *options = nullptr;
    // cupsAddOption returns the new count; width 288 and height 432 give PageSize=Custom.288x432.
    int count = cupsAddOption("PageSize", size.constData(), 0, &options);
    // A count of 1 or less adds no copies option.
    if (job.copies > 1)
        count = cupsAddOption("copies", QByteArray::number(job.copies).constData(), count, &options);
    // The file name is encoded for the local file system.
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(job.file).constData(),
                                  job.title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    // cupsPrintFile2 returns job id 0 on failure, and cupsLastErrorString gives the reason.
    if (id == 0)
        throw PrinterError(QStringLiteral("The printer %1 refused the document: %2")
                               .arg(job.queue, QString::fromUtf8(cupsLastErrorString()))
                               .toStdString());
}

std::optional<QList<PrinterInfo>> CupsPrinterSystem::printers()
{
    QList<PrinterInfo> out;
    for (const QPrinterInfo &p : QPrinterInfo::availablePrinters()) {
        // Queues have no port as such; the location is the nearest thing an operator knows.
        const QString port = p.location().isEmpty() ? QStringLiteral("CUPS:") : p.location();
        out.append({p.printerName(), port, p.description(), p.makeAndModel()});
    }
    // Sorted by name, the order indexOf and positionOf count in.
    std::sort(out.begin(), out.end(), [](const PrinterInfo &a, const PrinterInfo &b) {
        return a.deviceName < b.deviceName;
    });
    return out;
}

// Empty when the system has no default printer.
QString CupsPrinterSystem::systemDefaultPrinter() { return QPrinterInfo::defaultPrinterName(); }

} // namespace platform
