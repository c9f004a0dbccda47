// A text file to import, read by the pre-scan and every text layout into markers held in
// memory. Whatever the file, a read ends, every stored line fits the label and its record,
// blank records fill each marker, and the measuring pass finds the widest line the reader
// keeps whole.
#include "FuzzSupport.h"

#include "import/LineReader.h"
#include "import/SetWriter.h"
#include "import/TextLayouts.h"

namespace {

// Fixed pitch: 144 twips a character (10 per inch); a tab is wider, to make widths uneven.
int width(const QString &t)
{
    int w = 0;
    for (QChar c : t)
        w += c == QLatin1Char('\t') ? 500 : 144;
    return w;
}

void check(const import::TextLayout &layout, const QByteArray &file, int labelWidth, bool cutLeft)
{
    import::LineReader measureReader(file);
    const qint32 widest = import::measureText(layout, measureReader, width);

    import::LineFit fit;
    fit.width = width;
    fit.labelWidth = labelWidth;
    fit.cutLeft = cutLeft;
    import::LineReader reader(file);
    import::MemoryWriter out(layout.lines);
    qint64 calls = 0;
    if (!import::readText(layout, reader, out, fit, [&calls](qint64) { return ++calls < 100000; }))
        return;

    qint32 stored = 0;
    for (const auto &m : out.markers) {
        if (m.records.size() < layout.lines)
            fuzz::fail("a marker has fewer records than the set's lines");
        if (layout.type == import::kDelimited && m.copies < 1)
            fuzz::fail("a delimited marker without copies");
        for (const QString &r : m.records) {
            if (r.size() > 122)
                fuzz::fail("a stored line is longer than its record");
            if (r.contains(QLatin1Char('\r')) || r.contains(QLatin1Char('\n')))
                fuzz::fail("a line end inside a stored line");
            if (layout.type != import::kOtherComma) {
                if (!r.isEmpty() && (r.front() == QLatin1Char(' ') || r.back() == QLatin1Char(' ')))
                    fuzz::fail("a stored line keeps blanks at its ends");
                if (width(r) > labelWidth)
                    fuzz::fail("a stored line is wider than the label");
            }
        }
        for (int j = 0; j < layout.lines; ++j)
            stored = std::max(stored, width(m.records.at(j)));
    }
    if (layout.type != import::kOtherComma && widest <= labelWidth && stored > widest)
        fuzz::fail("the measuring pass missed a wider stored line");
}

// A file of nothing but its byte-order mark, written once or more (U+FEFF is the same bytes in
// each encoding), holds no text and so no line.
bool onlyMarks(const QByteArray &file)
{
    for (const QByteArray &mark : {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        if (!file.startsWith(mark))
            continue;
        qsizetype at = 0;
        while (file.mid(at, mark.size()) == mark)
            at += mark.size();
        return at == file.size();
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::scratch();
    fuzz::Input in(data, size);
    const int opts = std::max(in.byte(), 0);
    const int shape = std::max(in.byte(), 0);
    const QByteArray file = in.rest().left(8192);
    const QChar delims[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    const QChar delim = delims[(opts & 3) % 3];

    import::LineReader scanReader(file);
    const import::PreScan scan = import::ReadImpFil(scanReader, delim);
    if (!file.isEmpty() && !onlyMarks(file) && scan.fields < 1)
        fuzz::fail("a file with text has no field");

    import::TextLayout layout;
    layout.lines = 1 + (shape & 7);
    layout.delim = delim;
    layout.copiesField = opts & 4;
    layout.scores = (shape >> 3) & 3;
    layout.markerFields = std::min(scan.fields, 64);
    const int labelWidth = 144 * (1 + ((opts >> 3) & 31));
    const bool cutLeft = opts & 0x80;
    for (int type : {import::kStraight, import::kColumns78, import::kOtherComma}) {
        layout.type = type;
        check(layout, file, labelWidth, cutLeft);
    }
    layout.type = import::kDelimited;
    layout.linesMode = true;
    check(layout, file, labelWidth, cutLeft);
    layout.linesMode = false;
    layout.lines = 1;
    check(layout, file, labelWidth, cutLeft);
    return 0;
}
