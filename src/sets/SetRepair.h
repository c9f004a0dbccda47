#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace common {
struct AppState;
class RecordFile;
class WorkWindows;
} // namespace common

namespace sets {

// Markers, from the first, whose index record and lines can all be read (dead entries
// count without their lines); the first unreadable one and all after it are not counted.
qint32 CountRepairRecords(common::RecordFile &index, common::RecordFile &markers, int linesPerMarker);

// RepairSetFiles: rebuilds a set from its readable markers, dead entries dropped, lines
// copied compactly, the header and every kept record's copies, serial groups and flags as
// they were. The set's files stay as they were until the new ones are complete. Returns
// true when the set was repaired; failures are reported.
// progress hears, every few thousand markers, how many of all were walked; it cancels the
// repair by returning false (then nothing is changed and the result is false).
using RepairProgress = std::function<bool(qint64 done, qint64 total)>;
bool RepairSetFiles(common::AppState &st, const QString &indexPath, const QString &markerPath,
                    const RepairProgress &progress = {});

// RepairFileDialog: asks for set index files until the operator cancels and repairs each
// one confirmed. A set of the older layout is converted first; one that cannot be is left
// alone. The set open in label entry is refused.
void RepairFileDialog(common::AppState &st);

// Runs RepairFileDialog when the main window's Repair command shows it, then goes; it is
// never on screen itself.
class RepairRunner : public QWidget {
    Q_OBJECT
public:
    explicit RepairRunner(common::AppState &st) : st(st) {}
    void setVisible(bool visible) override;

private:
    common::AppState &st;
    bool m_running = false;
};

} // namespace sets
