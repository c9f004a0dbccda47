/*
 * Stands in for the label design program's mail merge in tests. startMerge reads the CSV it is
 * given, records the merge with its header and data rows, and returns a FakeBatch. The batch
 * raises the owner's running count while it is live. It ends on its first poll unless the owner's
 * output is Hang, and when output is Pages it first writes an empty PDF with one page per record.
 * Stopping, directly or through the destructor, counts only for a batch that had not ended.
 */
#include "support/FakeLabelDesign.h"

#include <QFile>

namespace testing_support {

// Handles quoted fields with doubled quotes and ends a row on CR, LF or CRLF. For example,
// a,"b""c" then CRLF then d gives [[a, b"c], [d]].
QList<QStringList> parseCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row.append(std::exchange(field, QString()));
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row.append(std::exchange(field, QString()));
            rows.append(std::exchange(row, QStringList()));
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // any stays false after a line end, so text ending in a newline adds no extra row, and empty
    // text gives no rows.
    if (any || !field.isEmpty())
        rows.append(row << field);
    return rows;
}

QByteArray emptyPdf(int pages, double width, double height)
{
    // Objects are numbered from 1 in the order written: 1 is the catalog, 2 the page tree, and 3
    // onward the pages, which is why each kid is 3 + p.
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray &body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray kids;
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(3 + p) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    const QByteArray box = "[0 0 " + QByteArray::number(width) + " " + QByteArray::number(height) + "]";
    for (int p = 0; p < pages; ++p)
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " >>");
    const qsizetype xref = pdf.size();
    // The cross-reference table lists the free entry 0 and then each object's byte offset as ten
    // digits. For example, 2 pages make 4 objects and the header 0 5.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

namespace {

class FakeBatch final : public printing::MergeBatch {
public:
    FakeBatch(FakeLabelDesign &owner, FakeLabelDesign::Merge merge) : m_owner(owner), m_merge(std::move(merge))
    {
        ++m_owner.running;
    }
    ~FakeBatch() override { stop(); }

    bool finished() override
    {
        // onPoll runs on every poll, including polls after the batch has ended.
        if (m_owner.onPoll)
            m_owner.onPoll();
        if (m_ended)
            return true;
        // A hanging batch stays live until it is stopped or destroyed.
        if (m_owner.output == FakeLabelDesign::Output::Hang)
            return false;
        if (m_owner.output == FakeLabelDesign::Output::Pages) {
            QFile out(m_merge.pdfPath);
            // If the PDF cannot be opened, nothing is written, but the batch still ends.
            if (out.open(QIODevice::WriteOnly))
                out.write(emptyPdf(static_cast<int>(m_merge.records.size())));
        }
        end();
        return true;
    }
    bool exitedCleanly() const override { return true; }
    QString errorText() const override { return {}; }
    void stop() override
    {
        // The m_ended guard means running drops exactly once per batch, and a stop that comes
        // after a finished poll is not counted.
        if (m_ended)
            return;
        ++m_owner.stopped;
        end();
    }

private:
    void end()
    {
        m_ended = true;
        --m_owner.running;
    }

    FakeLabelDesign &m_owner;
    FakeLabelDesign::Merge m_merge;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<printing::MergeBatch> FakeLabelDesign::startMerge(const QString &templatePath, const QString &csvPath,
                                                                  const QString &pdfPath)
{
    // A CSV that cannot be opened leaves header and records empty, but the merge is still
    // recorded.
    Merge m{templatePath, csvPath, pdfPath, {}, {}};
    QFile csv(csvPath);
    if (csv.open(QIODevice::ReadOnly)) {
        m.records = parseCsv(csv.readAll());
        if (!m.records.isEmpty())
            m.header = m.records.takeFirst();
    }
    merges.push_back(m);
    return std::make_unique<FakeBatch>(*this, m);
}

// Concatenates the data rows of every merge in the order they started, without their headers.
QList<QStringList> FakeLabelDesign::allRecords() const
{
    QList<QStringList> all;
    for (const Merge &m : merges)
        all += m.records;
    return all;
}

} // namespace testing_support
