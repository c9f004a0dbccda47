#include "sets/SetRewrite.h"

#include "common/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

namespace sets {

using common::PelkError;

void replaceFile(const QString &newPath, const QString &path)
{
    // POSIX rename replaces the target in one step; QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(path).constData()) != 0) {
        const int e = errno;
        throw PelkError(e == ENOENT ? common::ErrFileNotFound
                        : e == EACCES || e == EPERM || e == EROFS ? common::ErrPermissionDenied
                        : e == EXDEV ? common::ErrRenameAcrossDisks
                                     : common::ErrPathFileAccess);
    }
}

QString newFileBeside(const QString &path)
{
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    f.setAutoRemove(false);
    if (!f.open())
        throw PelkError(common::ErrPathFileAccess);
    return f.fileName();
}

SetRewrite::SetRewrite(const QString &idxPath, const QString &mrkPath, const QString &idxAside,
                       const QString &mrkAside)
    : m_idx(idxPath), m_mrk(mrkPath), m_idxAside(idxAside), m_mrkAside(mrkAside)
{
    QFile::remove(m_idxAside);
    QFile::remove(m_mrkAside);
    m_newIdx = newFileBeside(m_idx);
    try {
        m_newMrk = newFileBeside(m_mrk);
    } catch (...) {
        QFile::remove(m_newIdx);
        throw;
    }
}

common::RecordFile &SetRewrite::newIndex(int recordLength)
{
    m_newIdxFile.open(m_newIdx, recordLength, common::RecordFile::Mode::ReadWrite);
    return m_newIdxFile;
}

common::RecordFile &SetRewrite::newMarker(int recordLength)
{
    m_newMrkFile.open(m_newMrk, recordLength, common::RecordFile::Mode::ReadWrite);
    return m_newMrkFile;
}

SetRewrite::~SetRewrite()
{
    m_newIdxFile.close();
    m_newMrkFile.close();
    if (!m_committed) {
        QFile::remove(m_newIdx);
        QFile::remove(m_newMrk);
    }
}

void SetRewrite::commit()
{
    for (common::RecordFile *f : {&m_newIdxFile, &m_newMrkFile}) {
        if (f->isOpen()) {
            f->flush();
            f->close();
        }
    }
    // Each step, and how to take it back.
    struct Move {
        const QString &from, &to;
    };
    const Move moves[] = {{m_idx, m_idxAside}, {m_mrk, m_mrkAside}, {m_newIdx, m_idx}, {m_newMrk, m_mrk}};
    int done = 0;
    try {
        for (; done < 4; ++done)
            replaceFile(moves[done].from, moves[done].to);
    } catch (const PelkError &) {
        for (int k = done - 1; k >= 0; --k) {
            try {
                replaceFile(moves[k].to, moves[k].from);
            } catch (const PelkError &) {
            }
        }
        throw;
    }
    m_committed = true;
    QFile::remove(m_idxAside);
    QFile::remove(m_mrkAside);
}

} // namespace sets
