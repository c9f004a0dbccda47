#pragma once

#include <QByteArray>

namespace testing_support {

// A template of a 4 x 0.875 inch page with one label at 0.25 x 0.1 inch and the fields
// line1 and line2 in text objects at (0.1, 0.05) and (0.1, 0.4) inch inside it.
inline const QByteArray kTwoLineTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Pelk" part="68" size="Other" width="4in" height="0.875in" description="Product 68">
    <Label-rectangle id="0" width="2in" height="0.75in" round="0in" x_waste="0in" y_waste="0in">
      <Layout nx="1" ny="1" x0="0.25in" y0="0.1in" dx="2in" dy="0.75in"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-text x="0.1in" y="0.05in" w="1.8in" h="0.25in" justify="Left" valign="Top" auto_shrink="False" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0">
      <Span font_family="Liberation Sans" font_size="10" font_weight="Regular" font_italic="False" color="0x000000ff" line_spacing="1"><Field name="line1"/></Span>
    </Object-text>
    <Object-text x="0.1in" y="0.4in" w="1.8in" h="0.25in" justify="Left" valign="Top" auto_shrink="False" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0">
      <Span font_family="Liberation Sans" font_size="10" font_weight="Regular" font_italic="False" color="0x000000ff" line_spacing="1"><Field name="line2"/></Span>
    </Object-text>
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="unused.csv"/>
</Glabels-document>
)";

// Where gLabels puts the words of those fields, in points from the page's top left corner:
// the label's and the object's offsets, and gLabels' own margin of 3 points left of text.
constexpr double kLine1X = (0.25 + 0.1) * 72 + 3, kLine1Y = (0.1 + 0.05) * 72;
constexpr double kLine2X = kLine1X, kLine2Y = (0.1 + 0.4) * 72;

} // namespace testing_support
