// Writes a small seed corpus for one fuzz target: sets from the test fixtures' writer, files
// of the import's formats as the import tests build them, a language file from the message
// source and workbooks from libxlsxwriter, each framed as the target reads its input.
// Usage: fuzz_seeds TARGET FOLDER
#include "WorkbookParts.h"

#include "common/MessageTable.h"
#include "import/VornFiles.h"
#include "sets/MarkerSetFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <functional>
#include <map>

using namespace testing_support;

namespace {

using Seeds = std::vector<QByteArray>;

// A part of a target's input as fuzz::Input::part reads it: its length word first.
QByteArray framed(const QByteArray &bytes)
{
    // The length is cut to 16 bits and written low byte first: 300 bytes give 0x2C then 0x01.
    const auto n = quint16(bytes.size());
    return QByteArray(1, char(n & 0xff)) + char(n >> 8) + bytes;
}

// Throws, so that main reports the failure and exits with 1.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

struct SetBytes {
    QByteArray idx, mrk;
};

SetBytes fixtureSet(const common::SetHeader &h, const QList<FixtureMarker> &markers)
{
    // The folder and both files go when the function returns, so the files are read into memory
    // first.
    QTemporaryDir dir;
    const QString idx = dir.filePath("F.i00");
    writeFixtureSet(idx, h, markers);
    return {readAll(idx), readAll(sets::markerPathFor(idx))};
}

// Each call writes fresh sets in new folders, which lets repair() take a second copy to damage.
std::vector<SetBytes> currentSets()
{
    common::SetHeader dbl = fixtureHeader(2, true);
    dbl.SetCon4 = "CONST4";
    return {
        fixtureSet(fixtureHeader(1), {{{"W101"}}, {{"W-102"}, 3, "S     "}, {{"cable 7"}}}),
        fixtureSet(dbl, {{{"A1", "A2", "back 1", "back 2"}, 2, "S     ", 0, {{1, 9, 2, 1}, {10, 20, 5, 2}}},
                         {{"B1", "", "", "B4"}}}),
        fixtureSet(fixtureHeader(3), {}),
    };
}

// A set of the older layout: a 192-byte header without stamp, 32-byte index records and line
// records of recordLength bytes.
SetBytes olderSet(bool sideways, int recordLength, const QStringList &lines)
{
    common::SetHeader h = fixtureHeader(2);
    h.SetLand = sideways ? -1 : 0;
    h.SetCon4 = "CONST4";
    SetBytes s;
    // The encoded header, cut to 188 bytes, plus four 0x7f bytes makes the 192-byte header.
    s.idx = h.encode().left(188) + QByteArray(4, '\x7f');
    for (int k = 0; k < lines.size() / 2; ++k) {
        common::MarkerIndexRecord r;
        r.MrkFirst = 2 * k + 1;
        r.MrkCopies = k + 1;
        r.Ser1Frm = qint16(k);
        s.idx += r.encode().left(32);
    }
    for (const QString &line : lines)
        s.mrk += common::MarkerLineRecord{line}.encode(recordLength);
    return s;
}

Seeds setEntry()
{
    Seeds out;
    // The marker shown first, then shows, stores, inserts and deletes.
    const QByteArray ops = QByteArray("\x01" "\x00\x02" "\x01\x01", 5) + framed("new") + QByteArray("\x03\x01\x04\x02\x02\x00", 6) +
                           framed("alter") + QByteArray("\x00\x07", 2);
    for (const SetBytes &s : currentSets())
        out.push_back(framed(s.idx) + framed(s.mrk) + ops);
    return out;
}

Seeds conversion()
{
    // The index is framed, and the marker file is the rest of the input. The first set is upright
    // with 26-byte records and two index records; the second is sideways with 14-byte records and
    // one index record.
    return {
        [] { const SetBytes s = olderSet(false, 26, {"A1", "A2", "B1", "B2"}); return framed(s.idx) + s.mrk; }(),
        [] { const SetBytes s = olderSet(true, 14, {"twelve chars", "x"}); return framed(s.idx) + s.mrk; }(),
    };
}

Seeds repair()
{
    Seeds out;
    for (const SetBytes &s : currentSets())
        out.push_back(framed(s.idx) + s.mrk);
    // A dead entry and a marker whose lines run past the file.
    SetBytes damaged = currentSets()[0];
    // Four zero bytes at the start of the seventh index record give the dead entry; 60 bytes cut
    // from the marker file's end leave the last marker's lines short.
    damaged.idx.replace(6 * common::kMarkerIndexLength, 4, QByteArray(4, '\0'));
    damaged.mrk.chop(60);
    out.push_back(framed(damaged.idx) + damaged.mrk);
    return out;
}

Seeds messageTable()
{
    const QList<common::MessageSourceEntry> all = common::parseMessageSource(QString::fromUtf8(readAll(PELK_MESSAGES)));
    QTemporaryDir dir;
    const QString path = dir.filePath("Language.fz");
    // Only the first 30 messages are written, so that the seed stays small.
    common::writeLanguageFile(all.mid(0, 30), path);
    QByteArray numbers;
    // Each number is stored as n + 1000, high byte first, so that 0 and -1 stay positive: -1
    // becomes 999, or 0x03 0xE7, and 31 becomes 1031, or 0x04 0x07.
    for (int n : {1, 2, 7, 30, 31, 0, -1})
        numbers += char((n + 1000) >> 8) + QByteArray(1, char((n + 1000) & 0xff));
    return {framed(readAll(path)) + numbers};
}

// Traced through fuzz_text_import, the option byte 0x04 gives a comma, a copies field and a width
// of 144. The byte 0x41 gives ';' and 144 * (1 + 8) = 1296. The byte 0x82 gives a tab and cuts
// from the left. The byte 0x1c gives a comma, a copies field and 144 * 4 = 576. The shape byte
// 0x0a gives 1 + (10 & 7) = 3 lines and scores 1.
Seeds textImport()
{
    // Options byte (delimiter, copies field, label width, cut side), shape byte (lines,
    // scores), then the file.
    return {
        QByteArray("\x04\x01", 2) + "W101,2\r\nW102,1\r\n\"cable, 7\",3\r\n",
        QByteArray("\x41\x0a", 2) + "first;second;third\nA;B;C\n;;\n",
        QByteArray("\x82\x02", 2) + "\xEF\xBB\xBF" "a\tb\tc\r\n\tlong line of text here\r\nx\r\n",
        QByteArray("\x1c\x03", 2) + "line one\nline two\n\nline three   \n",
    };
}

QString xmtHeader(const QString &name, const char *flag = " ") { return "8" + name.leftJustified(20) + " 10" + flag; }

// Every line, the last included, ends in CR LF.
QByteArray xmtFile(const QStringList &lines) { return lines.join("\r\n").toLatin1() + "\r\n"; }

Seeds xmt()
{
    return {
        xmtFile({xmtHeader("NR12"), "6head is skipped", "7  12", "6a1", "6b1", "6c1", "6a2", "6b2", "6c2"}),
        xmtFile({xmtHeader("NR11"), "7   1", "6a", "6b", "7   1", "6c", "9d", "0e", "6f"}),
        xmtFile({xmtHeader("A"), "7 1", "6a", xmtHeader("B"), xmtHeader("C"), "7 3", "6c1", "6c2", "5"}),
    };
}

Seeds ind()
{
    VornFiles f;
    f.dir(1, "first", 10, 1, "YX", 1);
    f.dir(3, "second", 12, 2, "nX", 2);
    const qint16 a = f.text(1, "A", 2), b = f.text(1, "B"), c = f.text(2, "C");
    f.set(1, {a, b});
    f.set(2, {c});
    // A leading byte of 1 goes before the framed index, and the companion file follows unframed as
    // the rest.
    return {QByteArray(1, '\x01') + framed(f.index) + f.companion};
}

QByteArray dtaFile(const QString &lines, const QString &maxLen, const QByteArray &body)
{
    // The header holds 15 + 1 + 5 + 5 + 10 + 31 + 4 + 5 + 1 = 77 characters after 77 filler bytes,
    // so the body starts at byte 154.
    const QString header = QString("NAME").leftJustified(15) + ' ' + lines.rightJustified(5) + maxLen.rightJustified(5) +
                           QString(10, '0') + QString(31, ' ') + QString(" 6.0") + QString("10.00") + ' ';
    return QByteArray(77, 'x') + header.toLatin1() + body;
}

Seeds dta()
{
    // Two lines of at most 10: 11 bytes a line record and a separator, 23 a marker.
    const QByteArray m1 = QByteArray("abcd      Z  second  Z|");
    // Same 23-byte shape as m1: two 10-character lines, each followed by Z, then '|'.
    const QByteArray m2 = QByteArray("third     Zfourth    Z|");
    // The second seed starts with a 0 byte and declares one line of at most 1 character.
    return {QByteArray(1, '\x01') + dtaFile("2", "10", m1 + m2), QByteArray(1, '\x00') + dtaFile("1", "1", "ab|cd|")};
}

// Workbooks: shared strings, numbers, dates, a formula, merged cells and two sheets; inline
// strings; a sheet that declares the range A1:Z9999; one sheet of plain rows.
Seeds workbooks()
{
    QTemporaryDir dir;
    Seeds out;
    // Each workbook is written in the temporary folder and read back whole. tmpdir keeps
    // libxlsxwriter's own scratch files there too, and constant_memory mode makes it write strings
    // inline rather than as shared strings.
    auto write = [&](const char *name, const std::function<void(lxw_workbook *)> &fill, bool inlineStrings) {
        const QByteArray path = QFile::encodeName(dir.filePath(name)), tmp = QFile::encodeName(dir.path());
        lxw_workbook_options options{};
        options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = const_cast<char *>(tmp.constData());
        lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
        fill(wb);
        if (workbook_close(wb) != LXW_NO_ERROR)
            throw std::runtime_error("libxlsxwriter cannot write a workbook");
        out.push_back(readAll(QString::fromLocal8Bit(path)));
    };
    write("kinds.xlsx", [](lxw_workbook *wb) {
        lxw_worksheet *data = workbook_add_worksheet(wb, "Data");
        lxw_worksheet *second = workbook_add_worksheet(wb, "Second");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        worksheet_write_string(data, 0, 0, "W101", nullptr);
        worksheet_write_number(data, 0, 1, 12, nullptr);
        worksheet_write_string(data, 1, 0, " W102 \xc3\x84 ", nullptr);
        worksheet_write_number(data, 1, 1, 1e20, nullptr);
        worksheet_write_boolean(data, 1, 2, 1, nullptr);
        lxw_datetime when = {2024, 3, 5, 14, 30, 15};
        worksheet_write_datetime(data, 2, 0, &when, date);
        // The cached result 24 is B1 * 2, that is 12 * 2.
        worksheet_write_formula_num(data, 2, 1, "=B1*2", nullptr, 24);
        worksheet_merge_range(data, 3, 0, 3, 2, "merged", nullptr);
        worksheet_write_string(second, 0, 0, "S1", nullptr);
        worksheet_write_string(second, 1, 1, "S2", nullptr);
    }, false);
    write("inline.xlsx", [](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Wide");
        for (int c = 0; c < 8; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), ("c" + std::to_string(c + 1)).c_str(), nullptr);
        worksheet_write_number(ws, 1, 0, 0.1 + 0.2, nullptr);
    }, true);
    // A sheet that declares a range too large to hold, so that the reader counts its cells first.
    write("declared.xlsx", [](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 0, 0, "W1", nullptr);
        worksheet_write_string(ws, 1, 1, "W2", nullptr);
        // Row 9998, column 25 is Z9999, which makes the sheet's declared range A1:Z9999.
        worksheet_write_number(ws, 9998, 25, 9999, nullptr);
    }, false);
    write("rows.xlsx", [](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        for (int r = 0; r < 5; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 0, ("W" + std::to_string(101 + r)).c_str(), nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 1, r + 1, nullptr);
        }
    }, false);
    return out;
}

// The workbooks cut into the parts of the structure-aware target.
Seeds workbookParts()
{
    Seeds out;
    for (const QByteArray &book : workbooks()) {
        zip_error_t error;
        zip_error_init(&error);
        // The buffer source copies nothing; book stays alive in the vector that workbooks()
        // returned while the package is read.
        zip_source_t *source = zip_source_buffer_create(book.constData(), zip_uint64_t(book.size()), 0, &error);
        zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        if (!zip)
            throw std::runtime_error("libzip cannot open a seed workbook");
        QByteArray seed;
        const int last = int(std::size(fuzz::kWorkbookParts)) - 1;
        for (int i = 0; i <= last; ++i) {
            QByteArray part;
            zip_stat_t st;
            // A part the workbook lacks stays empty but is still framed, so later parts keep their
            // places. The last part goes unframed, as fuzz_xlsx_parts reads it with rest().
            if (zip_stat(zip, fuzz::kWorkbookParts[i].name, 0, &st) == 0) {
                part.resize(qsizetype(st.size));
                zip_file_t *f = zip_fopen(zip, fuzz::kWorkbookParts[i].name, 0);
                if (!f || zip_fread(f, part.data(), st.size) != zip_int64_t(st.size))
                    throw std::runtime_error("libzip cannot read a seed workbook's part");
                zip_fclose(f);
            }
            seed += i < last ? framed(part) : part;
        }
        zip_close(zip);
        out.push_back(seed);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds TARGET FOLDER\n");
        return 2;
    }
    const std::map<std::string, std::function<Seeds()>> makers = {
        {"set_entry", setEntry}, {"conversion", conversion}, {"repair", repair},
        {"message_table", messageTable}, {"text_import", textImport}, {"xmt", xmt},
        {"ind", ind}, {"dta", dta}, {"xlsx", workbooks}, {"xlsx_parts", workbookParts},
    };
    const auto maker = makers.find(argv[1]);
    // An unknown target is reported and writes nothing, but still exits with 0.
    if (maker == makers.end()) {
        std::fprintf(stderr, "fuzz_seeds: no seeds for %s\n", argv[1]);
        return 0;
    }
    try {
        const Seeds seeds = maker->second();
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        for (size_t i = 0; i < seeds.size(); ++i) {
            // Files are named seed-1, seed-2 and so on; WriteOnly truncates any file of the same
            // name.
            QFile f(folder.filePath(QStringLiteral("seed-%1").arg(i + 1)));
            if (!f.open(QIODevice::WriteOnly) || f.write(seeds[i]) != seeds[i].size())
                throw std::runtime_error("cannot write " + f.fileName().toStdString());
        }
        std::printf("fuzz_seeds: %zu seeds for %s\n", seeds.size(), argv[1]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
