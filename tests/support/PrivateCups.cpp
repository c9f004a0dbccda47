/*
 * Builds and runs a private CUPS scheduler for tests inside a temporary folder. start() lays out
 * the folders, links the system's filters, writes a shell backend and both configuration files,
 * and points CUPS_SERVER and the CUPS library at a socket in the folder. It then launches cupsd
 * and waits until that socket accepts. addQueue and setDefault drive lpadmin through run(),
 * jobFiles and jobCopies read back what the backend left in out, and the destructor stops the
 * scheduler and restores the saved server setting.
 */
#include "support/PrivateCups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTest>
#include <cups/cups.h>

namespace testing_support {

namespace {

// Writes the text as UTF-8 over any old contents. Empty perms keep the permissions the file got on
// creation; otherwise setting them must also succeed.
bool writeFile(const QString &path, const QString &text, QFileDevice::Permissions perms = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text.toUtf8());
    f.close();
    return perms == QFileDevice::Permissions() || f.setPermissions(perms);
}

// Prints the device line when asked for its devices; otherwise keeps the job's document,
// and beside it the copies the printer was asked to make.
const char *kBackend = R"(#!/bin/sh
umask 022
if [ $# -eq 0 ]; then
  echo 'file pdfdir "Unknown" "PDF files in a folder"'
  exit 0
fi
dir="${DEVICE_URI#pdfdir:}"
out="$dir/job-$1.pdf"
echo "$4" > "$dir/job-$1.copies"
if [ -n "$6" ]; then cp "$6" "$out.part" || exit 1; else cat > "$out.part" || exit 1; fi
mv "$out.part" "$out"
)";

// A driver that passes PDF straight through, with custom page sizes in points.
QString ppd(const QString &nickName)
{
    // The one argument fills ModelName and both nickname entries. The cupsFilter2 line hands PDF
    // on with no filter program ("-"), and custom page sizes may run from 1 to 2000 points.
    return QStringLiteral(R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PELKTEST.PPD"
*Manufacturer: "Test"
*Product: "(Test)"
*ModelName: "%1"
*ShortNickName: "%1"
*NickName: "%1"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*VariablePaperSize: True
*HWMargins: 0 0 0 0
*MaxMediaWidth: "2000"
*MaxMediaHeight: "2000"
*CustomPageSize True: "pop pop pop pop pop"
*ParamCustomPageSize Width: 1 points 1 2000
*ParamCustomPageSize Height: 2 points 1 2000
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/Letter: "0 0 612 792"
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: Letter
*PaperDimension Letter/Letter: "612 792"
*PaperDimension A4/A4: "595 842"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD")
        .arg(nickName);
}

} // namespace

// QTemporaryDir replaces the Xs with a unique suffix. The caller's CUPS_SERVER, set or not, is
// remembered here before start() overwrites it.
PrivateCups::PrivateCups() : m_dir(QDir::tempPath() + QStringLiteral("/pc-XXXXXX"))
{
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
}

PrivateCups::~PrivateCups()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
    // Null makes the CUPS library fall back to its default server, instead of a socket that
    // vanishes with the temporary folder.
    cupsSetServer(nullptr);
}

QString PrivateCups::start()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString d = m_dir.path();
    QDir root(d);
    // Every folder that the configuration files and the backend name must exist before cupsd
    // starts. The first one that cannot be made ends start() with its name.
    for (const char *sub : {"conf", "conf/ppd", "bin", "bin/backend", "cache", "state", "spool", "spool/tmp", "tmp",
                            "log", "out", "ppd"})
        if (!root.mkpath(QLatin1String(sub)))
            return QStringLiteral("cannot make %1").arg(QLatin1String(sub));
    // The backend runs as "lp" when the scheduler runs as root: it must reach its own
    // program through the folder and write into out.
    run(QStringLiteral("/bin/chmod"), {QStringLiteral("0755"), d});
    // 1777 lets any user, including the backend's, write job files here, while the sticky bit lets
    // users remove only their own files.
    run(QStringLiteral("/bin/chmod"), {QStringLiteral("1777"), d + QStringLiteral("/out")});

    const QDir cupsLib(QStringLiteral("/usr/lib/cups"));
    // Everything in the system's server folder except its backends is linked in. The scheduler
    // thus finds its usual filters and helpers, while pdfdir is the only backend it can see.
    for (const QString &entry : cupsLib.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("backend"))
            QFile::link(cupsLib.filePath(entry), d + QStringLiteral("/bin/") + entry);
    if (!writeFile(d + QStringLiteral("/bin/backend/pdfdir"), QString::fromLatin1(kBackend),
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                       QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther))
        return QStringLiteral("cannot write the backend");

    // Unix socket paths have a small length limit, which is why the temporary folder's path is
    // kept short.
    const QString socket = d + QStringLiteral("/cups.sock");
    // Inserted twice, once for every location and once for every operation of the default policy,
    // so no request needs authentication.
    const QString everyone = QStringLiteral("  Order allow,deny\n  Allow all\n");
    if (!writeFile(d + QStringLiteral("/conf/cupsd.conf"),
                   QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                  "<Location />\n%2</Location>\n<Policy default>\n  <Limit All>\n%2  </Limit>\n"
                                  "</Policy>\n")
                       .arg(socket, everyone)))
        return QStringLiteral("cannot write cupsd.conf");
    if (!writeFile(d + QStringLiteral("/conf/cups-files.conf"),
                   QStringLiteral("ServerRoot %1/conf\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                  "PageLog %1/log/page_log\nCacheDir %1/cache\nStateDir %1/state\n"
                                  "RequestRoot %1/spool\nTempDir %1/tmp\nPrintcap %1/printcap\n"
                                  "ServerBin %1/bin\nDataDir /usr/share/cups\n"
                                  "DocumentRoot /usr/share/cups/doc-root\n")
                       .arg(d)))
        return QStringLiteral("cannot write cups-files.conf");

    // The library keeps the first server it was told of; a second scheduler in the same
    // process must be named to it again.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    cupsSetServer(QFile::encodeName(socket).constData());
    m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
    // -f keeps cupsd in the foreground, so this QProcess owns it and can stop it; -c and -s name
    // the two files written above.
    m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                  {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/conf/cupsd.conf"),
                   QStringLiteral("-s"), d + QStringLiteral("/conf/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000))
        return QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
    // Tries a 200 ms connection repeatedly until the socket answers or 20 seconds pass. A
    // scheduler that has exited also ends the wait, and the check after it tells the two cases
    // apart.
    const bool up = QTest::qWaitFor(
        [&] {
            if (m_cupsd.state() == QProcess::NotRunning)
                return true;
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(200);
        },
        20000);
    if (!up || m_cupsd.state() == QProcess::NotRunning) {
        QFile log(d + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        return QStringLiteral("cupsd is not answering: ") + QString::fromLocal8Bit(log.readAll());
    }
    return {};
}

// Waits up to 20 seconds. ok is true only when the program finished with a normal exit and code 0.
// The returned text is standard output followed by standard error.
QString PrivateCups::run(const QString &program, const QStringList &args, bool *ok) const
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(20000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

QString PrivateCups::startWith(const QList<Queue> &queues, const QString &defaultName)
{
    // Queues are added in order and the first failure skips the rest. The default is set only when
    // everything before it succeeded, and its own error is returned in turn.
    QString failed = start();
    for (const Queue &q : queues)
        if (failed.isEmpty())
            failed = addQueue(q.name, q.makeAndModel, q.description);
    return failed.isEmpty() ? setDefault(defaultName) : failed;
}

QString PrivateCups::addQueue(const QString &name, const QString &makeAndModel, const QString &description)
{
    // Each queue gets its own driver file named after it. lpadmin -E enables the queue, and the
    // pdfdir: device URI carries the out folder, from which the backend strips the prefix.
    const QString ppdPath = m_dir.path() + QStringLiteral("/ppd/") + name + QStringLiteral(".ppd");
    if (!writeFile(ppdPath, ppd(makeAndModel)))
        return QStringLiteral("cannot write the driver file");
    bool ok = false;
    const QString out = run(QStringLiteral("/usr/sbin/lpadmin"),
                            {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                             QStringLiteral("pdfdir:") + outDir(), QStringLiteral("-P"), ppdPath, QStringLiteral("-D"),
                             description},
                            &ok);
    return ok ? QString() : QStringLiteral("lpadmin: ") + out;
}

QString PrivateCups::setDefault(const QString &name)
{
    bool ok = false;
    const QString out = run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), name}, &ok);
    return ok ? QString() : QStringLiteral("lpadmin: ") + out;
}

QString PrivateCups::defaultQueue() const
{
    const QString out = run(QStringLiteral("/usr/bin/lpstat"), {QStringLiteral("-d")});
    // The answer is whatever follows the first colon of lpstat's output, trimmed; output without a
    // colon gives an empty string.
    const qsizetype colon = out.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : out.mid(colon + 1).trimmed();
}

QString PrivateCups::outDir() const { return m_dir.path() + QStringLiteral("/out"); }

QStringList PrivateCups::jobFiles() const
{
    // Sorted as text, so job-10.pdf comes before job-2.pdf.
    return QDir(outDir()).entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
}

int PrivateCups::jobCopies(const QString &jobFile) const
{
    // job-7.pdf maps to job-7.copies, where the backend stored its copies argument. A missing
    // file, or text that is not a number, gives 0.
    QFile f(outDir() + QLatin1Char('/') + QString(jobFile).replace(QStringLiteral(".pdf"), QStringLiteral(".copies")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

} // namespace testing_support
