#include "BatchRunSetup.h"

#include "common/Errors.h"
#include "sets/SetFiles.h"
#include "support/FileFaultScope.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using testing_support::BatchRunSetup;
using testing_support::FixtureMarker;
using testing_support::OfficeRun;
using testing_support::RecordingComponent;
using testing_support::RecordingPrinter;

// A recording printer that knows how the queue lays each page out: as the document's first page,
// whose size and orientation go with the document to the queue.
class PagedPrinter : public RecordingPrinter {
public:
    using RecordingPrinter::RecordingPrinter;
    void print(const QString &text, bool continueLine) override
    {
        if (!docOpen) {
            docOpen = true;
            docPage = {w, h, orient};
        }
        pages.push_back(docPage);
        RecordingPrinter::print(text, continueLine);
    }
    void endDoc() override
    {
        docOpen = false;
        RecordingPrinter::endDoc();
    }
    bool docOpen = false;
    std::tuple<int, int, int> docPage; // width, height, orientation
    std::vector<std::tuple<int, int, int>> pages; // one per print
};

enum class Queue { Thermal, SecondFamily, Office };

// The font that the office queue's print job refuses.
constexpr const char *kRefused = "Refused Sans";

struct ListedSet {
    qint16 product;
    qint16 lines;
    int markers;
    bool sideways = false;
    const char *font = "Arial";
    qint16 point = 10;
    const char *just = "0";
};

// A set whose font the job refuses when it comes to print it.
bool refused(const ListedSet &set) { return set.font == QLatin1String(kRefused) && set.markers > 0; }

// One printed line of a label: "S<set>M<marker>L<line>".
struct Placed {
    int page = 0;
    qint64 x = 0, y = 0;
    QString font;
    double size = 0;
    bool bold = false, sideways = false;
    qint64 pageWidth = 0, pageHeight = 0;
};
// Label "S1M2" -> its lines by number.
using Labels = std::map<QString, std::map<int, Placed>>;

qint64 floorMod(qint64 v, qint64 m) { return m == 0 ? v : ((v % m) + m) % m; }

// How the list is printed: the screen's boxes, and the set (by its place among the sets) whose
// marker file's reads fail once its labels are counted.
struct ListOptions {
    int vertChoice = 0;
    const char *rows = nullptr;
    int unreadable = -1;
};

class Printing {
public:
    Printing(Queue queue, const std::vector<ListedSet> &sets, const std::vector<size_t> &which, const ListOptions &how)
        : queue(queue)
    {
        if (queue == Queue::Office) {
            office = std::make_unique<OfficeRun>();
            office->component->refusedFont = kRefused;
        } else {
            thermal = std::make_unique<BatchRunSetup>();
        }
        BatchRunSetup &c = office ? *office : *thermal;
        if (queue != Queue::Office) {
            const QString name = queue == Queue::Thermal ? "PELK-T1_Thermal" : "PELK-T2_Labels";
            c.st.setPrinterSystem(
                std::make_unique<testing_support::FakePrinters>(QList<platform::PrinterInfo>{{name, "usb"}}, name));
            c.st.PrinterNames[0] = name;
            printer = std::make_shared<PagedPrinter>(name);
            c.printer = printer;
        }
        QStringList entries;
        QString unreadable;
        for (size_t i : which) {
            entries << write(c, int(i) + 1, sets[i]);
            if (refused(sets[i]) || int(i) == how.unreadable)
                c.ui.answer();
            if (int(i) == how.unreadable)
                unreadable = sets::markerPathFor(entries.back().mid(6));
        }
        data = c.f.path("data");
        batchprint::RunOptions options;
        options.vertChoice = how.vertChoice;
        if (how.rows)
            options.txtRows = how.rows;
        // The disk fails under the set once the run has counted it: from the confirmation on.
        testing_support::FileFaultScope faults;
        if (!unreadable.isEmpty())
            c.ui.onBox = [&](const testing_support::ScriptedUi::Box &) {
                faults.set([unreadable](common::FileStep step, const QString &path) {
                    if (step == common::FileStep::Read && path == unreadable)
                        throw common::PelkError(common::ErrDeviceIO);
                });
            };
        end = c.print(entries, options);
        c.ui.onBox = nullptr;
        for (size_t i = 1; i < c.ui.boxes.size(); ++i)
            boxes << c.ui.boxes[i].text;
    }

    // Everything that went to the printer, in order, each call with all it carried.
    QStringList record() const
    {
        QStringList out;
        if (queue == Queue::Office) {
            for (const auto &e : office->component->events)
                out << QString("%1 %2 [%3] %4,%5 %6 %7 %8 %9 %10 %11 %12x%13")
                           .arg(e.op)
                           .arg(e.job)
                           .arg(e.text)
                           .arg(e.x)
                           .arg(e.y)
                           .arg(e.title)
                           .arg(e.sideways)
                           .arg(e.size)
                           .arg(e.bold)
                           .arg(e.font)
                           .arg(e.underline)
                           .arg(e.pageWidth)
                           .arg(e.pageHeight);
            return out;
        }
        size_t printed = 0;
        for (const auto &o : printer->outputs) {
            QString page;
            if (o.op == "print") {
                const auto [width, height, orient] = printer->pages.at(printed++);
                page = QString("%1x%2/%3").arg(width).arg(height).arg(orient);
            }
            out << QString("%1 [%2] %3,%4 %5 %6 %7 %8 %9 %10")
                       .arg(o.op)
                       .arg(o.text)
                       .arg(o.x)
                       .arg(o.y)
                       .arg(o.font)
                       .arg(o.size)
                       .arg(o.bold)
                       .arg(o.underline)
                       .arg(o.continued)
                       .arg(page);
        }
        return out;
    }

    // Every non-empty text that went to the printer, by label; a text of no label is kept under "".
    Labels labels() const
    {
        Labels out;
        const auto keep = [&](const QString &text, const Placed &p) {
            static const QRegularExpression name("^(S\\d+M\\d+)L(\\d+)$");
            const auto m = name.match(text);
            if (!m.hasMatch()) {
                out[QString()][int(out[QString()].size())] = p;
                return;
            }
            const int line = m.captured(2).toInt();
            auto &label = out[m.captured(1)];
            // A line printed twice is kept under a number no label has.
            label[label.count(line) ? 1000 + line : line] = p;
        };
        int page = 0;
        if (queue == Queue::Office) {
            std::set<int> released;
            for (const auto &e : office->component->events)
                if (e.op == "release")
                    released.insert(e.job);
            std::map<int, std::tuple<QString, double, bool>> fonts;
            std::map<int, RecordingComponent::Event> jobs;
            for (const auto &e : office->component->events) {
                if (e.op == "job") {
                    ++page;
                    jobs[e.job] = e;
                } else if (e.op == "newPage") {
                    ++page;
                } else if (e.op == "font" && e.text != QLatin1String(kRefused)) {
                    fonts[e.job] = {e.text, e.size, e.bold};
                } else if (e.op == "text" && !e.text.isEmpty() && released.count(e.job)) {
                    const auto &[font, size, bold] = fonts[e.job];
                    const auto &job = jobs[e.job];
                    keep(e.text, {page, e.x, e.y, font, size, bold, job.sideways, job.pageWidth, job.pageHeight});
                }
            }
            return out;
        }
        // Only what a document that ended holds reached the printer; a killed one reached nothing.
        bool open = false;
        size_t printed = 0;
        std::vector<std::pair<QString, Placed>> document;
        for (const auto &o : printer->outputs) {
            if (o.op == "newPage" || o.op == "endDoc") {
                open = o.op == "newPage";
                if (open)
                    ++page;
            } else if (o.op == "print") {
                if (!open) {
                    open = true;
                    ++page;
                }
                const auto [width, height, orient] = printer->pages.at(printed++);
                if (!o.text.isEmpty())
                    document.push_back(
                        {o.text, {page, qint64(o.x), qint64(o.y), o.font, o.size, o.bold, orient == 2, width, height}});
            }
            if (o.op == "endDoc")
                for (const auto &[text, placed] : document)
                    keep(text, placed);
            if (o.op == "endDoc" || o.op == "killDoc")
                document.clear();
        }
        return out;
    }

    Queue queue;
    batchprint::RunEnd end{};
    QStringList boxes; // after the confirmation
    QString data;      // the data folder

private:
    static QString write(BatchRunSetup &c, int number, const ListedSet &listed)
    {
        QList<FixtureMarker> markers;
        for (int m = 1; m <= listed.markers; ++m) {
            QStringList lines;
            for (int l = 1; l <= listed.lines; ++l)
                lines << QString("S%1M%2L%3").arg(number).arg(m).arg(l);
            markers.append({lines});
        }
        common::SetHeader h = testing_support::fixtureHeader(listed.lines);
        h.SetNme = QString("S%1").arg(number);
        h.SetProd = listed.product;
        h.SetPoint = listed.point;
        h.SetFont = listed.font;
        h.SetJust = listed.just;
        h.SetLand = listed.sideways ? -1 : 0;
        const QString path = c.f.path(QString("data/S%1.I01").arg(number));
        testing_support::writeFixtureSet(path, h, markers);
        return QString("%1 - ").arg(listed.product, 3, 10, QLatin1Char('0')) + path;
    }

    std::unique_ptr<BatchRunSetup> thermal;
    std::unique_ptr<OfficeRun> office;
    std::shared_ptr<PagedPrinter> printer;
};

QString describe(const Placed &p)
{
    return QString("page %1 (%8 x %9) at %2,%3 in %4 %5%6%7")
        .arg(p.page)
        .arg(p.x)
        .arg(p.y)
        .arg(p.font)
        .arg(p.size)
        .arg(p.bold ? " bold" : "")
        .arg(p.sideways ? " sideways" : "")
        .arg(p.pageWidth)
        .arg(p.pageHeight);
}

// Sets of one stock printed one after another in a batch run, on label printers and through an
// office printer's job: every label carries all of its own lines and no other's, each line in its
// set's font, size and orientation and at the place within its label where the set printed alone
// puts it, all lines of a label on one page; labels still fill the rows that sets share. A set that
// prints nothing, wherever it stands, changes nothing: the list prints as the list without it. A
// set whose font the job refuses, or whose marker file cannot be read, ends the run, and what the
// sets before it drew goes to the printer all the same.
TEST(BatchAsAloneTest, EveryLabelOfAListPrintsAsItsSetPrintsAlone)
{
    struct Case {
        const char *what;
        Queue queue;
        std::vector<ListedSet> sets;
        qint64 across;   // the labels' distance across (HorzRep); 0 for one across
        qint64 down;     // the distance between upright rows on a page; 0 for a row a page
        int pages;       // pages that hold labels
        int vertChoice = 0;
        const char *box = nullptr; // the run ends after it: a font refused, or a set unreadable
        const char *rows = nullptr; // the Rows box
        int unreadable = -1;        // the set whose marker file's reads fail once it is counted
    };
    const char *unreadable = "Error in index file open - Please check files <data>/S2.I01\n\n"
                             "Printed: S1.I01\nNot printed: S2.I01";
    const Case cases[] = {
        {"a shared row, lines falling", Queue::Thermal, {{34, 2, 1}, {34, 1, 1}}, 1980, 0, 1},
        {"a line left over in a shared row", Queue::Thermal, {{34, 2, 1}, {34, 1, 2, false, "Arial", 10, "1"}, {34, 2, 1}}, 1980, 0, 2},
        {"more lines than the first set", Queue::Thermal, {{32, 1, 1}, {32, 3, 2}}, 1260, 0, 1},
        {"more, smaller lines", Queue::Thermal, {{31, 1, 1}, {31, 4, 2, false, "Arial", 6}}, 1620, 0, 1},
        {"a taller set after a short one", Queue::Thermal, {{31, 2, 1}, {31, 4, 1}}, 1620, 0, 1},
        {"another product after a shorter label", Queue::Thermal, {{5, 2, 1}, {10, 4, 1}}, 0, 0, 2},
        {"a sideways set after an upright one", Queue::Thermal, {{34, 1, 1}, {34, 1, 1, true}}, 1980, 0, 2},
        {"an upright set after a sideways one", Queue::Thermal, {{34, 2, 1, true}, {34, 1, 1}}, 1980, 0, 2},
        {"another font", Queue::Thermal, {{34, 2, 1}, {34, 2, 2, false, "Liberation Serif", 14}}, 1980, 0, 2},
        {"sideways rows, more lines", Queue::SecondFamily, {{21, 1, 1, true}, {21, 8, 1, true}}, 2520, 0, 1},
        {"a shared row on a sheet", Queue::Office, {{81, 2, 1}, {81, 1, 1}}, 2340, 1152, 1},
        {"a line left over on a sheet", Queue::Office, {{81, 2, 1}, {81, 1, 5, false, "Arial", 10, "2"}, {81, 2, 1}}, 2340, 1152, 1},
        {"more lines on a sheet", Queue::Office, {{81, 1, 1}, {81, 8, 1}}, 2340, 1152, 1},
        {"another font on a sheet", Queue::Office, {{81, 2, 1}, {81, 2, 2, false, "Liberation Serif", 14}}, 2340, 1152, 1},
        {"a sideways set on a sheet", Queue::Office, {{81, 2, 1}, {81, 2, 1, true}}, 2340, 1152, 2},
        {"a sideways set on forms", Queue::Office, {{34, 1, 1}, {34, 1, 1, true}}, 1980, 900, 2},
        {"fewer lines on forms", Queue::Office, {{12, 2, 2}, {12, 1, 2}}, 1620, 720, 1},
        {"centred labels in a shared row", Queue::Thermal, {{34, 1, 1}, {34, 3, 1}}, 1980, 0, 1, 2},
        {"centred labels one across", Queue::Thermal, {{68, 1, 1}, {68, 3, 1}}, 0, 0, 2, 2},
        {"an empty sideways set in a shared row", Queue::Thermal, {{34, 1, 1}, {34, 1, 0, true}, {34, 1, 1}}, 1980, 0, 1},
        {"an empty upright set in a sideways row", Queue::Thermal, {{34, 1, 1, true}, {34, 1, 0}, {34, 1, 1, true}}, 1980, 0, 1},
        {"an empty sideways set on a sheet", Queue::Office, {{81, 1, 4}, {81, 1, 0, true}, {81, 1, 2}}, 2340, 1152, 1},
        {"an empty upright set on a sideways sheet", Queue::Office, {{81, 1, 1, true}, {81, 1, 0}, {81, 1, 1, true}}, 2340, 1152, 1},
        {"an empty set in a refused font", Queue::Office, {{81, 1, 1}, {81, 1, 0, false, kRefused}, {81, 1, 1}}, 2340, 1152, 1},
        {"a refused font after a shared row", Queue::Office, {{81, 2, 2}, {81, 1, 1, false, kRefused}}, 2340, 1152, 1, 0,
         "Font error = 1\n\nPrinted: S1.I01\nNot printed: S2.I01"},
        {"a refused font after a row of two fonts", Queue::Office,
         {{81, 1, 1}, {81, 2, 1, false, "Liberation Serif", 14}, {81, 1, 1, false, kRefused}, {81, 1, 1}}, 2340, 1152, 1, 0,
         "Font error = 1\n\nPrinted: S1.I01, S2.I01\nNot printed: S3.I01, S4.I01"},
        {"a refused font beginning a product", Queue::Office, {{81, 2, 2}, {82, 1, 1, false, kRefused}}, 2340, 1152, 1, 0,
         "Font error = 1\n\nPrinted: S1.I01\nNot printed: S2.I01"},
        {"a refused font of the other orientation", Queue::Office, {{81, 1, 1}, {81, 1, 1, true, kRefused}}, 2340, 1152, 1, 0,
         "Font error = 1\n\nPrinted: S1.I01\nNot printed: S2.I01"},
        {"an empty sideways set first, the Rows box at 3", Queue::Office, {{81, 1, 0, true}, {81, 1, 4}, {81, 1, 2}},
         2340, 1152, 1, 0, nullptr, "3"},
        {"an empty sideways set first, the Rows box at 3, on a label printer", Queue::Thermal,
         {{81, 1, 0, true}, {81, 1, 4}, {81, 1, 2}}, 2340, 1152, 2, 0, nullptr, "3"},
        {"an empty first set in a refused font", Queue::Office, {{81, 1, 0, false, kRefused}, {81, 1, 2}, {81, 1, 1}},
         2340, 1152, 1},
        {"an empty set in a refused font beginning a product", Queue::Office,
         {{81, 1, 2}, {82, 1, 0, false, kRefused}, {82, 1, 1}}, 2340, 1152, 2},
        {"an empty set of another product in a shared row", Queue::Thermal, {{34, 1, 1}, {68, 1, 0}, {34, 1, 1}}, 1980,
         0, 1},
        {"an empty set of another product on a sheet", Queue::Office, {{81, 1, 1}, {68, 1, 0}, {81, 1, 1}}, 2340, 1152, 1},
        {"an unreadable sideways set after a shared row", Queue::Thermal, {{34, 1, 3}, {34, 1, 1, true}}, 1980, 0, 2, 0,
         unreadable, nullptr, 1},
        {"an unreadable upright set after a shared row", Queue::Thermal, {{34, 1, 3}, {34, 1, 1}}, 1980, 0, 2, 0,
         unreadable, nullptr, 1},
        {"an unreadable sideways set after a sheet's row", Queue::Office, {{81, 1, 3}, {81, 1, 1, true}}, 2340, 1152, 1, 0,
         unreadable, nullptr, 1},
        {"an unreadable upright set after a sheet's row", Queue::Office, {{81, 1, 3}, {81, 1, 1}}, 2340, 1152, 1, 0,
         unreadable, nullptr, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<size_t> all(k.sets.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        const ListOptions how{k.vertChoice, k.rows, k.unreadable};
        const Printing list(k.queue, k.sets, all, how);
        EXPECT_EQ(list.end, k.unreadable >= 0 ? batchprint::RunEnd::SetMissing
                            : k.box           ? batchprint::RunEnd::SetupFailed
                                              : batchprint::RunEnd::Normal);
        EXPECT_EQ(list.boxes.join("\n--\n").toStdString(),
                  k.box ? QString(k.box).replace("<data>", list.data).toStdString() : std::string());
        const Labels printed = list.labels();
        EXPECT_EQ(printed.count(QString()), 0u) << "texts of no label were printed";

        std::vector<size_t> listed;
        for (size_t i = 0; i < k.sets.size(); ++i)
            if (k.sets[i].markers > 0)
                listed.push_back(i);
        if (listed.size() < all.size()) {
            const Printing without(k.queue, k.sets, listed, how);
            EXPECT_EQ(list.record().join('\n').toStdString(), without.record().join('\n').toStdString())
                << "the list without its empty sets prints otherwise";
        }

        // The sets before a refused or unreadable one print, as they print alone.
        Labels alone;
        for (size_t i = 0; i < k.sets.size() && !refused(k.sets[i]) && int(i) != k.unreadable; ++i) {
            if (k.sets[i].markers == 0)
                continue;
            const Printing one(k.queue, k.sets, {i}, {k.vertChoice, k.rows});
            ASSERT_EQ(one.end, batchprint::RunEnd::Normal);
            alone.merge(one.labels());
        }
        std::set<int> pages;
        for (const auto &[label, lines] : alone) {
            SCOPED_TRACE(label.toStdString());
            const auto it = printed.find(label);
            if (it == printed.end()) {
                ADD_FAILURE() << "the label was not printed";
                continue;
            }
            const std::map<int, Placed> &got = it->second;
            std::vector<int> want, have;
            for (const auto &l : lines)
                want.push_back(l.first);
            for (const auto &l : got)
                have.push_back(l.first);
            EXPECT_EQ(have, want) << "its lines";
            if (have != want)
                continue;
            const Placed &first = got.begin()->second, &firstAlone = lines.begin()->second;
            // Sideways labels of a row lie one below the other, a row a page.
            const qint64 modX = first.sideways ? 0 : k.across, modY = first.sideways ? k.across : k.down;
            for (const auto &[n, a] : lines) {
                const Placed &p = got.at(n);
                pages.insert(p.page);
                const QString seen = describe(p), wanted = describe(a);
                EXPECT_EQ(p.page, first.page) << "line " << n << " is not on its label's page";
                EXPECT_EQ(std::tuple(p.font, p.size, p.bold, p.sideways, p.pageWidth, p.pageHeight),
                          std::tuple(a.font, a.size, a.bold, a.sideways, a.pageWidth, a.pageHeight))
                    << "line " << n << ": " << seen.toStdString() << ", alone " << wanted.toStdString();
                EXPECT_EQ(std::pair(floorMod(p.x, modX), floorMod(p.y, modY)),
                          std::pair(floorMod(a.x, modX), floorMod(a.y, modY)))
                    << "line " << n << ": " << seen.toStdString() << ", alone " << wanted.toStdString();
                EXPECT_EQ(std::pair(p.x - first.x, p.y - first.y), std::pair(a.x - firstAlone.x, a.y - firstAlone.y))
                    << "line " << n << " apart from its first line";
            }
        }
        EXPECT_EQ(printed.size(), alone.size()) << "labels printed";
        EXPECT_EQ(int(pages.size()), k.pages) << "pages that hold labels";
    }
}

} // namespace
