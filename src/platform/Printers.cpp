#include "platform/Printers.h"

#include <QPrinterInfo>
#include <algorithm>

namespace platform {

QString PrinterSystem::currentPrinter()
{
    if (!m_current)
        m_current = systemDefaultPrinter();
    return *m_current;
}

int PrinterSystem::indexOf(const QString &deviceName)
{
    const auto list = printers();
    if (!list)
        return -1;
    for (int i = 0; i < list->size(); ++i)
        if ((*list)[i].deviceName == deviceName)
            return i;
    return -1;
}

std::optional<QList<PrinterInfo>> CupsPrinterSystem::printers()
{
    QList<PrinterInfo> out;
    for (const QPrinterInfo &p : QPrinterInfo::availablePrinters()) {
        // Queues have no port as such; the location is the nearest thing an operator knows.
        const QString port = p.location().isEmpty() ? QStringLiteral("CUPS:") : p.location();
        out.append({p.printerName(), port, p.description(), p.makeAndModel()});
    }
    std::sort(out.begin(), out.end(), [](const PrinterInfo &a, const PrinterInfo &b) {
        return a.deviceName < b.deviceName;
    });
    return out;
}

QString CupsPrinterSystem::systemDefaultPrinter() { return QPrinterInfo::defaultPrinterName(); }

} // namespace platform
