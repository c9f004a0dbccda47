#pragma once

#include "common/SetRecords.h"
#include "entry/LabEntLayout.h"
#include "entry/LineTools.h"
#include "platform/TextMeasure.h"
#include "sets/SerialFields.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace common {
struct AppState;
namespace db {
class Recordset;
}
} // namespace common
namespace sets {
struct MarkerDisplay;
}

namespace entry {

// What label entry decides apart from its controls: what it reads on opening, Accept's steps
// before the store, what a dialog's return word does, and what its closing leaves behind.

// What label entry takes from the settings row; the built-in values stand where it is missing.
struct LabEntSettings {
    QString MirrorChar = QStringLiteral("/");
    quint8 MirrorBlank = 0, MirrorDbl = 0;
    QString SerNumChar = QStringLiteral("$"), SerAlphaChar = QStringLiteral("!");
    bool alphaMode = true;    // the +1 at end tool advances a letter (AlphaNum false)
    bool useGraphics = false; // Edit Advanced Template is offered
};
// The built-in values stand for a missing row; an unreadable database raises PelkError.
LabEntSettings readLabEntSettings(common::AppState &st);
// The +1 at end mode back into the settings row, when there is one (AlphaNum true is numeric).
void storePlusOneMode(common::AppState &st, bool numeric);
// The serial placeholders: the first character of each setting; a blank setting gives none.
sets::SerialPlaceholders placeholdersOf(const QString &serNumChar, const QString &serAlphaChar);
// The mirror tool's settings; the double-sided mode only on a double-sided set.
MirrorSettings mirrorSettingsOf(const QString &mirrorChar, quint8 mirrorBlank, quint8 mirrorDbl, bool doubleSided);

// What the opening reads from the set header and the product row.
struct LabEntOpening {
    qint16 labLines = 0; // LabLines: both sides of a double-sided set
    qint16 across = 1;   // CurAcross
    qint16 horzRep = 0;  // CurHorzRep
    LayoutInput layout;
    QString gridFont;
    Qt::Alignment alignment;
    QString productText; // lblPrdPts
};
// rsProd may be null: the product's values are then blank.
LabEntOpening openingOf(const common::SetHeader &hdr, const common::db::Recordset *rsProd, int innerWidth,
                        int innerHeight);
// The printer font the key filter measures grid lines with.
platform::MeasureFont printerFontOf(const common::LabelEntryHandOver &handOver);

// Accept before the store: the access rule, the question for a blank marker (not asked when
// altering), and the serialisation dialog, which stores a marker with serial fields itself
// when it closes. serTypes takes the kinds of the first three serial fields.
enum class AcceptNext {
    Stop,      // refused, or the serialisation dialog stores it
    FirstLine, // the blank marker was not wanted: back to the first line
    Store,
};
AcceptNext acceptChecks(common::AppState &st, const QStringList &lines, int entryMode, qint16 notQuickSet,
                        const sets::SerialPlaceholders &placeholders, std::array<qint16, 3> &serTypes);

// What the first grid line's GotFocus does with the word a dialog left in lblReturn, after it
// has shown marker CurMrk + 1.
struct ReturnWordStep {
    QString owner;          // the dialog the word belongs to; a word whose dialog is gone counts for nothing
    bool clearWord = false; // the word is used up once the marker shows
    QString window, button; // otherwise this dialog button takes the focus
};
ReturnWordStep returnWordStep(const QString &word);

// The previous marker's lines as its preview slot shows them; blank lines for marker 1.
QStringList previousCaptions(const sets::MarkerDisplay &display, int labLines);

// What a key pressed in a grid line does.
enum class GridKey {
    Enter,  // on to the next line, or Accept from the last
    Typed,  // each character is checked before the line takes it
    PassOn, // the line's own editing: Backspace, keys that type nothing, keys with Ctrl or Alt
};
GridKey gridKeyOf(int key, const QString &text, Qt::KeyboardModifiers modifiers);

// Whether a focus change is the operator's moving to or from a control, which its focus
// handlers act on. Switching windows or opening a menu is not, nor anything a box of ours
// does while it is up; the menu bar giving the focus back counts for a grid line, not for
// the scroll bar, whose handlers would show a marker again.
enum class FocusControl { GridLine, ScrollBar };
bool focusMoveCounts(FocusControl control, Qt::FocusReason reason, bool boxUp);

// The grid line a click on the label picture puts the caret in: of the lines that can take
// it (a value), the one whose centre is nearest to y, the first of equals; -1 when none can.
int nearestLine(const std::vector<std::optional<int>> &centres, int y);

// Label entry's closing: the +1 at end mode stored (none when its opening could not read the
// settings row), the printer put back, the dialogs working on its set closed, and unless a newer
// label entry has taken the set over, the set files shut and the window that follows the kind of
// set ("S" standard, "Q" quick) shown.
void closeLabelEntry(common::AppState &st, const QString &kind, std::optional<bool> numericMode, bool superseded);

} // namespace entry
