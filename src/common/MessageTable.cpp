/*
 * Reads and builds the language file of fixed 100-byte records, in which record N holds message N.
 * GetLangMsg reads through AppState's LanguageFile into LangRec and leaves the trimmed text in
 * MsgText, reporting failure through a status value instead of an exception. parseMessageSource
 * checks a tab-separated source and sorts it by number, and writeLanguageFile then lays out one
 * record for each number up to the highest.
 */
#include "common/MessageTable.h"

#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/Errors.h"
#include "common/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <map>

namespace common {

void LanguageFile::open(const QString &path)
{
    // Closing first means a missing path leaves the table closed rather than still reading the
    // file opened before.
    m_file.close();
    if (!QFileInfo::exists(path))
        return;
    m_file.open(path, kLangRecordLength, RecordFile::Mode::Read);
}

bool LanguageFile::read(int number)
{
    QByteArray rec;
    // LangRec is filled from rec whatever the read returned; the result only tells the caller
    // whether the record was in the file.
    const bool inFile = m_file.read(number, rec);
    RecordReader r(rec);
    LangRec.Width = r.int16();
    LangRec.Text = r.text(kLangTextWidth);
    return inFile;
}

QString languageFileName(const QString &code)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z]{2,3}$"));
    const QString c = rtrimmed(code);
    // For example " fr " trims to "fr" and gives "Language.fr", while "en-US" gives
    // "Language.eng"; the letters keep their case.
    return QStringLiteral("Language.") + (valid.match(c).hasMatch() ? c : QStringLiteral("eng"));
}

void OpenLanguageFile(AppState &st, const QString &code)
{
    st.Lang.close();
    st.Lang.open(paths::resolve(st.AppDir, languageFileName(code)));
}

void GetLangMsg(AppState &st, int number, qint16 &status)
{
    status = 0;
    // Saved before the read, because a failing read may already have overwritten LangRec.
    const qint16 lastWidth = st.Lang.LangRec.Width;
    try {
        if (!st.Lang.isOpen() || number < 1)
            throw PelkError(ErrBadRecordNumber);
        if (!st.Lang.read(number)) {
            // Past the end: no failure, the message has no text.
            st.MsgText.clear();
            return;
        }
    } catch (const PelkError &) {
        status = 1;
        st.Lang.LangRec.Width = lastWidth;
        // For example, a last width of 12 gives 12 blanks; a negative width gives an empty string.
        st.MsgText = QString(qMax<qint16>(lastWidth, 0), QLatin1Char(' '));
        return;
    }
    st.MsgText = rtrimmed(st.Lang.LangRec.Text);
}

QString LangMsg(AppState &st, int number)
{
    GetLangMsg(st, number, st.MsgStatus);
    return st.MsgText;
}

QList<MessageSourceEntry> parseMessageSource(const QString &source)
{
    std::map<int, QString> byNumber;
    int lineNo = 0;
    for (const QString &rawLine : source.split(QLatin1Char('\n'))) {
        // Every line counts, blanks and comments included, so the reported number matches the line
        // in the source.
        ++lineNo;
        QString line = rawLine;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // The tab must come after at least one character: a line with no tab, or one that starts
        // with a tab, leaves ok false and is refused.
        const int number = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        const QString text = tab > 0 ? line.mid(tab + 1) : QString();
        const auto where = QStringLiteral("line %1: ").arg(lineNo);
        if (!ok || number < 1 || number > 32767)
            throw PelkError(ErrDataTypeConversion, where + QStringLiteral("no message number"));
        if (text.size() > kLangTextWidth)
            throw PelkError(ErrFieldTooSmall, where + QStringLiteral("text longer than %1").arg(kLangTextWidth));
        if (!isCp1252(text))
            throw PelkError(ErrDataTypeConversion, where + QStringLiteral("text outside Windows-1252"));
        // A repeated number is refused rather than letting the later text win.
        if (byNumber.count(number))
            throw PelkError(ErrDuplicateKey, where + QStringLiteral("message %1 given twice").arg(number));
        byNumber[number] = text;
    }
    QList<MessageSourceEntry> out;
    // std::map walks its keys in ascending order, so the list comes out sorted by number.
    for (const auto &[n, t] : byNumber)
        out.append({n, t});
    return out;
}

void writeLanguageFile(const QList<MessageSourceEntry> &entries, const QString &path)
{
    std::map<int, QString> byNumber;
    int last = 0;
    for (const auto &e : entries) {
        byNumber[e.number] = e.text;
        // The highest number decides the file's length; any number in a gap becomes a blank
        // record.
        last = qMax(last, e.number);
    }
    QByteArray out;
    // For example, entries 1 and 3 give 300 bytes, with record 2 blank and its width 0. No entries
    // give an empty file.
    out.reserve(last * kLangRecordLength);
    for (int n = 1; n <= last; ++n) {
        const auto it = byNumber.find(n);
        const QString text = it == byNumber.end() ? QString() : it->second;
        RecordWriter w(kLangRecordLength);
        // The width is the room the text takes; blank records have none.
        w.int16(static_cast<qint16>(text.size())).text(text, kLangTextWidth).raw(QByteArray(2, ' '));
        out.append(w.bytes());
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failure
    // leaves any file already at the path as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw PelkError(ErrPathFileAccess, QStringLiteral("cannot write %1").arg(path));
}

} // namespace common
