#include "sets/SetFiles.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "sets/SetRewrite.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace sets {

using common::RecordFile;

bool isSetNameCharacter(QChar c)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() >= 32 && c.unicode() != 127 && !refused.contains(c);
}

bool isValidSetName(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxSetNameLength || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    return std::all_of(name.begin(), name.end(), isSetNameCharacter);
}

QString versionText(int version)
{
    return QStringLiteral("%1").arg(version, 2, 10, QLatin1Char('0'));
}

QString markerPathFor(const QString &indexPath)
{
    return indexPath.left(indexPath.size() - 3) + QLatin1Char('m') + indexPath.right(2);
}


int versionOf(const QString &indexFileName)
{
    const QString last = indexFileName.right(2);
    if (last.size() < 2 || !last.at(0).isDigit())
        return 0;
    return last.at(1).isDigit() ? last.toInt() : last.left(1).toInt();
}

QStringList findSetIndexFiles(const QString &folder, const QString &name)
{
    QStringList found;
    if (!isValidSetName(name))
        return found;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries) {
        if (e.size() != name.size() + 4 || e.left(name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString ext = e.mid(name.size());
        if (ext.left(2).compare(QLatin1String(".i"), Qt::CaseInsensitive) == 0 && ext.at(2).isDigit() &&
            ext.at(3).isDigit() && ext.at(2).unicode() < 128 && ext.at(3).unicode() < 128)
            found.append(e);
    }
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        const int va = versionOf(a), vb = versionOf(b);
        return va != vb ? va < vb : a < b;
    });
    return found;
}

int nextVersion(const QString &folder, const QString &name)
{
    int highest = 0;
    for (const QString &f : findSetIndexFiles(folder, name))
        highest = std::max(highest, versionOf(f));
    return highest + 1;
}

common::SetHeader readSetHeader(const QString &indexPath)
{
    RecordFile f(indexPath, common::kSetHeaderLength, RecordFile::Mode::Read);
    QByteArray rec;
    f.read(1, rec);
    return common::SetHeader::decode(rec);
}

void writeSetHeader(const QString &indexPath, const common::SetHeader &header)
{
    RecordFile f(indexPath, common::kSetHeaderLength, RecordFile::Mode::ReadWrite);
    f.write(1, header.encode());
}

qint64 markerCountForLength(qint64 indexFileBytes)
{
    return indexFileBytes / common::kMarkerIndexLength - common::kHeaderIndexRecords;
}

void openSetFiles(common::AppState &st)
{
    closeSetFiles(st);
    recoverSet(st.IdxPath);
    try {
        st.SetIdxFile.open(st.IdxPath, common::kMarkerIndexLength, RecordFile::Mode::ReadWrite);
        st.SetMrkFile.open(st.MrkPath, st.LineWdth + 2, RecordFile::Mode::ReadWrite);
    } catch (const common::PelkError &) {
        closeSetFiles(st);
        throw;
    }
}

void closeSetFiles(common::AppState &st)
{
    st.SetIdxFile.close();
    st.SetMrkFile.close();
}

qint16 labLinesFor(const common::SetHeader &header)
{
    return static_cast<qint16>(header.SetDbl == -1 ? header.SetLines * 2 : header.SetLines);
}

} // namespace sets
