#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace printing {

// A product's advanced template is the label-design program's file <code>.glabels in the
// program folder.
QString templateFileName(qint16 prodCode);
// The existing template of the product, its name matched regardless of letter case; empty
// when there is none.
QString findTemplate(const QString &appDir, qint16 prodCode);

// What the print run needs to know of a template.
struct LabelTemplate {
    QStringList fieldNames;  // the merge fields its objects use, each once
    QSizeF pagePoints;       // the page of the template
    int labelsPerPage = 1;
};
// Reads the template; on failure nothing, and error says why.
std::optional<LabelTemplate> readLabelTemplate(const QString &path, QString *error = nullptr);
// A length of the template ("4in", "25.4mm", "72pt", "1.5cm", "6pc"; a bare number is in
// points) in points; nothing for text that is no length.
std::optional<double> lengthPoints(const QString &text);

// The merge fields of a label's lines: line<n> for one label across, n counted from 1 over
// the whole marker (the second side of a two-sided set goes on from the first); with several
// across line<n>_<c> for every column c from 1, as one record fills a whole row.
QStringList lineFieldNames(int firstLine, int lastLine, int across);

// The page set-up of a new template, in inches and in single precision: the page is 4
// inches wide and one vertical repeat high, with one label at the margins.
struct NewTemplateGeometry {
    float vertRep = 0, labelWidth = 0, labelHeight = 0, topMargin = 0, leftMargin = 0, rightRoom = 0;
};
NewTemplateGeometry newTemplateGeometry(qint16 VertRep, qint16 LabWdth, qint16 LabHt, qint16 PelkTMarg, qint16 PelkLMarg);

// The text of a new template: the geometry, no objects, and a comma merge whose source
// file (fieldsCsv, a full path) names the fields line1..line10, so the editor offers them.
QByteArray newTemplateXml(const NewTemplateGeometry &g, qint16 prodCode, const QString &fieldsCsv);

// A merge file for the label-design program: UTF-8, a header line of field names, then one
// record per label; fields quoted as RFC 4180 asks, lines ended by CR LF.
QByteArray csvField(const QString &value);
QByteArray csvRecord(const QStringList &values);

} // namespace printing
