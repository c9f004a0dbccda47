#pragma once

#include "common/Errors.h"
#include "printing/PageSetup.h"

#include <QString>
#include <memory>
#include <optional>
#include <tuple>

namespace common {
class UiServices;
}
namespace platform {
class PrinterObject;
struct PrinterInfo;
} // namespace platform
namespace printing {
class ComponentPrinter;
class PrintComponent;
class PrintJob;
} // namespace printing

namespace batchprint {

// Print paths of a batch set: drawing on the printer object, or a print job.
inline const QString kPath9x = QStringLiteral("9x");
inline const QString kPath2k = QStringLiteral("2k");

// What the batch set-up reads of the set in hand, its stock and point code, and the screen.
struct SetupInput {
    printing::StockRow prod;
    QString SetFont;
    bool SetLand = false;
    float PointSiz = 0;
    qint16 LinPinch = 0;
    int LabLines = 1;
    qint16 CurAcross = 1;
    qint16 VarCopies = 1;
    QString txtTop, txtLeft, txtRows;
    bool bold = false;
    int vertChoice = 0; // 0 Top, 1 Bottom, 2 Center
};

// The batch set-up's values. Kind, path, top offset and row gap are worked out for every
// set; the rest at a change of product, later sets of the product reusing them.
struct BatchSetup {
    QString OpSys;
    quint8 PrtKind = 0;
    QString PrtPath = kPath9x;
    qint32 LeftPos = 0;
    qint32 TopPos = 0;
    qint16 PageWdth = 0;
    qint16 LabPitch = 0;
    quint8 FormLabs = 0;
    qint16 FormHt = 0;
    qint16 PageRows = 0;
    qint16 CurRow = 0;
    qint16 PageOffs = 0;
    qint16 OffsFeeds = 0;
    qint32 CopiesPer = 1;
    bool CpiFont = false;
    float Pitch = 10;
    QString JobForm;
    QString JobFontName;
    qint16 JobFontSize = 0;
    bool JobBold = false;
    qint32 RowGap = 0;
};

// The kind of the set's printer (the engine's two lists) and its path: the job path serves
// ordinary page printers on the NT platform word, laser sheets included.
void kindAndPath(BatchSetup &b, const platform::PrinterInfo &printer);

// Characters per inch of a point code; a code equal to its base (600, 700, 800, 0) has no
// pitch of its own and measures at 10.
float batchPitch(float pointCode);

// The start of a label's first line. Heights are those of the printer object's font before
// the set's own font is applied.
qint32 topOffset(const BatchSetup &b, const SetupInput &in, int heightTEST, int heightT, int printerHeight);

// The vertical gap between two rows of labels of the set.
qint32 rowGap(const BatchSetup &b, const SetupInput &in);

// Labels per printer form: the stock's LabsForm, and for a page printer the smallest count
// from there whose length the printer keeps exactly as its height. False when the printer
// never settles within 255 labels.
bool NoRowsperpage(BatchSetup &b, const printing::StockRow &prod, platform::PrinterObject &printer);

// The result of a group set-up: fine, an error shown as the error box (the set prints all
// the same), a printer that gives no page length (the run's printer error), or a failure that
// ends the run after its own message.
enum class SetupStatus { Ok, Error, Unsettled, Failed };
struct SetupResult {
    SetupStatus status = SetupStatus::Ok;
    std::optional<common::PelkError> error;
    // A failure of a font the print job refused: the job's answer, not yet shown, for the run says
    // it with what printed.
    int fontError = 0;
};

// Page set-up on the printer object (printerset98): margins, page, rows, page offset,
// copies. Orientation and font are the caller's.
SetupResult printerset98(BatchSetup &b, const SetupInput &in, const QString &deviceName,
                         platform::PrinterObject &printer);

// Page set-up for the print job (printersetnt): takes the printer through the component,
// then margins, page, form, rows, page offset and copies. Failed when no printer is taken.
struct JobSetup {
    SetupResult result;
    std::unique_ptr<printing::ComponentPrinter> PrtObj;
};
JobSetup printersetnt(BatchSetup &b, const SetupInput &in, const QString &deviceName,
                      platform::PrinterObject &printer, printing::PrintComponent &component,
                      common::UiServices &ui);

// Whether the set's font is a fixed-pitch printer font, as each path tells it.
bool cpiFontOf(const QString &path, const QString &setFont);

// The set's font on the printer object (Changefont98).
void Changefont98(const BatchSetup &b, const SetupInput &in, platform::PrinterObject &printer);
void Changefont98(bool cpiFont, const SetupInput &in, platform::PrinterObject &printer);
// The font the next print job chooses (Changefontnt).
void Changefontnt(BatchSetup &b, const SetupInput &in);
// That font: name, size, bold.
using JobFont = std::tuple<QString, qint16, bool>;
inline JobFont jobFontOf(const BatchSetup &b) { return {b.JobFontName, b.JobFontSize, b.JobBold}; }

// A job on `form` with the job font, or none: after "create print job error", or with `fontError`
// set to the job's answer when it refused the font.
std::unique_ptr<printing::PrintJob> startJob(const BatchSetup &b, printing::ComponentPrinter &PrtObj,
                                             const QString &form, bool sideways, common::UiServices &ui,
                                             int &fontError);

// The whole set-up at a change of product on either path. On the job path PrtObj and PrtJob
// receive the component's printer and the group's job.
SetupResult setUpGroup(BatchSetup &b, const SetupInput &in, const QString &deviceName,
                       platform::PrinterObject &printer, printing::PrintComponent &component, common::UiServices &ui,
                       std::unique_ptr<printing::ComponentPrinter> &PrtObj,
                       std::unique_ptr<printing::PrintJob> &PrtJob);

// The alignment test's count: one form of labels from the start column on, the column held
// within 1..LabAcross.
qint64 alignmentCount(qint64 labAcross, qint64 startColumn, qint64 formLabs);

} // namespace batchprint
