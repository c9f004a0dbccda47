/*
 * Writes zip packages field by field around zlib's raw deflate, so a test can control each header
 * value. Each entry is either deflated here from its content or given already deflated with its
 * real CRC and size. A test may also replace the CRC and inflated size written into both headers
 * with claimed values. workbookParts builds minimal workbook parts from sheet XML, sheetRows makes
 * that XML from pipe-separated texts, and bookPackage chains both into zipPackage; blankBomb makes
 * an entry that inflates to far more than its stored bytes.
 */
#include "WorkbookFiles.h"

#include <QFile>
#include <stdexcept>
#include <zlib.h>

namespace importtest {

namespace {
void u16(QByteArray &b, std::uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
// The low half goes first, so 0x04034b50 is written as 50 4b 03 04.
void u32(QByteArray &b, std::uint32_t v)
{
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}

// Window bits -15 make deflate emit raw data with no zlib header or checksum, which is the form
// zip method 8 stores. Given keep, the caller's stream is used and left open, so successive calls
// continue one stream; with Z_SYNC_FLUSH, each call's output ends on a byte boundary and can be
// joined to the next.
QByteArray rawDeflate(const QByteArray &in, int flush = Z_FINISH, z_stream *keep = nullptr)
{
    z_stream local{};
    z_stream &z = keep ? *keep : local;
    if (!keep && deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    char buf[1 << 15];
    int rc;
    // Runs again while the 32 KiB buffer came back full, because more output may be waiting, and
    // under Z_FINISH until deflate reports the stream end.
    do {
        z.next_out = reinterpret_cast<Bytef *>(buf);
        z.avail_out = sizeof buf;
        rc = deflate(&z, flush);
        out.append(buf, qsizetype(sizeof buf - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    if (!keep)
        deflateEnd(&z);
    return out;
}
} // namespace

QByteArray zipPackage(const std::vector<ZipEntry> &entries)
{
    QByteArray file, directory;
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        QByteArray data;
        std::uint32_t crc;
        std::uint64_t size;
        // Data given as is: its CRC and size come from the entry, and content is not read.
        if (e.deflated) {
            data = *e.deflated;
            crc = e.crc;
            size = e.size;
        } else {
            data = rawDeflate(e.content);
            crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(e.content.constData()), uInt(e.content.size())));
            size = std::uint64_t(e.content.size());
        }
        const std::uint32_t claimedCrc = e.claimedCrc.value_or(crc);
        // Claimed values default to the real ones; the inflated size is capped at 0xFFFFFFFF to
        // fit its 32-bit field.
        const std::uint32_t claimedSize = e.claimedSize.value_or(std::uint32_t(std::min<std::uint64_t>(size, 0xFFFFFFFFu)));
        const std::uint32_t offset = std::uint32_t(file.size());
        // Local header: signature, version needed, flags, method 8 (deflate), a fixed time and
        // date, CRC, compressed size and inflated size. The compressed size is always the real
        // one, so only the CRC and the inflated size can be misstated.
        u32(file, 0x04034b50);
        u16(file, 20);
        u16(file, 0);
        u16(file, 8);
        u16(file, 0);
        u16(file, 0x21);
        u32(file, claimedCrc);
        u32(file, std::uint32_t(data.size()));
        u32(file, claimedSize);
        u16(file, std::uint32_t(name.size()));
        u16(file, 0);
        file += name;
        file += data;

        // The central record repeats the local fields, adds version made by, comment, disk and
        // attribute fields, and ends with the local header's offset taken before that header was
        // written.
        u32(directory, 0x02014b50);
        u16(directory, 20);
        u16(directory, 20);
        u16(directory, 0);
        u16(directory, 8);
        u16(directory, 0);
        u16(directory, 0x21);
        u32(directory, claimedCrc);
        u32(directory, std::uint32_t(data.size()));
        u32(directory, claimedSize);
        u16(directory, std::uint32_t(name.size()));
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u32(directory, 0);
        u32(directory, offset);
        directory += name;
    }
    // End record: disk numbers 0, the entry count for this disk and overall, the directory's size
    // and offset, and no comment.
    const std::uint32_t directoryOffset = std::uint32_t(file.size());
    file += directory;
    u32(file, 0x06054b50);
    u16(file, 0);
    u16(file, 0);
    u16(file, std::uint32_t(entries.size()));
    u16(file, std::uint32_t(entries.size()));
    u32(file, std::uint32_t(directory.size()));
    u32(file, directoryOffset);
    u16(file, 0);
    return file;
}

std::vector<ZipEntry> workbookParts(const std::vector<QByteArray> &sheetData, const QByteArray &sharedStrings,
                                    const QByteArray &styles)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<ZipEntry> parts;
    parts.push_back(entry("[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"));
    parts.push_back(entry("_rels/.rels", "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Type=\"" + relNs
                                        + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    QByteArray sheets, rels;
    // Sheet i + 1 gets name, id and relationship from one number, so the third sheet is Sheet3
    // with sheetId 3 and rId3.
    for (std::size_t i = 0; i < sheetData.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relNs + "/worksheet\" Target=\"worksheets/sheet" + n
              + ".xml\"/>";
        parts.push_back(entry("xl/worksheets/sheet" + n + ".xml",
                         "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetData[i]
                             + "</sheetData></worksheet>"));
    }
    if (!sharedStrings.isEmpty()) {
        // rIdS and rIdT cannot clash with the numbered worksheet ids.
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.push_back(entry("xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>"));
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + relNs + "/styles\" Target=\"styles.xml\"/>";
        parts.push_back(entry("xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + styles + "</styleSheet>"));
    }
    // workbook.xml and its relationships come last because the sheet and relationship lists are
    // complete only after the loop and the optional parts.
    parts.push_back(entry("xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + "><sheets>" + sheets
                                            + "</sheets></workbook>"));
    parts.push_back(entry("xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\"?><Relationships>" + rels + "</Relationships>"));
    return parts;
}

ZipEntry blankBomb(const QString &name, const QByteArray &prefix, std::uint64_t size)
{
    // After a flush the window is all blanks, so every further megabyte of blanks deflates to
    // the same bytes: deflate a few and repeat them instead of compressing the whole size.
    const qsizetype chunk = 1 << 20;
    const QByteArray blanks(chunk, ' ');
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The first flush holds the prefix and one megabyte. The second gives the bytes any later
    // megabyte deflates to, and a third call checks that they match before they are reused.
    QByteArray first = rawDeflate(prefix + blanks, Z_SYNC_FLUSH, &z);
    const QByteArray repeat = rawDeflate(blanks, Z_SYNC_FLUSH, &z);
    if (rawDeflate(blanks, Z_SYNC_FLUSH, &z) != repeat)
        throw std::runtime_error("deflate output does not repeat");
    const QByteArray last = rawDeflate({}, Z_FINISH, &z);
    deflateEnd(&z);
    // Whole megabytes only: a size of 3.5 MiB gives 3 chunks, so the data is first, repeat twice
    // and last, inflating to the prefix plus 3 MiB of blanks.
    const std::uint64_t chunks = size / std::uint64_t(chunk);
    ZipEntry e;
    e.name = name;
    QByteArray data = first;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(prefix.constData()), uInt(prefix.size()));
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef *>(blanks.constData()), uInt(blanks.size()));
    // crc32_combine yields the CRC of joined bytes from both CRCs and the second length, so each
    // megabyte adds to the CRC without being read again.
    crc = crc32_combine(crc, chunkCrc, chunk);
    for (std::uint64_t i = 1; i < chunks; ++i) {
        data += repeat;
        crc = crc32_combine(crc, chunkCrc, chunk);
    }
    data += last;
    e.deflated = data;
    e.crc = std::uint32_t(crc);
    e.size = std::uint64_t(prefix.size()) + chunks * std::uint64_t(chunk);
    return e;
}

QByteArray sheetRows(const QStringList &rows)
{
    QByteArray xml;
    for (int r = 0; r < rows.size(); ++r) {
        xml += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        const QStringList cells = rows[r].split(u'|');
        // A cell's column letter comes from its position, so an empty cell still uses up a column:
        // "a||c" gives A1 and C1.
        for (int c = 0; c < cells.size(); ++c) {
            if (cells[c].isEmpty())
                continue;
            QString text = cells[c];
            // & is escaped before <, since the other order would turn &lt; into &amp;lt;.
            text.replace("&", "&amp;").replace("<", "&lt;");
            xml += "<c t=\"inlineStr\" r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r + 1)
                 + "\"><is><t xml:space=\"preserve\">" + text.toUtf8() + "</t></is></c>";
        }
        xml += "</row>";
    }
    return xml;
}

QByteArray bookPackage(const std::vector<QStringList> &sheets, const QByteArray &extraRows)
{
    std::vector<QByteArray> data;
    for (const QStringList &rows : sheets)
        data.push_back(sheetRows(rows));
    if (!extraRows.isEmpty())
        data.back() += extraRows;
    return zipPackage(workbookParts(data));
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // Throws on a file that cannot be opened and on a short write.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

} // namespace importtest
