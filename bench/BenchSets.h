#pragma once

#include "common/AppState.h"
#include "common/UiServices.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdio>

namespace bench {

// Boxes in a benchmark: questions are answered Yes, anything else is a failed run.
class BenchUi : public common::UiServices {
public:
    using UiServices::messageBox;
    int messageBox(const common::MessageBoxSpec &request) override;
    void beep() override {}
    QString openFileDialog(const common::FileDialogSpec &) override { return {}; }
    QString printerSetupDialog(const QString &) override { return {}; }
    void showHelp(const QString &, int) override {}
};

// A scratch data folder with a generated set of `markers` markers of `lines` lines each,
// texts as operators type them (cable and terminal numbers), every line padded to its width.
// The texts are those of markers firstText on, so that sets can split one run of texts.
class GeneratedSet {
public:
    // Restorable keeps a copy of both files in memory for restore() and restoreWhole().
    enum class Copy { Restorable, None };
    GeneratedSet(int markers, int lines, Copy copy = Copy::Restorable, int firstText = 1);

    QString folder() const { return m_dir.path(); }
    QString idxPath() const { return m_idx; }
    QString mrkPath() const { return m_mrk; }
    int lines() const { return m_lines; }

    // Puts the set back as generated (outside the timed part of a benchmark): the whole index,
    // and the marker file's length and first records (where inserts append and deletes of the
    // first marker write).
    void restore();
    // Puts both files back whole, byte for byte as generated: for a benchmark that rewrites the
    // whole set (outside its timed part).
    void restoreWhole() const;

    // The program state of label entry holding the set open.
    void openInto(common::AppState &st) const;

private:
    QTemporaryDir m_dir;
    QString m_idx, m_mrk;
    int m_lines;
    QByteArray m_idxBytes, m_mrkBytes;
};

// The set the benchmarks share: 100,000 markers of 3 lines, generated on first use.
constexpr int kStandardMarkers = 100000;
constexpr int kStandardLines = 3;
GeneratedSet &standardSet();

// The program state of label entry holding the set of idxPath open.
void openSetInto(common::AppState &st, const QString &idxPath, int lines);

// A stdio stream on path, or the end of the run.
std::FILE *openOrDie(const QString &path, const char *mode);

// A marker's lines as label entry types them.
QStringList markerText(int marker, int lines);

} // namespace bench
