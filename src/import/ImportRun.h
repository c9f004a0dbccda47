#pragma once

// The import dialog's steps without the window: the question about an existing set, the
// press of Import (measuring pass, font size proposed for a workbook too wide for the label,
// writing of the set) and the opening of the imported set in label entry.

#include "common/SetRecords.h"
#include "import/ImportRules.h"
#include "import/SpreadsheetImport.h"
#include "import/TextLayouts.h"
#include "platform/TextMeasure.h"
#include "sets/SetFiles.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace common {
struct AppState;
namespace db {
class Recordset;
}
} // namespace common

namespace import {

// The font fit of a workbook measured in the named font at each size tried.
int proposeFontSize(const QString &programDir, const QString &fontName, const std::vector<const Worksheet *> &sheets,
                    const SpreadsheetHandOver &handOver, int labelWidth, int currentSize);

// The header of the set the markers go after, brought to the current layout first; none when
// the operator declined that or the set cannot be read, having said so. The conversion writes
// only a set still as seen (else SetChangedMeanwhile, unsaid), and seen then takes its files.
std::optional<common::SetHeader> headerToAppendTo(common::AppState &st, const QString &idxPath,
                                                  common::db::Recordset &rsProd, common::db::Recordset &rsStyle,
                                                  sets::SetAsSeen &seen);

// What the question about an existing version 00 of a set decided.
struct ExistingSetChoice {
    enum class Outcome { NewSet, Overwrite, Append, Declined, Failed };
    Outcome outcome = Outcome::NewSet;
    // The set's index file, when the set is replaced or appended to.
    std::optional<QString> idxPath;
    // The files the import writes (firstSetPaths) as they stood when asked about.
    sets::SetAsSeen seen;
    // The operator said Yes to replacing or appending to files of the name: the import goes on.
    bool confirmed = false;
    // Append: the set's header, in the current layout.
    common::SetHeader stored;
};
// overwrite: an existing set is replaced rather than appended to. A change of a set of the name
// cut short is finished before the name is looked up (sets::entriesForSetName); Failed, having
// said so, while another program has not finished changing one.
ExistingSetChoice chooseExistingSet(common::AppState &st, const QString &name, bool overwrite,
                                    common::db::Recordset &rsProd, common::db::Recordset &rsStyle);

// The files of a later set of a multi-set file, of this version, as they stand when asked about:
// the set's index of that version, chosen as the first set's is (existingVersion), or a new one,
// and the marker file it takes (sets::markerFileOf) or a new one. False when such files exist and
// the operator keeps them, asked with the name of the file replaced, or when the set's marker
// file is in question or cannot be looked at, or the set is held mid-change, having said so. The
// name is looked up as chooseExistingSet looks it up.
bool laterSetPaths(common::AppState &st, sets::SetAsSeen &seen, const QString &name, const QString &version);
// The files of the first set of an import: an existing set keeps its index file and the marker
// file it takes (sets::markerFileOf); a new one gets ".I00" and ".M00".
sets::SetPaths firstSetPaths(const common::AppState &st, const QString &name, const std::optional<QString> &existingIdx);

// Hands the set just written, named name, to label entry, on its product and point-code rows.
void openImportedSet(common::AppState &st, const sets::SetPaths &files, const QString &name,
                     const common::SetHeader &h, common::db::Recordset &rsProd, common::db::Recordset &rsStyle);

// Where the markers of a press come from.
struct ImportSource {
    int type = kStraight;
    QString path;
    TextLayout layout;
    const std::vector<const Worksheet *> *sheets = nullptr;
    const SpreadsheetHandOver *workbook = nullptr;
    // The files that hold whole sets write their markers themselves.
    std::function<bool(MarkerWriter &, const Progress &)> setMarkers;
    // Events while a text file's long line is read; stops the read when it returns false.
    std::function<bool(qint64, qint64)> lineEvents;
};

// Writes the markers into the set seen under header, after its markers when appending. The set
// changes only when every marker was written; false when progress stopped the run. Raises what
// the readers and the set writer raise: sets::SetChangedMeanwhile, before anything is written,
// when the set is no longer as seen.
bool writeImportedSet(const sets::SetAsSeen &seen, const common::SetHeader &header, bool append,
                      const ImportSource &source, const LineFit &fit, const Progress &progress);

// What a press of Import shows on the dialog and asks of it.
class ImportScreen {
public:
    virtual ~ImportScreen() = default;
    // The workbook with its chosen sheets, read under the dialog's reading notice. Throws
    // WorkbookError.
    virtual std::shared_ptr<SpreadsheetReader> readSheets(std::vector<const Worksheet *> &sheets) = 0;
    // A text file's measuring pass, then the writing, begins (on) or ends: the dialog shows
    // that it waits, and its Cancel stops the run.
    virtual void showMeasuring(bool on) = 0;
    virtual void showWriting(bool on) = 0;
    // Lets events run now and then while the file is read; shown: the dialog shows how far.
    virtual std::function<bool(qint64 done, qint64 total)> readProgress(bool shown) = 0;
    // Lets events run now and then while markers are written, showing the marker's number.
    virtual Progress writeProgress() = 0;
    // The header as the boxes give it when the writing begins, at the press's point size.
    virtual common::SetHeader header(float point) = 0;
    // The markers of the set shown, for the files that hold whole sets.
    virtual bool writeSetMarkers(MarkerWriter &out, const Progress &progress) = 0;
};

// One press of Import after its checks passed, and the width prompt's choice between presses.
class ImportRun {
public:
    ImportRun(common::AppState &st, const ImportRequest &request, ImportScreen &screen)
        : st(st), m_req(request), m_screen(screen)
    {
    }

    enum class End {
        Stopped,   // before the writing; any message shown
        Offered,   // lines wider than the label: the width prompt is to be shown
        Cancelled, // Cancel during the measuring pass
        Unwritten, // the writing failed or was stopped; the set is as it was
        ChangedMeanwhile, // the set is no longer as seen: nothing written, and the operator told
        Written,
    };
    // Measures (unless the width prompt was answered), then writes the set seen, after its
    // markers when appending.
    End press(const sets::SetAsSeen &seen, const platform::MeasureFont &font, int labelWidth,
              const TextLayout &layout, bool append);

    // The width prompt: 0 until answered (-1), the choice (6 cut at the end, 7 at the start)
    // and the side the last run cut.
    qint16 WidthDone = 0, TrunChoice = 0, TrunSide = 0;
    bool cutLeft = false;
    // After Offered: the widest line in twips and the size proposed (0 for none).
    qint32 widest = 0;
    int proposal = 0;
    // After Written: the header written.
    common::SetHeader written;

private:
    // The measuring pass and the size proposal; the end of the press when it ends there.
    std::optional<End> measure(const platform::MeasureFont &font, const WidthFn &width, int labelWidth,
                               const TextLayout &layout, const std::vector<const Worksheet *> &sheets);

    common::AppState &st;
    const ImportRequest &m_req;
    ImportScreen &m_screen;
};

} // namespace import
