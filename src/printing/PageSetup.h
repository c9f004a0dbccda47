#pragma once

#include "printing/LabelPrintState.h"

#include <QString>
#include <memory>
#include <optional>

namespace common {
class PelkError;
class UiServices;
namespace db {
class Recordset;
}
} // namespace common
namespace platform {
class PrinterObject;
struct PrinterInfo;
} // namespace platform

namespace printing {

class ComponentPrinter;
class PrintComponent;

// The label stock columns of a product row that the page set-up reads, in twips.
struct StockRow {
    qint16 LabType = 0, LabAcross = 0, LabsPage = 0, LabHt = 0, LabWdth = 0;
    qint16 HorzRep = 0, VertRep = 0, VertRepTherm = 0;
    qint16 TopMarg = 0, LeftMarg = 0, LeftMarg_1 = 0, PelkTMarg = 0, PelkLMarg = 0;
    qint16 LabsForm = 0, PageOffset = 0;
    QString FormName;
};
StockRow readStockRow(const common::db::Recordset &rsProd);

// A placement adjustment typed in 1/1000 inch, in twips, rounded down (50 gives 72, -1 -2).
qint32 adjustmentTwips(const QString &text);

// What printerset98 reads besides the stock and the dialog's state.
struct PageSetupInput {
    StockRow prod;
    QString SetFont;
    bool SetLand = false;
    float PointSiz = 0; // the set's point code
    bool bold = false;  // chkBold
    QString txtTop, txtLeft, txtRows;
};

// Labels per printer form (NoRowsperpage): for a page printer the smallest count from
// LabsForm up whose length the printer keeps exactly as its height, ending at a page of 11
// inches or after 255 tries.
void NoRowsperpage(LabelPrintState &s, const StockRow &prod, const QString &deviceName, platform::PrinterObject &printer);

// The page set-up of the printer-object run. A failure sets SetupFailed and comes back as
// the error to show.
std::optional<common::PelkError> printerset98(LabelPrintState &s, const PageSetupInput &in,
                                              const platform::PrinterInfo &info, platform::PrinterObject &printer);

// Form rule of the print jobs: half-inch forms are made only by printers whose name holds
// "535" or "6310"; others take the one-inch form with twice the rows.
bool halfInchFormRefused(const QString &formName, const QString &deviceName);

// The page set-up of the print-job run (printersetnt): takes the current printer through
// the component and sets margins, page, form, rows, page offset and the job's font. A
// printer the component cannot take, or a page larger than it prints, is told in a box
// and sets SetupFailed; nothing comes back then.
std::unique_ptr<ComponentPrinter> printersetnt(LabelPrintState &s, const PageSetupInput &in,
                                               const platform::PrinterInfo &info, platform::PrinterObject &printer,
                                               PrintComponent &component, const QString &programDir,
                                               common::UiServices &ui);

// The font that the next print job chooses: the set's font, its size from the point code
// and the Bold box.
void Changefontnt(LabelPrintState &s, const QString &SetFont, float pointCode, bool bold);

// The rows and copies of the run through the label-design program.
void printerset_Btw(LabelPrintState &s, const StockRow &prod, const QString &txtRows, qint16 curAcross,
                    const platform::PrinterInfo &info, platform::PrinterObject &printer);

} // namespace printing
