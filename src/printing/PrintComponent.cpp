/*
 * Puts the printing component on top of printer objects. Component takes a queue only when the
 * backend reports it installed, and hands out a ComponentPrinterImpl that remembers the set-up
 * page. Each createPrintJob opens a printer object sized from the form list and wraps it in a
 * ComponentJob. That job opens pages only as text arrives, and ends or kills the document.
 * RunPrinters keeps one printer object per last-asked queue and one component for the whole run.
 */
#include "printing/PrintComponent.h"

#include "common/AppState.h"
#include "platform/PrinterFonts.h"
#include "platform/PrinterForms.h"
#include "platform/PrinterObject.h"

#include <QDir>
#include <algorithm>
#include <utility>

namespace printing {

namespace {

// A PDF page side ends at 200 inches; the queues take the document as a PDF.
constexpr qint64 kMaxPageSide = 200 * 1440;

// Coordinates are clamped to plus or minus 2^30 before they become int: 5,000,000,000 becomes
// 1,073,741,824.
int clampInt(qint64 v) { return static_cast<int>(std::clamp<qint64>(v, -(qint64(1) << 30), qint64(1) << 30)); }

class ComponentJob final : public PrintJob {
public:
    ComponentJob(QString programDir, std::unique_ptr<platform::PrinterObject> printer)
        : m_programDir(std::move(programDir)), m_p(std::move(printer))
    {
    }
    ~ComponentJob() override
    {
        if (m_p)
            m_p->killDoc();
    }

    int chooseFont(const QString &name, qint16 size, bool bold) override
    {
        // The name is mapped to a drawing family through the program folder; a name that maps to
        // nothing, or to a family that is not scalable, leaves the printer's font unchanged.
        const QString family = platform::drawingFamily(m_programDir, name);
        if (family.isEmpty() || !platform::scalableFamilies().contains(family))
            return kFontNotInstalled;
        m_p->setFontName(name.trimmed());
        m_p->setFontSize(size);
        m_p->setFontBold(bold);
        return 0;
    }
    int printWidth(const QString &text) override { return m_p->textWidth(text); }
    int printHeight(const QString &text) override { return m_p->textHeight(text); }
    // Positions are only stored here and are applied to the printer at printText.
    void setCurrentX(qint64 twips) override { m_x = twips; }
    void setCurrentY(qint64 twips) override { m_y = twips; }
    void setUnderline(bool on) override { m_p->setFontUnderline(on); }

    void printText(const QString &text) override
    {
        startPage();
        m_p->CurrentX = clampInt(m_x);
        m_p->CurrentY = clampInt(m_y);
        m_p->print(text);
    }

    // A new page starts when something goes on it, so a job never ends on an empty page
    // of its own making; pages fed empty in between stay.
    void newPage() override
    {
        // The page is opened first, so consecutive newPage calls leave empty pages between them:
        // print, newPage, newPage, print gives 3 pages, the middle one empty. A trailing newPage
        // adds none.
        startPage();
        m_pageOpen = false;
    }

    void release() override
    {
        if (!m_p)
            return;
        // m_p is emptied first, so a second release or abort, and the destructor, do nothing.
        const auto p = std::exchange(m_p, nullptr);
        p->endDoc();
    }
    void abort() override
    {
        if (!m_p)
            return;
        const auto p = std::exchange(m_p, nullptr);
        p->killDoc();
    }

private:
    void startPage()
    {
        if (m_pageOpen)
            return;
        if (m_started) {
            m_p->newPage();
        } else {
            m_p->printEmptyLine(); // opens the document on its first page
            m_started = true;
        }
        m_pageOpen = true;
    }

    QString m_programDir;
    std::unique_ptr<platform::PrinterObject> m_p;
    qint64 m_x = 0, m_y = 0;
    bool m_started = false, m_pageOpen = false;
};

class ComponentPrinterImpl final : public ComponentPrinter {
public:
    ComponentPrinterImpl(QString programDir, QString queue, ComponentBackend backend)
        : m_programDir(std::move(programDir)), m_queue(std::move(queue)), m_backend(std::move(backend))
    {
    }

    void setSetupPage(qint64 width, qint64 height) override
    {
        m_width = width;
        m_height = height;
    }
    qint64 maxPageSide() const override { return kMaxPageSide; }

    std::unique_ptr<PrintJob> createPrintJob(const QString &form, const QString &title, bool sideways) override
    {
        const auto forms = platform::loadPrinterForms(QDir(m_programDir).filePath(platform::kPrinterFormsFile));
        const platform::FormPage page = platform::formPage(forms, form, m_width, m_height);
        // Pages with a side of 0 or less, or over 200 inches, are refused before any printer is
        // opened.
        if (page.width <= 0 || page.height <= 0 || page.width > kMaxPageSide || page.height > kMaxPageSide)
            return nullptr;
        // The backend may fail to open the queue; the job is then null as well.
        auto printer = m_backend.open(m_queue, title);
        if (!printer)
            return nullptr;
        printer->setWidth(static_cast<int>(page.width));
        printer->setHeight(static_cast<int>(page.height));
        printer->setOrientation(sideways ? 2 : 1);
        return std::make_unique<ComponentJob>(m_programDir, std::move(printer));
    }

private:
    QString m_programDir, m_queue;
    ComponentBackend m_backend;
    qint64 m_width = 0, m_height = 0;
};

class Component final : public PrintComponent {
public:
    Component(QString programDir, ComponentBackend backend) : m_programDir(std::move(programDir)), m_backend(std::move(backend))
    {
        // Each backend function left empty gets its default; a function that was given is kept.
        if (!m_backend.installed)
            m_backend.installed = platform::queueExists;
        if (!m_backend.open)
            m_backend.open = [dir = m_programDir](const QString &queue, const QString &title) {
                return platform::makeQtPrinter(dir, platform::PrintTarget{queue, {}}, title);
            };
    }

    std::unique_ptr<ComponentPrinter> grabPrinter(const QString &queue) override
    {
        if (queue.isEmpty() || !m_backend.installed(queue))
            return nullptr;
        // Each printer gets its own copy of the backend.
        return std::make_unique<ComponentPrinterImpl>(m_programDir, queue, m_backend);
    }

private:
    QString m_programDir;
    ComponentBackend m_backend;
};

} // namespace

std::unique_ptr<PrintComponent> makePrintComponent(const QString &programDir, ComponentBackend backend)
{
    return std::make_unique<Component>(programDir, std::move(backend));
}

platform::PrinterObject &RunPrinters::printerObject(const QString &queue)
{
    // The object is kept while the same queue is asked for; a different queue replaces it.
    if (!m_printer || m_queue != queue) {
        m_printer = st.PrinterObjectFor
                        ? st.PrinterObjectFor(queue)
                        : std::shared_ptr<platform::PrinterObject>(platform::makeQtPrinter(st.AppDir, {queue, {}}));
        m_queue = queue;
        // Measured right after making, before any set-up changes the height or the font.
        m_heightAsMade = m_printer->height();
        m_textHeightsAsMade = {m_printer->textHeight(QStringLiteral("TEST")), m_printer->textHeight(QStringLiteral("T"))};
    }
    return *m_printer;
}

PrintComponent &RunPrinters::printComponent()
{
    // Made once and kept for the life of this RunPrinters.
    if (!m_component)
        m_component = st.PrintComponentFor ? st.PrintComponentFor()
                                           : std::shared_ptr<PrintComponent>(makePrintComponent(st.AppDir));
    return *m_component;
}

} // namespace printing
