#pragma once

#include "common/RecordFile.h"

#include <QString>

namespace common {

struct AppState;

// The language file: 100-byte records, record N holding message N.
constexpr int kLangRecordLength = 100;
constexpr int kLangTextWidth = 96;

// The last record read: its width and its 96 characters.
struct LangRecord {
    qint16 Width = 0;
    QString Text;
};

class LanguageFile {
public:
    // Opens the file read-only. A missing file leaves the table closed without complaint
    // (lookups then fail softly); any other failure raises PelkError.
    void open(const QString &path);
    void close() { m_file.close(); }
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.path(); }

    // Reads record number into LangRec; false when the record lies past the end.
    bool read(int number);

    LangRecord LangRec;

private:
    RecordFile m_file;
};

// "Language." and the code; a code that is not two or three ASCII letters counts as "eng".
QString languageFileName(const QString &code);

// Opens AppDir's language file for the code (found regardless of letter case) as the
// message table, closing the one open before.
void OpenLanguageFile(AppState &st, const QString &code);

// Looks a message up: MsgText := its text without trailing blanks, status 0; on failure
// status 1 and MsgText := as many blanks as the last record read successfully held as Width.
void GetLangMsg(AppState &st, int number, qint16 &status);

// GetLangMsg with the shared status variable, returning MsgText.
QString LangMsg(AppState &st, int number);

// The English message source: "<number><TAB><text>" lines, "#" comments.
// Builds the language file's records from it; raises PelkError for a malformed line.
struct MessageSourceEntry {
    int number;
    QString text;
};
QList<MessageSourceEntry> parseMessageSource(const QString &source);
void writeLanguageFile(const QList<MessageSourceEntry> &entries, const QString &path);

} // namespace common
