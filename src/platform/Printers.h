#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace platform {

struct PrinterInfo {
    QString deviceName;
    QString portName;
    QString description{};  // the queue's own description, as the administrator wrote it
    QString makeAndModel{}; // the driver's name of the device
};

// The installed printers (the print queues) and the program's own current printer. The
// system's default printer is only ever read, never changed.
class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;

    // Installed printers in a stable order; nothing when they cannot be read.
    virtual std::optional<QList<PrinterInfo>> printers() = 0;
    virtual QString systemDefaultPrinter() = 0;

    // The printer the program prints on; the system default until the program picks another.
    QString currentPrinter();
    void setCurrentPrinter(const QString &deviceName) { m_current = deviceName; }

    // Position of the first printer with exactly this device name, or -1.
    int indexOf(const QString &deviceName);

private:
    std::optional<QString> m_current;
};

// The print queues of the system, sorted by name.
class CupsPrinterSystem : public PrinterSystem {
public:
    std::optional<QList<PrinterInfo>> printers() override;
    QString systemDefaultPrinter() override;
};

} // namespace platform
