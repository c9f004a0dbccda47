#pragma once

#include "printing/PrintComponent.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

// A printing component that records every call. Text is charWidth twips a character and
// lineHeight twips high; queues not in `queues` cannot be grabbed.
class RecordingComponent : public printing::PrintComponent {
public:
    struct Event {
        QString op; // "grab", "job", "font", "text", "newPage", "release", "abort"
        int job = 0; // jobs numbered from 1
        QString text; // grab: queue; job: form; font: name; text: the text
        qint64 x = 0, y = 0;
        QString title;
        bool sideways = false;
        qint16 size = 0;
        bool bold = false;
        QString font; // the job's font when text is printed
        bool underline = false;
        qint64 pageWidth = 0, pageHeight = 0; // the set-up page when the job was made
    };

    QStringList queues{QStringLiteral("Office")};
    int fontError = 0;     // what chooseFont answers
    QString refusedFont;   // a font that chooseFont refuses with 1, whatever fontError says
    int refuseJobFrom = 0; // the first job number that is refused; 0 none
    int charWidth = 100, lineHeight = 240;
    std::vector<Event> events;
    // Called after each text is recorded, so that a test can act while a run prints.
    std::function<void(const Event &)> onText;

    std::unique_ptr<printing::ComponentPrinter> grabPrinter(const QString &queue) override
    {
        add(QStringLiteral("grab"), 0, queue);
        if (!queues.contains(queue))
            return nullptr;
        return std::make_unique<Printer>(*this);
    }

    // The events of these kinds as "op:text" in order, jobs numbered.
    QStringList trace() const
    {
        QStringList out;
        for (const Event &e : events)
            out << e.op + (e.text.isEmpty() ? QString() : QLatin1Char(':') + e.text);
        return out;
    }
    std::vector<Event> texts() const
    {
        std::vector<Event> out;
        for (const Event &e : events)
            if (e.op == QLatin1String("text"))
                out.push_back(e);
        return out;
    }
    std::vector<Event> of(const QString &op) const
    {
        std::vector<Event> out;
        for (const Event &e : events)
            if (e.op == op)
                out.push_back(e);
        return out;
    }

private:
    class Job : public printing::PrintJob {
    public:
        Job(RecordingComponent &c, int n) : c(c), n(n) {}
        ~Job() override
        {
            if (!ended)
                c.add(QStringLiteral("dropped"), n);
        }
        int chooseFont(const QString &name, qint16 size, bool bold) override
        {
            Event &e = c.add(QStringLiteral("font"), n, name);
            e.size = size;
            e.bold = bold;
            const int answer = !c.refusedFont.isEmpty() && name == c.refusedFont ? 1 : c.fontError;
            if (answer == 0)
                font = name;
            return answer;
        }
        int printWidth(const QString &text) override { return static_cast<int>(text.size()) * c.charWidth; }
        int printHeight(const QString &) override { return c.lineHeight; }
        void setCurrentX(qint64 v) override { x = v; }
        void setCurrentY(qint64 v) override { y = v; }
        void setUnderline(bool on) override { underline = on; }
        void printText(const QString &text) override
        {
            Event &e = c.add(QStringLiteral("text"), n, text);
            e.x = x;
            e.y = y;
            e.font = font;
            e.underline = underline;
            if (c.onText)
                c.onText(Event(e));
        }
        void newPage() override { c.add(QStringLiteral("newPage"), n); }
        void release() override { end(QStringLiteral("release")); }
        void abort() override { end(QStringLiteral("abort")); }

    private:
        void end(const QString &op)
        {
            c.add(op, n);
            ended = true;
        }
        RecordingComponent &c;
        int n;
        qint64 x = 0, y = 0;
        QString font;
        bool underline = false;
        bool ended = false;
    };

    class Printer : public printing::ComponentPrinter {
    public:
        explicit Printer(RecordingComponent &c) : c(c) {}
        void setSetupPage(qint64 w, qint64 h) override
        {
            width = w;
            height = h;
        }
        qint64 maxPageSide() const override { return 200 * 1440; }
        std::unique_ptr<printing::PrintJob> createPrintJob(const QString &form, const QString &title, bool sideways) override
        {
            const int n = ++c.m_jobs;
            Event &e = c.add(QStringLiteral("job"), n, form);
            e.title = title;
            e.sideways = sideways;
            e.pageWidth = width;
            e.pageHeight = height;
            if (c.refuseJobFrom != 0 && n >= c.refuseJobFrom)
                return nullptr;
            return std::make_unique<Job>(c, n);
        }

    private:
        RecordingComponent &c;
        qint64 width = 0, height = 0;
    };

    Event &add(const QString &op, int job, const QString &text = {})
    {
        Event e;
        e.op = op;
        e.job = job;
        e.text = text;
        events.push_back(e);
        return events.back();
    }

    int m_jobs = 0;
};

} // namespace testing_support
