#pragma once

#include "common/RecordFile.h"

#include <QString>

namespace sets {

// Puts newPath in the place of path in one step; the file that was there goes. Raises
// PelkError when the rename fails.
void replaceFile(const QString &newPath, const QString &path);

// A new, empty file beside path under a name of its own (path + "." + six random
// characters), never an existing file. Raises PelkError when it cannot be made.
QString newFileBeside(const QString &path);

// Writes a set's two files afresh beside the old ones and swaps them in only once both are
// complete: the old files are moved aside, the new ones take their names, and the old ones
// are deleted. Until commit, and after a failed commit, the set's files are as they were.
class SetRewrite {
public:
    // idxAside and mrkAside: the names the old files move to during the swap (leftovers of
    // these names are deleted first).
    SetRewrite(const QString &idxPath, const QString &mrkPath, const QString &idxAside, const QString &mrkAside);
    ~SetRewrite();
    SetRewrite(const SetRewrite &) = delete;
    SetRewrite &operator=(const SetRewrite &) = delete;

    // The new files, opened (again) at a record length.
    common::RecordFile &newIndex(int recordLength);
    common::RecordFile &newMarker(int recordLength);

    // Flushes and closes the new files and swaps them in. A failed step puts back whatever
    // had moved and raises.
    void commit();

private:
    QString m_idx, m_mrk, m_idxAside, m_mrkAside, m_newIdx, m_newMrk;
    common::RecordFile m_newIdxFile, m_newMrkFile;
    bool m_committed = false;
};

} // namespace sets
