/*
 * Reads tab-separated list files from the program folder and, with the system's installed scalable
 * families, decides which font names a printer offers and which installed family draws each name.
 * readTabList feeds loadResidentFonts; drawingFamily and printerFonts both reload the resident
 * fonts file on every call and consult a fixed table of Windows names and their metric twins.
 * Resident fonts come first in both the lookup and the listing.
 */
#include "platform/PrinterFonts.h"

#include "common/Errors.h"
#include "common/FileFaults.h"
#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

QList<QStringList> readTabList(const QString &path)
{
    QList<QStringList> out;
    common::FaultableFile f(path);
    const auto unreadable = [&](int number, const QString &why) {
        return common::PelkError(number, QStringLiteral("%1 could not be read: %2").arg(QFileInfo(path).fileName(), why));
    };
    const int fd = common::paths::openRegularFd(path, O_RDONLY);
    // A -1 with ENOENT means the file is missing, which gives an empty list rather than an error;
    // kNotRegularFile and every other negative result raise PelkError.
    if (fd == -1 && errno == ENOENT)
        return out;
    if (fd == common::paths::kNotRegularFile)
        throw unreadable(common::ErrPathFileAccess, QStringLiteral("it is not a file"));
    if (fd < 0) {
        // errno is saved at once, before building the message can change it.
        const int e = errno;
        throw unreadable(common::errorForErrno(e, common::ErrPathFileAccess), qt_error_string(e));
    }
    // On success the file takes over fd and closes it itself; on failure it is closed here.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw unreadable(common::ErrPathFileAccess, f.errorString());
    }
    QByteArray bytes;
    if (!f.readToEnd(bytes))
        throw unreadable(common::ErrDeviceIO, f.errorString());
    // A byte-order mark picks the encoding; without one the bytes are read as UTF-8.
    QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    QString text = decode(bytes);
    // CRLF becomes LF before lone CR does, so "a\r\nb" gives two lines, not three.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Lines are tested trimmed but split untrimmed, so fields keep their spaces and callers
        // trim them.
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
            out.append(line.split(QLatin1Char('\t')));
    }
    return out;
}

QList<ResidentFont> loadResidentFonts(const QString &path)
{
    QList<ResidentFont> out;
    // Captures the pitch before "cpi", with optional decimals and space: "Courier 10cpi" gives 10,
    // "Gothic 16.7 CPI" gives 16.7.
    static const QRegularExpression pitch(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*cpi"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QStringList &parts : readTabList(path)) {
        const QString name = parts.value(0).trimmed();
        const auto m = pitch.match(name);
        if (!m.hasMatch())
            continue;
        // A missing second column gives an empty family.
        out.append(ResidentFont{name, m.captured(1).toDouble(), parts.value(1).trimmed()});
    }
    return out;
}

QStringList scalableFamilies()
{
    QStringList out;
    // Families that are private or not smoothly scalable are left out.
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isPrivateFamily(family))
            out.append(family);
    return out;
}

namespace {

// Sets name the common Windows families; their metric twins print them unchanged.
const std::pair<const char *, const char *> kTwins[] = {
    {"Arial", "Liberation Sans"}, {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"}};

} // namespace

QString drawingFamily(const QString &programDir, const QString &fontName)
{
    const QString name = fontName.trimmed();
    // A resident font name wins over an installed family of the same name; the match is exact and
    // case-sensitive.
    for (const ResidentFont &r : loadResidentFonts(QDir(programDir).filePath(kResidentFontsFile)))
        if (r.name == name)
            return r.family;
    const QStringList installed = scalableFamilies();
    // A twin stands in only when the Windows family itself is not installed and its twin is.
    if (!installed.contains(name))
        for (const auto &[windowsName, twin] : kTwins)
            if (name == QLatin1String(windowsName) && installed.contains(QLatin1String(twin)))
                return QLatin1String(twin);
    // The print runs switch single characters to the Windows fixed font "Terminal", which
    // nobody offers as a set's font; its zero is drawn in the fixed twin family.
    if (name == QLatin1String("Terminal") && !installed.contains(name))
        return QStringLiteral("Liberation Mono");
    // Any other name comes back trimmed as given, even when no such family is installed.
    return name;
}

QStringList printerFonts(const QString &programDir)
{
    QStringList out;
    for (const ResidentFont &r : loadResidentFonts(QDir(programDir).filePath(kResidentFontsFile)))
        out.append(r.name);
    const QStringList installed = scalableFamilies();
    // Windows names are listed only where drawingFamily would draw them through their twin, by the
    // same test.
    for (const auto &[name, twin] : kTwins)
        if (!installed.contains(QLatin1String(name)) && installed.contains(QLatin1String(twin)))
            out.append(QLatin1String(name));
    // Installed families follow, so a name can appear twice when a resident font shares it.
    out.append(installed);
    return out;
}

} // namespace platform
