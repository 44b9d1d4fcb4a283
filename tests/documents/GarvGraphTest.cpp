#include <gtest/gtest.h>

#include <cmath>

#include "documents/GarvGraph.h"
#include "documents/SvgGraphCanvas.h"
#include "tests/support/RecordingGraphCanvas.h"

namespace {

TSingleGraph Series(std::vector<double> values, uint32_t color, int32_t style = kStyleLines) {
  TSingleGraph s;
  s.Values = std::move(values);
  s.Color = color;
  s.Style = style;
  return s;
}

// The canvas is 600 × 300: the plot runs from y 40 (maximum) to 260 (minimum).
constexpr int kW = 600, kH = 300;

}  // namespace

TEST(GarvGraph, ScalesAreRoundedOutward) {
  struct {
    std::vector<double> values;
    double min, max;
  } cases[] = {
      {{5, 5}, 5, 10},     // 5..6 first, then steps of 5
      {{0, 180}, 0, 200},  // steps of 50
      {{0, 140}, 0, 150},
      {{-3, 5}, -5, 5},
      {{0.2, 0.4}, 0, 1.5},  // at least 1 wide, steps of 0.5
      {{1234, 98765}, 0, 100000},
  };
  for (const auto& c : cases) {
    TGarvGraph g;
    g.AddSeries(Series(c.values, 0));
    ASSERT_EQ(g.SeriesCount(), 1u);
    EXPECT_DOUBLE_EQ(g.Series(0).Min, c.min) << c.values[1];
    EXPECT_DOUBLE_EQ(g.Series(0).Max, c.max) << c.values[1];
  }
}

TEST(GarvGraph, CloseRangesShareOneAxis) {
  // 0..200 and 0..150 are close: both use 0..200, with one axis.
  TGarvGraph shared;
  shared.AddSeries(Series({0, 180}, 1));
  shared.AddSeries(Series({0, 140}, 2));
  TRecordingGraphCanvas a(kW, kH);
  shared.DrawGraph(a, 10, 0);
  EXPECT_EQ(shared.PlotLeft(), 80);
  EXPECT_EQ(a.Of('L', 1).front().x1, 20);  // the axis, in the first series' colour
  EXPECT_EQ(a.Of('L', 2).size(), 2u);      // its data line and legend, no axis
  // 140 on 0..200: 260 − 0.7 × 220 = 106; the point is a 3 × 3 square.
  const auto points = a.Of('R', 2);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].y1, 105);
  EXPECT_EQ(points[1].y2, 108);
  EXPECT_EQ(points[1].x1, 80 + 5 + 10 - 1);  // in the middle of the second slot
  EXPECT_TRUE(a.HasText("200 "));
  EXPECT_TRUE(a.HasText("50 "));

  // 0..100 and 0..300 keep their own scales and axes.
  TGarvGraph separate;
  separate.AddSeries(Series({0, 100}, 1));
  separate.AddSeries(Series({0, 300}, 2));
  TRecordingGraphCanvas b(kW, kH);
  separate.DrawGraph(b, 10, 0);
  EXPECT_EQ(separate.PlotLeft(), 140);
  EXPECT_EQ(b.Of('L', 2).front().x1, 80);
  EXPECT_TRUE(b.HasText("300 "));

  // Three series on one scale still take one axis.
  TGarvGraph three;
  for (uint32_t c : {1u, 2u, 3u}) three.AddSeries(Series({0, 180}, c));
  TRecordingGraphCanvas d(kW, kH);
  three.DrawGraph(d, 10, 0);
  EXPECT_EQ(three.PlotLeft(), 80);
}

TEST(GarvGraph, LegendsWithTotals) {
  TGarvGraph g;
  TSingleGraph s = Series({1.5, 2}, 7);
  s.Caption = "Spotřeba";
  s.Unit = "l";
  s.Legend = kLegendSum;
  g.AddSeries(s);
  TSingleGraph plain = Series({1}, 8);
  plain.Legend = "Jen text";
  g.AddSeries(plain);
  TRecordingGraphCanvas c(kW, kH);
  g.DrawGraph(c, 10, 0);
  EXPECT_TRUE(c.HasText("Spotřeba celkem: 3,5 l"));
  EXPECT_TRUE(c.HasText("Jen text"));
  const auto legendLines = c.Of('L', 8);
  EXPECT_EQ(legendLines.back().width, 3);
  EXPECT_EQ(legendLines.back().x1, g.PlotLeft() + 200);
  EXPECT_EQ(legendLines.back().y1, kH - 20);
}

TEST(GarvGraph, NothingToDrawAndValuesThatAreNotNumbers) {
  TGarvGraph empty;
  empty.AddSeries(Series({}, 1));  // ignored
  EXPECT_EQ(empty.SeriesCount(), 0u);
  TRecordingGraphCanvas c(kW, kH);
  empty.DrawGraph(c, 10, 0.5);
  EXPECT_EQ(empty.IndexAtX(100), -1);
  EXPECT_EQ(empty.PointSpacing(kW), 8);
  EXPECT_EQ(empty.ValueAt(0, 0), 0);

  TGarvGraph g;
  g.AddSeries(Series({std::nan(""), INFINITY, 4}, 1));
  EXPECT_EQ(g.ValueAt(0, 0), 0);
  EXPECT_EQ(g.ValueAt(0, 1), 0);
  EXPECT_EQ(g.ValueAt(0, 2), 4);
  EXPECT_EQ(g.ValueAt(0, 3), 0);
  EXPECT_DOUBLE_EQ(g.Series(0).Max, 5);
  TRecordingGraphCanvas d(kW, kH);
  g.DrawGraph(d, NAN, NAN);
  EXPECT_EQ(g.IndexAtX(200), -1);
}

TEST(GarvGraph, IndexUnderThePointer) {
  TGarvGraph g;
  g.AddSeries(Series(std::vector<double>(10, 1), 1));
  EXPECT_EQ(g.PointSpacing(kW), 56);
  EXPECT_EQ(TGarvGraph::PointSpacing(kW, 100), 8);
  TRecordingGraphCanvas c(kW, kH);
  g.DrawGraph(c, 10, 0);
  ASSERT_EQ(g.PlotLeft(), 80);
  // Slot i runs from 80 + 10 i; its point stands 5 pixels in.
  const std::pair<int, int> cases[] = {{79, -1}, {80, 0}, {89, 0}, {91, 1}, {104, 2}, {110, 2},
                                       {111, 3}, {179, 9}, {180, -1}};
  for (auto [x, index] : cases) EXPECT_EQ(g.IndexAtX(x), index) << x;  // halves go to even
  g.DrawGraph(c, 10, 0.5);  // the first half scrolled away
  EXPECT_EQ(g.IndexAtX(80), 5);
  g.DrawGraph(c, 0.5, 0);
  EXPECT_EQ(g.IndexAtX(80), -1);
}

TEST(GarvGraph, BarsSideBySideThenLinesAndOnePointPastTheEdge) {
  TGarvGraph g;
  std::vector<double> values(100, 100);
  values.back() = 0;  // every series on 0..100
  g.AddSeries(Series(values, 1, kStyleBars));
  g.AddSeries(Series(values, 2, kStyleBars));
  values.front() = 50;
  g.AddSeries(Series(values, 3, kStyleBars));
  g.SetSeriesStyle(0, kStyleLines);
  g.SetSeriesStyle(7, kStyleLines);  // no such series
  TRecordingGraphCanvas c(kW, kH);
  g.DrawGraph(c, 10, 0);
  const int left = g.PlotLeft();
  ASSERT_EQ(left, 80);
  // Width step / bars = 5, starting half a step left of the point, which
  // stands in the middle of its slot: the first bars are inside the frame
  // (its line at `left` stays visible).
  const auto first = c.Of('R', 2), second = c.Of('R', 3);
  EXPECT_EQ(first[0].x1, left + 1);
  EXPECT_EQ(first[0].x2, left + 5);
  EXPECT_EQ(second[0].x1, left + 5);
  EXPECT_EQ(second[0].x2, left + 10);
  EXPECT_EQ(first[0].y1, 40);   // 100 on 0..100
  EXPECT_EQ(second[0].y1, 150);  // 50 on 0..100
  EXPECT_EQ(second[0].y2, 260);
  // Points while the previous one is left of the edge at 580, x up to 585,
  // the last one cut away by the frame; the bars before it end at the frame.
  EXPECT_EQ(first.size(), 50u);
  EXPECT_EQ(first.back().x1, 575 - 5);
  EXPECT_EQ(second.back().x2, 580);
  // Bars are painted before the line series.
  size_t lastBar = 0, firstLine = c.ops.size();
  for (size_t i = 0; i < c.ops.size(); ++i) {
    if (c.ops[i].kind == 'R' && c.ops[i].color != 1) lastBar = i;
    if (c.ops[i].kind == 'R' && c.ops[i].color == 1) firstLine = std::min(firstLine, i);
  }
  EXPECT_LT(lastBar, firstLine);
  // Drawing again gives the same picture.
  TRecordingGraphCanvas again(kW, kH);
  g.DrawGraph(again, 10, 0);
  EXPECT_EQ(again.ops, c.ops);
}

TEST(GarvGraph, SeparatorsInsideThePlotOnly) {
  TGarvGraph g;
  g.AddSeries(Series(std::vector<double>(100, 1), 1));
  g.AddSeparator("before", -0.5);
  g.AddSeparator("2024", 2.5);
  g.AddSeparator("after", 60);
  TRecordingGraphCanvas c(kW, kH);
  g.DrawGraph(c, 10, 0);
  const auto lines = c.Of('L', 0x808080);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].x1, 80 + 5 + 25);  // between the second and third points
  EXPECT_TRUE(c.HasText("2024"));
  EXPECT_FALSE(c.HasText("before"));
  EXPECT_FALSE(c.HasText("after"));
}

TEST(GarvGraph, ALabelWithoutRoomIsLeftOutButItsLineStays) {
  TGarvGraph g;
  g.AddSeries(Series(std::vector<double>(100, 1), 1));
  // Ten pixels apart, while "květen 2026" needs about 66.
  g.AddSeparator("duben 2026", 2.5);
  g.AddSeparator("květen 2026", 3.5);
  g.AddSeparator("červen 2026", 12.5);
  TRecordingGraphCanvas c(kW, kH);
  g.DrawGraph(c, 10, 0);
  EXPECT_EQ(c.Of('L', 0x808080).size(), 3u);
  EXPECT_TRUE(c.HasText("duben 2026"));
  EXPECT_FALSE(c.HasText("květen 2026"));
  EXPECT_TRUE(c.HasText("červen 2026"));
}

TEST(GarvGraph, SvgDocumentEscapesTexts) {
  TGarvGraph g;
  TSingleGraph s = Series({1, 2}, 0x0000FF);
  s.Legend = "<b>A & B</b>";
  g.AddSeries(s);
  TSvgGraphCanvas svg(kW, kH);
  g.DrawGraph(svg, g.FitStep(kW, [&svg](const std::string& t) { return svg.TextWidth(t); }), 0);
  const std::string doc = svg.Document();
  EXPECT_NE(doc.find("&lt;b&gt;A &amp; B&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(doc.find("<b>"), std::string::npos);
  EXPECT_NE(doc.find("fill=\"#FF0000\""), std::string::npos);  // 0x00BBGGRR red
}

TEST(GarvGraph, SeriesAreCutToThePlotOnEverySurface) {
  // Bars and a line running on past the right edge at 580, and scrolled so
  // that the first slot is half cut on the left.
  TGarvGraph g;
  std::vector<double> values(100, 10);
  values[49] = 0;
  values[50] = 100;
  g.AddSeries(Series(values, 1, kStyleBars));
  g.AddSeries(Series(values, 2, kStyleLines));
  TRecordingGraphCanvas c(kW, kH);
  g.DrawGraph(c, 10, 0.105);
  const int left = g.PlotLeft(), right = kW - 20;
  for (uint32_t colour : {1u, 2u}) {
    for (const auto& r : c.Of('R', colour)) {
      EXPECT_GT(r.x1, left);
      EXPECT_LE(r.x2, right);
    }
  }
  const auto lines = c.Of('L', 2);
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) {
    EXPECT_GE(std::min(l.x1, l.x2), left + 1);
    EXPECT_LE(std::max(l.x1, l.x2), right - 1);
  }
  // The line towards the point past the edge ends on the edge, on its way
  // from 0 up to 100: y at 579 lies between theirs.
  const auto& last = lines[lines.size() - 2];  // before the legend's line
  EXPECT_EQ(last.x2, right - 1);
  EXPECT_GT(last.y2, 40);
  EXPECT_LT(last.y2, 260);

  // The SVG document asks nothing of the viewer: no clip path at all.
  TSvgGraphCanvas svg(kW, kH);
  g.DrawGraph(svg, 10, 0.105);
  EXPECT_EQ(svg.Document().find("clip"), std::string::npos);
}

TEST(GarvGraph, TheLastPeriodAtTheRightEndIsDrawnWhole) {
  // Three bar series at 20 pixels a period: the plot (left 80, right 580)
  // holds 25 periods exactly, and the last 25 of 100 are shown, as the
  // window's scroll bar at its end shows them.
  TGarvGraph g;
  std::vector<double> values(100, 100);
  values[0] = 0;  // every series on 0..100
  for (uint32_t colour : {1u, 2u, 3u}) g.AddSeries(Series(values, colour, kStyleBars));
  g.AddSeparator("poslední týden", 98.5);  // its label would run past the picture's edge
  TRecordingGraphCanvas c(kW, kH);
  g.DrawGraph(c, 20, 75.0 / 100);
  ASSERT_EQ(g.PlotLeft(), 80);
  EXPECT_EQ(g.IndexAtX(80 + 24 * 20 + 10), 99);
  for (uint32_t colour : {1u, 2u, 3u}) {
    const auto bars = c.Of('R', colour);
    ASSERT_GE(bars.size(), 2u);
    EXPECT_EQ(bars.back().x2 - bars.back().x1, 6) << colour;  // as wide as every other
    EXPECT_EQ(bars[bars.size() - 2].x2 - bars[bars.size() - 2].x1, 6) << colour;
    EXPECT_LE(bars.back().x2, 580) << colour;
  }
  EXPECT_EQ(c.Of('R', 3).back().x2, 80 + 24 * 20 + 18);
  EXPECT_EQ(c.Of('L', 0x808080).size(), 1u);  // the separator's line stays
  EXPECT_FALSE(c.HasText("poslední týden"));
}

TEST(GarvGraph, MoneyAxesMakeRoomForTheirLabels) {
  // Workshop takings of a year: labels of twelve characters and more.
  TGarvGraph g;
  TSingleGraph money = Series({0, 1480000}, 1, kStyleBars);
  money.Unit = "kč";
  money.Caption = "Práce";
  money.Legend = kLegendSum;
  g.AddSeries(money);
  TSingleGraph count = Series({0, 30}, 2);
  count.Caption = "Počet záznamů";
  count.Legend = kLegendSum;
  g.AddSeries(count);
  money.Values = {0, 14000000};
  money.Color = 3;
  g.AddSeries(money);
  TRecordingGraphCanvas c(1280, 400);
  g.DrawGraph(c, 10, 0);
  EXPECT_TRUE(c.HasText("1\u00A0500\u00A0000 kč"));
  EXPECT_TRUE(c.HasText("15\u00A0000\u00A0000 kč"));
  EXPECT_TRUE(c.HasText("Práce celkem: 14\u00A0000\u00A0000 kč"));
  // No label reaches the next axis, nor the plot.
  std::vector<int> axes;
  for (uint32_t colour : {1u, 2u, 3u}) axes.push_back(c.Of('L', colour).front().x1);
  axes.push_back(g.PlotLeft());
  for (size_t a = 0; a + 1 < axes.size(); ++a)
    for (const auto& t : c.Of('T', a == 0 ? 1u : a == 1 ? 2u : 3u))
      EXPECT_LT(t.x1 + c.TextWidth(t.text), axes[a + 1]) << t.text;
  EXPECT_EQ(g.PlotLeft(), g.PlotLeftFor([&c](const std::string& t) { return c.TextWidth(t); }));
  // Legends follow each other however long their totals.
  std::vector<const TRecordingGraphCanvas::TOp*> legends;
  for (const auto& op : c.ops)
    if (op.kind == 'T' && op.y1 == 400 - 20 - 5) legends.push_back(&op);
  ASSERT_EQ(legends.size(), 3u);
  for (size_t k = 0; k + 1 < legends.size(); ++k)
    EXPECT_LT(legends[k]->x1 + c.TextWidth(legends[k]->text), legends[k + 1]->x1 - 20);

  // A picture too low for five labels keeps those that do not overlap.
  TGarvGraph low;
  low.AddSeries(Series({0, 100}, 1));
  TRecordingGraphCanvas d(kW, 100);  // the plot is 20 pixels high, a text 10
  low.DrawGraph(d, 10, 0);
  EXPECT_EQ(d.Of('T', 1).size(), 3u);
}
