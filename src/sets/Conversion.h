#pragma once

#include <QString>

namespace common {
struct AppState;
namespace db {
class Recordset;
}
} // namespace common

namespace sets {

struct SetAsSeen;

// Record lengths of the older set layout.
constexpr int kOldHeaderLength = 192;
constexpr int kOldIndexLength = 32;
constexpr int kOldHeaderIndexRecords = kOldHeaderLength / kOldIndexLength;

// Characters of an old marker line: Int(120 / point code * label dimension / 1440), the
// dimension being the label's height for a sideways set, else its width (twips).
int oldLineCharacters(float pointSiz, int dimensionTwips);

// ConvertRecords: rewrites the older-layout set whose index file is indexPath in the current
// layout under its own names. rsProd and rsStyle are open tables of the shared database.
// A product or point code the tables lack shows its message; a file failure shows the error
// box; either way the set's files stay exactly as they were. True when converted.
// The shared set buffers and open files are not touched.
// With seen, the set must still be as seen once its lock is held (SetChangedMeanwhile, nothing
// changed, otherwise), and seen then takes the converted files, still under that lock: the
// conversion is no change made by another program.
bool ConvertRecords(common::AppState &st, const QString &indexPath, common::db::Recordset &rsProd,
                    common::db::Recordset &rsStyle, SetAsSeen *seen = nullptr);

// What a window that reads sets but does not convert them says of one in the older layout.
QString olderLayoutNotice(const QString &indexPath);

} // namespace sets
