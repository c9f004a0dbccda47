/*
 * Prints a set's markers as a text listing. listSet reads the set in chunks through MarkerChunks
 * and decodes each marker's first setLines line records, trimming their right ends. It hands these
 * lines, with the summary from listingSummary, to a ListingPrinter. The printer keeps a page count
 * and a count of markers on the current page, and begin sets the font, the top position and both
 * counts before the first marker.
 */
#include "batchprint/TextListing.h"

#include "common/RecordFile.h"
#include "platform/PrinterObject.h"
#include "sets/MarkerChunks.h"

namespace batchprint {

QString listingSummary(const common::MarkerIndexRecord &rec, const QStringList &lines, const sets::SummaryWords &w)
{
    QString text;
    if (rec.MrkCopies > 1)
        text = sets::copiesText(rec.MrkCopies, w);
    // The listing knows only the built-in placeholders, whatever the settings hold.
    const QList<sets::SerialField> runs = sets::CountSerFields(lines);
    if (runs.isEmpty())
        return text;
    const auto groups = sets::serialGroups(rec);
    for (int k = 0; k < sets::kMaxSerialFields && groups[k].Lev != 0; ++k) {
        const sets::SerialGroup &g = groups[k];
        // A group beyond the runs found, or one whose run is numeric, shows From and To as
        // numbers; otherwise its run's own type decides how they read.
        const bool numeric = k >= runs.size() || runs[k].type == sets::kSerialNumeric;
        text += QStringLiteral(" - #%1(%2 %3 %4 %5 %6 %7 %8 %9)")
                    .arg(QString::number(k + 1), w.CapFrm, sets::serialValueText(g.From, numeric), w.CapTo,
                         sets::serialValueText(g.To, numeric), w.CapInc, QString::number(g.Inc), w.CapLev,
                         QString::number(g.Lev));
    }
    return text;
}

QStringList listingLines(const QString &line)
{
    if (line.size() <= kSummaryLineWidth)
        return {line};
    // For a 100-character line this gives 78 characters, then 22. The rest is not split again, so
    // a line of more than 156 characters still takes only two lines.
    return {line.left(kSummaryLineWidth), line.mid(kSummaryLineWidth)};
}

QStringList summaryLines(const QString &summary)
{
    // An empty summary adds no line, not even a blank one.
    if (summary.isEmpty())
        return {};
    return listingLines(summary);
}

bool ListingPrinter::setUpLetter()
{
    m_p.setWidth(kLetterWidth);
    m_p.setHeight(kLetterHeight);
    m_p.setOrientation(1);
    // The settings are read back, since a driver may not take them; any mismatch reports failure.
    return m_p.width() == kLetterWidth && m_p.height() == kLetterHeight && m_p.orientation() == 1;
}

void ListingPrinter::begin()
{
    m_p.setFontName(kFontName);
    m_p.setFontSize(kFontSize);
    m_p.setFontBold(false);
    m_p.setFontUnderline(false);
    m_p.CurrentY = kMargin;
    printLine(QString());
    printLine(QString());
    m_pages = 1;
    m_markersOnPage = 0;
}

void ListingPrinter::printMarker(const QStringList &lines, const QString &summary)
{
    QStringList printed;
    for (const QString &line : lines)
        printed += listingLines(line);
    printed += summaryLines(summary);
    // This is the printed lines times the height of one line of "X"; the trailing blank line is
    // not counted. For example, 5 lines at 240 twips need 1200.
    const double needed = double(m_p.textHeight(QStringLiteral("X"))) * double(printed.size());
    // A marker taller than a page goes on as it is; any other is kept on one page.
    if (m_markersOnPage > 0 && m_p.CurrentY + needed > kMargin + kPageLength) {
        m_p.newPage();
        m_p.CurrentY = kMargin;
        ++m_pages;
        m_markersOnPage = 0;
    }
    for (const QString &line : printed)
        printLine(line);
    printLine(QStringLiteral(" "));
    ++m_markersOnPage;
}

void ListingPrinter::printLine(const QString &text)
{
    m_p.CurrentX = kMargin;
    m_p.print(text);
}

bool listSet(ListingPrinter &out, common::RecordFile &index, common::RecordFile &markers, int setLines, qint32 count,
             const sets::SummaryWords &words, const std::function<bool(qint32)> &afterMarker)
{
    sets::MarkerChunks chunks(index, markers, setLines, 1, count);
    QStringList lines;
    while (chunks.next()) {
        const QByteArray &records = chunks.lineRecords();
        for (qint32 i = 0; i < chunks.size(); ++i) {
            // Deleted in another program while the set was read: left out.
            if (!chunks.deleted(i)) {
                lines.clear();
                for (int j = 0; j < setLines; ++j) {
                    // Marker i's line j lies (i*setLines+j) line lengths into the chunk. With
                    // setLines 3, marker 2's first line starts at 6 lengths.
                    const qsizetype at = (qsizetype(i) * setLines + j) * common::kMarkerLineLength;
                    lines.append(common::rtrimmed(
                        common::MarkerLineRecord::decode(records.mid(at, common::kMarkerLineLength)).Text));
                }
                out.printMarker(lines, listingSummary(chunks.record(i), lines, words));
            }
            // This runs for deleted markers too, numbered from the chunk's first marker, so every
            // marker is counted.
            if (!afterMarker(chunks.firstMarker() + i))
                return false;
        }
    }
    return true;
}

} // namespace batchprint
