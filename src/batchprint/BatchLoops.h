#pragma once

#include "batchprint/BatchRun.h"
#include "batchprint/BatchSetup.h"

#include <functional>
#include <memory>

namespace common {
class UiServices;
}
namespace platform {
class PrinterObject;
}
namespace printing {
class ComponentPrinter;
class PrintJob;
} // namespace printing

namespace batchprint {

// How the labels of one set print: its stock, lines, font and orientation, its justification,
// its top offset and line height, and how its text is measured and which font a print job draws
// it in. Kept with every label of a pending row, so that a row shared by several sets of one
// product prints each label as its own set does.
struct LabelLook {
    SetupInput in;
    int justCode = 0;
    qint32 TopPos = 0;
    qint16 linsize = 0;
    bool CpiFont = false;
    float Pitch = 10;
    JobFont jobFont;
};

// The look of a set from its set-up, the run's top offset and line height.
std::shared_ptr<const LabelLook> lookOf(const SetupInput &in, int justCode, const RunState &s, const BatchSetup &b);

// What one call of a batch print loop works on: the run's state (the print position, the
// pending row, the counts), the set-up of the product group, the set and its stock, and the
// run's two services: the progress step after each label (true when an alignment test has
// printed its count) and the placing of PrtLine into a column of the pending row.
struct LoopContext {
    LoopContext(RunState &s, BatchSetup &b, const SetupInput &in) : s(s), b(b), in(in) {}
    RunState &s;
    BatchSetup &b;
    const SetupInput &in;
    int justCode = 0;   // the set's justification: 0 left, 1 right, else centred
    qint16 CurAcross = 1;
    quint8 underline = 0; // 1: the digits 6 and 9 are underlined
    std::function<bool()> labelCounted;
    std::function<void(int column)> placeAcross;
    // The set in hand's look, which the labels it places take into the row; none: made from
    // the context.
    std::shared_ptr<const LabelLook> look;
    // When the held feed (RunState::FeedDue) was made due by the last label of an earlier set of
    // the group: that set's set-up, which the feed is made with, and the set-up of the set in
    // hand made again after it, as it read the page and font that the feed changes.
    const SetupInput *feedIn = nullptr;
    std::function<void()> setUpAgain;
};

// PrintLabels98: the marker in PrtLine LabCopies times on the printer object, or the
// pending row with FlushRow. A printer error sets PrtError and ends the call.
void PrintLabels98(LoopContext &c, platform::PrinterObject &printer);

// PrintLabelsNt: the same through the run's print job (s.PrtJob); a page offset replaces
// the job through PrtObj.
void PrintLabelsNt(LoopContext &c, printing::ComponentPrinter &PrtObj, common::UiServices &ui);

// One line on a print job at (x, y); with the underline setting the digits 6 and 9 go as
// underlined pieces at the places they take in the whole line.
void printJobLine(printing::PrintJob &job, const QString &text, qint64 x, qint64 y, bool underOn,
                  const std::function<double(const QString &)> &widthOf);

} // namespace batchprint
