/*
 * Reads workbook packages into Worksheets of cell texts for the import. open looks at the first
 * bytes: a zip package is opened directly, and a compound file is checked for an encrypted package
 * and otherwise converted to a package in memory by an outside converter run under resource
 * limits. openZip follows the package's relationships to the workbook, its worksheets, its shared
 * strings and its styles. sheet() then loads each worksheet on first request: it reads the shared
 * strings and date styles once and streams the sheet's XML through expat into a SheetBuilder.
 * Failures inside are raised as ReadFailure, and fail turns them into a WorkbookError naming the
 * workbook.
 */
#include "import/SpreadsheetReader.h"

#include "common/FileFaults.h"
#include "common/Paths.h"
#include "import/CellText.h"
#include "platform/Programs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <expat.h>
#include <zip.h>

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <unordered_map>

namespace import {

WorkbookError::WorkbookError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString Worksheet::cellText(int row, int column) const
{
    // Cells are held row by row: m_rowStart[row] to m_rowStart[row + 1] index that row's columns,
    // in ascending order, and the texts beside them, so a lookup is a binary search within one
    // row.
    if (row < 1 || row > m_usedRows || column < 1 || column > m_usedColumns)
        return {};
    const auto first = m_columns.begin() + m_rowStart[row];
    const auto last = m_columns.begin() + m_rowStart[row + 1];
    const auto it = std::lower_bound(first, last, std::uint16_t(column));
    // A position inside the used range with no stored text, such as an error cell, reads as empty.
    if (it == last || *it != column)
        return {};
    return m_texts[std::size_t(it - m_columns.begin())];
}

int Worksheet::lastNonBlankColumn(int width) const
{
    int last = 0;
    // Scans every stored cell, ignoring columns above width and texts that are only whitespace; 0
    // means none was found.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] <= width && m_columns[i] > last && !m_texts[i].trimmed().isEmpty())
            last = m_columns[i];
    return last;
}

// Collects a sheet's cells in any order and turns them into a Worksheet.
class SheetBuilder {
public:
    struct Cell {
        std::uint32_t row;
        std::uint16_t column;
        QString text;
    };
    // A position that holds a value, also an empty one (an error cell).
    void mark(std::uint32_t row, std::uint32_t column)
    {
        // The used range grows to cover the position even when no text is stored for it.
        m_rows = std::max(m_rows, row);
        m_cols = std::max(m_cols, column);
    }
    void add(std::uint32_t row, std::uint32_t column, QString text)
    {
        mark(row, column);
        // Empty texts extend the used range but take no room.
        if (text.isEmpty())
            return;
        // In counting mode only the number of cells is kept, so the cap can be checked without
        // holding the texts.
        if (m_countOnly)
            ++m_counted;
        else
            m_cells.push_back({row, std::uint16_t(column), std::move(text)});
    }
    std::size_t count() const { return m_countOnly ? m_counted : m_cells.size(); }
    // Room for the cells a sheet says it spans, within the cap: a hint, never a limit.
    void expect(std::uint64_t cells, std::size_t cap) { m_cells.reserve(std::size_t(std::min<std::uint64_t>(cells, cap))); }
    // The cells are counted and let go: nothing of the sheet can be built.
    void countOnly() { m_countOnly = true; }
    bool countedOnly() const { return m_countOnly; }
    // False when one position comes twice.
    bool build(Worksheet &sheet)
    {
        // The key puts rows above columns, so sorting by it orders cells row by row and left to
        // right; the sort is skipped when the cells already arrive in that order.
        auto key = [](const Cell &c) { return (std::uint64_t(c.row) << 16) | c.column; };
        if (!std::is_sorted(m_cells.begin(), m_cells.end(), [&](const Cell &a, const Cell &b) { return key(a) < key(b); }))
            std::stable_sort(m_cells.begin(), m_cells.end(), [&](const Cell &a, const Cell &b) { return key(a) < key(b); });
        // After sorting, a repeated position sits next to its twin, so one pass finds it.
        for (std::size_t i = 1; i < m_cells.size(); ++i)
            if (key(m_cells[i]) == key(m_cells[i - 1]))
                return false;
        sheet.m_usedRows = int(m_rows);
        sheet.m_usedColumns = int(m_cols);
        // Worked example: two rows holding 2 and 1 cells count [0, 0, 2, 1], and the running sum
        // gives [0, 0, 2, 3], so row 1 spans entries 0 to 2 and row 2 spans 2 to 3.
        sheet.m_rowStart.assign(m_rows + 2, 0);
        sheet.m_columns.reserve(m_cells.size());
        sheet.m_texts.reserve(m_cells.size());
        for (const Cell &c : m_cells)
            ++sheet.m_rowStart[c.row + 1];
        std::partial_sum(sheet.m_rowStart.begin(), sheet.m_rowStart.end(), sheet.m_rowStart.begin());
        for (Cell &c : m_cells) {
            sheet.m_columns.push_back(c.column);
            sheet.m_texts.push_back(std::move(c.text));
        }
        m_cells.clear();
        return true;
    }

private:
    std::vector<Cell> m_cells;
    std::uint32_t m_rows = 0;
    std::uint32_t m_cols = 0;
    bool m_countOnly = false;
    std::size_t m_counted = 0;
};

namespace {

// A reason that ends the reading of a workbook; turned into the operator's message by the
// reader, which knows the workbook's name. What a library said goes to the log only.
struct ReadFailure {
    QString reason;
    QString detail;
};

[[noreturn]] void failRead(const QString &reason) { throw ReadFailure{reason, {}}; }
[[noreturn]] void failDamaged(const QString &detail) { throw ReadFailure{QStringLiteral("it is damaged"), detail}; }

// The part name after the last '/' and any namespace prefix of an XML name.
std::string_view localName(const char *name)
{
    // The parser is created without namespace processing, so names arrive with their prefix, as in
    // "r:id", and only the part after the last colon is compared.
    std::string_view n(name);
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char *attribute(const char **atts, std::string_view wanted)
{
    // atts is expat's list of name and value pairs, ended by a null name; the first name whose
    // local part matches wins.
    for (int i = 0; atts[i]; i += 2)
        if (localName(atts[i]) == wanted)
            return atts[i + 1];
    return nullptr;
}

// The relationship id attribute, which carries a namespace prefix ("r:id").
const char *relationshipId(const char **atts)
{
    for (int i = 0; atts[i]; i += 2) {
        std::string_view n(atts[i]);
        // A prefix is required, so a plain "id" attribute is not taken.
        if (n.find(':') != std::string_view::npos && localName(atts[i]) == "id")
            return atts[i + 1];
    }
    return nullptr;
}

bool parseUnsigned(std::string_view s, std::uint32_t &v)
{
    // Rejects empty text, a leading zero (so "0" itself) and more than 9 digits, which keeps every
    // accepted value inside 32 bits.
    if (s.empty() || s.size() > 9 || s[0] == '0')
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "XFD1048576" to row and column; false for anything outside the sheet's grid.
bool parseCellReference(std::string_view ref, std::uint32_t &row, std::uint32_t &column)
{
    std::size_t i = 0;
    column = 0;
    // Letters are read up to four so that a fourth one makes the reference fail. Example: "AB12"
    // gives column 1 × 26 + 2 = 28 and row 12. Lower-case letters are not taken as column letters.
    while (i < ref.size() && i < 4 && ref[i] >= 'A' && ref[i] <= 'Z')
        column = column * 26 + std::uint32_t(ref[i++] - 'A' + 1);
    if (i == 0 || i > 3 || column > MaxColumns)
        return false;
    return parseUnsigned(ref.substr(i), row) && row >= 1 && row <= MaxRows;
}

// Excel's escapes for characters XML cannot hold: "_x000D_".
QString decodeEscapes(const std::string &utf8)
{
    QString s = QString::fromUtf8(utf8);
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An underscore, an x, four characters and an underscore are replaced by the one UTF-16
        // unit those four give as hexadecimal; when they are not hexadecimal, the underscore is
        // copied and the scan moves on by one character.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Built-in number formats that show dates (1) or only times (2).
int builtInDateKind(unsigned id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return 1;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return 2;
    return 0;
}

// A custom format code shows a date when it holds a day, month or year outside quotes,
// escapes and brackets, a time only when it holds hours or seconds without them.
int customDateKind(std::string_view code)
{
    bool date = false, time = false;
    // Quoted text is skipped whole, and the character after a backslash, underscore or asterisk is
    // skipped; an unclosed quote or bracket ends the scan with what was found so far.
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const auto end = code.find('"', i + 1);
            if (end == std::string_view::npos)
                break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const auto end = code.find(']', i + 1);
            if (end == std::string_view::npos)
                break;
            const std::string_view inside = code.substr(i + 1, end - i - 1);
            // A bracketed code starting with h, m or s counts as time; any other bracket is
            // skipped.
            if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' || inside[0] == 'M'
                                    || inside[0] == 's' || inside[0] == 'S'))
                time = true; // elapsed time
            i = end;
        } else if (c == ';') {
            break; // the first section decides
        } else {
            switch (c) {
            case 'd': case 'D': case 'y': case 'Y': case 'm': case 'M': date = true; break;
            case 'h': case 'H': case 's': case 'S': time = true; break;
            default: break;
            }
        }
    }
    // A day, month or year letter anywhere in the first section makes it a date, even with time
    // letters beside it.
    if (date)
        return 1;
    return time ? 2 : 0;
}

QString directoryOf(const QString &part)
{
    const auto slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target resolved against the folder of the part that owns it.
QString resolveTarget(const QString &ownerDir, const QString &target)
{
    // A leading slash means the package root. Example: owner "xl/" and target "../media/a.xml"
    // give "media/a.xml"; a ".." at the root is dropped.
    QString path = target.startsWith(u'/') ? target.mid(1) : ownerDir + target;
    QStringList out;
    for (const QString &piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            (out.isEmpty() ? void() : out.removeLast());
        else if (piece != QLatin1String("."))
            out << piece;
    }
    return out.join(u'/');
}

QString relsPartOf(const QString &part)
{
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    return directoryOf(part) + QLatin1String("_rels/") + part.mid(part.lastIndexOf(u'/') + 1) + QLatin1String(".rels");
}

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char **atts) = 0;
    virtual void end(std::string_view name) = 0;
    // Character data is collected only while the handler asks for it.
    bool collecting = false;
    std::string text;
};

struct Relationship {
    QString id;
    QString type;
    QString target;
};

class RelsHandler : public XmlHandler {
public:
    void start(std::string_view name, const char **atts) override
    {
        if (name != "Relationship")
            return;
        const char *id = attribute(atts, "Id");
        const char *type = attribute(atts, "Type");
        const char *target = attribute(atts, "Target");
        const char *mode = attribute(atts, "TargetMode");
        // A relationship without Id, Type or Target ends the read; external targets are left out,
        // so only parts inside the package get resolved.
        if (!id || !type || !target)
            failRead(QStringLiteral("a relationship is incomplete"));
        if (mode && std::string_view(mode) == "External")
            return;
        rels.push_back({QString::fromUtf8(id), QString::fromUtf8(type), QString::fromUtf8(target)});
    }
    void end(std::string_view) override {}
    const Relationship *ofType(std::string_view suffix) const
    {
        // The first relationship whose type ends with the suffix is returned.
        for (const Relationship &r : rels)
            if (r.type.endsWith(QLatin1String(suffix.data(), qsizetype(suffix.size()))))
                return &r;
        return nullptr;
    }
    std::vector<Relationship> rels;
};

class WorkbookHandler : public XmlHandler {
public:
    void start(std::string_view name, const char **atts) override
    {
        if (name == "sheet") {
            const char *sheetName = attribute(atts, "name");
            const char *rid = relationshipId(atts);
            if (!sheetName || !rid || !*sheetName)
                failRead(QStringLiteral("a worksheet entry is incomplete"));
            // Worksheet entries keep workbook order, each with the relationship id that later
            // leads to its part.
            sheets.push_back({QString::fromUtf8(sheetName), QString::fromUtf8(rid)});
        } else if (name == "workbookPr") {
            // date1904 is set by "1" or "true"; any other value makes it false.
            if (const char *v = attribute(atts, "date1904"))
                date1904 = std::string_view(v) == "1" || std::string_view(v) == "true";
        }
    }
    void end(std::string_view) override {}
    std::vector<std::pair<QString, QString>> sheets; // name, relationship id
    bool date1904 = false;
};

// The text of a string item (a shared string or an inline one): its <t> elements, plain or
// in rich runs, leaving out phonetic runs.
class StringItem {
public:
    void begin()
    {
        m_active = true;
        m_phonetic = 0;
        m_text.clear();
    }
    bool active() const { return m_active; }
    void start(std::string_view name, XmlHandler &h)
    {
        if (!m_active)
            return;
        // m_phonetic counts the open phonetic runs; a <t> is collected only while it is zero, and
        // the several <t> runs of one item are joined in order.
        if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && !m_phonetic) {
            h.collecting = true;
            h.text.clear();
        }
    }
    void end(std::string_view name, XmlHandler &h)
    {
        if (!m_active)
            return;
        if (name == "t" && h.collecting) {
            m_text += h.text;
            h.collecting = false;
        } else if (name == "rPh") {
            --m_phonetic;
        }
    }
    QString finish()
    {
        m_active = false;
        return decodeEscapes(m_text);
    }

private:
    bool m_active = false;
    int m_phonetic = 0;
    std::string m_text;
};

class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(std::vector<QString> &out, std::size_t cap) : m_out(out), m_cap(cap) {}
    void start(std::string_view name, const char **) override
    {
        if (name == "si")
            m_item.begin();
        else
            m_item.start(name, *this);
    }
    void end(std::string_view name) override
    {
        if (name != "si") {
            m_item.end(name, *this);
            return;
        }
        // Each finished item takes the next index, matching the shared string numbers that cells
        // use, and the count is capped.
        if (m_out.size() >= m_cap)
            failRead(QStringLiteral("the workbook has more than %1 strings").arg(m_cap));
        m_out.push_back(m_item.finish());
    }

private:
    std::vector<QString> &m_out;
    std::size_t m_cap;
    StringItem m_item;
};

class StylesHandler : public XmlHandler {
public:
    void start(std::string_view name, const char **atts) override
    {
        if (name == "numFmt") {
            const char *id = attribute(atts, "numFmtId");
            const char *code = attribute(atts, "formatCode");
            std::uint32_t n = 0;
            // Custom formats are kept by their id with their date kind; one without an id, a code
            // or a readable id is ignored.
            if (id && code && std::from_chars(id, id + std::strlen(id), n).ec == std::errc())
                custom[n] = customDateKind(code);
        } else if (name == "cellXfs") {
            m_inCellXfs = true;
        } else if (name == "xf" && m_inCellXfs) {
            const char *id = attribute(atts, "numFmtId");
            std::uint32_t n = 0;
            if (id)
                std::from_chars(id, id + std::strlen(id), n);
            xfFormats.push_back(n);
        }
    }
    void end(std::string_view name) override
    {
        if (name == "cellXfs")
            m_inCellXfs = false;
    }
    std::unordered_map<std::uint32_t, int> custom;
    std::vector<std::uint32_t> xfFormats;

private:
    bool m_inCellXfs = false;
};

} // namespace

// The zip package, opened with its consistency checks; parts are inflated in pieces and
// counted as they come, so no size written in the package is ever trusted.
class SpreadsheetReader::Zip {
public:
    ~Zip()
    {
        // zip_discard closes the archive without writing anything back.
        if (m_zip)
            zip_discard(m_zip);
    }
    void openFile(const QString &path)
    {
        int err = 0;
        // ZIP_CHECKCONS has libzip check the archive's directory for consistency when it opens.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!m_zip)
            failZip(err);
    }
    void openBytes(const QByteArray &bytes)
    {
        // The buffer source is created without ownership of the data, so m_bytes keeps the bytes
        // alive for as long as the archive is open.
        m_bytes = bytes;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *src = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        if (src) {
            m_zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
            // On success the archive owns the source; only a failed open frees it here.
            if (!m_zip)
                zip_source_free(src);
        }
        if (!m_zip) {
            const QString why = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            failDamaged(QStringLiteral("not a valid zip package (%1)").arg(why));
        }
        zip_error_fini(&error);
    }
    bool has(const QString &part) const { return locate(part) >= 0; }
    // Streams a part through `sink`; the part's and the workbook's inflated totals are capped.
    void read(const QString &part, const std::function<void(const char *, std::size_t)> &sink, const ReaderLimits &limits,
              const ReadProgress &progress)
    {
        const zip_int64_t index = locate(part);
        if (index < 0)
            failRead(QStringLiteral("the part %1 is missing").arg(part));
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            failDamaged(QStringLiteral("the part %1 cannot be opened (%2)").arg(part, QString::fromUtf8(zip_strerror(m_zip))));
        struct Closer {
            zip_file_t *f;
            ~Closer() { zip_fclose(f); }
        } closer{file};
        std::vector<char> buffer(1 << 16);
        std::int64_t partTotal = 0;
        // A part read again counts toward the workbook's total only beyond what it gave before.
        std::int64_t &counted = m_counted[index];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0)
                failDamaged(QStringLiteral("the part %1 is damaged (%2)").arg(part, QString::fromUtf8(zip_file_strerror(file))));
            if (n == 0)
                break;
            partTotal += n;
            // Example: a part that gave 5 MB on its first read adds nothing to m_total when read
            // again, until it passes 5 MB.
            if (partTotal > counted) {
                m_total += partTotal - counted;
                counted = partTotal;
            }
            // Both caps are checked before the chunk reaches the sink, so no data beyond a cap is
            // parsed.
            if (partTotal > limits.partBytes)
                failRead(QStringLiteral("the part %1 is larger than %2 MB").arg(part).arg(limits.partBytes >> 20));
            if (m_total > limits.workbookBytes)
                failRead(QStringLiteral("the workbook is larger than %1 MB").arg(limits.workbookBytes >> 20));
            // Chunks are at most 64 KiB, and progress is called once per chunk.
            sink(buffer.data(), std::size_t(n));
            if (progress)
                progress();
        }
    }

private:
    zip_int64_t locate(const QString &part) const
    {
        // Part names are matched without regard to case.
        return zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    }
    [[noreturn]] static void failZip(int err)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, err);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        failDamaged(QStringLiteral("not a valid zip package (%1)").arg(why));
    }
    zip_t *m_zip = nullptr;
    QByteArray m_bytes;
    std::int64_t m_total = 0;
    std::unordered_map<zip_int64_t, std::int64_t> m_counted;
};

namespace {

struct ExpatState {
    XmlHandler *handler;
    XML_Parser parser;
    bool doctype = false;
    const char *stopped = nullptr; // a failure raised inside a callback
    QString stoppedReason;
};

void parsePart(const std::function<void(const std::function<void(const char *, std::size_t)> &)> &feed,
               const QString &part, XmlHandler &handler)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        failRead(QStringLiteral("out of memory"));
    struct Freer {
        XML_Parser p;
        ~Freer() { XML_ParserFree(p); }
    } freer{parser};
    // A ReadFailure raised by a handler is caught inside the callback rather than left to unwind
    // through expat: its reason is stored and the parser stopped, and check raises it once
    // XML_Parse returns. Only the reason is kept, not the detail.
    ExpatState state{&handler, parser, false, nullptr, {}};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void *data, const XML_Char *name, const XML_Char **atts) {
            auto *s = static_cast<ExpatState *>(data);
            try {
                s->handler->start(localName(name), atts);
            } catch (const ReadFailure &f) {
                s->stoppedReason = f.reason;
                XML_StopParser(s->parser, XML_FALSE);
            }
        },
        [](void *data, const XML_Char *name) {
            auto *s = static_cast<ExpatState *>(data);
            try {
                s->handler->end(localName(name));
            } catch (const ReadFailure &f) {
                s->stoppedReason = f.reason;
                XML_StopParser(s->parser, XML_FALSE);
            }
        });
    XML_SetCharacterDataHandler(parser, [](void *data, const XML_Char *s, int len) {
        auto *st = static_cast<ExpatState *>(data);
        if (st->handler->collecting) {
            // Text is capped per collected element: once a text's bytes would exceed MaxCellBytes,
            // the parse stops.
            if (st->handler->text.size() + std::size_t(len) > MaxCellBytes) {
                st->stoppedReason = QStringLiteral("a text is longer than 1 MB");
                XML_StopParser(st->parser, XML_FALSE);
                return;
            }
            st->handler->text.append(s, std::size_t(len));
        }
    });
    // Documents of a package never declare a document type; one that does could define
    // entities, so the parse ends there.
    XML_SetStartDoctypeDeclHandler(parser, [](void *data, const XML_Char *, const XML_Char *, const XML_Char *, int) {
        auto *s = static_cast<ExpatState *>(data);
        s->doctype = true;
        XML_StopParser(s->parser, XML_FALSE);
    });
    auto check = [&](XML_Status status) {
        if (status == XML_STATUS_OK)
            return;
        // A document type is reported first, then a handler's reason; any other failure is
        // reported as malformed XML with expat's line and message.
        if (state.doctype)
            failRead(QStringLiteral("the part %1 declares a document type").arg(part));
        if (!state.stoppedReason.isEmpty())
            failRead(state.stoppedReason);
        failDamaged(QStringLiteral("the part %1 is not well-formed XML (line %2: %3)")
                     .arg(part)
                     .arg(XML_GetCurrentLineNumber(parser))
                     .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser)))));
    };
    // Chunks of at most 64 KiB fit XML_Parse's int length, and the final empty call lets expat
    // report a document left unfinished.
    feed([&](const char *data, std::size_t size) { check(XML_Parse(parser, data, int(size), XML_FALSE)); });
    check(XML_Parse(parser, nullptr, 0, XML_TRUE));
}

} // namespace

SpreadsheetReader::SpreadsheetReader(const QString &name, const ReaderLimits &limits) : m_name(name), m_limits(limits) {}

SpreadsheetReader::~SpreadsheetReader() = default;

QString SpreadsheetReader::notWorkbookMessage() { return QStringLiteral("This file is not a workbook the import can read"); }

QString SpreadsheetReader::converterMissingMessage(const QString &name)
{
    return QStringLiteral("The workbook %1 cannot be read: the reader for .xls workbooks is not installed on this "
                          "computer. Please install the package gnumeric and try again.")
        .arg(name);
}

void SpreadsheetReader::fail(const QString &reason, const QString &detail) const
{
    // The detail goes to the log under the full path when one is known, and under the name
    // otherwise; the thrown message names only the workbook.
    if (!detail.isEmpty())
        qWarning("workbook %s: %s", qUtf8Printable(m_path.isEmpty() ? m_name : m_path), qUtf8Printable(detail));
    throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: %2").arg(m_name, reason));
}

QString SpreadsheetReader::sheetName(int index) const
{
    // An index out of range gives an empty name.
    return index >= 0 && index < sheetCount() ? m_sheets[std::size_t(index)].name : QString();
}

namespace {
// Raises ReadFailure when a read of the file fails.
bool isEncryptedPackage(const QString &path)
{
    common::FaultableFile f(path);
    // A file that cannot be opened as a regular file is taken as not encrypted.
    if (!common::paths::openRegularFile(f, path))
        return false;
    static const QByteArray marker = QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    // Directory sectors are small; reading in overlapping pieces keeps memory flat.
    QByteArray carry, piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = f.read(piece.data(), piece.size());
        // A failed read does not move on: it would be tried again for ever.
        if (got < 0)
            failRead(QStringLiteral("a read of the file failed"));
        if (got == 0)
            return false;
        QByteArray seen = carry;
        seen.append(piece.constData(), got);
        if (seen.contains(marker))
            return true;
        // The last 31 bytes are carried over, so a marker split across two 1 MiB pieces is still
        // found.
        carry = seen.right(marker.size() - 1);
    }
}
} // namespace

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::open(const QString &path, const ReaderLimits &limits,
                                                           const ReadProgress &progress)
{
    // Messages name the workbook by its file name; the full path is kept for the log and the
    // converter.
    std::unique_ptr<SpreadsheetReader> reader(new SpreadsheetReader(QFileInfo(path).fileName(), limits));
    reader->m_path = path;
    common::FaultableFile file(path);
    // Never waits on a pipe or device under a workbook's name.
    if (!common::paths::openRegularFile(file, path))
        reader->fail(QStringLiteral("it cannot be opened"));
    // Only the first 8 bytes decide the kind, and a shorter file is compared as far as it was
    // read.
    QByteArray head(8, '\0');
    const qint64 got = file.read(head.data(), head.size());
    // A failed read tells nothing of the file's kind.
    if (got < 0)
        reader->fail(QStringLiteral("a read of the file failed"), file.errorString());
    head.truncate(got);
    file.close();
    try {
        // A zip local header, or the end record of an empty archive, marks a package; the compound
        // file signature marks an .xls.
        if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
            reader->m_zip = std::make_unique<Zip>();
            reader->m_zip->openFile(path);
            reader->openZip();
            return reader;
        }
        if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
            // A package saved with a password is a compound file holding the encrypted package.
            if (isEncryptedPackage(path))
                throw WorkbookError(QStringLiteral("The workbook %1 is protected by a password").arg(reader->m_name));
            // The converted package is held in memory, so no file of it outlives the conversion.
            reader->m_zip = std::make_unique<Zip>();
            reader->m_zip->openBytes(reader->convertXls(progress));
            reader->openZip();
            return reader;
        }
    } catch (const ReadFailure &f) {
        // A ReadFailure from any step becomes a WorkbookError naming the workbook, while a
        // WorkbookError passes through as it is.
        reader->fail(f.reason, f.detail);
    }
    // Any other start, empty files included, is reported as not a workbook.
    throw WorkbookError(notWorkbookMessage());
}

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::openZipBytes(const QByteArray &bytes, const QString &name,
                                                                   const ReaderLimits &limits)
{
    // For a package already in memory, with no path, failures are logged under name.
    std::unique_ptr<SpreadsheetReader> reader(new SpreadsheetReader(name, limits));
    reader->m_zip = std::make_unique<Zip>();
    try {
        reader->m_zip->openBytes(bytes);
        reader->openZip();
    } catch (const ReadFailure &f) {
        reader->fail(f.reason, f.detail);
    }
    return reader;
}

namespace {
void parseZipPart(SpreadsheetReader::Zip &zip, const QString &part, XmlHandler &handler, const ReaderLimits &limits,
                  const ReadProgress &progress = {})
{
    parsePart([&](const auto &sink) { zip.read(part, sink, limits, progress); }, part, handler);
}
} // namespace

void SpreadsheetReader::openZip()
{
    // Other zip documents (.ods) have no package relationships; a binary workbook (.xlsb)
    // names a .bin part.
    if (!m_zip->has(QStringLiteral("_rels/.rels")))
        throw WorkbookError(notWorkbookMessage());
    RelsHandler packageRels;
    parseZipPart(*m_zip, QStringLiteral("_rels/.rels"), packageRels, m_limits);
    // The workbook part comes from the package relationship whose type ends with /officeDocument,
    // resolved from the package root.
    const Relationship *office = packageRels.ofType("/officeDocument");
    if (!office)
        failRead(QStringLiteral("the package names no workbook"));
    const QString workbookPart = resolveTarget(QString(), office->target);
    // A workbook part not ending in .xml is reported as not a workbook, not as a damaged one.
    if (!workbookPart.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        throw WorkbookError(notWorkbookMessage());

    WorkbookHandler workbook;
    parseZipPart(*m_zip, workbookPart, workbook, m_limits);
    RelsHandler workbookRels;
    // The workbook's own relationships sit beside it in _rels, and sheet targets are resolved
    // against its folder.
    const QString relsPart = relsPartOf(workbookPart);
    parseZipPart(*m_zip, relsPart, workbookRels, m_limits);
    const QString dir = directoryOf(workbookPart);
    for (const auto &sheetEntry : workbook.sheets) {
        const QString &name = sheetEntry.first;
        const QString &rid = sheetEntry.second;
        const auto rel = std::find_if(workbookRels.rels.begin(), workbookRels.rels.end(),
                                      [&](const Relationship &r) { return r.id == rid; });
        // A sheet whose id has no relationship ends the read; a skipped sheet leaves no entry, so
        // sheet indexes count only the worksheets.
        if (rel == workbookRels.rels.end())
            failRead(QStringLiteral("the worksheet %1 has no part").arg(name));
        // Chart sheets and dialog sheets are not worksheets.
        if (!rel->type.endsWith(QLatin1String("/worksheet")))
            continue;
        const QString part = resolveTarget(dir, rel->target);
        if (!m_zip->has(part))
            failRead(QStringLiteral("the part %1 is missing").arg(part));
        // Each worksheet starts without data; sheet() loads it on first request.
        m_sheets.push_back({name, part, nullptr});
    }
    m_date1904 = workbook.date1904;
    // Shared strings and styles are optional, and an empty part name means none.
    if (const Relationship *r = workbookRels.ofType("/sharedStrings"))
        m_sharedStringsPart = resolveTarget(dir, r->target);
    if (const Relationship *r = workbookRels.ofType("/styles"))
        m_stylesPart = resolveTarget(dir, r->target);
}

const Worksheet *SpreadsheetReader::sheet(const QString &name, const ReadProgress &progress)
{
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        SheetEntry &entry = m_sheets[i];
        // Names match without regard to case, and the first match is used.
        if (entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A load that failed left data null, so the next request reads the sheet again.
        if (!entry.data)
            loadXlsx(entry, progress);
        return entry.data.get();
    }
    return nullptr;
}

namespace {

class SheetHandler : public XmlHandler {
public:
    // countFirst: a sheet that says it spans more cells than the cap is only counted.
    SheetHandler(SheetBuilder &builder, const std::vector<QString> &shared, const std::vector<std::uint8_t> &dateStyles,
                 bool date1904, std::size_t cap, bool countFirst)
        : m_builder(builder), m_shared(shared), m_dateStyles(dateStyles), m_date1904(date1904), m_cap(cap),
          m_countFirst(countFirst)
    {
    }
    void start(std::string_view name, const char **atts) override
    {
        if (name == "dimension") {
            // "A1:C100000": room for the cells it spans.
            const char *ref = attribute(atts, "ref");
            const std::string_view range = ref ? std::string_view(ref) : std::string_view();
            const auto colon = range.find(':');
            std::uint32_t r1, c1, r2, c2;
            if (colon != std::string_view::npos && parseCellReference(range.substr(0, colon), r1, c1)
                && parseCellReference(range.substr(colon + 1), r2, c2) && r2 >= r1 && c2 >= c1) {
                const std::uint64_t span = std::uint64_t(r2 - r1 + 1) * (c2 - c1 + 1);
                if (m_countFirst && span > m_cap)
                    m_builder.countOnly();
                else
                    m_builder.expect(span, std::min<std::size_t>(m_cap, 1000000));
            }
        } else if (name == "row") {
            std::uint32_t r = m_row + 1;
            // Without r the row follows the one before; with r it must be a number from 1 without
            // leading zeros and within MaxRows.
            if (const char *ref = attribute(atts, "r"); ref && (!parseUnsigned(ref, r) || r > MaxRows))
                failRead(QStringLiteral("a row number is wrong: %1").arg(QString::fromUtf8(ref)));
            // Counting on from the row before can also pass MaxRows.
            if (r > MaxRows)
                failRead(QStringLiteral("a row lies beyond row 1048576"));
            m_row = r;
            // Each row restarts the column count, so a cell without r in a new row lands in column
            // 1.
            m_column = 0;
        } else if (name == "c") {
            if (m_row == 0)
                failRead(QStringLiteral("a cell lies outside a row"));
            std::uint32_t r = m_row, c = m_column + 1;
            // A cell's own r may name another row than its row element, and m_cellRow takes the
            // row from the reference.
            if (const char *ref = attribute(atts, "r"); ref && !parseCellReference(ref, r, c))
                failRead(QStringLiteral("a cell reference is wrong: %1").arg(QString::fromUtf8(ref)));
            if (c > MaxColumns)
                failRead(QStringLiteral("a cell lies beyond column XFD"));
            m_cellRow = r;
            m_column = c;
            const char *t = attribute(atts, "t");
            // A cell without t is a number.
            m_type = t ? std::string(t) : std::string("n");
            m_style = 0;
            // An unreadable s leaves style 0.
            if (const char *s = attribute(atts, "s"))
                std::from_chars(s, s + std::strlen(s), m_style);
            m_hasValue = false;
            m_value.clear();
            m_inline.clear();
        } else if (name == "v" && m_column && !m_inlineItem.active()) {
            collecting = true;
            text.clear();
        } else if (name == "is" && m_column) {
            m_inlineItem.begin();
        } else {
            m_inlineItem.start(name, *this);
        }
    }
    void end(std::string_view name) override
    {
        if (name == "v" && collecting && !m_inlineItem.active()) {
            m_value = text;
            m_hasValue = true;
            collecting = false;
        } else if (name == "is" && m_inlineItem.active()) {
            m_inline = m_inlineItem.finish();
            m_hasValue = true;
        } else if (name == "c") {
            store();
            // An inline string left open at the end of its cell is closed, so it cannot run into
            // the next cell.
            if (m_inlineItem.active())
                m_inlineItem.finish();
        } else {
            m_inlineItem.end(name, *this);
        }
    }

private:
    void store()
    {
        if (!m_hasValue)
            return; // formatting alone
        // The cap counts stored cells in either mode, so a sheet over the cap fails during the
        // counting pass, before its texts are held.
        if (m_builder.count() >= m_cap)
            failRead(QStringLiteral("the worksheet has more than %1 cells").arg(QLocale::c().toString(qulonglong(m_cap))));
        QString value;
        if (m_type == "s") {
            std::uint32_t index = 0;
            const auto r = std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
            // The index must be a whole decimal number that names an existing shared string.
            if (r.ec != std::errc() || r.ptr != m_value.data() + m_value.size() || index >= m_shared.size())
                failRead(QStringLiteral("a shared string is missing"));
            value = m_shared[index];
        } else if (m_type == "inlineStr") {
            value = m_inline;
        } else if (m_type == "str") {
            value = decodeEscapes(m_value);
        } else if (m_type == "b") {
            // Booleans read as True or False; any other value stores no text but still widens the
            // used range.
            value = m_value == "1" ? QStringLiteral("True") : m_value == "0" ? QStringLiteral("False") : QString();
        } else if (m_type == "e") {
            // Error cells widen the used range but hold no text.
            m_builder.mark(m_cellRow, m_column);
            return;
        } else if (m_type == "d") {
            // An ISO 8601 date written as such.
            QString iso = QString::fromUtf8(m_value).trimmed();
            // Example: a value with T00:00:00 becomes its date alone, while other times stay, with
            // a blank in place of the T.
            iso.replace(u'T', u' ');
            if (iso.endsWith(QLatin1String(" 00:00:00")))
                iso.chop(9);
            value = iso;
        } else if (m_type == "n") {
            if (m_value.empty())
                return;
            double number = 0;
            const char *first = m_value.data();
            const char *last = first + m_value.size();
            // A leading plus sign is accepted, and the whole text must parse as a double.
            if (*first == '+')
                ++first;
            const auto r = std::from_chars(first, last, number);
            if (r.ec != std::errc() || r.ptr != last)
                failRead(QStringLiteral("a number is damaged: %1").arg(QString::fromUtf8(m_value)));
            // A style index beyond the styles table counts as no date format.
            const int kind = m_style < m_dateStyles.size() ? m_dateStyles[m_style] : 0;
            std::string out;
            if (kind)
                out = formatDateSerial(number, m_date1904, kind == 2);
            // When formatDateSerial gives nothing, formatNumber writes the number.
            if (out.empty())
                out = formatNumber(number);
            value = QString::fromStdString(out);
        } else {
            failRead(QStringLiteral("a cell has the unknown type %1").arg(QString::fromStdString(m_type)));
        }
        m_builder.add(m_cellRow, m_column, std::move(value));
    }

    SheetBuilder &m_builder;
    const std::vector<QString> &m_shared;
    const std::vector<std::uint8_t> &m_dateStyles;
    bool m_date1904;
    std::size_t m_cap;
    bool m_countFirst;
    std::uint32_t m_row = 0, m_cellRow = 0, m_column = 0;
    std::uint32_t m_style = 0;
    std::string m_type;
    std::string m_value;
    QString m_inline;
    StringItem m_inlineItem;
    bool m_hasValue = false;
};

} // namespace

void SpreadsheetReader::loadXlsx(SheetEntry &entry, const ReadProgress &progress)
{
    try {
        if (!m_sharedLoaded) {
            // A reading stopped part-way leaves nothing that a later one would add to.
            auto partial = qScopeGuard([this] {
                std::vector<QString>().swap(m_sharedStrings);
                m_styleIsDate.clear();
            });
            if (!m_sharedStringsPart.isEmpty()) {
                // Shared strings share the cap on stored cells.
                SharedStringsHandler strings(m_sharedStrings, m_limits.storedCells);
                parseZipPart(*m_zip, m_sharedStringsPart, strings, m_limits, progress);
            }
            if (!m_stylesPart.isEmpty()) {
                StylesHandler styles;
                parseZipPart(*m_zip, m_stylesPart, styles, m_limits);
                // m_styleIsDate gets one kind per cellXfs entry: the custom format's kind when
                // there is one, else the built-in one.
                for (std::uint32_t format : styles.xfFormats) {
                    const auto custom = styles.custom.find(format);
                    m_styleIsDate.push_back(
                        std::uint8_t(custom != styles.custom.end() ? custom->second : builtInDateKind(format)));
                }
            }
            m_sharedLoaded = true;
            partial.dismiss();
        }
        const auto readCells = [&](SheetBuilder &builder, bool countFirst) {
            SheetHandler handler(builder, m_sharedStrings, m_styleIsDate, m_date1904, m_limits.storedCells, countFirst);
            parseZipPart(*m_zip, entry.part, handler, m_limits, progress);
        };
        // A sheet over the cap is refused once its count passes the cap, without first holding
        // that many cells; one that only spans more cells than the cap is read again for them.
        SheetBuilder builder;
        readCells(builder, true);
        if (builder.countedOnly()) {
            // The builder is replaced whole for the storing pass, and the zip counts the second
            // read toward the workbook total only beyond the first.
            builder = SheetBuilder();
            readCells(builder, false);
        }
        auto sheet = std::make_unique<Worksheet>();
        // A position written twice makes build fail.
        if (!builder.build(*sheet))
            failRead(QStringLiteral("a cell of %1 appears twice").arg(entry.name));
        entry.data = std::move(sheet);
    } catch (const ReadFailure &f) {
        fail(f.reason, f.detail);
    }
}

namespace {

// The converter's surroundings: its own folder for home, settings and temporary files, no
// settings daemon, English messages, and only the absolute folders of PATH.
QProcessEnvironment converterEnvironment(const QString &home)
{
    QStringList folders;
    // Relative PATH entries are dropped, so no program is looked up relative to the converter's
    // working folder.
    for (const QString &folder : QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), folders.join(u':'));
    for (const char *name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), home);
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

} // namespace

QByteArray SpreadsheetReader::convertXls(const ReadProgress &progress)
{
    // converterPath, when set, replaces the search of PATH.
    const QString program = m_limits.converterPath.isEmpty() ? platform::findOnPath(QStringLiteral("ssconvert"))
                                                             : m_limits.converterPath;
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        throw WorkbookError(converterMissingMessage(m_name));
    // Removed with everything in it however the conversion ends.
    QTemporaryDir folder;
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder can be made (%1)").arg(folder.errorString()));
    const QString output = folder.filePath(QStringLiteral("book.xlsx"));

    QProcess process;
    process.setProgram(program);
    // The importer is named, so that no other file kind is ever tried on the file.
    process.setArguments({QStringLiteral("--import-type=Gnumeric_Excel:excel"),
                          QStringLiteral("--export-type=Gnumeric_Excel:xlsx2"), QFileInfo(m_path).absoluteFilePath(),
                          output});
    process.setProcessEnvironment(converterEnvironment(folder.path()));
    process.setWorkingDirectory(folder.path());
    // Standard input is the null device so the converter cannot wait for input, and its messages
    // share one channel.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const rlim_t addressSpace = rlim_t(m_limits.converterAddressSpace);
    const rlim_t cpu = rlim_t(m_limits.converterCpuSeconds);
    const rlim_t fileSize = rlim_t(m_limits.converterOutputBytes);
    process.setChildProcessModifier([addressSpace, cpu, fileSize] {
        // The modifier runs in the child before the program starts. The CPU soft limit is one
        // second below the hard one, so the child is signalled before it is killed; FSIZE caps the
        // output file, and core dumps are off.
        const rlimit as{addressSpace, addressSpace};
        const rlimit cpuLimit{cpu, cpu + 1};
        const rlimit outputLimit{fileSize, fileSize};
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_AS, &as);
        setrlimit(RLIMIT_CPU, &cpuLimit);
        setrlimit(RLIMIT_FSIZE, &outputLimit);
        setrlimit(RLIMIT_CORE, &noCore);
    });
    process.start(QIODevice::ReadOnly);
    // The wall limit also bounds the wait for the start.
    if (!process.waitForStarted(m_limits.converterWallMilliseconds))
        fail(QStringLiteral("the reader for .xls workbooks cannot be started"), process.errorString());

    // What the converter says is kept for the log, up to a size.
    constexpr qsizetype kSaidBytes = 16 << 10;
    QByteArray said;
    auto listen = [&] {
        const QByteArray more = process.readAll();
        // Only the first 16 KiB are kept; later output is read and dropped.
        said += more.left(kSaidBytes - said.size());
    };
    QElapsedTimer clock;
    clock.start();
    // Polling every 100 ms drains the output so a full pipe does not hold up the converter, gives
    // progress a call and enforces the wall limit.
    while (!process.waitForFinished(100)) {
        listen();
        if (progress)
            progress();
        if (clock.elapsed() >= m_limits.converterWallMilliseconds) {
            process.kill();
            // The killed process is waited for before failing.
            process.waitForFinished(-1);
            fail(QStringLiteral("it took too long to read"), QStringLiteral("the converter ran out of time: ") + QString::fromUtf8(said));
        }
    }
    listen();
    const QString told = QString::fromUtf8(said).trimmed();
    const QFileInfo written(output);
    // The size is tested before the exit status, so a conversion stopped at the output cap gets
    // this message rather than the one for a converter that stopped.
    if (written.exists() && written.size() >= m_limits.converterOutputBytes)
        fail(QStringLiteral("the workbook holds too much data"), told);
    if (process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("it is damaged or too large to read"), QStringLiteral("the converter stopped: ") + told);
    if (process.exitCode() != 0) {
        // A non-zero exit whose messages mention a password is reported as a protected workbook.
        if (told.contains(QLatin1String("password"), Qt::CaseInsensitive))
            throw WorkbookError(QStringLiteral("The workbook %1 is protected by a password").arg(m_name));
        fail(QStringLiteral("it is damaged or is not an .xls workbook"), told);
    }
    common::FaultableFile converted(output);
    if (!converted.open(QIODevice::ReadOnly))
        fail(QStringLiteral("it is damaged or is not an .xls workbook"), QStringLiteral("the converter wrote no workbook: ") + told);
    QByteArray package;
    // Cut short by a failed read, the package would pass for a damaged workbook.
    if (!converted.readToEnd(package))
        fail(QStringLiteral("a read of the converted workbook failed"), converted.errorString());
    return package;
}

} // namespace import
