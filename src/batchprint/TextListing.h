#pragma once

#include "common/SetRecords.h"
#include "sets/SerialFields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace common {
class RecordFile;
}
namespace platform {
class PrinterObject;
}

namespace batchprint {

// The listing's summary line of a marker: "3 Copies" when it has more than one copy, then
// " - #k(Frm: f To: t Inc: i Lev: l)" for serial groups 1, 2 and 3 up to the first whose
// level is 0, when its lines hold a run of "$" or "!". A group numbered beyond the runs found
// shows its values as numbers.
QString listingSummary(const common::MarkerIndexRecord &rec, const QStringList &lines, const sets::SummaryWords &w);

// A summary longer than 78 characters takes two printed lines: its first 78, then the rest.
// A stored line is split the same way, so that no text runs off the paper.
constexpr int kSummaryLineWidth = 78;
QStringList summaryLines(const QString &summary);
QStringList listingLines(const QString &line);

// Prints the listing on Letter paper in a monospace font, marker after marker. Positions are
// the printer's twips from the page's corner; the text keeps to the printable area an office
// printer has, a quarter inch in from each edge. A marker that would cross the bottom of
// that area starts a new page.
class ListingPrinter {
public:
    static constexpr int kLetterWidth = 12240;
    static constexpr int kLetterHeight = 15840;
    static constexpr int kMargin = 360;
    static constexpr int kPageLength = kLetterHeight - 2 * kMargin; // 15120
    static inline const QString kFontName = QStringLiteral("Courier New");
    static constexpr double kFontSize = 12; // ten characters an inch: 80 columns across

    explicit ListingPrinter(platform::PrinterObject &printer) : m_p(printer) {}

    // Letter paper, portrait. False when the printer does not take it.
    bool setUpLetter();
    // The font, then two empty lines at the top of the first page.
    void begin();
    // The marker's lines, its summary when there is one, and one blank line; a long line
    // goes on over the next.
    void printMarker(const QStringList &lines, const QString &summary);

    int pages() const { return m_pages; }

private:
    void printLine(const QString &text);

    platform::PrinterObject &m_p;
    int m_pages = 1;
    int m_markersOnPage = 0;
};

// Lists markers 1 to count of a set from its open index and marker files: for each, its first setLines lines (side one of a
// double-sided set) and its summary. afterMarker(k) runs after marker k and returns false to
// stop. True when every marker was listed. File faults raise PelkError; printer faults
// PrinterError.
bool listSet(ListingPrinter &out, common::RecordFile &index, common::RecordFile &markers, int setLines, qint32 count,
             const sets::SummaryWords &words, const std::function<bool(qint32)> &afterMarker);

} // namespace batchprint
