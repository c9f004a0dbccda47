/*
 * Gives the fuzz targets a way to cut their input into parts, a scratch data folder, a program
 * folder with a seeded database, and a way to stop a run. Input reads bytes front to back: part
 * takes a length word and then that many bytes, byte takes one, and rest takes whatever is left.
 * scratch() returns one Scratch for the whole process, so its constructor, which also creates the
 * only QCoreApplication, runs once on the first call. Targets call clear() first for every input
 * so that files from earlier inputs are gone.
 */
#include "FuzzSupport.h"

#include "common/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

QByteArray Input::part(int maxBytes)
{
    // With fewer than two bytes left, everything is consumed, so empty() becomes true and each
    // later part is empty.
    if (m_pos + 2 > m_bytes.size()) {
        m_pos = m_bytes.size();
        return {};
    }
    // The length word is little-endian, taken modulo maxBytes + 1, so a part never exceeds
    // maxBytes: bytes 0x10 0x27 give 10000, and with maxBytes 4096 the length is 10000 % 4097 =
    // 1806. mid stops at the end of the input, so m_pos moves by the size actually taken.
    const int n = (static_cast<uint8_t>(m_bytes[m_pos]) | static_cast<uint8_t>(m_bytes[m_pos + 1]) << 8) % (maxBytes + 1);
    m_pos += 2;
    const QByteArray out = m_bytes.mid(m_pos, n);
    m_pos += out.size();
    return out;
}

// Returns -1 once the input is used up, so callers can tell a missing byte from a zero byte.
int Input::byte() { return m_pos < m_bytes.size() ? static_cast<uint8_t>(m_bytes[m_pos++]) : -1; }

Scratch::Scratch()
{
    // The arguments are static because QCoreApplication needs argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString db = m_program.filePath(QLatin1String(common::db::Database::FileName));
    common::db::Database::Create(db);
    common::db::Database d;
    d.Open(db);
    auto prod = d.OpenRecordset(QStringLiteral("tblProd"));
    prod->AddNew();
    prod->setValue(QStringLiteral("ProdCode"), 68);
    prod->setValue(QStringLiteral("Desc_1"), QStringLiteral("FUZZ-68"));
    prod->setValue(QStringLiteral("Active"), true);
    prod->setValue(QStringLiteral("LabWdth"), 2880);
    prod->setValue(QStringLiteral("LabHt"), 1440);
    prod->Update();
    auto style = d.OpenRecordset(QStringLiteral("tblStyle"));
    style->AddNew();
    style->setValue(QStringLiteral("PointSiz"), 10.0);
    style->setValue(QStringLiteral("Desc"), QStringLiteral("Ten"));
    style->setValue(QStringLiteral("LinPinch"), 240);
    style->Update();
}

void Scratch::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("cannot write the scratch folder");
}

QByteArray Scratch::read(const QString &name) const
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are removed too; subfolders are left alone.
void Scratch::clear() const
{
    for (const QString &e : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(path(e));
}

Scratch &scratch()
{
    static Scratch s;
    return s;
}

void fail(const char *what)
{
    // abort makes the fuzzer record the input as a crash.
    std::fprintf(stderr, "oracle failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
