#pragma once

#include "printing/LabelPrintState.h"
#include "printing/PageSetup.h"
#include "printing/RunSteps.h"

#include <QString>
#include <QStringList>
#include <concepts>
#include <memory>

namespace common {
struct AppState;
}
namespace platform {
class PrinterObject;
}

namespace printing {

class frmLabprt;
class RunOutline;

// What the operator chose in the dialog, read when a run or pass starts; the options are
// disabled while it prints, so they cannot change under it.
struct RunFields {
    QString txtFrm, txtTo, txtCopy, txtCols, txtRows, txtTop, txtLeft;
    bool backwards = false;
    bool side2 = false;
    bool bold = false;
    int oddEvenChoice = 0; // 0 both, 1 odd, 2 even
    int vertChoice = -1;   // OptVert selected, -1 none
};

// The exchangeable part of a run: draws the labels the outline hands it, each copy on a
// label position of its own, and feeds rows and pages.
class BlockPrinter {
public:
    virtual ~BlockPrinter() = default;
    // Every copy (MrkCopiesRun) of the label in PrtLine; with EndPrt the pending row once.
    virtual void PrintLabels(RunOutline &run, const QStringList &PrtLine, bool EndPrt) = 0;
    virtual void endDoc() = 0;
    virtual void killDoc() = 0;

protected:
    // Every copy of the label (with EndPrt the pending row once), passed over for the alignment
    // or placed into a row that is not full yet; draw() gets each label or completed row to
    // draw and answers whether the run goes on.
    template <class Draw>
    void eachCopy(RunOutline &r, const QStringList &PrtLine, bool EndPrt, Draw draw);

    // Labels placed into the pending row and not yet drawn.
    int m_placed = 0;

private:
    enum class CopyStep { Stop, Next, Draw };
    CopyStep takeCopy(RunOutline &r, const QStringList &PrtLine, bool EndPrt);
};

// How a line lies on the page: upright, sideways one label across, or sideways in a row of
// several across.
enum class LineLayout { Upright, SidewaysOne, SidewaysAcross };

// The justification code a set header's SetJust holds: 0 left, 1 right, else centred.
int justificationCode(const QString &setJust);

// Where a line w twips wide starts on a label labelWidth wide from left: 0 left, 1 right,
// else centred; the whole twip not above, so half of an odd difference goes left.
qint64 justifiedX(int code, qint64 left, qint64 labelWidth, double w);
// The same with the width measured only where the justification needs it.
template <std::invocable Width>
qint64 justifiedX(int code, qint64 left, qint64 labelWidth, Width width)
{
    return code == 0 ? left : justifiedX(code, left, labelWidth, static_cast<double>(width()));
}

// The block printing the paths share: every copy of a label on a position of its own, rows
// of several across, fill repeats, the four layouts and the feed of rows and pages. A path
// brings how a line is drawn and how pages are fed.
class LabelBlockPrinter : public BlockPrinter {
public:
    explicit LabelBlockPrinter(RunOutline &run) : m_r(run) {}
    void PrintLabels(RunOutline &, const QStringList &PrtLine, bool EndPrt) override;

protected:
    virtual void drawLine(const QString &text, qint64 left, int labelWidth, LineLayout layout) = 0;
    virtual void newPage() = 0;
    // The length after which the next label goes on a new page.
    virtual qint64 pageLimit(bool rowsPerPage, int across) const = 0;
    // Continuous stock of type 1 feeds its page offset when a page of rows is used.
    virtual void offsetFeed(int across) = 0;
    // The left edge of sideways labels.
    virtual qint64 sidewaysLeft(int across) const = 0;

    // The set's justification code.
    int justification() const;

private:
    int repeats() const;
    void drawUpright(const QStringList &PrtLine, int across, bool last);
    void feedUpright(int across, bool last);
    void drawSideways(const QStringList &PrtLine, int across, bool last);

    RunOutline &m_r;
};

// The outline that every print path shares: checks, count and confirmation, copies, marker
// order, odd/even, sides, serial levels, alignment skip and stop, Cancel, progress and the
// ends of a run. A path brings its page set-up and its block printer.
class RunOutline {
public:
    RunOutline(frmLabprt &dlg, common::AppState &st);
    virtual ~RunOutline();

    // The whole run, both sides of a double-sided set. True when it was cancelled. A run that
    // stops on an error throws its document away; a file's or the printer's error is shown.
    bool run();

    // Services of the block printers.
    // Alignment skip: true when this label position is counted without being drawn.
    bool skipForAlignment();
    // Progress after a label position; true when an alignment print has printed its labels.
    bool labelCounted();
    // Whether the label in hand is the last of the run.
    bool lastLabel() const { return s.LabsDone + 1 >= s.LabTotal; }
    void labelsDrawn(int n) { LabsDrawn += n; }

    frmLabprt &dlg;
    common::AppState &st;
    LabelPrintState &s;
    RunFields fields;
    StockRow prod;
    qint32 T = 0;
    int LinPinch = 0;
    int SideLines = 0;
    SideLinesRange side;
    AcrossBlock AcrossBlk;
    qint64 LabsDrawn = 0; // labels really drawn in this run
    PageSetupInput setupInput;
    qint32 iY = 0;      // where the next line goes
    qint32 BlnkSpc = 0; // free space below a label's lines

protected:
    // The top adjustment the run refuses before it counts.
    virtual bool topAdjustmentRefused(qint32 top) const { return top > prod.LabHt; }
    // What the page set-up reads besides the stock: the set and the dialog's choices.
    void fillSetupInput();
    // The path's page set-up and start position, after the count was confirmed. False
    // ends the run before anything is printed (the path has shown why).
    virtual bool setUp() = 0;
    virtual BlockPrinter &block() = 0;
    // A double-sided set goes on with its second side after the first.
    virtual bool printsSecondSide() const { return true; }

private:
    enum class End { Done, Refused, Empty, Cancel, Alignment, Failed };
    bool passes();
    End pass();
    // The open document thrown away and the run's counts reset.
    void discardRun();
    End printLoops();
    End afterLabel();
    int m_lastPercent = -1;
};

// The run on the printer object (PrintRun98 with PrintLabels98 as its block printer).
class PrintRun98 final : public RunOutline {
public:
    PrintRun98(frmLabprt &dlg, common::AppState &st, platform::PrinterObject &printer);
    ~PrintRun98() override;

    platform::PrinterObject &Printer;

protected:
    bool setUp() override;
    BlockPrinter &block() override;

private:
    std::unique_ptr<BlockPrinter> m_block;
};

// The start of the text on a label for the placement chosen (steps of PrintRun98 after the
// page set-up); lines are those of one side.
struct Placement {
    qint32 PrtTop = 0;
    int VertJust = 0;
    bool sideways = false, labelStock10 = false, brivonIP = false;
    quint8 PrtKind = 0;
    int lines = 1, FillReps = 1, LinPinch = 0;
    int LabHt = 0, LabWdth = 0;
    int heightA = 0, heightT = 0, pageHeight = 0;
    qint32 T = 0;
};
qint32 textTop(const Placement &p);

template <class Draw>
void BlockPrinter::eachCopy(RunOutline &r, const QStringList &PrtLine, bool EndPrt, Draw draw)
{
    const qint32 copies = EndPrt ? 1 : r.s.MrkCopiesRun;
    for (qint32 j = 1; j <= copies; ++j) {
        const CopyStep step = takeCopy(r, PrtLine, EndPrt);
        if (step == CopyStep::Stop)
            return;
        if (step == CopyStep::Draw && !draw())
            return;
    }
}

} // namespace printing
