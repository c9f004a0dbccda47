#pragma once

#include <array>

namespace shell {

// Places of the main window's title band and command panel, in twips, as the layout reads
// and leaves them. The defaults are the designed sizes.
struct PanelLayout {
    int shape1Left = 30, shape1Width = 0, shape1Height = 855;
    int picLeft = 0, picWidth = 1710;
    int menuLeft = 0, menuTop = 0, menuWidth = 5400, menuHeight = 7000, menuBorder = 2;
    int nameLeft = 0, nameTop = 0, nameWidth = 4785, nameHeight = 360;
    int buttonWidth = 4000, buttonHeight = 400;
    std::array<int, 10> buttonLeft{}, buttonTop{};
    int bulletWidth = 135;
    std::array<int, 26> bulletLeft{}, bulletTop{}, bulletHeight{};

    PanelLayout();
};

// Lays the band and the panel out for a window whose inside is W by H twips. Stops at the
// first step that fails (a negative height, a place outside 16 bits) and returns false;
// the steps done before stay done.
bool Recenter(PanelLayout &l, double W, double H);

// Where the system name goes when the panel is shown, and when it is hidden.
void placeNameOnPanel(PanelLayout &l);
void placeNameUnderBand(PanelLayout &l);

} // namespace shell
