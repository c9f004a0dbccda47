#pragma once

#include "printing/PrintRun.h"

#include <memory>

namespace printing {

class ComponentPrinter;
class PrintComponent;
class PrintJob;

// The run through a print job of the printing component (PrintRunNt with PrintLabelsNt as
// its block printer), for page printers with label stock.
class PrintRunNt final : public RunOutline {
public:
    PrintRunNt(frmLabprt &dlg, common::AppState &st, platform::PrinterObject &printer, PrintComponent &component);
    ~PrintRunNt() override;

    platform::PrinterObject &Printer; // the system printer object the set-up sizes
    PrintComponent &PrtComp;
    std::unique_ptr<ComponentPrinter> PrtObj;
    std::unique_ptr<PrintJob> PrtJob;

    // A job on the set-up's form with the job font; false when there is none (told in a box).
    bool startJob(const QString &form);

protected:
    bool topAdjustmentRefused(qint32) const override { return false; }
    bool setUp() override;
    BlockPrinter &block() override;

private:
    std::unique_ptr<BlockPrinter> m_block;
};

inline const QString kPrintJobTitle = QStringLiteral("Brivon PELK Job");

} // namespace printing
