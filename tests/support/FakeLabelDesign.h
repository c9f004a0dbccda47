#pragma once

#include "printing/LabelDesign.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

// The records of a merge file: fields split as RFC 4180 reads them, the header first.
QList<QStringList> parseCsv(const QByteArray &text);

// A PDF of this many empty pages of the given size in points.
QByteArray emptyPdf(int pages, double width = 288, double height = 72);

// A label-design program that records each merge and editor start. A merge writes a PDF of
// one page per record unless told to write nothing or never to end.
class FakeLabelDesign : public printing::LabelDesignProgram {
public:
    enum class Output { Pages, Nothing, Hang };
    struct Merge {
        QString templatePath, csvPath, pdfPath;
        QList<QStringList> records; // without the header
        QStringList header;
    };

    bool installed() const override { return present; }
    std::unique_ptr<printing::MergeBatch> startMerge(const QString &templatePath, const QString &csvPath,
                                                     const QString &pdfPath) override;
    bool startEditor(const QString &templatePath) override
    {
        editorOpened.append(templatePath);
        return editorStarts;
    }

    // Every record merged, in order.
    QList<QStringList> allRecords() const;

    bool present = true;
    bool editorStarts = true;
    Output output = Output::Pages;
    // Called whenever the run asks whether a merge has ended.
    std::function<void()> onPoll;
    std::vector<Merge> merges;
    QStringList editorOpened;
    int running = 0; // merges started and not yet ended or stopped
    int stopped = 0; // merges ended by stop()
};

} // namespace testing_support
