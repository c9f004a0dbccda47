#pragma once

#include "common/AppState.h"
#include "common/UiServices.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Every box answered Yes or OK; nothing is shown.
class FuzzUi : public common::UiServices {
public:
    using UiServices::messageBox;
    int messageBox(const common::MessageBoxSpec &r) override
    {
        ++boxes;
        return r.buttons == common::MsgButtons::YesNo ? common::vbYes : common::vbOK;
    }
    void beep() override {}
    QString openFileDialog(const common::FileDialogSpec &) override { return {}; }
    QString printerSetupDialog(const QString &) override { return {}; }
    void showHelp(const QString &, int) override {}
    int boxes = 0;
};

// The input cut in parts: a length word (two bytes) before each part but the last.
class Input {
public:
    Input(const uint8_t *data, size_t size) : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size)) {}
    QByteArray part(int maxBytes);
    QByteArray rest() const { return m_bytes.mid(m_pos); }
    int byte();
    bool empty() const { return m_pos >= m_bytes.size(); }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// A scratch data folder, emptied for every input, with the program folder's message table.
class Scratch {
public:
    Scratch();
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    void clear() const;
    // A program folder with a database holding product 68 and point code 10.
    QString programDir() const { return m_program.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir, m_program;
};

Scratch &scratch();

// Stops the run with a message: an oracle of the target does not hold.
[[noreturn]] void fail(const char *what);

} // namespace fuzz
