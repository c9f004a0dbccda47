#include "common/Cp1252.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Cp1252, EveryByteRoundTrips)
{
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
        EXPECT_FALSE(encodeCp1252(QStringLiteral("A") + QChar(c)).has_value());
    }
    EXPECT_TRUE(isCp1252(QStringLiteral("Café – 10€")));
}
