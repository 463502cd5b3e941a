/*
 * Builds the ranking text: a header, then one numbered line per filled slot in order, stopping at
 * the first empty slot. The list items are that header followed by those lines, and copy text
 * joins the selected items with CR LF.
 */
#include "records/ranking.h"

#include "support/encoding.h"

namespace uchiko {

str RankingHeader() {
  static const str header = Utf8ToSjis("順位      秒    分速 ミス 日付       時刻");
  return header;
}

str RankingLine(int rank, const CRecord& r) {
  return Format("%3d %8.2f %7.2f %4d %s %s %s", rank, r.Seconds(), r.Speed(), r.misses,
                FormatDate(r).c_str(), FormatClock(r).c_str(), r.comment.c_str());
}

strs RankingLines(const TRanking& ranking) {
  strs lines;
  // Stops at the first empty slot, so slots after a gap are never listed.
  for (size_t s = 0; s < ranking.size() && !ranking[s].IsEmpty(); ++s)
    lines.Add(RankingLine(static_cast<int>(s) + 1, ranking[s]));
  return lines;
}

strs RankingListItems(const TRanking& ranking) {
  strs items;
  items.Add(RankingHeader());
  for (const str& line : RankingLines(ranking)) items.Add(line);
  return items;
}

str RankingCopyText(const strs& items, const std::vector<bool>& selected) {
  str text;
  // Runs over the shorter of the two lists; index 0 is the header line.
  for (size_t i = 0; i < items.size() && i < selected.size(); ++i)
    if (selected[i]) text.append(items[i]).append("\r\n");
  return text;
}

}  // namespace uchiko
