#include "flow/rule.h"

#include <gtest/gtest.h>

namespace uchiko {
namespace {

TEST(Rule, EqualityCoversEveryField) {
  TRule def;
  EXPECT_EQ(def, (TRule{50, 100, false}));
  EXPECT_FALSE(def == (TRule{50, 100, true}));
  EXPECT_FALSE(def == (TRule{51, 100, false}));
  EXPECT_FALSE(def == (TRule{50, 10, false}));
  // Rules that differ only in Backspace mode rank separately.
  EXPECT_NE(KeyText(TRule{50, 100, false}), KeyText(TRule{50, 100, true}));
}

TEST(Rule, MissLimit) {
  struct Case {
    uint32_t target, err, limit;
  } cases[] = {
      {50, 10, 5},        {50, 1, 1},          {50, 0, 0},      {400, 4, 16},
      {42195, 1, 422},    {100, 10, 10},       {101, 10, 11},   {0, 10, 0},
      {50, 100, kUnlimitedMisses},             {50, 250, kUnlimitedMisses},
      {0xFFFFFFFF, 99, 4252017623u},  // no wrap-around for huge lengths
  };
  for (const auto& c : cases)
    EXPECT_EQ(MissLimit(TRule{c.target, c.err, false}, c.target), c.limit) << c.target << " " << c.err;
  // The target, not the rule's length, decides.
  EXPECT_EQ(MissLimit(TRule{400, 10, false}, 30), 3u);
}

TEST(Rule, KeyTextRoundTrip) {
  TRule r{42195, 4, true};
  EXPECT_EQ(KeyText(r), "0000A4D30401");
  TRule back{1, 2, false};
  EXPECT_EQ(ParseKeyText("0000A4D30401", back), 12);
  EXPECT_EQ(back, r);
  EXPECT_EQ(KeyText(TRule{}), "000000326400");
}

TEST(Rule, ParseKeyTextOddInput) {
  struct Case {
    const char* text;
    int result;
    TRule rule;  // starting from {7, 8, true}
  } cases[] = {
      {"FFFFFFFF0401", 0, {7, 8, true}},      // fails before anything is set
      {"000000320A", 12, {50, 10, false}},    // short: the missing piece reads as 0
      {"", 12, {0, 0, false}},
      {"zz000032xx01", 12, {0, 0, true}},     // a piece starting with no hex digit reads 0
      {"0000001z6401", 12, {1, 0x64, true}},  // digits stop at the first other character
      {"00000032640101", 12, {50, 100, true}},
  };
  for (const auto& c : cases) {
    TRule r{7, 8, true};
    EXPECT_EQ(ParseKeyText(c.text, r), c.result) << c.text;
    EXPECT_EQ(r, c.rule) << c.text;
  }
}

TEST(Rule, TextForms) {
  EXPECT_EQ(ToText(TRule{}), "50,100,0");
  EXPECT_EQ(ToText(TRule{42195, 4, true}), "42195,4,1");

  struct Case {
    const char* text;
    TRule rule;
  } cases[] = {
      {"200,10,1", {200, 10, true}},
      {"abc", {0, 0, false}},
      {"", {0, 0, false}},
      {"400", {400, 0, false}},
      {"400,4", {400, 4, false}},
      {"400, 4 ,True", {400, 4, true}},
      {"50,100,false", {50, 100, false}},
      {"50;;100x0", {50, 100, false}},
  };
  for (const auto& c : cases) {
    TRule r{9, 9, true};
    FromText(r, c.text);
    EXPECT_EQ(r, c.rule) << c.text;
  }
  for (TRule r : {TRule{}, TRule{42195, 0, true}, TRule{0xFFFFFFFF, 255, false}}) {
    TRule back;
    FromText(back, ToText(r));
    EXPECT_EQ(back, r) << ToText(r);
  }
}

}  // namespace
}  // namespace uchiko
