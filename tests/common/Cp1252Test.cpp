/*
 * Checks the single-byte code-page conversions. Every byte value decodes to one character and
 * encodes back to the same byte. Characters outside the code page are refused, not replaced.
 * Trimming blanks from raw bytes agrees with trimming the decoded text.
 */
#include "common/Cp1252.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Cp1252, EveryByteRoundTrips)
{
    // Holds all 256 byte values in order, so the character at index b is the decoding of byte b.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = decodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC)); // euro sign
    EXPECT_EQ(text.at(0x99), QChar(0x2122)); // trade mark
    EXPECT_EQ(text.at(0xE9), QChar(0x00E9));
    const auto back = encodeCp1252(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, RefusesCharactersOutsideTheCodePage)
{
    for (const char16_t c : {u'\u03A9', u'\u4E2D', u'\u0100'}) {
        EXPECT_FALSE(isCp1252(QChar(c))) << int(c);
        // A valid prefix does not save the string: one foreign character makes the whole encode
        // fail.
        EXPECT_FALSE(encodeCp1252(QStringLiteral("A") + QChar(c)).has_value());
    }
    EXPECT_TRUE(isCp1252(QStringLiteral("Café – 10€")));
}

TEST(Cp1252, BytesTrimAsTheirTextTrims)
{
    // For each byte, isCp1252Space must agree with isSpace on the decoded character, which is what
    // lets trimmedCp1252 work on bytes alone.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(isCp1252Space(char(b)), decodeCp1252(QByteArray(1, char(b))).at(0).isSpace()) << b;

    const QByteArray cases[] = {
        "",
        "        ",
        "  A  ",
        QByteArray("\t\xa0 W12\xa0\r\n"),
        QByteArray("A") + QByteArray(121, ' '),
        QByteArray(7, ' ') + "B" + QByteArray(17, ' '),
        QByteArray("\x85x\x81") + QByteArray(9, ' '),
        QByteArray(16, ' ') + "\t",
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(decodeCp1252(trimmedCp1252(bytes).toByteArray()), decodeCp1252(bytes).trimmed()) << bytes.toHex().data();
}
