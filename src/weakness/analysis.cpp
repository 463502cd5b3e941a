/*
 * Ranks the character sequences in the typing statistics by hits times the summed weight of their
 * characters, keeps the best ten of each length, and shows a message when none qualify. It can
 * then copy the lines of a language's standard problem file that contain any chosen sequence into
 * that language's training file. On request it removes the stored files and resets both live
 * statistics. All text is Shift_JIS program text; the UTF-8 literals are converted into
 * function-local statics.
 */
#include "weakness/analysis.h"

#include <algorithm>
#include <unordered_map>

#include "platform/file_system.h"
#include "sources/stage.h"
#include "support/debug_output.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {
namespace {

const str& AppTitle() {
  static const str title = "Uchiko";
  return title;
}

// How hard a character is to type: letters and kana far from the home keys, or needing
// Shift or several keys, weigh more.
const std::unordered_map<uint32_t, int>& WeightTable() {
  // Built once, on first use, by an immediately invoked lambda.
  static const std::unordered_map<uint32_t, int> table = [] {
    struct Weight {
      const char* text;  // UTF-8
      int weight;
    };
    static const Weight weights[] = {
        {"'", 6},  {".", 8},  {"A", 2},  {"B", 4},  {"C", 3},  {"D", 3},  {"E", 2},  {"F", 4},
        {"G", 3},  {"H", 3},  {"I", 2},  {"J", 6},  {"K", 5},  {"L", 2},  {"M", 3},  {"N", 2},
        {"O", 2},  {"P", 3},  {"Q", 6},  {"R", 2},  {"S", 2},  {"T", 2},  {"U", 3},  {"V", 4},
        {"W", 4},  {"X", 5},  {"Y", 3},  {"Z", 6},
        {"ー", 4}, {"ぁ", 6}, {"あ", 4}, {"ぃ", 5}, {"い", 2}, {"ぅ", 11}, {"う", 3}, {"ぇ", 6},
        {"え", 4}, {"ぉ", 7}, {"お", 4}, {"か", 3}, {"が", 4}, {"き", 3}, {"ぎ", 5}, {"く", 3},
        {"ぐ", 5}, {"け", 4}, {"げ", 5}, {"こ", 4}, {"ご", 5}, {"さ", 4}, {"ざ", 5}, {"し", 3},
        {"じ", 4}, {"す", 3}, {"ず", 5}, {"せ", 4}, {"ぜ", 5}, {"そ", 4}, {"ぞ", 5}, {"た", 3},
        {"だ", 4}, {"ち", 4}, {"ぢ", 7}, {"っ", 3}, {"つ", 4}, {"づ", 5}, {"て", 4}, {"で", 4},
        {"と", 3}, {"ど", 4}, {"な", 3}, {"に", 3}, {"ぬ", 5}, {"ね", 5}, {"の", 3}, {"は", 4},
        {"ば", 4}, {"ぱ", 5}, {"ひ", 5}, {"び", 5}, {"ぴ", 5}, {"ふ", 4}, {"ぶ", 5}, {"ぷ", 5},
        {"へ", 5}, {"べ", 5}, {"ぺ", 6}, {"ほ", 5}, {"ぼ", 5}, {"ぽ", 5}, {"ま", 3}, {"み", 4},
        {"む", 5}, {"め", 4}, {"も", 4}, {"ゃ", 5}, {"や", 5}, {"ゅ", 4}, {"ゆ", 4}, {"ょ", 4},
        {"よ", 5}, {"ら", 4}, {"り", 3}, {"る", 4}, {"れ", 4}, {"ろ", 4}, {"わ", 4}, {"を", 3},
        {"ん", 2}, {"ヴ", 9},
    };
    std::unordered_map<uint32_t, int> t;
    // Each key is the code of the literal's Shift_JIS form as CharCodeAt reads it, so lookups must
    // use the same encoding.
    for (const Weight& w : weights) t[CharCodeAt(Utf8ToSjis(w.text), 0)] = w.weight;
    return t;
  }();
  return table;
}

}  // namespace

TLanguageFiles LanguageFiles(TLanguage language) {
  static const TLanguageFiles japanese{Utf8ToSjis("問題\\j_日本語.mon"),
                                       Utf8ToSjis("問題\\9_苦手\\jx_特訓_日本語.mon")};
  static const TLanguageFiles english{Utf8ToSjis("問題\\e_English.mon"),
                                      Utf8ToSjis("問題\\9_苦手\\ex_特訓_Eng.mon")};
  return language == TLanguage::Japanese ? japanese : english;
}

int CharacterWeight(uint32_t code) {
  // Lower-case ASCII is folded, so 'a' weighs as 'A'; other codes are left alone.
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  const auto& table = WeightTable();
  auto it = table.find(code);
  // Characters not in the table, digits for example, add nothing to a score.
  return it == table.end() ? 0 : it->second;
}

float SequenceScore(std::string_view sequence, uint32_t hits) {
  int64_t sum = 0;
  // The loop steps by character, so a two-byte character is weighed once.
  for (size_t i = 0; i < sequence.size(); i = NextCharIndex(sequence, i))
    sum += CharacterWeight(CharCodeAt(sequence, i));
  // "かき" with 5 hits gives (3 + 3) * 5 = 30. The product is taken in double before narrowing to
  // float.
  return static_cast<float>(static_cast<double>(hits) * static_cast<double>(sum));
}

TStatisLists AnalyseStatis(const CStatis& statis) {
  TStatisLists out;
  for (const auto& [sequence, s] : statis.Entries()) {
    // Sequences with 0 or 1 hits are never candidates.
    if (s.hits <= 1) continue;
    const size_t length = CharCount(sequence);
    // The length is at least 1 and at most kMaxSequence, so the list index length - 1 stays in
    // range.
    if (length == 0 || length > CStatis::kMaxSequence) continue;
    ++out.candidates;
    out.lists[length - 1].push_back({sequence, SequenceScore(sequence, s.hits)});
  }
  for (auto& list : out.lists) {
    // Ties are broken by sequence, so two sequences both scoring 30 come out in ascending byte
    // order and the result does not depend on map order.
    std::stable_sort(list.begin(), list.end(), [](const TStatisResult& a, const TStatisResult& b) {
      if (a.score != b.score) return a.score > b.score;
      return a.sequence < b.sequence;
    });
    // The lists are cut only after sorting, so candidates can exceed the number of entries shown.
    if (list.size() > kCandidateListLength) list.resize(kCandidateListLength);
  }
  return out;
}

str NoCandidateMessage(uint32_t upCount) {
  static const str tooFew = Utf8ToSjis("データが不足しています。");
  static const str none = Utf8ToSjis("特に苦手な文字の並びはありませんでした。");
  // An upCount of 2 gives the first message and 3 gives the second.
  return upCount < 3 ? tooFew : none;
}

TStatisLists AnalyseAndReport(const CStatis& statis) {
  TStatisLists lists = AnalyseStatis(statis);
  // The lists are returned whether or not the message was shown.
  if (lists.candidates == 0)
    ShowMessage(NoCandidateMessage(statis.UpCount()), AppTitle(), MsgIcon::Information);
  return lists;
}

std::vector<str> ListedSequences(const TStatisLists& lists) {
  std::vector<str> out;
  for (const auto& list : lists.lists)
    for (const TStatisResult& r : list) out.push_back(r.sequence);
  return out;
}

TExtractStatus ExtractTraining(const std::vector<str>& sequences, const TLanguageFiles& files,
                               TExtraction& result, const ExtractProgressFn& progress,
                               std::string* error) {
  // Reset first, so a failed extraction leaves result at its defaults.
  result = TExtraction{};
  std::vector<str> wanted;
  for (const str& s : sequences) {
    // An empty sequence would take every line.
    if (!s.empty()) wanted.push_back(ToHiragana(s));
  }

  strs lines;
  // When the source cannot be read or is empty, nothing is written and any existing training file
  // stays as it is.
  if (ReadLines(lines, files.source) != 0 || lines.empty()) {
    if (error) *error = "cannot read " + SjisToUtf8(files.source) + " or it has no lines";
    return TExtractStatus::NoSource;
  }
  std::vector<str> taken;
  for (size_t j = 0; j < lines.size(); ++j) {
    // With 1000 lines, progress is reported at j = 0, 256, 512 and 768 as 0, 25, 51 and 76; 100 is
    // never reported from here.
    if (j % 256 == 0 && progress) progress(static_cast<int>(j * 100 / lines.size()));
    const str& line = lines[j];
    if (!line.empty() && line[0] == '\t') continue;  // a header or control line
    // Each line is folded once; the break takes it only once even when several sequences match.
    const str folded = ToHiragana(line);
    for (const str& s : wanted) {
      if (folded.find(s) != str::npos) {
        taken.push_back(line);
        break;
      }
    }
  }
  // Plain byte order, with duplicate lines kept.
  std::sort(taken.begin(), taken.end());

  std::string text;
  for (const str& line : taken) text.append(line).append("\r\n");
  std::string why;
  CreateDirectories(DirName(files.training));
  // On failure the reason goes to error and to the debugger output, and result keeps its reset
  // values.
  if (!WriteFileAtomic(files.training, text, &why)) {
    if (error) *error = why;
    DebugDebugger().Print("training file not written: %s\n", why.c_str());
    return TExtractStatus::WriteFailed;
  }
  result.count = taken.size();
  result.trainingPath = AbsoluteStagePath(files.training);
  // The user sees the path as the file manager shows it.
  result.message =
      Format(Utf8ToSjis("苦手と思われる問題を\n\n    %s\n\nに抽出しました。(%d個)").c_str(),
             Utf8ToSjis(NativePath(files.training)).c_str(), static_cast<int>(result.count));
  return TExtractStatus::Done;
}

void ShowExtraction(const TExtraction& result) {
  ShowMessage(result.message, Utf8ToSjis("メッセージ"), MsgIcon::None, MsgButtons::Ok);
}

// A substring test, so an open path that contains a training path, absolute or relative, matches.
bool ReopensAfterExtraction(std::string_view openPath) {
  for (TLanguage language : {TLanguage::English, TLanguage::Japanese})
    if (openPath.find(LanguageFiles(language).training) != std::string_view::npos) return true;
  return false;
}

str DefaultProblemPath() {
  static const str path = Utf8ToSjis("問題\\e_English.mon");
  return path;
}

// The order matches the header's listing: the weak-word lists, the statistics files, then the
// training files.
const std::vector<str>& WeaknessFiles() {
  static const std::vector<str> files = {
      Utf8ToSjis("問題\\9_苦手\\ew_苦手_Eng.mon"),
      Utf8ToSjis("問題\\9_苦手\\jw_苦手_日本語.mon"),
      StatisEnglishPath(),
      StatisJapanesePath(),
      LanguageFiles(TLanguage::English).training,
      LanguageFiles(TLanguage::Japanese).training,
  };
  return files;
}

str ClearQuestion() {
  return Utf8ToSjis(
      "苦手単語・苦手な文字の並び・特訓問題\nを消去します。\n\n本当によろしいですか?");
}

str ClearReopenMessage(std::string_view openPath) {
  return Format(
      Utf8ToSjis("開いていた問題\n    %s\nが削除されたので、\nデフォルトの\n    %s\nを開きました。")
          .c_str(),
      str(openPath).c_str(), DefaultProblemPath().c_str());
}

bool ClearWeakness(const TClearContext& context) {
  if (ShowMessage(ClearQuestion(), AppTitle(), MsgIcon::Question, MsgButtons::YesNo) !=
      MsgAnswer::Yes)
    return false;
  // Each file is compared with the open path right after its removal attempt, even when the file
  // did not exist.
  for (const str& file : WeaknessFiles()) {
    if (FileExists(file) && !RemoveFile(file))
      DebugDebugger().Print("not removed: %s\n", file.c_str());
    // The open path is asked for again for each file because a reopen may change it. Without an
    // openPath callback the path is empty and nothing matches.
    const str open = context.openPath ? context.openPath() : str();
    if (open.find(file) != str::npos) {
      ShowMessage(ClearReopenMessage(open), AppTitle(), MsgIcon::Information);
      if (context.reopen) context.reopen(DefaultProblemPath());
    }
  }
  // The live statistics are reset only after every file has been handled, and only on a Yes
  // answer.
  context.english.ResetStatis();
  context.japanese.ResetStatis();
  return true;
}

}  // namespace uchiko
