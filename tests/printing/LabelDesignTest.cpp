/*
 * Tests the gLabels side of printing without gLabels or a printer. It covers reading templates,
 * parsing lengths, finding a product's template, naming merge fields, CSV quoting, and the
 * geometry and XML of a new template. MergeRun is also tested: it feeds records to a fake merger
 * in chunks and sends one joined PDF to fake printers. MergeRunTest gives each run the same
 * options and checks afterwards that the run removed its work folders. findOnPath's search rules
 * and the program returned when gLabels is missing come last.
 */
#include "common/Errors.h"
#include "platform/PdfFiles.h"
#include "platform/Programs.h"
#include "printing/LabelDesign.h"
#include "printing/LabelTemplate.h"
#include "printing/MergeRun.h"
#include "support/FakeLabelDesign.h"
#include "support/FakePrinters.h"
#include "support/FileFaultScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace printing;
using testing_support::FakeLabelDesign;

namespace {

// Writes the bytes under name in dir and returns the full path; a failed open is recorded as a
// test failure, not thrown.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// A template as gLabels saves one: lengths in mm, two layouts, fields inside styled spans.
const QByteArray kSavedTemplate = R"(<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="" part="" size="Other" width="101.6mm" height="22.225mm" description="">
    <Meta category="label"/>
    <Label-rectangle id="0" width="50.97mm" height="18.9mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Markup-margin size="1mm"/>
      <Layout nx="2" ny="1" x0="2mm" y0="0.5mm" dx="51mm" dy="19mm"/>
      <Layout nx="1" ny="1" x0="2mm" y0="20mm" dx="51mm" dy="19mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-text x="1mm" y="1mm" w="40mm" h="5mm" justify="Left" valign="Top" auto_shrink="False">
      <Span font_family="Sans" font_size="10"><Field name="line1"/> / <Field name="line2"/></Span>
    </Object-text>
    <Object-text x="1mm" y="8mm" w="40mm" h="5mm" justify="Left" valign="Top" auto_shrink="False">
      <Span font_family="Sans" font_size="10">Lot <Field name="line1"/><Field name="line3"/></Span>
    </Object-text>
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="/somewhere/x.csv"/>
</Glabels-document>
)";

// The bytes of a .gz file, as gLabels saves its documents unless told otherwise.
QByteArray gzipped(const QByteArray &plain)
{
    // Zero-initialised so zlib uses its default allocators.
    z_stream z{};
    // Adding 16 to MAX_WBITS asks deflate for a gzip header and trailer instead of a zlib one.
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound sizes the buffer for the worst case, so one deflate call with Z_FINISH can end
    // the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(plain.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

TEST(LabelTemplateTest, ReadsFieldsPageAndLabelsPerPagePlainOrCompressed)
{
    QTemporaryDir dir;
    QString error;
    const QByteArray packed = gzipped(kSavedTemplate);
    // The compressed bytes must start differently from plain XML, since that is what tells the two
    // apart.
    ASSERT_NE(packed.left(2), kSavedTemplate.left(2));
    for (const QByteArray &saved : {kSavedTemplate, packed}) {
        const auto t = readLabelTemplate(writeFile(dir, "68.glabels", saved), &error);
        ASSERT_TRUE(t) << error.toStdString();
        // Each name is listed once, in the order first met, although line1 appears in both
        // objects.
        EXPECT_EQ(t->fieldNames, (QStringList{"line1", "line2", "line3"}));
        // 101.6 mm by 22.225 mm is 4 by 0.875 inches, that is 288 by 63 points.
        EXPECT_NEAR(t->pagePoints.width(), 288, 1e-6);
        EXPECT_NEAR(t->pagePoints.height(), 63, 1e-6);
        // The two layouts give 2 × 1 plus 1 × 1 labels.
        EXPECT_EQ(t->labelsPerPage, 3);
    }

    QByteArray flipped = packed;
    // Flips bits of one byte in the middle of the compressed data.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
    const struct {
        const char *name;
        QByteArray bytes;
    } bad[] = {
        {"no XML", "not a template"},
        {"no template", "<Glabels-document><Objects/>"},
        {"no page size", "<Glabels-document><Template width=\"wide\" height=\"1in\"/></Glabels-document>"},
        {"compressed, cut short", packed.left(packed.size() / 2)},
        {"compressed, damaged", flipped},
        {"compressed, no template inside", gzipped("<Glabels-document><Objects/></Glabels-document>")},
        {"a gzip signature alone", packed.left(2)},
    };
    for (const auto &b : bad) {
        error.clear();
        EXPECT_FALSE(readLabelTemplate(writeFile(dir, "bad.glabels", b.bytes), &error)) << b.name;
        EXPECT_FALSE(error.isEmpty()) << b.name;
    }
    // A file that does not exist fails too.
    EXPECT_FALSE(readLabelTemplate(dir.filePath("missing.glabels"), &error));

    // A sound template whose reads fail is an error, not a template cut short.
    const QString sound = writeFile(dir, "68.glabels", kSavedTemplate);
    // Makes every read of that one path throw a device error.
    testing_support::FileFaultScope faults([&](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Read && path == sound)
            throw common::PelkError(common::ErrDeviceIO);
    });
    error.clear();
    EXPECT_FALSE(readLabelTemplate(sound, &error));
    EXPECT_TRUE(error.startsWith("The label template could not be read")) << error.toStdString();
}

TEST(LabelTemplateTest, LengthsInEveryUnitGLabelsWrites)
{
    const struct {
        const char *text;
        std::optional<double> points;
    } cases[] = {{"4in", 288}, {"25.4mm", 72}, {"2.54cm", 72}, {"72pt", 72}, {"6pc", 72}, {"36", 36},
                 {" 0.5in ", 36}, {".5in", 36}, {"in", std::nullopt}, {"4 inches", std::nullopt}, {"", std::nullopt}};
    for (const auto &c : cases) {
        const auto got = lengthPoints(c.text);
        ASSERT_EQ(got.has_value(), c.points.has_value()) << c.text;
        if (got)
            EXPECT_NEAR(*got, *c.points, 1e-9) << c.text;
    }
}

TEST(LabelTemplateTest, FoundRegardlessOfCase)
{
    QTemporaryDir dir;
    // The program folder is passed with its trailing slash.
    const QString appDir = dir.path() + "/";
    EXPECT_EQ(findTemplate(appDir, 68), "");
    writeFile(dir, "68.GLabels", "x");
    // The extension matches regardless of case.
    EXPECT_EQ(findTemplate(appDir, 68), dir.filePath("68.GLabels"));
    // Code 6 does not match the file for 68.
    EXPECT_EQ(findTemplate(appDir, 6), "");
    QDir(dir.path()).mkdir("7.glabels"); // a folder is no template
    EXPECT_EQ(findTemplate(appDir, 7), "");
}

TEST(LabelTemplateTest, FieldNamesOfASideAndOfSeveralAcross)
{
    // Names run from the first line number to the last. With more than one label across, each gets
    // _1, _2 for its label, with all lines of one label before the next.
    EXPECT_EQ(lineFieldNames(1, 2, 1), (QStringList{"line1", "line2"}));
    // The second side of a set with two lines a side goes on from the first.
    EXPECT_EQ(lineFieldNames(3, 4, 1), (QStringList{"line3", "line4"}));
    EXPECT_EQ(lineFieldNames(1, 2, 2), (QStringList{"line1_1", "line2_1", "line1_2", "line2_2"}));
}

TEST(LabelTemplateTest, MergeFieldsQuotedAsRfc4180)
{
    const struct {
        QString value;
        QByteArray field;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"A,B", "\"A,B\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"  lead", "\"  lead\""},
        {"trail ", "\"trail \""},
        {"two\nlines", "\"two\nlines\""},
        {QString::fromUtf8("Caf\xc3\xa9"), "Caf\xc3\xa9"},
    };
    // A value is quoted only when it holds a comma, quote, newline, or a leading or trailing
    // blank, and quotes inside are doubled. Non-ASCII text goes out as UTF-8 without quotes.
    for (const auto &c : cases)
        EXPECT_EQ(csvField(c.value), c.field) << c.value.toStdString();
    // Each record ends in CR LF.
    EXPECT_EQ(csvRecord({"line1", "line2"}), "line1,line2\r\n");
    EXPECT_EQ(csvRecord({"A,B", ""}), "\"A,B\",\r\n");

    // What is written reads back as it was.
    QList<QStringList> rows;
    // Writes every case as a row and parses the whole text back.
    QByteArray text;
    for (const auto &c : cases) {
        rows.append({c.value, "x"});
        text += csvRecord(rows.back());
    }
    EXPECT_EQ(testing_support::parseCsv(text), rows);
}

TEST(LabelTemplateTest, NewTemplateGeometryInSinglePrecision)
{
    // 2880 twips wide at 360 from the left.
    const NewTemplateGeometry g = newTemplateGeometry(1440, 2880, 1070, 30, 360);
    // (2880 + 10) / 1440 inch gives back the 10-twip allowance, about 2.006944, computed in float.
    EXPECT_FLOAT_EQ(g.labelWidth, 2890.0f / 1440.0f);
    EXPECT_NEAR(g.labelWidth, 2.006944, 1e-6);
    // The room right of the label on a 4-inch page: 4 − 0.25 − 2.006944 = 1.743056.
    EXPECT_NEAR(g.rightRoom, 1.743056, 1e-6);
    EXPECT_FLOAT_EQ(g.leftMargin, 0.25f);
    EXPECT_FLOAT_EQ(g.vertRep, 1.0f);

    // The new file reads back as a 4-inch page one vertical repeat high, one label, no fields.
    QTemporaryDir dir;
    const QByteArray xml = newTemplateXml(g, 68, dir.filePath("a&b.csv"));
    // Lengths are written with six decimals in inches.
    EXPECT_TRUE(xml.contains("width=\"2.006944in\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("x0=\"0.250000in\""));
    EXPECT_TRUE(xml.contains("type=\"Text/Comma/Line1Keys\""));
    // The & in the merge file's path is escaped in the XML.
    EXPECT_TRUE(xml.contains("a&amp;b.csv"));
    const auto t = readLabelTemplate(writeFile(dir, "68.glabels", xml));
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->pagePoints.width(), 288, 1e-3);
    // A vertical repeat of 1 inch makes the page 72 points high.
    EXPECT_NEAR(t->pagePoints.height(), 72, 1e-3);
    EXPECT_EQ(t->labelsPerPage, 1);
    EXPECT_TRUE(t->fieldNames.isEmpty());
}

class MergeRunTest : public ::testing::Test {
protected:
    // The cancel callback reads the fixture's cancel flag, so a test can set it while a merge
    // runs.
    MergeRun::Options options()
    {
        MergeRun::Options o;
        o.templatePath = templatePath;
        o.tmpl.pagePoints = QSizeF(288, 62.5);
        o.header = {"line1", "line2"};
        o.queue = "PELK-T1_Thermal";
        o.title = "Pelk";
        o.cancelled = [this] { return cancel; };
        o.letEventsRun = [] {};
        return o;
    }
    // Where the run kept its merge files, gone once it ended.
    bool workFilesGone() const
    {
        for (const auto &m : fake.merges)
            if (QFileInfo::exists(QFileInfo(m.pdfPath).path()))
                return false;
        return true;
    }

    QTemporaryDir dir;
    // Depends on dir being declared first, since members are initialised in declaration order.
    QString templatePath = dir.filePath("68.glabels");
    FakeLabelDesign fake;
    testing_support::FakePrinters printers;
    bool cancel = false;
};

TEST_F(MergeRunTest, MergesTwoHundredAtATimeAndPrintsOneJob)
{
    {
        // Scoped so the run's destructor has run before the work folders are checked.
        MergeRun run(fake, printers, options());
        for (int i = 1; i <= 450; ++i)
            ASSERT_TRUE(run.add({QString::number(i), "x"}));
        EXPECT_EQ(run.finish(), MergeRun::Outcome::Printed) << run.error().toStdString();
        // 450 records at the default chunk of 200 give merges of 200, 200 and 50.
        EXPECT_EQ(run.mergeCalls(), 3);
    }
    ASSERT_EQ(fake.merges.size(), 3u);
    EXPECT_EQ(fake.merges[0].records.size(), 200);
    EXPECT_EQ(fake.merges[1].records.size(), 200);
    EXPECT_EQ(fake.merges[2].records.size(), 50);
    for (const auto &m : fake.merges) {
        EXPECT_EQ(m.header, (QStringList{"line1", "line2"}));
        EXPECT_EQ(m.templatePath, templatePath);
    }
    EXPECT_EQ(fake.merges[2].records.back(), (QStringList{"450", "x"}));
    // No merge process is left running.
    EXPECT_EQ(fake.running, 0);

    ASSERT_EQ(printers.jobs.size(), 1u);
    const platform::PdfJob &job = printers.jobs[0].job;
    EXPECT_EQ(job.queue, "PELK-T1_Thermal");
    EXPECT_EQ(job.widthPoints, 288);
    // The job takes its page size from the options.
    EXPECT_EQ(job.heightPoints, 62.5);
    const QString joined = writeFile(dir, "joined.pdf", printers.jobs[0].document);
    // The joined PDF holds every page, since the fake makes one page a record.
    EXPECT_EQ(platform::pdfPageCount(joined), 450);
    EXPECT_TRUE(workFilesGone());
}

TEST_F(MergeRunTest, PagesCountedByTheTemplatesLabelsPerPage)
{
    MergeRun::Options o = options();
    o.tmpl.labelsPerPage = 3;
    MergeRun run(fake, printers, o);
    // The fake makes one page a record, where three records to a page were due.
    for (int i = 0; i < 4; ++i)
        run.add({"a", "b"});
    EXPECT_EQ(run.finish(), MergeRun::Outcome::Failed);
    // Four records at 3 a page should give 2 pages; the mismatch fails the run before anything
    // prints.
    EXPECT_EQ(run.error(), "gLabels made 4 of 2 pages from 68.glabels.");
    EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(MergeRunTest, ABatchThatSucceedsWithoutOutputPrintsNothing)
{
    fake.output = FakeLabelDesign::Output::Nothing;
    {
        MergeRun run(fake, printers, options());
        run.add({"a", "b"});
        EXPECT_EQ(run.finish(), MergeRun::Outcome::Failed);
        EXPECT_EQ(run.error(), "gLabels made 0 of 1 pages from 68.glabels.");
        // After a failed finish, add takes no more records.
        EXPECT_FALSE(run.add({"c", "d"}));
    }
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_TRUE(workFilesGone());
}

TEST_F(MergeRunTest, CancelDuringAMergeStopsItAndSendsNothing)
{
    fake.output = FakeLabelDesign::Output::Hang;
    int polls = 0;
    // Cancel turns true on the third poll of the hanging merge.
    fake.onPoll = [&] { cancel = ++polls == 3; };
    {
        MergeRun::Options o = options();
        // A chunk of 2 makes the second add start the first merge, which hangs until cancelled.
        o.chunkSize = 2;
        MergeRun run(fake, printers, o);
        run.add({"a", "b"});
        // The cancelled merge makes add return false; the merge is stopped once and nothing is
        // left running.
        EXPECT_FALSE(run.add({"c", "d"}));
        EXPECT_EQ(run.outcome(), MergeRun::Outcome::Cancelled);
        EXPECT_FALSE(run.printing());
        EXPECT_EQ(fake.running, 0);
        EXPECT_EQ(fake.stopped, 1);
        EXPECT_EQ(run.finish(), MergeRun::Outcome::Cancelled);
    }
    EXPECT_EQ(fake.merges.size(), 1u);
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_TRUE(workFilesGone());
}

TEST_F(MergeRunTest, AMergeOverItsTimeIsEnded)
{
    fake.output = FakeLabelDesign::Output::Hang;
    qint64 clock = 0;
    MergeRun::Options o = options();
    // Each clock read adds one second, so about 30 reads pass the 30-second limit.
    o.clock = [&] { return clock += 1000; };
    o.batchLimitMs = 30000;
    MergeRun run(fake, printers, o);
    run.add({"a", "b"});
    EXPECT_EQ(run.finish(), MergeRun::Outcome::Failed);
    EXPECT_EQ(run.error(), "gLabels did not finish 1 labels of 68.glabels within 30 seconds.");
    EXPECT_EQ(fake.running, 0);
    EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(MergeRunTest, NoRecordsNoMergeNoJob)
{
    MergeRun run(fake, printers, options());
    // With no record added, finish starts no merge and sends no job.
    EXPECT_EQ(run.finish(), MergeRun::Outcome::Nothing);
    EXPECT_TRUE(fake.merges.empty());
    EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(MergeRunTest, AQueueThatRefusesTheDocumentIsAFailure)
{
    // The fake printers refuse the file, and their reason becomes the run's error.
    printers.refuseFiles = true;
    MergeRun run(fake, printers, options());
    run.add({"a", "b"});
    EXPECT_EQ(run.finish(), MergeRun::Outcome::Failed);
    EXPECT_EQ(run.error(), "refused");
}

TEST(FindOnPathTest, OnlyAbsoluteFoldersOfPathCount)
{
    QTemporaryDir dir;
    for (const char *folder : {"here", "there"}) {
        QDir(dir.path()).mkdir(folder);
        const QString tool = writeFile(dir, QString(folder) + "/pelk-tool", "#!/bin/sh\n");
        // Owner-only read and execute is enough for the tool to count as executable.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    }
    writeFile(dir, "there/plain", "not executable");
    const QString oldDir = QDir::currentPath();
    const QByteArray oldPath = qgetenv("PATH");
    // Restores the working folder and PATH whatever the test does.
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(oldDir);
        qputenv("PATH", oldPath);
    });
    QDir::setCurrent(dir.path());
    // "here" is skipped although it holds pelk-tool relative to the current folder; only the
    // absolute there folder counts.
    qputenv("PATH", "here:.:" + QFile::encodeName(dir.filePath("there")));
    EXPECT_EQ(platform::findOnPath("pelk-tool"), dir.filePath("there/pelk-tool"));
    qputenv("PATH", "here:.");
    EXPECT_EQ(platform::findOnPath("pelk-tool"), "");
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + QFile::encodeName(dir.filePath("there")));
    // A name with a slash is not looked up in PATH folders, and a file without execute permission
    // is not found.
    EXPECT_EQ(platform::findOnPath("there/pelk-tool"), "");
    EXPECT_EQ(platform::findOnPath("plain"), "");
}

TEST(LabelDesignProgramTest, NotInstalledStartsNothing)
{
    // The program from makeNotInstalled reports itself absent, starts no merge and opens no
    // editor.
    const auto p = makeNotInstalled();
    EXPECT_FALSE(p->installed());
    EXPECT_EQ(p->startMerge("a", "b", "c"), nullptr);
    EXPECT_FALSE(p->startEditor("a"));
}

} // namespace
