/*
 * Tests the numbered message table read from a fixed-record language file in the application
 * folder, and the tool side that builds such files from a tab-separated source. OpenLanguageFile
 * picks and opens the file for a language code. After that, GetLangMsg sets MsgText and a status
 * of 0 or 1, and LangMsg returns the text directly. Before any open, every lookup fails.
 */
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/RecordFile.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace common;
using testing_support::ScriptedUi;
using testing_support::TestProgramFolder;

namespace {

class MessageTableTest : public ::testing::Test {
protected:
    // Language files are looked up in AppDir, so it points at the test folder.
    MessageTableTest() { st.AppDir = folder.dir(); }

    // A record with an explicit width, as other language files may carry.
    void writeRecords(const QString &name, const QList<QPair<qint16, QString>> &records)
    {
        // Writes records 1 to n in order, each with its width number stored apart from its text,
        // which is padded or cut to kLangTextWidth.
        RecordFile f(folder.path(name), kLangRecordLength, RecordFile::Mode::ReadWrite);
        for (int i = 0; i < records.size(); ++i)
            f.write(i + 1, RecordWriter().int16(records[i].first).text(records[i].second, kLangTextWidth).bytes());
    }

    ScriptedUi ui;
    AppState st{ui};
    TestProgramFolder folder;
};

} // namespace

TEST_F(MessageTableTest, ShippedEnglishTable)
{
    folder.copyShipped("Language.eng");
    OpenLanguageFile(st, "eng");
    // status starts at 9 so the test shows that a successful lookup overwrites it with 0.
    qint16 status = 9;
    GetLangMsg(st, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(st.MsgText, QStringLiteral("Brivon Label Printing Software 3.2- ("));
    EXPECT_EQ(LangMsg(st, 538).isEmpty(), false) << "the refusal message of the command gate";
    for (int n = 142; n <= 147; ++n)
        EXPECT_FALSE(LangMsg(st, n).isEmpty()) << n;
}

TEST_F(MessageTableTest, LookupResults)
{
    writeRecords("Language.eng", {{65, "  Leading blanks stay"}, {0, ""}, {12, "Third"}});
    qint16 status = 0;

    // Before the table is open every lookup fails with nothing to show.
    GetLangMsg(st, 1, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(st.MsgText, QString());

    OpenLanguageFile(st, "eng");
    GetLangMsg(st, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(st.MsgText, QStringLiteral("  Leading blanks stay"));

    // A failure answers with as many blanks as the last good record's width.
    GetLangMsg(st, 0, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(st.MsgText, QString(65, ' '));
    GetLangMsg(st, -4, status);
    EXPECT_EQ(st.MsgText, QString(65, ' ')) << "the width survives a failed lookup";

    // Record 2 has width 0, giving success with empty text.
    GetLangMsg(st, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(st.MsgText, QString()) << "an all-blank record";

    // Record 99 lies past the three records written.
    GetLangMsg(st, 99, status);
    EXPECT_EQ(status, 0) << "past the end is no failure";
    EXPECT_EQ(st.MsgText, QString());

    GetLangMsg(st, 3, status);
    EXPECT_EQ(st.MsgText, QStringLiteral("Third"));
}

TEST_F(MessageTableTest, LanguageCodeChoosesTheFile)
{
    struct Case {
        const char *code, *file;
    } cases[] = {
        {"eng", "Language.eng"}, {"us ", "Language.us"}, {"SPA", "Language.SPA"},
        {"", "Language.eng"},    {"../x", "Language.eng"}, {"e1", "Language.eng"},
        {"engl", "Language.eng"},
    };
    // Trailing blanks are dropped and letter case is kept, so "us " gives Language.us and SPA
    // stays upper case. Empty, path-like, digit-bearing and four-letter codes all fall back to
    // Language.eng.
    for (const auto &c : cases)
        EXPECT_EQ(languageFileName(c.code), QString(c.file)) << c.code;

    // The written name differs in case from the one languageFileName returns, so opening must
    // match names ignoring case.
    writeRecords("language.US", {{4, "Hola"}});
    writeRecords("Language.eng", {{5, "Hello"}});
    OpenLanguageFile(st, "us");
    EXPECT_EQ(LangMsg(st, 1), QStringLiteral("Hola")) << "found regardless of letter case";
    OpenLanguageFile(st, "eng");
    EXPECT_EQ(LangMsg(st, 1), QStringLiteral("Hello"));
}

TEST_F(MessageTableTest, MissingLanguageFileIsNeverCreated)
{
    OpenLanguageFile(st, "fr");
    EXPECT_FALSE(st.Lang.isOpen());
    EXPECT_FALSE(QFile::exists(folder.path("Language.fr")));
    qint16 status = 0;
    GetLangMsg(st, 1, status);
    EXPECT_EQ(status, 1);
}

TEST(MessageSource, BuildsRecordsAndRefusesBadLines)
{
    // Entries come back sorted by number whatever the source order; # lines are skipped and a
    // trailing carriage return is dropped.
    const auto entries = parseMessageSource("# comment\n3\tThird\r\n1\tFirst\n");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_EQ(entries[1].text, QStringLiteral("Third"));

    // Refused: a non-numeric number, a zero number, a repeated number, and a line with no tab.
    for (const char *bad : {"x\tNo number\n", "0\tZero\n", "1\tOne\n1\tAgain\n", "5 no tab\n"})
        EXPECT_THROW(parseMessageSource(bad), PelkError) << bad;
    // 97 characters exceed the 96-byte text field seen in the layout test below.
    EXPECT_THROW(parseMessageSource("1\t" + QString(97, 'x')), PelkError);
    EXPECT_THROW(parseMessageSource(QStringLiteral("1\tOmega \u03A9")), PelkError);
}

TEST(MessageSource, LanguageFileLayout)
{
    TestProgramFolder folder;
    // Numbers 1 and 3 make three 100-byte records, 300 bytes in all; the missing number 2 becomes
    // a record with width 0 and blank text.
    writeLanguageFile({{1, "First"}, {3, "Third"}}, folder.path("Language.eng"));
    QFile f(folder.path("Language.eng"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    ASSERT_EQ(all.size(), 300);
    // Each record starts with its little-endian width, 5 for "First", followed by the blank-padded
    // text.
    EXPECT_EQ(all.mid(0, 2), QByteArray("\x05\x00", 2));
    EXPECT_EQ(all.mid(2, 96), QByteArray("First") + QByteArray(91, ' '));
    EXPECT_EQ(all.mid(100, 100), QByteArray(2, '\0') + QByteArray(98, ' ')) << "a number with no text";
}
