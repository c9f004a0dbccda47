#include "BatchRunSetup.h"

#include <gtest/gtest.h>

namespace {

using testing_support::BatchRunSetup;

// The labels of each page the recording printer was given, empty cells left out.
QStringList pages(const testing_support::RecordingPrinter &p)
{
    QStringList out{QString()};
    for (const auto &o : p.outputs) {
        if (o.op == "newPage")
            out << QString();
        else if (o.op == "print" && !o.text.isEmpty())
            out.back() += (out.back().isEmpty() ? QString() : QStringLiteral(" ")) + o.text;
    }
    return out;
}

// Variable Copies on label printers of both families, one and three across, with a marker of
// two copies (A) and one of none of its own (B): the run draws the labels it counted, each
// marker's together and no page without labels, and asks the printer for one copy of the
// document. Each printer's page is one form long.
TEST(BatchPagesTest, TheRunMakesTheCopiesOnEveryLabelPrinter)
{
    struct Case {
        const char *printer;
        qint16 product;
        const char *varCopies;
        QStringList pages;
        int pageHeight;
    };
    const Case cases[] = {
        {"PELK-T1_Thermal", 68, "2", {"A", "A", "B", "B"}, 1260},
        {"PELK-T2_Labels", 68, "2", {"A", "A", "B", "B"}, 1260},
        {"PELK-T1_Thermal", 68, "1", {"A", "A", "B"}, 1260},
        {"PELK-T1_Thermal", 31, "2", {"A A B", "B"}, 720},
        {"PELK-T2_Labels", 31, "2", {"A A B", "B"}, 720},
        {"PELK-T2_Labels", 31, "3", {"A A B", "B B"}, 720},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QString("%1, product %2, Variable Copies %3").arg(k.printer).arg(k.product).arg(k.varCopies).toStdString());
        BatchRunSetup c;
        c.st.setPrinterSystem(std::make_unique<testing_support::FakePrinters>(
            QList<platform::PrinterInfo>{{k.printer, "usb"}}, k.printer));
        c.st.PrinterNames[0] = k.printer;
        const QString entry = c.writeSet("C.I01", k.product, {{{"A"}, 2}, {{"B"}, 1}});
        batchprint::RunOptions o;
        o.txtVar = k.varCopies;
        ASSERT_EQ(c.print({entry}, o), batchprint::RunEnd::Normal);
        const qint64 labels = k.pages.join(' ').split(' ').size();
        EXPECT_EQ(c.ui.boxes.at(0).text, QString("Labels to print - Default = %1").arg(labels));
        EXPECT_EQ(pages(*c.printer), k.pages);
        EXPECT_EQ(c.run->s.LabsDrawn, labels);
        EXPECT_EQ(c.printer->copies, 1);
        EXPECT_EQ(c.printer->height(), k.pageHeight);
    }
}

// Another program raises a marker's copies in place while the count's prompt shows: the run
// prints the marker as it reads it, each label on a page of its own where the count saw none.
TEST(BatchPagesTest, CopiesRaisedAfterTheCountEachTakeAPlaceOfTheirOwn)
{
    const struct {
        qint16 product;
        QStringList pages;
    } cases[] = {
        {68, {"A", "A", "A", "B"}},
        {31, {"A A A", "B"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.product);
        BatchRunSetup c;
        const QString entry = c.writeSet("C.I01", k.product, {{{"A"}, 1}, {{"B"}, 1}});
        const QString path = entry.mid(6);
        c.ui.onBox = [&](const testing_support::ScriptedUi::Box &box) {
            if (!box.text.startsWith("Labels to print"))
                return;
            common::MarkerIndexRecord r = testing_support::indexRecordAt(path, 1);
            r.MrkCopies = 3;
            common::RecordFile(path, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite).write(6, r.encode());
        };
        ASSERT_EQ(c.print({entry}), batchprint::RunEnd::Normal);
        EXPECT_EQ(c.ui.boxes.at(0).text, "Labels to print - Default = 2");
        EXPECT_EQ(pages(*c.printer), k.pages);
    }
}

} // namespace
