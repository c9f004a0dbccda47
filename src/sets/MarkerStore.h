#pragma once

#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/SerialFields.h"
#include "sets/SetRewrite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace common {
struct AppState;
} // namespace common

namespace sets {

// Entry modes of the label entry grid.
enum EntryModes : int { NewMarker = 0, AlterMarker = 1, InsertMarker = 2 };

// Doubles every "&" so that a line shows literally as a label caption.
QString EscapeAmp(const QString &w);
// Turns each "&&" back into "&", scanning from the left without overlap.
QString StringReset(const QString &w);

// What one preview slot shows.
struct PreviewSlot {
    QStringList lblLab; // the slot's lines, "&" doubled for the label
    QString lblLabNo;   // marker number, empty when the slot shows none
    QString lblLabCop;
    QString lblLabSer;
};

// What label entry shows of the open set. The window renders it after every call and copies
// what the operator types (grid lines, and the copies the copies dialog gives) back in
// before it stores.
struct MarkerDisplay {
    QStringList txtLab; // the edit grid, LabLines lines
    std::vector<PreviewSlot> previews;
    QString lblNxtLab;  // number of the marker in the grid
    QString lblNxtCop;  // its copies text and serial summary
    QString lblNcopies; // its copies as digits
    QString lblTotLab;  // "12 Markers"
    bool lblDisplaySerVisible = false;
};

// What a store asks of the window beyond the display.
struct StoreOutcome {
    bool stored = false;
    bool focusFirstLine = false;
    // The scroll bar's new maximum and value, after an append.
    std::optional<std::pair<int, int>> scroll;
};

// The Insert command's outcome: Ready and Illegal put the focus in the first grid line.
enum class InsertOutcome { NotAllowed, Illegal, TooFewMarkers, Declined, Ready, Failed };

// The marker store of label entry over the open set (files 1 and 2, the set buffers of
// AppState): stores the grid as a marker, shows markers in the grid and the preview, and
// inserts, deletes and saves. Failures show the error box and leave the set as it was.
class MarkerStore {
public:
    // slotCount: the preview slots (curAcross times the preview rows).
    MarkerStore(common::AppState &st, int curAcross, int slotCount, SerialPlaceholders ph = {});

    MarkerDisplay &display() { return m_display; }
    const MarkerDisplay &display() const { return m_display; }
    int curAcross() const { return m_curAcross; }

    // -1 while the open set is not the quick set; with a low access level it stops Insert
    // and Delete.
    qint16 NotQuickSet = 0;
    // The store-abort flag: -1 after a failed line write.
    qint16 WriteFailed = 0;

    // Writes the grid's lines at MrkIdx.MrkFirst and empties the grid once all are written.
    // A failed write: error box, WriteFailed -1, the grid keeps its text.
    void UpdteLab();

    // Stores the grid by the entry mode (new, alter, insert) and moves on.
    StoreOutcome StoreMarker(int &entryMode);

    // What ShowMarker does when marker N's record cannot be read: the marker shown stays,
    // record and number alike, or, where the markers were renumbered since it was shown, the
    // grid goes to the new marker after the last, which needs no record.
    enum class IfUnread { StayPut, ShowNewMarker };
    // Shows marker N in the grid (an empty grid for a new marker) and the markers before it
    // in the preview; sets the entry mode, corrects N = 0 to 1. The grid, the marker's
    // number, the entry mode and MrkIdx change only once N's index record and lines were read;
    // false, after the error box, when they were not. Lines outside the set show as an empty
    // grid, which a store refuses to write through.
    bool ShowMarker(qint32 &N, int &entryMode, int lines, IfUnread ifUnread = IfUnread::StayPut);

    // Copies 1 and every serial value 0; MrkFirst and the flags stay.
    void ResetIndexFields();

    // Removes the print selection from every marker.
    void ClearSelections();

    // The Edit menu's Insert, Delete and Save. Delete returns true when a marker went;
    // Save returns true only when everything written is on disk and the files are open again.
    InsertOutcome Insert(int &entryMode);
    bool Delete(int &entryMode);
    bool Save();

    // The serial detail line of the marker in a preview slot, read into a record of its
    // own (MrkIdx keeps the grid's); none for an empty slot or a marker without runs.
    std::optional<QString> ShowSerDetail(int slot);

    // The lines of marker k, trimmed, with its index record in rec. Raises PelkError.
    QStringList markerLines(qint32 k, common::MarkerIndexRecord &rec);

    enum class RebuildOutcome { Unchanged, Changed, ChangedNotOpen };
    // Rebuilds the open index file (slot 1) beside the old one with the edit (record numbers
    // count the header records); the new file replaces the old only when it is complete.
    // A failure shows the error box. Unchanged: the old index is in place and open again.
    // Changed: the new one is (though a failure after the swap may have been shown).
    // ChangedNotOpen: the new one is in place but could not be opened again.
    RebuildOutcome rebuildIndex(const IndexEdit &edit);

private:
    SummaryWords words() const;
    QByteArray gridLineRecords() const;
    bool writeGridLines(qint32 first);
    // Writes the grid's lines and rec as marker n, whose lines and record on file are given, so
    // that a crash at any step leaves the marker wholly old or wholly new. False, after the
    // error box, when it stays old.
    bool storeAlteredMarker(qint32 n, const QByteArray &oldLines, const QByteArray &oldRecord,
                            common::MarkerIndexRecord &rec);
    bool levelGate();
    qint32 numberIn(const QString &label) const;
    void showSlot(PreviewSlot &p, qint32 marker, int lines);
    static void clearSlot(PreviewSlot &p, int lines);
    // Marker N's lines with its record rec. Raises PelkError.
    QStringList linesOf(qint32 k, const common::MarkerIndexRecord &rec);
    // The lines of a marker with record rec, none when they lie outside the set. Raises
    // PelkError when the marker file cannot be read.
    std::optional<QStringList> linesIfInSet(const common::MarkerIndexRecord &rec);
    // Marker N's display into d and its record into rec; false when N's record or lines could
    // not be read. A preview slot that cannot be read shows empty. The first failure goes into
    // failure.
    bool composeMarker(qint32 N, int lines, MarkerDisplay &d, common::MarkerIndexRecord &rec,
                       std::optional<common::PelkError> &failure);

    common::AppState &st;
    int m_curAcross;
    SerialPlaceholders m_ph;
    MarkerDisplay m_display;
};

// Markers appended to a set's two open files: the lines go ahead of the index records that
// point at them, and the whole run is stored or none of it.
class MarkerAppender {
public:
    MarkerAppender(common::RecordFile &index, common::RecordFile &markers);

    // Queues a marker: its line records and its index record, whose MrkFirst is set here.
    // Returns its marker number.
    qint32 append(const QByteArray &lineRecords, common::MarkerIndexRecord &rec);
    // Writes what is queued; on a failure both files are cut back to where they were.
    void commit();

private:
    void rollbackQuietly();

    common::RecordAppender m_lines;
    common::RecordAppender m_index;
};

// The index-record count of the open index file less the header: MrkTotal's rule.
qint32 markersInOpenIndex(common::AppState &st);
// The same, or otherwise when the file cannot tell.
qint32 markersInOpenIndexOr(common::AppState &st, qint32 otherwise);

// Whether a marker's lines all lie in the open set's marker file.
bool linesInSet(common::AppState &st, const common::MarkerIndexRecord &rec);

// The box after markers from to to were deleted from the index but their lines could not be
// blanked: the operator must know they are gone, or a second try deletes the next ones.
common::PelkError linesNotCleared(qint32 from, qint32 to, const common::PelkError &e);

// Holds st.FailureShown at number for its life; 0 holds nothing.
class FailureSaid {
public:
    FailureSaid(common::AppState &st, int number);
    ~FailureSaid();
    FailureSaid(const FailureSaid &) = delete;
    FailureSaid &operator=(const FailureSaid &) = delete;

private:
    common::AppState &m_st;
    int m_before;
};

// Marker k's index record (record k + 5 of an index file open at 38 bytes).
common::MarkerIndexRecord readMarkerRecord(common::RecordFile &index, qint64 marker);

} // namespace sets
