#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

namespace platform {

// Drawing a page to PDF allocates and frees a 16 MiB read buffer and the compressor's state
// for every page. Called once at program start, before anything allocates much: big buffers
// come from the heap, which grows by a large pad and is not trimmed per page, instead of a
// mapping of their own each time (the mapping and unmapping cost more than the page).
void tunePdfHeap();

// A printer that refused a document, or a queue that is not there.
class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The printer the print runs draw on, in twips (1440 per inch) from the top left corner of
// the page. A document starts with its first output and ends with endDoc (handed to the
// printer) or killDoc (thrown away). Width and height read back what the printer applied.
class PrinterObject {
public:
    virtual ~PrinterObject() = default;

    virtual QString deviceName() const = 0;

    virtual void setFontName(const QString &name) = 0;
    virtual QString fontName() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual double fontSize() const = 0;
    virtual void setFontBold(bool on) = 0;
    virtual bool fontBold() const = 0;
    virtual void setFontUnderline(bool on) = 0;
    virtual bool fontUnderline() const = 0;

    double CurrentX = 0;
    double CurrentY = 0;

    // Prints the text with its top at CurrentY. With continueLine the position moves on
    // behind the text; otherwise to the left edge of the next line.
    virtual void print(const QString &text, bool continueLine = false) = 0;
    void printEmptyLine() { print(QString()); }
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
    virtual void killDoc() = 0;

    virtual void setWidth(int twips) = 0;
    virtual int width() const = 0;
    virtual void setHeight(int twips) = 0;
    virtual int height() const = 0;
    // 1 portrait, 2 landscape.
    virtual void setOrientation(int orientation) = 0;
    virtual int orientation() const = 0;
    // False when the printer refuses the count.
    virtual bool setCopies(int copies) = 0;

    virtual int textWidth(const QString &text) const = 0;
    // Ascent and descent of the current font.
    virtual int textHeight(const QString &text) const = 0;
};

// Where the Qt printer object's documents go.
struct PrintTarget {
    QString queue;   // a print queue by name; documents go through CUPS
    QString pdfFile; // or this PDF file, for tests and measurements
};

// The printer object over QPainter: each document is drawn into a PDF and, for a queue,
// handed to CUPS with its page size and title when it ends.
std::unique_ptr<PrinterObject> makeQtPrinter(const QString &programDir, const PrintTarget &target,
                                             const QString &jobTitle = QStringLiteral("Pelk"));

// Whether the print system knows a queue of that name.
bool queueExists(const QString &queue);

} // namespace platform
