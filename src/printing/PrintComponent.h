#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace common {
struct AppState;
}
namespace platform {
class PrinterObject;
}

namespace printing {

// A print job of the printing component: one document on one printer, positions and sizes
// in twips from the top left corner of the page. It goes to the printer when released and is
// thrown away when aborted; a job dropped without either is thrown away.
class PrintJob {
public:
    virtual ~PrintJob() = default;

    // 0 when the font was taken, else an error number.
    virtual int chooseFont(const QString &name, qint16 size, bool bold) = 0;
    virtual int printWidth(const QString &text) = 0;
    virtual int printHeight(const QString &text) = 0;
    virtual void setCurrentX(qint64 twips) = 0;
    virtual void setCurrentY(qint64 twips) = 0;
    // Underlines the text printed from now on.
    virtual void setUnderline(bool on) = 0;
    // Prints the text at the current position.
    virtual void printText(const QString &text) = 0;
    virtual void newPage() = 0;
    virtual void release() = 0;
    virtual void abort() = 0;
};

// A printer taken by the component.
class ComponentPrinter {
public:
    virtual ~ComponentPrinter() = default;

    // The page that a form missing from the form list takes, as the page set-up made it.
    virtual void setSetupPage(qint64 width, qint64 height) = 0;
    // The largest page side the printer takes.
    virtual qint64 maxPageSide() const = 0;
    // A job on the named form; null when none can be made.
    virtual std::unique_ptr<PrintJob> createPrintJob(const QString &form, const QString &title, bool sideways) = 0;
};

// The printing component: takes printers by name.
class PrintComponent {
public:
    virtual ~PrintComponent() = default;
    // Null when no printer of that name is installed.
    virtual std::unique_ptr<ComponentPrinter> grabPrinter(const QString &queue) = 0;
};

// chooseFont's answer for a font that neither is installed nor has an installed substitute.
inline constexpr int kFontNotInstalled = 1;

// Where the component's jobs go: which queues exist, and a printer object per job.
struct ComponentBackend {
    std::function<bool(const QString &queue)> installed;
    std::function<std::unique_ptr<platform::PrinterObject>(const QString &queue, const QString &title)> open;
};

// The component over the printer layer; pages of named forms come from the program folder's
// form list. Without a backend it prints through CUPS.
std::unique_ptr<PrintComponent> makePrintComponent(const QString &programDir, ComponentBackend backend = {});

// The printer objects and the printing component a print run draws on: those AppState holds
// for tests and measurements, else those over CUPS.
class RunPrinters {
public:
    explicit RunPrinters(common::AppState &st) : st(st) {}
    // The printer object of the queue, made anew when the queue differs from the last one asked.
    platform::PrinterObject &printerObject(const QString &queue);
    // The page height that object reported when it was made, before any set-up asked it for
    // another.
    int pageHeightAsMade() const { return m_heightAsMade; }
    // The heights of "TEST" and "T" in the font that object was made with, before any set-up
    // gave it another.
    std::pair<int, int> textHeightsAsMade() const { return m_textHeightsAsMade; }
    // Made on first use.
    PrintComponent &printComponent();

private:
    common::AppState &st;
    std::shared_ptr<platform::PrinterObject> m_printer;
    QString m_queue;
    int m_heightAsMade = 0;
    std::pair<int, int> m_textHeightsAsMade;
    std::shared_ptr<PrintComponent> m_component;
};

} // namespace printing
