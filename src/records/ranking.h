// What the ranking dialog shows: a header and one line per stored rank, and the text that its
// copy command puts on the clipboard.
#pragma once

#include <vector>

#include "records/record_store.h"
#include "support/text.h"

namespace uchiko {

// "順位      秒    分速 ミス 日付       時刻"
str RankingHeader();
// "%3d %8.2f %7.2f %4d %s %s %s": rank, seconds, characters per minute, misses, date, clock,
// comment.
str RankingLine(int rank, const CRecord& record);
// One line per rank from the best to the first empty slot (the header not included).
strs RankingLines(const TRanking& ranking);
// The list the dialog fills: the header, then RankingLines.
strs RankingListItems(const TRanking& ranking);

// Every selected line in list order, each followed by CR LF; nothing selected gives "".
// `selected` is indexed like `items`; missing entries count as not selected.
str RankingCopyText(const strs& items, const std::vector<bool>& selected);

}  // namespace uchiko
