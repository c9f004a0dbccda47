/*
 * Drives a press of Import, from choosing the set to opening it in label entry. chooseExistingSet
 * and laterSetPaths take a SetAsSeen snapshot of the set's files and confirm any replacement with
 * the operator; SetWriter writes only while the files still match it, and otherwise
 * SetChangedMeanwhile leads to the question being asked again. ImportRun::press runs measure first
 * unless WidthDone is set or the type needs no measuring. When a line is too wide, measure returns
 * End::Offered with widest and proposal filled in. The markers then come from a workbook, a
 * foreign database or a text file, and the set is committed only when every marker was written.
 */
#include "import/ImportRun.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "import/ForeignDatabases.h"
#include "import/LineReader.h"
#include "import/SetWriter.h"
#include "import/WorkbookCache.h"
#include "sets/Conversion.h"
#include "sets/MarkerFile.h"
#include "sets/PointRules.h"
#include "sets/SetEntryLogic.h"
#include "sets/SetFiles.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <map>
#include <memory>

namespace import {

int proposeFontSize(const QString &programDir, const QString &fontName, const std::vector<const Worksheet *> &sheets,
                    const SpreadsheetHandOver &handOver, int labelWidth, int currentSize)
{
    // One measurer per point size, so fitFontSize can try the same size repeatedly while the
    // printer font is set up only once.
    std::map<int, std::unique_ptr<platform::PrinterTextMeasure>> sized;
    auto sizedWidth = [&](const QString &t, int size) {
        auto &m = sized[size];
        if (!m)
            m = std::make_unique<platform::PrinterTextMeasure>(programDir,
                                                               platform::MeasureFont{fontName, double(size), false, 0});
        return m->widthTwips(t);
    };
    return fitFontSize(sheets, handOver, labelWidth, currentSize, sizedWidth);
}

std::optional<common::SetHeader> headerToAppendTo(common::AppState &st, const QString &idxPath,
                                                  common::db::Recordset &rsProd, common::db::Recordset &rsStyle,
                                                  sets::SetAsSeen &seen)
{
    try {
        common::SetHeader h = sets::readSetHeader(idxPath);
        // Markers go after the old ones only in the current layout.
        if (common::isOlderLayout(h.SetStamp)) {
            // Conversion rewrites the files, so the header is read again; a refused conversion
            // ends the append.
            if (!sets::ConvertRecords(st, idxPath, rsProd, rsStyle, &seen))
                return std::nullopt;
            h = sets::readSetHeader(idxPath);
        }
        sets::checkSetHeader(h, idxPath);
        return h;
    } catch (const sets::SetChangedMeanwhile &) {
        // Passed on so that chooseExistingSet asks again about the files as they stand now; any
        // other error is shown and ends the append.
        throw;
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return std::nullopt;
    }
}

namespace {

sets::SetPaths firstSetPathsWith(const common::AppState &st, const QString &name,
                                 const std::optional<QString> &existingIdx, const sets::MarkerFileOf &marker)
{
    return {marker.indexPath,
            marker.orNew(existingIdx ? sets::markerPathFor(*existingIdx)
                                     : common::paths::join(st.CfgDataDir, name + QStringLiteral(".M00")))};
}

// The data folder's entries for a lookup of the name, once a change of its sets cut short is
// finished; false, having said why, while another program has not finished changing one.
bool entriesForName(common::AppState &st, const QString &name, std::optional<QStringList> &listed)
{
    QStringList notices;
    try {
        listed = sets::entriesForSetName(st.CfgDataDir, name, notices, &st);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    // Notices are shown only after a listing that succeeded, separated by a blank line.
    common::ShowNotice(st, notices.join(QStringLiteral("\n\n")));
    return true;
}

} // namespace

ExistingSetChoice chooseExistingSet(common::AppState &st, const QString &name, bool overwrite,
                                    common::db::Recordset &rsProd, common::db::Recordset &rsStyle)
{
    using Outcome = ExistingSetChoice::Outcome;
    ExistingSetChoice out;
    // The separator is added before the folder is joined with file names below.
    st.CfgDataDir = common::paths::withTrailingSep(st.CfgDataDir);
    std::optional<QStringList> listed;
    if (!entriesForName(st, name, listed)) {
        out.outcome = Outcome::Failed;
        return out;
    }
    // Without a listing the pointer is null, and existingVersion lists the folder itself.
    const QStringList *names = listed ? &*listed : nullptr;
    const std::optional<QString> idx = existingVersion(st.CfgDataDir, name, QStringLiteral("00"), names);
    const sets::MarkerFileOf marker =
        sets::markerFileOf(idx ? *idx : common::paths::join(st.CfgDataDir, name + QStringLiteral(".I00")), names);
    try {
        // The files as they stand when asked about: the press writes only while they still do.
        out.seen = sets::seeSet(firstSetPathsWith(st, name, idx, marker));
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        out.outcome = Outcome::Failed;
        return out;
    }
    if (!idx) {
        // A new set replaces a marker file standing without an index only when the operator says so.
        if (marker.refused()) {
            st.ui.messageBox(marker.missingText({}));
            out.outcome = Outcome::Failed;
        } else if (marker.found()) {
            out.confirmed = sets::askAboutExistingSet(st, 294, marker.path);
            if (!out.confirmed)
                out.outcome = Outcome::Declined;
        }
        return out;
    }
    // Markers go only into a set with its own marker file: an append without one would give the
    // old markers the new lines, and a set whose file is in question is refused by every command.
    if (marker.refused() || (!overwrite && !marker.found())) {
        st.ui.messageBox(marker.missingText(common::LangMsg(st, 91) + QLatin1Char(' ') +
                                            QFileInfo(sets::markerPathFor(*idx)).fileName()));
        out.outcome = Outcome::Failed;
        return out;
    }
    // Message 294 asks about overwriting and 595 about appending.
    if (!sets::askAboutExistingSet(st, overwrite ? 294 : 595)) {
        out.outcome = Outcome::Declined;
        return out;
    }
    if (!overwrite) {
        std::optional<common::SetHeader> stored;
        try {
            stored = headerToAppendTo(st, *idx, rsProd, rsStyle, out.seen);
        } catch (const sets::SetChangedMeanwhile &e) {
            // Asked again about what stands now, as the press does.
            st.ui.messageBox(sets::changedMeanwhileText(e));
            // Each change found while reading the header starts the whole choice again, listing
            // included.
            return chooseExistingSet(st, name, overwrite, rsProd, rsStyle);
        }
        if (!stored) {
            out.outcome = Outcome::Failed;
            return out;
        }
        out.stored = *stored;
    }
    out.outcome = overwrite ? Outcome::Overwrite : Outcome::Append;
    out.idxPath = idx;
    out.confirmed = true;
    return out;
}

bool laterSetPaths(common::AppState &st, sets::SetAsSeen &seen, const QString &name, const QString &version)
{
    std::optional<QStringList> listed;
    if (!entriesForName(st, name, listed))
        return false;
    const QStringList *names = listed ? &*listed : nullptr;
    const std::optional<QString> idx = existingVersion(st.CfgDataDir, name, version, names);
    sets::SetPaths files;
    // Later versions are named with lower-case ".i" and ".m" plus the version, such as ".i01"; the
    // first set uses ".I00" and ".M00".
    files.IdxPath = idx ? *idx : common::paths::join(st.CfgDataDir, name + QStringLiteral(".i") + version);
    const sets::MarkerFileOf marker = sets::markerFileOf(files.IdxPath, names);
    // A refused set is named by its index all the same.
    seen = {files};
    if (marker.refused()) {
        st.ui.messageBox(marker.missingText({}));
        return false;
    }
    files.MrkPath = marker.orNew(common::paths::join(st.CfgDataDir, name + QStringLiteral(".m") + version));
    try {
        seen = sets::seeSet(files);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    // The question is asked only when an index or a marker file is known; when neither is, the
    // version is new and goes ahead.
    const QString replaced = idx ? *idx : marker.path;
    return replaced.isEmpty() || sets::askAboutExistingSet(st, 294, replaced);
}

sets::SetPaths firstSetPaths(const common::AppState &st, const QString &name, const std::optional<QString> &existingIdx)
{
    return firstSetPathsWith(
        st, name, existingIdx,
        sets::markerFileOf(existingIdx ? *existingIdx : common::paths::join(st.CfgDataDir, name + QStringLiteral(".I00"))));
}

void openImportedSet(common::AppState &st, const sets::SetPaths &files, const QString &name,
                     const common::SetHeader &h, common::db::Recordset &rsProd, common::db::Recordset &rsStyle)
{
    // Label entry keeps the set it has open until this one is open.
    try {
        // On failure nothing in st changes, and label entry keeps its open set.
        sets::openSetFiles(st, files);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    // The current set state is set only once its files are open.
    st.CurSetName = name;
    st.SetHdr = h;
    st.LabLines = sets::labLinesFor(h);
    st.LineWdth = common::kLineWidth;
    common::LabelEntryHandOver handOver;
    handOver.Kind = QStringLiteral("I");
    handOver.ConstantCaptions = sets::constantCaptions({h.SetCon1, h.SetCon2, h.SetCon3, h.SetCon4});
    handOver.FontName = common::rtrimmed(h.SetFont);
    handOver.FontSize = h.SetPoint;
    rsProd.setIndex(QStringLiteral("ProdIdx"));
    // Positions the product and style rows that label entry reads through the handed-over
    // pointers.
    rsProd.Seek(QStringLiteral("="), static_cast<int>(h.SetProd));
    sets::getstyle(rsStyle, sets::singleText(h.SetPoint));
    handOver.rsProd = &rsProd;
    handOver.rsStyle = &rsStyle;
    // Without label entry the files just opened are closed again.
    if (st.OpenLabelEntry)
        st.OpenLabelEntry(handOver);
    else
        sets::closeSetFiles(st);
}

bool writeImportedSet(const sets::SetAsSeen &seen, const common::SetHeader &header, bool append,
                      const ImportSource &source, const LineFit &fit, const Progress &progress)
{
    // The writer gets the snapshot so that it writes only while the files still match it.
    SetWriter writer(seen.files.IdxPath, seen.files.MrkPath, header, append, &seen);
    bool complete = false;
    // Workbooks are read from their sheets, set layouts through setMarkers, and every other type
    // line by line from the file.
    if (source.type == kWorkbook) {
        complete = ExcelImport(*source.sheets, *source.workbook, fit, writer, progress);
    } else if (source.setMarkers) {
        complete = source.setMarkers(writer, progress);
    } else {
        LineReader reader(source.path);
        reader.setProgress(source.lineEvents);
        complete = readText(source.layout, reader, writer, fit, progress);
    }
    // Only a complete run commits; a run stopped by progress or an exception leaves the commit
    // undone.
    if (complete)
        writer.commit();
    return complete;
}

ImportRun::End ImportRun::press(const sets::SetAsSeen &seen, const platform::MeasureFont &font, int labelWidth,
                                const TextLayout &layout, bool append)
{
    // Its writer would take the lock label entry holds.
    if (sets::refuseSetOpenInLabelEntry(st, seen.files.IdxPath))
        return End::Stopped;
    const platform::PrinterTextMeasure measure(st.AppDir, font);
    const WidthFn width = [&measure](const QString &t) { return measure.widthTwips(t); };
    // One reading of a workbook serves this press's measuring pass and its markers.
    std::shared_ptr<SpreadsheetReader> book;
    std::vector<const Worksheet *> sheets;
    // readWorkbook fills sheets through readSheets; book keeps the reading alive until the end of
    // the press.
    if (m_req.type == kWorkbook &&
        !readWorkbook(st, *m_req.workbook.books, [&] { book = m_screen.readSheets(sheets); },
                      [this](const QString &text) { st.ui.messageBox(text); }))
        return End::Stopped;
    bool allFit = false;
    // measure returning no value means every line fits: nothing is cut, and allFit lets the writer
    // skip fitting.
    if (WidthDone == 0 && m_req.type != kOtherComma && !isSetLayout(m_req.type)) {
        if (const std::optional<End> end = this->measure(font, width, labelWidth, layout, sheets))
            return *end;
        cutLeft = false;
        TrunChoice = 6;
        allFit = true;
    } else if (m_req.type == kOtherComma || isSetLayout(m_req.type)) {
        // Comma files and set layouts are never measured and take choice 6.
        TrunChoice = 6;
    }
    // Reset so that the next press measures again unless WidthDone is set anew.
    WidthDone = 0;
    TrunSide = TrunChoice;
    m_screen.showWriting(true);

    LineFit fit;
    fit.width = width;
    fit.labelWidth = labelWidth;
    fit.cutLeft = cutLeft;
    // TrunSide 7 sets keepEnd; any other value does not.
    fit.keepEnd = TrunSide == 7;
    fit.allFit = allFit;
    bool complete = false, changed = false;
    try {
        const common::SetHeader h = m_screen.header(static_cast<float>(font.points));
        // A line far longer than any marker takes its time to pass over.
        ImportSource source{m_req.type, m_req.path, layout, &sheets, &m_req.workbook, {}, m_screen.readProgress(false)};
        if (isSetLayout(m_req.type))
            source.setMarkers = [this](MarkerWriter &out, const Progress &p) { return m_screen.writeSetMarkers(out, p); };
        // written is set only for a complete run; every other run ends as Unwritten or
        // ChangedMeanwhile.
        if (writeImportedSet(seen, h, append, source, fit, m_screen.writeProgress())) {
            written = h;
            complete = true;
        }
    } catch (const sets::SetChangedMeanwhile &e) {
        st.ui.messageBox(sets::changedMeanwhileText(e));
        changed = true;
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    } catch (const IllegalImportFile &) {
        // A foreign database whose numbers do not fit its files shows message 311.
        st.ui.messageBox(common::LangMsg(st, 311));
    } catch (const std::bad_alloc &) {
        common::ShowErrorBox(st, common::PelkError(common::ErrOutOfMemory));
    } catch (const ReadCancelled &) {
        // Cancel during a long line: the set stays as it was, as at any other marker.
    }
    // The workbook is released and the writing display hidden after every outcome, because all
    // exceptions listed here are caught.
    book.reset();
    m_screen.showWriting(false);
    return complete ? End::Written : changed ? End::ChangedMeanwhile : End::Unwritten;
}

std::optional<ImportRun::End> ImportRun::measure(const platform::MeasureFont &font, const WidthFn &width,
                                                 int labelWidth, const TextLayout &layout,
                                                 const std::vector<const Worksheet *> &sheets)
{
    // Both are cleared at each pass, so an offer never shows the figures of an earlier press.
    widest = 0;
    proposal = 0;
    try {
        common::BusyPointer busy;
        if (m_req.type == kWorkbook) {
            widest = measureCells(sheets, m_req.workbook, width).widest;
        } else {
            // A long pass shows how far it got and stops at Cancel, as the writing does.
            m_screen.showMeasuring(true);
            // The measuring display is hidden on every exit from this block, including a cancel or
            // an error thrown while reading.
            const auto passEnds = qScopeGuard([this] { m_screen.showMeasuring(false); });
            LineReader reader(m_req.path);
            reader.setProgress(m_screen.readProgress(true));
            widest = measureText(layout, reader, width);
        }
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return End::Stopped;
    } catch (const ReadCancelled &) {
        return End::Cancelled;
    } catch (const std::bad_alloc &) {
        common::ShowErrorBox(st, common::PelkError(common::ErrOutOfMemory));
        return End::Stopped;
    }
    // No value means the widest line fits within the label width.
    if (widest <= labelWidth)
        return std::nullopt;
    // A fixed-pitch code's width comes from its pitch: no point size to propose.
    if (m_req.type == kWorkbook && font.pitch == 0) {
        common::BusyPointer busy;
        proposal = proposeFontSize(st.AppDir, font.name, sheets, m_req.workbook, labelWidth,
                                   sets::toWholeNumber(static_cast<float>(font.points)));
        // A proposal below 5, for example 4, means that no usable size fits the widest cell.
        if (proposal < 5) {
            st.ui.messageBox(QStringLiteral(
                "There is at least one cell in your file that exceeds the amount of text that will fit on "
                "this label in any point size. Please check your file or select another label."));
            return End::Stopped;
        }
    }
    // Offered hands widest and proposal to the width prompt; the caller decides whether a later
    // press cuts or resizes.
    return End::Offered;
}

} // namespace import
