#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace platform {

// A finished PDF document for a print queue, printed on pages of this size in points.
struct PdfJob {
    QString queue;
    QString file;
    double widthPoints = 0, heightPoints = 0;
    QString title;
    int copies = 1;
};

// Hands the document to the queue through CUPS; the file may go once this returns. Throws
// PrinterError (PrinterObject.h) when the queue is unknown or refuses the document.
void sendPdfToQueue(const PdfJob &job);

struct PrinterInfo {
    QString deviceName;
    QString portName;
    QString description{};  // the queue's own description, as the administrator wrote it
    QString makeAndModel{}; // the driver's name of the device
};

// Position of the first printer in the list with exactly this device name, or -1.
int positionOf(const QList<PrinterInfo> &printers, const QString &deviceName);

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

    // The current printer as installed (its port, description and driver); only its device
    // name when it is not installed or the printers cannot be read.
    PrinterInfo currentPrinterInfo();

    // Position of the first printer with exactly this device name, or -1.
    int indexOf(const QString &deviceName);

    // Prints a finished PDF document on a queue; throws PrinterError when it cannot.
    virtual void printFile(const PdfJob &job);

private:
    std::optional<QString> m_current;
};

// The print queues of the system, sorted by name.
class CupsPrinterSystem : public PrinterSystem {
public:
    std::optional<QList<PrinterInfo>> printers() override;
    QString systemDefaultPrinter() override;
    void printFile(const PdfJob &job) override { sendPdfToQueue(job); }
};

} // namespace platform
