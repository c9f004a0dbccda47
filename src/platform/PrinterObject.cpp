#include "platform/PrinterObject.h"

#include "platform/PrinterFonts.h"
#include "platform/Printers.h"
#include "platform/TextMeasure.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <malloc.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <cups/cups.h>

namespace platform {

void tunePdfHeap()
{
    // Setting any threshold fixes all of them, so all three are set; 32 MiB is the largest
    // mapping threshold glibc takes, and the read buffer lies just above 16 MiB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
}

namespace {

// The PDF page keeps whole points, so that is what a width or height can be.
int wholePoints(int twips) { return std::max(1, static_cast<int>(std::lround(twips / 20.0))); }

// Whether a PDF file ends in its trailer, with its cross-reference table where the trailer puts
// it: bytes lost on the way to the disk, at the end or before it, show.
bool pdfIsWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    constexpr qint64 kTail = 64;
    if (!f.seek(std::max<qint64>(0, size - kTail)))
        return false;
    const QByteArray tail = f.read(kTail).trimmed();
    const QByteArray eof = "%%EOF", mark = "startxref";
    const qsizetype at = tail.lastIndexOf(mark);
    if (!tail.endsWith(eof) || at < 0)
        return false;
    const qsizetype from = at + mark.size();
    bool ok = false;
    const qint64 table = tail.mid(from, tail.size() - eof.size() - from).trimmed().toLongLong(&ok);
    return ok && table >= 0 && table < size && f.seek(table) && f.read(4) == "xref";
}

class QtPrinter final : public PrinterObject {
public:
    QtPrinter(QString programDir, PrintTarget target, QString title)
        : m_programDir(std::move(programDir)), m_target(std::move(target)), m_title(std::move(title))
    {
    }
    ~QtPrinter() override { discard(); }

    QString deviceName() const override { return m_target.queue; }

    void setFontName(const QString &name) override
    {
        m_fontName = name.trimmed();
        m_measure.reset();
        m_font.reset();
    }
    QString fontName() const override { return m_fontName; }
    void setFontSize(double points) override
    {
        m_size = points;
        m_measure.reset();
        m_font.reset();
    }
    double fontSize() const override { return m_size; }
    void setFontBold(bool on) override
    {
        m_bold = on;
        m_measure.reset();
        m_font.reset();
    }
    bool fontBold() const override { return m_bold; }
    void setFontUnderline(bool on) override
    {
        m_underline = on;
        m_font.reset();
    }
    bool fontUnderline() const override { return m_underline; }

    void print(const QString &text, bool continueLine) override
    {
        start();
        if (!text.isEmpty()) {
            m_painter->setFont(drawingFont());
            const double baseline = CurrentY + measure().ascentTwips();
            if (const double pitch = measure().pitch(); pitch > 0) {
                // A resident fixed-pitch font keeps its printer's pitch whatever family draws
                // it: one cell per character.
                for (qsizetype i = 0; i < text.size(); ++i)
                    m_painter->drawText(QPointF(CurrentX + i * 1440.0 / pitch, baseline), QString(text.at(i)));
            } else {
                m_painter->drawText(QPointF(CurrentX, baseline), text);
            }
        }
        if (continueLine) {
            CurrentX += textWidth(text);
        } else {
            CurrentX = 0;
            CurrentY += textHeight(text);
        }
    }

    void newPage() override
    {
        start();
        // The printer keeps the layout it was given last: a label a page mostly changes none.
        if (m_laid != std::tuple(m_width, m_height, m_orientation)) {
            m_printer->setPageLayout(layout());
            m_laid = {m_width, m_height, m_orientation};
        }
        if (!m_printer->newPage()) {
            if (const QString fault = writeFault(); !fault.isEmpty())
                throw PrinterError(notWrittenText(fault).toStdString());
            throw PrinterError("The printer refused a new page.");
        }
        CurrentX = CurrentY = 0;
    }

    void endDoc() override
    {
        if (!m_painter)
            return;
        const bool ended = m_painter->end();
        m_painter.reset();
        m_printer.reset();
        CurrentX = CurrentY = 0;
        const QString fault = closeFile(ended);
        const QString file = std::exchange(m_file, QString());
        const auto removeFile = qScopeGuard([&] {
            if (!m_target.queue.isEmpty() || !fault.isEmpty())
                QFile::remove(file);
        });
        // A file cut short would print as much of the document as it holds, or nothing.
        if (!fault.isEmpty())
            throw PrinterError(notWrittenText(fault, file).toStdString());
        if (!m_target.queue.isEmpty())
            send(file);
    }

    void killDoc() override
    {
        discard();
        CurrentX = CurrentY = 0;
    }

    void setWidth(int twips) override { m_width = wholePoints(twips); }
    int width() const override { return m_width * 20; }
    void setHeight(int twips) override { m_height = wholePoints(twips); }
    int height() const override { return m_height * 20; }
    void setOrientation(int orientation) override { m_orientation = orientation == 2 ? 2 : 1; }
    int orientation() const override { return m_orientation; }
    bool setCopies(int copies) override
    {
        if (copies < 1 || copies > 9999)
            return false;
        m_copies = copies;
        return true;
    }

    int textWidth(const QString &text) const override { return measure().widthTwips(text); }
    int textHeight(const QString &) const override { return measure().heightTwips(); }

private:
    const PrinterTextMeasure &measure() const
    {
        if (!m_measure)
            m_measure = std::make_unique<PrinterTextMeasure>(m_programDir, MeasureFont{m_fontName, m_size, m_bold, 0});
        return *m_measure;
    }

    // Kept until the font changes: finding the family reads the resident fonts file.
    const QFont &drawingFont() const
    {
        if (!m_font) {
            // One unit of the painter is one twip, so a font of n points is 20 n units high.
            QFont f(drawingFamily(m_programDir, m_fontName));
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(m_size * 20.0))));
            f.setBold(m_bold);
            f.setUnderline(m_underline);
            f.setHintingPreference(QFont::PreferNoHinting);
            f.setKerning(false);
            m_font = f;
        }
        return *m_font;
    }

    QPageLayout layout() const
    {
        const QPageSize size(QSizeF(m_width, m_height), QPageSize::Point, QString(), QPageSize::ExactMatch);
        return QPageLayout(size, m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }

    void start()
    {
        if (m_painter)
            return;
        if (m_target.pdfFile.isEmpty()) {
            QTemporaryFile temp(QDir(QDir::tempPath()).filePath(QStringLiteral("pelk-print-XXXXXX.pdf")));
            temp.setAutoRemove(false);
            if (!temp.open())
                throw PrinterError("No room for the print file.");
            m_file = temp.fileName();
        } else {
            m_file = m_target.pdfFile;
        }
        // The file is the program's own, not the PDF engine's, whose write errors go unreported.
        m_out = std::make_unique<QFile>(m_file);
        if (!m_out->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString why = notWrittenText(m_out->errorString());
            discard();
            throw PrinterError(why.toStdString());
        }
        m_printer = std::make_unique<QPdfWriter>(m_out.get());
        // As the printer in PDF mode drew: at its high resolution, naming no creator.
        m_printer->setResolution(1200);
        m_printer->setCreator(QString());
        m_printer->setPageLayout(layout());
        m_laid = {m_width, m_height, m_orientation};
        m_printer->setTitle(m_title);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get())) {
            discard();
            throw PrinterError("The print file could not be written.");
        }
        const double scale = m_printer->resolution() / 1440.0;
        m_painter->scale(scale, scale);
        m_pageWidth = m_width;
        m_pageHeight = m_height;
        m_pageOrientation = m_orientation;
    }

    void send(const QString &file)
    {
        // The size of the document's first page, as the page lies.
        const bool landscape = m_pageOrientation == 2;
        const int width = landscape ? m_pageHeight : m_pageWidth;
        const int height = landscape ? m_pageWidth : m_pageHeight;
        sendPdfToQueue({m_target.queue, file, double(width), double(height), m_title, m_copies});
    }

    // What went wrong in writing the finished document to its file, empty when it is whole on disk.
    QString closeFile(bool ended)
    {
        // An error that a later write got past is still a gap in the file, and closing would clear it.
        QString fault = writeFault();
        const auto out = std::move(m_out);
        out->close();
        if (fault.isEmpty() && out->error() != QFileDevice::NoError)
            fault = out->errorString();
        if (fault.isEmpty() && !ended)
            fault = QStringLiteral("the document could not be finished");
        if (fault.isEmpty() && !pdfIsWhole(out->fileName()))
            fault = QStringLiteral("the file on disk is not whole");
        return fault;
    }

    // Why the file's writes stopped, empty when none did.
    QString writeFault() const
    {
        if (m_out->error() == QFileDevice::NoError && m_out->flush())
            return {};
        // A write cut short says no more than that; writing what it left says why.
        m_out->flush();
        return m_out->errorString();
    }

    QString notWrittenText(const QString &why, const QString &file = {}) const
    {
        return QStringLiteral("The print file %1 could not be written: %2").arg(file.isEmpty() ? m_file : file, why);
    }

    void discard()
    {
        if (m_painter) {
            m_painter->end();
            m_painter.reset();
        }
        m_printer.reset();
        m_out.reset();
        if (!m_file.isEmpty())
            QFile::remove(std::exchange(m_file, QString()));
    }

    QString m_programDir;
    PrintTarget m_target;
    QString m_title;
    QString m_fontName = QStringLiteral("Arial");
    double m_size = 10;
    bool m_bold = false;
    bool m_underline = false;
    int m_width = 612, m_height = 792; // points; letter until set
    int m_orientation = 1;
    int m_copies = 1;
    int m_pageWidth = 0, m_pageHeight = 0, m_pageOrientation = 1;
    std::tuple<int, int, int> m_laid; // width, height and orientation the printer has
    std::unique_ptr<QFile> m_out;
    std::unique_ptr<QPdfWriter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QString m_file;
    mutable std::unique_ptr<PrinterTextMeasure> m_measure;
    mutable std::optional<QFont> m_font;
};

} // namespace

std::unique_ptr<PrinterObject> makeQtPrinter(const QString &programDir, const PrintTarget &target, const QString &jobTitle)
{
    return std::make_unique<QtPrinter>(programDir, target, jobTitle);
}

bool queueExists(const QString &queue)
{
    if (queue.isEmpty())
        return false;
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr);
    if (!dest)
        return false;
    cupsFreeDests(1, dest);
    return true;
}

} // namespace platform
