/*
 * Reads and writes the label-design program's template and merge files. readLabelTemplate loads a
 * file whole, unpacks it when gzip-compressed, and streams through its XML. From it, it takes the
 * first Template's page size, the label count from the first label element's Layouts, and every
 * distinct Field name. newTemplateGeometry turns a product's twip figures into inches, which
 * newTemplateXml writes as a one-label template with a comma merge source. csvField and csvRecord
 * build that merge file's lines.
 */
#include "printing/LabelTemplate.h"

#include "common/FileFaults.h"
#include "common/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <zlib.h>

namespace printing {

namespace {

// A template with embedded images stays far below this; more is a damaged or hostile file.
constexpr qsizetype kMaxTemplateBytes = 64 * 1024 * 1024;

// Compares the first two bytes with gzip's signature; input shorter than two bytes is never taken
// as gzip.
bool isGzip(const QByteArray &bytes) { return bytes.size() >= 2 && uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b; }

// The document inside a gzip file, as gLabels saves its templates by default.
std::optional<QByteArray> gunzip(const QByteArray &packed, QString &why)
{
    z_stream z{};
    // In zlib, adding 16 to the window bits makes inflate accept a gzip wrapper, here with the
    // largest window.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        why = QStringLiteral("The compressed template could not be opened.");
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    z.avail_in = static_cast<uInt>(packed.size());
    QByteArray out;
    // Output grows one 64 KiB chunk at a time; each pass appends only the bytes inflate actually
    // produced.
    char chunk[64 * 1024];
    int rc = Z_OK;
    // inflate returns Z_OK while it makes progress and Z_STREAM_END at the true end. It returns
    // Z_BUF_ERROR when no progress is possible, which here means the input ran out before the end.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - z.avail_out));
        // The limit is checked after each chunk, so at most one chunk beyond it is ever held
        // before stopping.
        if (out.size() > kMaxTemplateBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
    }
    // Frees zlib's state on every path once initialisation has succeeded.
    inflateEnd(&z);
    if (rc == Z_STREAM_END)
        return out;
    why = rc == Z_BUF_ERROR ? QStringLiteral("The compressed template is cut short.")
          : rc == Z_MEM_ERROR ? QStringLiteral("The compressed template is too large.")
                              : QStringLiteral("The compressed template is damaged.");
    return std::nullopt;
}

const QString kNamespace = QStringLiteral("http://glabels.org/xmlns/3.0/");
const QString kMergeType = QStringLiteral("Text/Comma/Line1Keys");

bool isLabelElement(QStringView name)
{
    // Any of these four label shapes counts as a label element.
    return name == u"Label-rectangle" || name == u"Label-round" || name == u"Label-ellipse" || name == u"Label-cd";
}

// Six decimals and the unit: 4.0 gives "4.000000in".
QString inches(float value) { return QString::number(value, 'f', 6) + QStringLiteral("in"); }

} // namespace

// Product code 123 gives "123.glabels".
QString templateFileName(qint16 prodCode) { return QString::number(prodCode) + QStringLiteral(".glabels"); }

QString findTemplate(const QString &appDir, qint16 prodCode)
{
    const QString found = common::paths::findExisting(appDir, templateFileName(prodCode));
    // A match that is not a regular file, such as a folder, counts as no template.
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

std::optional<double> lengthPoints(const QString &text)
{
    // Accepts an optional sign, digits with an optional fraction or a leading dot, an optional
    // exponent, and one of five lowercase units, with spaces around. "IN", "px" or "4 in x" are
    // refused.
    static const QRegularExpression length(QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)\s*(pt|in|mm|cm|pc)?\s*$)"));
    const auto m = length.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    // For example, "25.4mm" gives 25.4 × 72 / 25.4 = 72 points, "1.5cm" about 42.52, and "6pc" 72.
    // Negative lengths pass here; callers check the sign.
    if (unit == u"in")
        return v * 72.0;
    if (unit == u"mm")
        return v * 72.0 / 25.4;
    if (unit == u"cm")
        return v * 72.0 / 2.54;
    if (unit == u"pc")
        return v * 12.0;
    return v;
}

std::optional<LabelTemplate> readLabelTemplate(const QString &path, QString *error)
{
    // error may be null, in which case the reason is dropped.
    const auto fail = [&](const QString &why) -> std::optional<LabelTemplate> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    common::FaultableFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The size is checked before reading; the same limit applies again to unpacked content in
    // gunzip.
    if (file.size() > kMaxTemplateBytes)
        return fail(QStringLiteral("The file is too large for a label template."));
    QByteArray document;
    // Cut short by a failed read, the template would pass for a damaged one.
    if (!file.readToEnd(document))
        return fail(QStringLiteral("The label template could not be read: ") + file.errorString());
    // A plain XML file passes through unchanged.
    if (isGzip(document)) {
        QString why;
        auto plain = gunzip(document, why);
        if (!plain)
            return fail(why);
        document = std::move(*plain);
    }

    LabelTemplate t;
    bool haveTemplate = false;
    // inLabel is true inside the first label element only. labelDone stops any later label element
    // from contributing Layouts.
    bool inLabel = false, labelDone = false;
    int perPage = 0;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        // An end element is checked before the start-element filter below, since the same token
        // may close the label.
        if (xml.readNext() == QXmlStreamReader::EndElement && isLabelElement(xml.name())) {
            inLabel = false;
            labelDone = true;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        // Only the first Template counts; later ones are ignored.
        if (name == u"Template" && !haveTemplate) {
            const auto w = lengthPoints(a.value(QLatin1String("width")).toString());
            const auto h = lengthPoints(a.value(QLatin1String("height")).toString());
            // A missing, unparsable, zero or negative width or height fails at once, before the
            // rest of the XML is read.
            if (!w || !h || *w <= 0 || *h <= 0)
                return fail(QStringLiteral("The template gives no page size."));
            t.pagePoints = QSizeF(*w, *h);
            haveTemplate = true;
        } else if (isLabelElement(name) && !labelDone) {
            inLabel = true;
        } else if (name == u"Layout" && inLabel) {
            // Layouts add up: 2 × 5 and 1 × 3 give 13. A missing nx or ny reads as 0 and adds
            // nothing.
            perPage += a.value(QLatin1String("nx")).toInt() * a.value(QLatin1String("ny")).toInt();
        } else if (name == u"Field") {
            const QString field = a.value(QLatin1String("name")).toString();
            if (!field.isEmpty() && !t.fieldNames.contains(field))
                t.fieldNames.append(field);
        }
    }
    // An XML error reported here takes precedence over a missing Template.
    if (xml.hasError())
        return fail(xml.errorString());
    if (!haveTemplate)
        return fail(QStringLiteral("The file is no label template."));
    // A template with no usable Layout still gives 1 label per page.
    t.labelsPerPage = std::max(1, perPage);
    return t;
}

QStringList lineFieldNames(int firstLine, int lastLine, int across)
{
    QStringList names;
    // (1, 3, 1) gives line1, line2, line3. (1, 2, 2) gives line1_1, line2_1, line1_2, line2_2,
    // column by column. With firstLine above lastLine, the list is empty.
    if (across <= 1) {
        for (int n = firstLine; n <= lastLine; ++n)
            names.append(QStringLiteral("line%1").arg(n));
        return names;
    }
    for (int c = 1; c <= across; ++c)
        for (int n = firstLine; n <= lastLine; ++n)
            names.append(QStringLiteral("line%1_%2").arg(n).arg(c));
    return names;
}

NewTemplateGeometry newTemplateGeometry(qint16 VertRep, qint16 LabWdth, qint16 LabHt, qint16 PelkTMarg, qint16 PelkLMarg)
{
    NewTemplateGeometry g;
    // Twips to inches, 1440 per inch: a VertRep of 2160 gives 1.5.
    g.vertRep = static_cast<float>(VertRep) / 1440.0f;
    // The width gets 10 extra twips: 5750 gives 5760 / 1440 = 4.0 inches.
    g.labelWidth = static_cast<float>(LabWdth + 10) / 1440.0f;
    g.labelHeight = static_cast<float>(LabHt) / 1440.0f;
    g.topMargin = static_cast<float>(PelkTMarg) / 1440.0f;
    g.leftMargin = static_cast<float>(PelkLMarg) / 1440.0f;
    // What remains of the 4-inch page right of the label. It goes negative when label and margin
    // exceed 4 inches.
    g.rightRoom = 4.0f - g.labelWidth - g.leftMargin;
    return g;
}

QByteArray newTemplateXml(const NewTemplateGeometry &g, qint16 prodCode, const QString &fieldsCsv)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // The default namespace leaves every element unprefixed.
    xml.writeDefaultNamespace(kNamespace);
    xml.writeStartElement(kNamespace, QStringLiteral("Glabels-document"));
    xml.writeStartElement(kNamespace, QStringLiteral("Template"));
    xml.writeAttribute(QStringLiteral("brand"), QStringLiteral("Pelk"));
    xml.writeAttribute(QStringLiteral("part"), QString::number(prodCode));
    xml.writeAttribute(QStringLiteral("size"), QStringLiteral("Other"));
    xml.writeAttribute(QStringLiteral("width"), inches(4.0f));
    // The page is always 4 inches wide and one vertical repeat high.
    xml.writeAttribute(QStringLiteral("height"), inches(g.vertRep));
    xml.writeAttribute(QStringLiteral("description"), QStringLiteral("Product %1").arg(prodCode));
    xml.writeStartElement(kNamespace, QStringLiteral("Label-rectangle"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("width"), inches(g.labelWidth));
    xml.writeAttribute(QStringLiteral("height"), inches(g.labelHeight));
    xml.writeAttribute(QStringLiteral("round"), QStringLiteral("0in"));
    xml.writeAttribute(QStringLiteral("x_waste"), QStringLiteral("0in"));
    xml.writeAttribute(QStringLiteral("y_waste"), QStringLiteral("0in"));
    // One label at the margins, stepped by its own size.
    xml.writeEmptyElement(kNamespace, QStringLiteral("Layout"));
    xml.writeAttribute(QStringLiteral("nx"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("ny"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("x0"), inches(g.leftMargin));
    xml.writeAttribute(QStringLiteral("y0"), inches(g.topMargin));
    xml.writeAttribute(QStringLiteral("dx"), inches(g.labelWidth));
    xml.writeAttribute(QStringLiteral("dy"), inches(g.labelHeight));
    xml.writeEndElement(); // Label-rectangle
    xml.writeEndElement(); // Template
    // An empty Objects element, so the template starts with nothing drawn.
    xml.writeEmptyElement(kNamespace, QStringLiteral("Objects"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("rotate"), QStringLiteral("False"));
    // The merge reads comma text whose first line holds the keys, as csvRecord's header line
    // supplies.
    xml.writeEmptyElement(kNamespace, QStringLiteral("Merge"));
    xml.writeAttribute(QStringLiteral("type"), kMergeType);
    xml.writeAttribute(QStringLiteral("src"), fieldsCsv);
    xml.writeEndElement(); // Glabels-document
    xml.writeEndDocument();
    return out;
}

QByteArray csvField(const QString &value)
{
    QByteArray text = value.toUtf8();
    // Quotes on a comma, a quote, CR or LF, or a space or tab at either end. For example, a"b
    // becomes "a""b" and " x" is quoted, while an empty value stays bare.
    const bool quote = text.contains(',') || text.contains('"') || text.contains('\r') || text.contains('\n') ||
                       (!text.isEmpty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                            text.back() == '\t'));
    if (!quote)
        return text;
    text.replace("\"", "\"\"");
    return '"' + text + '"';
}

QByteArray csvRecord(const QStringList &values)
{
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(values[i]);
    }
    // Every record ends in CR LF; an empty list gives just the line end.
    return line + "\r\n";
}

} // namespace printing
