#include "batchprint/BatchLoops.h"

#include "common/Errors.h"
#include "common/UiServices.h"
#include "platform/PrinterObject.h"
#include "printing/PrintComponent.h"
#include "printing/PrintFonts.h"
#include "printing/PrintRun.h"
#include "printing/PrintRunNt.h"

#include <cmath>

namespace batchprint {

namespace {

enum class Cell { Upright, Sideways, SidewaysRow };

// What differs between the printer object and the print job.
class Path {
public:
    virtual ~Path() = default;
    virtual double width(const QString &text, Cell cell, const LabelLook &look) = 0;
    virtual void print(const QString &text, qint64 x, qint64 y, const LabelLook &look) = 0;
    virtual void newPage() = 0;
    // A sheet that is not full goes on a new page.
    virtual bool breakOnSheet(qint64 iY) = 0;
    // A single label, or a row, with no sheet rows goes on a new page.
    virtual bool breakSingle(qint64 iY) = 0;
    virtual bool breakRow(qint64 iY) = 0;
    // The page offset between two sheets of wide dot-matrix stock, for the set `in`.
    virtual void offsetFeed(bool row, const SetupInput &in) = 0;
    // The set's font, where the path holds one between labels.
    virtual void takeFont(const SetupInput &in) = 0;
    // The font of a label of the pending row.
    virtual void changeFont(const LabelLook &look) = 0;
};

bool sameFont(const LabelLook &a, const LabelLook &b)
{
    return a.in.SetFont == b.in.SetFont && a.in.PointSiz == b.in.PointSiz && a.in.bold == b.in.bold &&
           a.CpiFont == b.CpiFont && a.jobFont == b.jobFont;
}

class Loop {
public:
    Loop(LoopContext &c, Path &p)
        : c(c), s(c.s), b(c.b), prod(c.in.prod), p(p), look(c.look ? c.look : lookOf(c.in, c.justCode, c.s, c.b))
    {
    }

    void run()
    {
        // A printer error of the set-up does not stop the set from printing.
        s.PrtError = false;
        s.PrtWords.clear();
        try {
            copies();
        } catch (const platform::PrinterError &e) {
            s.PrtError = true;
            s.PrtWords = QString::fromStdString(e.what());
        } catch (const common::PelkError &e) {
            s.PrtError = true;
            s.PrtWords = e.isPlain() ? e.description() : QString::fromStdString(e.what());
        }
    }

private:
    void copies()
    {
        // The pending row goes out once; it is no label of its own.
        const qint64 n = s.FlushRow ? 1 : s.LabCopies;
        for (qint64 copy = 1; copy <= n; ++copy) {
            if (!s.FlushRow && s.SkipArmed && s.LabsDone < s.AlignCount) {
                ++s.SlotDone;
                if (c.labelCounted())
                    return;
                continue;
            }
            s.SkipArmed = false;
            if (c.CurAcross == 1) {
                single();
            } else {
                if (!s.FlushRow) {
                    ++s.LabNo1;
                    c.placeAcross(s.LabNo1);
                    if (s.LabNo1 >= 1 && s.LabNo1 <= qint64(s.RowLook.size()))
                        s.RowLook[static_cast<size_t>(s.LabNo1 - 1)] = c.look;
                }
                if (s.LabNo1 >= c.CurAcross || s.FlushRow)
                    row();
            }
            if (s.FlushRow || s.PrtError)
                return;
            // The label that completes the slot counts like any other.
            if (c.labelCounted())
                return;
        }
    }

    // The feed to the next label's place, held until a label comes, so that no document ends
    // on a feed whatever labels the count expected, and a label past the count (a marker's
    // copies raised since it) still has a place of its own.
    void feed(RunState::Feed f) { s.FeedDue = f; }
    void payFeedDue()
    {
        const RunState::Feed f = std::exchange(s.FeedDue, RunState::Feed::None);
        const SetupInput *earlier = std::exchange(c.feedIn, nullptr);
        if (f == RunState::Feed::None)
            return;
        if (!earlier)
            return feedNow(f, c.in);
        // As the set that made it due would have made it at its end: in its font, the job of an
        // offset feed taking that set's font and orientation.
        p.takeFont(*earlier);
        feedNow(f, *earlier);
        c.setUpAgain();
    }
    void feedNow(RunState::Feed f, const SetupInput &in)
    {
        if (f == RunState::Feed::Page || in.prod.LabType == 10)
            p.newPage();
        else if (in.prod.LabType == 1 && b.PageOffs != 0)
            p.offsetFeed(f == RunState::Feed::SheetRow, in);
        else if (in.prod.LabType == 1)
            newPages(qint64(b.OffsFeeds) + 1);
    }

    void line(const QString &text, qint64 left, qint64 labelWidth, Cell cell, const LabelLook &l)
    {
        p.print(text, printing::justifiedX(l.justCode, left, labelWidth, [&] { return p.width(text, cell, l); }), s.iY, l);
    }

    // The look of the label in a column of the pending row: the set in hand's for an empty one.
    const LabelLook &cellLook(size_t col) const
    {
        const auto &placed = col < s.RowLook.size() ? s.RowLook[col] : nullptr;
        return placed ? *placed : *look;
    }
    // Lines the column prints: its label's, or the set in hand's range of empty cells.
    int cellLines(size_t col) const
    {
        const bool placed = col < s.RowLook.size() && s.RowLook[col];
        return std::min<int>(placed ? s.RowLook[col]->in.LabLines : s.LastLine + 1, int(s.RowBuf[col].size()));
    }
    void useFont(const LabelLook *&inForce, const LabelLook &wanted)
    {
        if (inForce != &wanted && !sameFont(*inForce, wanted))
            p.changeFont(wanted);
        inForce = &wanted;
    }
    // The row is done: its labels' looks let go, the set in hand's font back in force.
    void emptyRow(const LabelLook *inForce, size_t across)
    {
        useFont(inForce, *look);
        for (size_t col = 0; col < across && col < s.RowLook.size(); ++col)
            s.RowLook[col].reset();
    }

    void single()
    {
        payFeedDue();
        if (c.in.SetLand) {
            s.iY = s.TopPos;
            for (int i = s.FirstLine; i <= s.LastLine; ++i) {
                line(s.PrtLine.value(i).trimmed(), b.LeftPos, prod.LabHt, Cell::Sideways, *look);
                s.iY += s.linsize;
            }
            ++s.SlotDone;
            ++s.LabsDrawn;
            feed(RunState::Feed::Page);
            s.iY = s.TopPos;
            return;
        }
        s.lMarg = b.LeftPos;
        for (int i = s.FirstLine; i <= s.LastLine; ++i) {
            line(s.PrtLine.value(i), s.lMarg, prod.LabWdth, Cell::Upright, *look);
            s.iY += s.linsize;
        }
        ++s.SlotDone;
        ++b.CurRow;
        ++s.LabsDrawn;
        endOfLabel(false);
    }

    void row()
    {
        payFeedDue();
        const qint64 placed = s.LabNo1;
        const size_t across = std::min(static_cast<size_t>(std::max<qint16>(c.CurAcross, 1)), s.RowBuf.size());
        const LabelLook *inForce = look.get();
        if (c.in.SetLand) {
            const qint64 top = s.TopPos;
            for (size_t col = 0; col < across; ++col) {
                const LabelLook &l = cellLook(col);
                useFont(inForce, l);
                s.iY = static_cast<qint32>((&l == look.get() ? top : l.TopPos) + qint64(col) * prod.HorzRep);
                for (int i = s.FirstLine; i < cellLines(col); ++i) {
                    QString &cell = s.RowBuf[col][i];
                    line(cell.trimmed(), b.LeftPos, l.in.prod.LabHt, Cell::SidewaysRow, l);
                    cell.clear();
                    s.iY += l.linsize;
                }
            }
            emptyRow(inForce, across);
            s.SlotDone += c.CurAcross;
            ++b.CurRow;
            s.LabNo1 = 0;
            s.LabsDrawn += placed;
            feed(RunState::Feed::Page);
            s.iY = static_cast<qint32>(top);
            return;
        }
        // Each label lies at its own set's place within the row, and the row takes as many lines
        // as its longest label.
        const qint64 rowTop = s.iY, fromTop = rowTop - s.TopPos;
        int lines = s.LastLine + 1;
        for (size_t col = 0; col < across; ++col)
            lines = std::max(lines, cellLines(col));
        for (int i = s.FirstLine; i < lines; ++i) {
            for (size_t col = 0; col < across; ++col) {
                s.lMarg = col == 0 ? b.LeftPos : s.lMarg + prod.HorzRep;
                if (i >= cellLines(col))
                    continue;
                const LabelLook &l = cellLook(col);
                useFont(inForce, l);
                s.iY = static_cast<qint32>(&l == look.get() ? rowTop + qint64(i - s.FirstLine) * s.linsize
                                                            : l.TopPos + fromTop + qint64(i - s.FirstLine) * l.linsize);
                QString &cell = s.RowBuf[col][i];
                line(cell, s.lMarg, l.in.prod.LabWdth, Cell::Upright, l);
                cell.clear();
            }
        }
        emptyRow(inForce, across);
        s.iY = static_cast<qint32>(rowTop + qint64(s.LastLine - s.FirstLine + 1) * s.linsize);
        s.SlotDone += c.CurAcross;
        ++b.CurRow;
        s.LabsDrawn += placed;
        endOfLabel(true);
        s.LabNo1 = 0;
    }

    void newPages(qint64 n)
    {
        for (qint64 i = 0; i < n; ++i)
            p.newPage();
    }

    // Upright labels and rows: the end of the slot, a full sheet, or the gap to the next.
    void endOfLabel(bool isRow)
    {
        if (b.PageRows != 0) {
            if (s.FlushRow)
                return;
            if (b.CurRow - 1 == b.PageRows) {
                feed(isRow ? RunState::Feed::SheetRow : RunState::Feed::Sheet);
                s.iY = s.TopPos;
                b.CurRow = 1;
            } else {
                s.iY += s.BlnkSpc;
                if (p.breakOnSheet(s.iY)) {
                    feed(RunState::Feed::Page);
                    s.iY = s.TopPos;
                }
            }
            return;
        }
        s.iY += s.BlnkSpc;
        if (isRow ? p.breakRow(s.iY) : p.breakSingle(s.iY)) {
            feed(RunState::Feed::Page);
            s.iY = s.TopPos;
        }
    }

    LoopContext &c;
    RunState &s;
    BatchSetup &b;
    const printing::StockRow &prod;
    Path &p;
    // The set in hand's look.
    std::shared_ptr<const LabelLook> look;
};

class PrinterPath final : public Path {
public:
    PrinterPath(LoopContext &c, platform::PrinterObject &printer) : c(c), pr(printer) {}

    double width(const QString &text, Cell, const LabelLook &) override { return pr.textWidth(text); }
    void print(const QString &text, qint64 x, qint64 y, const LabelLook &) override
    {
        pr.CurrentY = static_cast<double>(y);
        pr.CurrentX = static_cast<double>(x);
        printing::UndrLine(pr, text, c.underline == 1);
    }
    void newPage() override { pr.newPage(); }
    bool breakOnSheet(qint64 iY) override { return c.b.PrtKind != 0 || iY >= pr.height(); }
    bool breakSingle(qint64 iY) override { return c.b.PrtKind != 0 || iY >= pr.height(); }
    bool breakRow(qint64 iY) override { return iY >= (c.b.PrtKind != 0 ? c.b.FormHt : pr.height()); }
    void offsetFeed(bool row, const SetupInput &in) override
    {
        const BatchSetup &b = c.b;
        pr.endDoc();
        c.s.LabsAccepted = c.s.LabsDrawn;
        pr.setWidth(b.PageWdth);
        pr.setHeight(b.PageOffs + (row ? 15844 : 15840));
        pr.printEmptyLine();
        pr.endDoc();
        pr.setWidth(b.PageWdth + 2);
        pr.setHeight(row ? b.FormHt + 2 : b.FormHt);
        takeFont(in);
    }
    void takeFont(const SetupInput &in) override { Changefont98(c.b, in, pr); }
    void changeFont(const LabelLook &look) override { Changefont98(look.CpiFont, look.in, pr); }

private:
    LoopContext &c;
    platform::PrinterObject &pr;
};

class JobPath final : public Path {
public:
    JobPath(LoopContext &c, printing::ComponentPrinter &PrtObj, common::UiServices &ui) : c(c), obj(PrtObj), ui(ui) {}

    double width(const QString &text, Cell cell, const LabelLook &look) override
    {
        if (cell != Cell::SidewaysRow && look.CpiFont)
            return text.trimmed().size() / double(look.Pitch) * 1440.0;
        return job().printWidth(text);
    }
    void print(const QString &text, qint64 x, qint64 y, const LabelLook &look) override
    {
        printJobLine(job(), text, x, y, c.underline == 1,
                     [this, &look](const QString &t) { return width(t, Cell::Upright, look); });
    }
    void newPage() override { job().newPage(); }
    // The form's length counts from the first row's place, as the position does.
    bool breakOnSheet(qint64 iY) override { return c.in.prod.LabType == 5 || iY - c.s.TopPos >= c.b.FormHt; }
    bool breakSingle(qint64 iY) override { return c.b.PrtKind != 0 || iY >= c.b.FormHt; }
    bool breakRow(qint64 iY) override { return iY >= c.b.FormHt; }
    void offsetFeed(bool, const SetupInput &in) override
    {
        BatchSetup &b = c.b;
        for (int i = 0; i < b.OffsFeeds; ++i)
            job().newPage();
        std::exchange(c.s.PrtJob, nullptr)->release();
        c.s.LabsAccepted = c.s.LabsDrawn;
        const QString form = b.PageOffs == 720 ? QStringLiteral("PELK-0.50") : QStringLiteral("PELK-1.00");
        auto feed = obj.createPrintJob(form, printing::kPrintJobTitle, in.SetLand);
        if (!feed)
            return noJob();
        feed->newPage();
        feed->release();
        Changefontnt(b, in);
        c.s.PrtJob = obj.createPrintJob(b.JobForm, printing::kPrintJobTitle, in.SetLand);
        if (!c.s.PrtJob)
            return noJob();
        if (const int FontErr = c.s.PrtJob->chooseFont(b.JobFontName, b.JobFontSize, b.JobBold); FontErr != 0) {
            ui.messageBox(QStringLiteral("Font error = ") + QString::number(FontErr));
            throw FontRefused();
        }
    }

    // A job keeps the font it was made with.
    void takeFont(const SetupInput &) override {}
    void changeFont(const LabelLook &look) override
    {
        // The set's font was taken when the set began; a refusal now is the printer's.
        const auto &[name, size, bold] = look.jobFont;
        if (const int FontErr = job().chooseFont(name, size, bold); FontErr != 0)
            throw platform::PrinterError(QStringLiteral("Font error = %1").arg(FontErr).toStdString());
    }

    // Ends the call after a refused font, the job kept.
    struct FontRefused {};

private:
    printing::PrintJob &job()
    {
        if (!c.s.PrtJob)
            throw platform::PrinterError("no print job");
        return *c.s.PrtJob;
    }
    void noJob()
    {
        ui.messageBox(QStringLiteral("create print job error"));
        throw platform::PrinterError("create print job error");
    }

    LoopContext &c;
    printing::ComponentPrinter &obj;
    common::UiServices &ui;
};

} // namespace

std::shared_ptr<const LabelLook> lookOf(const SetupInput &in, int justCode, const RunState &s, const BatchSetup &b)
{
    auto l = std::make_shared<LabelLook>();
    l->in = in;
    l->justCode = justCode;
    l->TopPos = s.TopPos;
    l->linsize = s.linsize;
    l->CpiFont = b.CpiFont;
    l->Pitch = b.Pitch;
    l->jobFont = jobFontOf(b);
    return l;
}

void printJobLine(printing::PrintJob &job, const QString &text, qint64 x, qint64 y, bool underOn,
                  const std::function<double(const QString &)> &widthOf)
{
    const auto piece = [&](qsizetype from, qsizetype length, bool underlined) {
        const qint64 at = from == 0 ? x : x + static_cast<qint64>(std::floor(widthOf(text.left(from))));
        job.setCurrentY(y);
        job.setCurrentX(at);
        job.setUnderline(underlined);
        job.printText(text.mid(from, length));
    };
    if (!underOn || printing::nextUnderlined(text) < 0) {
        job.setCurrentY(y);
        job.setCurrentX(x);
        job.printText(text);
        return;
    }
    qsizetype from = 0;
    for (qsizetype rel = printing::nextUnderlined(text); rel >= 0; rel = printing::nextUnderlined(text.mid(from))) {
        const qsizetype m = from + rel;
        if (m > from)
            piece(from, m - from, false);
        piece(m, 1, true);
        from = m + 1;
    }
    job.setUnderline(false);
    if (from < text.size())
        piece(from, text.size() - from, false);
}

void PrintLabels98(LoopContext &c, platform::PrinterObject &printer)
{
    PrinterPath path(c, printer);
    Loop(c, path).run();
}

void PrintLabelsNt(LoopContext &c, printing::ComponentPrinter &PrtObj, common::UiServices &ui)
{
    JobPath path(c, PrtObj, ui);
    try {
        Loop(c, path).run();
    } catch (const JobPath::FontRefused &) {
    }
}

} // namespace batchprint
