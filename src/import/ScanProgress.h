#pragma once

#include "import/LineReader.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>

class QLabel;

namespace import {

// A long read of an import file in a window: the label shows how much of the file is read,
// and window events run now and then, so that the window's Cancel can stop the read.
class ScanProgress {
public:
    // label shows the percentage; cancelled is the window's flag that its Cancel sets.
    ScanProgress(QLabel *label, const bool &cancelled) : m_label(label), m_cancelled(cancelled) { m_since.start(); }
    bool operator()(qint64 done, qint64 total);
    // The writing of markers: the label shows the running number of the marker.
    bool counted(qint64 shown);
    LineReader::Progress function()
    {
        return [this](qint64 done, qint64 total) { return (*this)(done, total); };
    }

private:
    bool step(const std::function<QString()> &shown);

    QPointer<QLabel> m_label;
    const bool &m_cancelled;
    QElapsedTimer m_since;
};

// How often a long run lets window events run.
constexpr qint64 kEventsEveryMs = 50;

} // namespace import
