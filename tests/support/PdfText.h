#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace testing_support {

struct PdfWord {
    QString text;
    double x = 0, y = 0, right = 0;
};

// The words of a PDF with the top left corner and the right edge of each, in points.
inline std::vector<PdfWord> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(20000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<PdfWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return out;
}

// What pdfinfo reports in the first group of `pattern` ("Page size:\s+(.*) pts", say).
inline QString pdfInfo(const QString &pdf, const QString &pattern)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(20000);
    return QRegularExpression(pattern).match(QString::fromUtf8(p.readAllStandardOutput())).captured(1);
}

} // namespace testing_support
