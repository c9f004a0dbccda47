#pragma once

#include "import/LineReader.h"
#include "import/TextLayouts.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace import {

class MarkerWriter;

// What the Xmt pre-scan found: the sets with their measures, or why the file gives none.
struct XmtScan {
    enum class Result { Sets, Refused, Empty };
    Result result = Result::Empty;
    // Refused: the first character of the offending line (a blank for an empty line) and its
    // number.
    QChar badCode;
    qint64 badLine = 0;
    // Per set, from index 1 (index 0 collects lines before the first header): the most "6"
    // lines of one row and the longest text.
    QList<int> rowLines{0}, longest{0};
    int setCount() const { return static_cast<int>(rowLines.size()) - 1; }
};

// Counts and measures the sets of an Xmt file and checks its line codes (line 1 excepted).
XmtScan XmtPreScan(LineReader &reader);

// The facts of a set, from its header line.
struct XmtSetFacts {
    QString name;    // columns 2 to 21, fewer when the line is shorter
    int cpi = 0;
    int across = 1;  // markers side by side
    int lines = 0;   // lines per marker
    bool dbl = false;
    int longest = 0;
};
XmtSetFacts DsplXmt(const QString &header, const XmtScan &scan, int setNo);

// Markers side by side by the set name's "NR1", "NO1" or "-S".
int xmtAcross(const QString &name);

// An Xmt file open for the run, read on from one set to the next.
class XmtFile {
public:
    // The file positioned after its first header line; none when there is none.
    explicit XmtFile(const QString &path);
    explicit XmtFile(const QByteArray &bytes);
    bool findFirstSet();
    // The line that ended the last read: the next set's header, or the end line.
    const QString &ImpLine() const { return m_line; }
    bool ended() const { return m_ended; }
    bool atNextSet() const { return !m_ended && m_line.startsWith(QLatin1Char('8')); }

    // Writes the markers of the set whose header was read last: rows of `across` markers of
    // out.labLines() lines each. A row's text lines beyond those markers' lines are dropped.
    // False when progress stopped it.
    bool XmtImport(int across, MarkerWriter &out, const Progress &progress);

private:
    bool nextLine();

    std::unique_ptr<LineReader> m_reader;
    QString m_line;
    bool m_ended = false;
};

// The product remembered per set name while one multi-set file is imported; names compare
// as their 20 characters exactly, so a name shorter than 20 characters never matches.
class XmtProducts {
public:
    std::optional<qint16> find(const QString &name) const;
    // A name already remembered keeps its first product.
    void remember(const QString &name, qint16 product);
    void clear() { m_names.clear(); }

private:
    QList<std::pair<QString, qint16>> m_names;
};

} // namespace import
