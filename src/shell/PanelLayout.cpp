#include "shell/PanelLayout.h"

#include <cmath>
#include <optional>

namespace shell {

namespace {

// Whole numbers as the layout holds them: 16-bit, rounding half to even.
std::optional<int> int16(double v)
{
    const double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < -32768 || r > 32767)
        return std::nullopt;
    return static_cast<int>(r);
}

int floorInt(double v) { return static_cast<int>(std::floor(v)); }

} // namespace

PanelLayout::PanelLayout()
{
    for (int k = 0; k <= 12; ++k) {
        bulletTop[k] = bulletTop[13 + k] = 960 + 600 * k;
        bulletHeight[k] = bulletHeight[13 + k] = 255;
    }
    bulletHeight[23] = 135;
}

bool Recenter(PanelLayout &l, double W, double H)
{
    // Panel height follows the window.
    const int height = floorInt(H - l.shape1Height - 60);
    if (height < 0)
        return false;
    l.menuHeight = height;

    // It ends a little below the lowest left bullet on a tall window.
    const int bottom = l.bulletTop[12] + l.bulletHeight[12];
    if (static_cast<float>(bottom + 60 - l.shape1Height - 30) < l.menuHeight)
        l.menuHeight = bottom + 220 - l.shape1Height;

    // 3-4. Band across the window, picture at its right end.
    l.shape1Width = floorInt(W);
    auto pic = int16(floorInt(l.shape1Width + l.shape1Left) - l.picWidth - 60);
    if (!pic)
        return false;
    l.picLeft = *pic < 0 ? 0 : *pic;

    // 5-6. Panel centred under the band.
    auto left = int16(floorInt((W - l.menuWidth) / 2));
    if (!left)
        return false;
    l.menuLeft = *left < 0 ? 0 : *left;
    auto top = int16(l.shape1Height + 30);
    if (!top)
        return false;
    l.menuTop = *top;

    // System name centred near the top of the panel.
    auto nameLeft = int16(floorInt((l.menuWidth - l.nameWidth) / 2.0) + l.menuLeft);
    if (!nameLeft)
        return false;
    l.nameLeft = *nameLeft;
    l.nameTop = l.menuTop + 200;

    // 8-10. Gap between buttons, capped, and the first button's top.
    auto gap = int16(floorInt((l.menuHeight - l.nameHeight - 10 * l.buttonHeight - 300 - 120) / 10.0));
    auto firstTop = int16(l.nameHeight + l.menuTop + 150 + 200);
    if (!gap || !firstTop)
        return false;
    int G = *gap;
    int T = *firstTop;
    if (G > 150) {
        G = 150;
        auto t = int16(T + 300);
        if (!t)
            return false;
        T = *t;
    }

    // 11-13. Button column and the two bullet columns.
    auto L = int16(floorInt((l.menuWidth - l.buttonWidth) / 2.0) + l.menuLeft);
    auto X1 = int16(floorInt(l.bulletWidth / 2.0) + l.menuBorder + l.menuLeft + 60);
    auto X2 = int16(l.menuWidth + l.menuLeft - 2 * l.menuBorder - l.bulletWidth / 2.0 - 220);
    if (!L || !X1 || !X2)
        return false;

    // Buttons down the panel, bullets beside them.
    for (int i = 0; i <= 12; ++i) {
        if (i <= 9) {
            l.buttonLeft[i] = *L;
            l.buttonTop[i] = T;
            auto next = int16(T + l.buttonHeight + G);
            if (!next)
                return false;
            T = *next;
        }
        l.bulletLeft[i] = *X1;
        l.bulletLeft[i + 13] = *X2;
    }
    return true;
}

void placeNameOnPanel(PanelLayout &l)
{
    l.nameLeft = floorInt((l.menuWidth - l.buttonWidth) / 2.0) + l.menuLeft;
    l.nameTop = l.menuTop + 120;
}

void placeNameUnderBand(PanelLayout &l)
{
    l.nameLeft = 0;
    l.nameTop = l.shape1Height + 20;
}

} // namespace shell
