/*
 * Judges the words of a finished typing run as weak or not, and keeps the weak-word lists, the
 * sequence statistics and the result report up to date. As each word ends, WeakNext stores its
 * time slot in the run. AfterRun then picks one of two paths by the open source's file name. For
 * an ordinary source, UpdateWeakWords puts weak words into the English or Japanese list file and
 * the matching CStatis, then saves what changed. For a practice run of a weak-word list,
 * UpdateWeakPractice raises or lowers clear counts in the open CStage, saves it and reports what
 * was overcome. Both paths read and write only the live objects in TWeakContext.
 */
#include "weakness/weak_words.h"

#include <map>
#include <set>
#include <vector>

#include "platform/file_system.h"
#include "sources/stage.h"
#include "support/debug_output.h"
#include "support/encoding.h"
#include "weakness/statis.h"

namespace uchiko {
namespace {

// Stored files and the practice-source test depend on these bytes.
const str& EnglishList() {
  static const str path = Utf8ToSjis("問題\\9_苦手\\ew_苦手_Eng.mon");
  return path;
}
const str& JapaneseList() {
  static const str path = Utf8ToSjis("問題\\9_苦手\\jw_苦手_日本語.mon");
  return path;
}

// Digits and '-' are missing here, so words such as "abc1" and "e-mail" classify as Mixed.
bool IsEnglishByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '_' ||
         c == '.' || c == '\'' || c == '(' || c == ')';
}

// A list that cannot be written keeps its old file, and the run is still reported.
void SaveList(CStage& list) {
  std::string error;
  // On failure `error` may stay empty; then only the file name is printed.
  if (list.SaveWeak("", &error)) return;
  // The separator is added only when there is a reason to follow it.
  if (!error.empty()) error.insert(0, ": ");
  DebugDebugger().Print("weak-word list not saved: %s%s\n", list.FileName().c_str(),
                        error.c_str());
}

// The statistics take a run's weak words together, in one pass over their entries.
void AddWeakWords(CStatis& statis, const TWeakRun& run, const std::vector<size_t>& weak) {
  std::vector<std::string_view> words;
  words.reserve(weak.size());
  // The indices refer to run.words, so repeated weak words are passed once per occurrence, in run
  // order.
  for (size_t i : weak) words.push_back(run.words[i]);
  statis.AddWeakWords(words);
}

// Lists hold 100,000 words and more, so a list is read only when the run has a weak word
// for it: an English run never pays for the Japanese list.
void UpdateList(const TWeakRun& run, const std::vector<size_t>& weak, const str& path) {
  // Returning here means an empty list is never opened, and no file is created for it.
  if (weak.empty()) return;
  // A missing file leaves the fresh, empty list; the name makes the first save create it.
  CStage list;
  list.Open(path, 0);
  list.SetFileName(path);
  // Each weak occurrence counts once, so a word that is weak twice in one run is lowered twice.
  for (size_t i : weak) list.UpdateWeak(run.words[i], -1);
  // An unmodified list is not rewritten, so its bytes, line ends included, stay as they were.
  if (list.IsModified()) SaveList(list);
}

}  // namespace

str WeakListEnglishPath() { return EnglishList(); }
str WeakListJapanesePath() { return JapaneseList(); }
str WeakFolderPath() {
  static const str path = Utf8ToSjis("問題\\9_苦手");
  return path;
}

TWordClass ClassifyWord(std::string_view word) {
  TWordClass result;
  size_t chars = 0;
  bool japanese = true, english = true;
  // NextCharIndex steps over whole characters, so the second byte of a double-byte character is
  // never tested on its own; for example, the "\" second byte of ソ does not make the word Mixed.
  for (size_t i = 0; i < word.size(); i = NextCharIndex(word, i)) {
    ++chars;
    const unsigned char c = static_cast<unsigned char>(word[i]);
    const bool doubleByte = IsLeadByte(c);
    if (!doubleByte && c != ' ') japanese = false;
    if (doubleByte || !IsEnglishByte(c)) english = false;
  }
  // An empty word is no more than one character either: it never takes part.
  result.single = chars <= 1;
  // When both flags hold, Japanese wins; an empty word or a word of only spaces is therefore
  // Japanese.
  result.script = japanese  ? TWordScript::Japanese
                  : english ? TWordScript::English
                            : TWordScript::Mixed;
  return result;
}

void WeakNext(TWeakRun& run, uint32_t now) {
  const size_t i = run.wordIndex;
  if (i >= run.words.size()) return;
  const str& word = run.words[i];
  // A wordStart of 0 means no key event yet: the slot keeps its value, and the unfinished check
  // below then marks the word. Unsigned subtraction survives clock wrap: 0xFFFFFF00 to 0x100 gives
  // 0x200.
  if (run.wordStart != 0) {
    const uint32_t taken = now - run.wordStart;
    // 0 would read as kSlotNoTime, so an instant word stores 1.
    run.words.SetValue(i, taken == 0 ? 1 : taken);
  }
  // A miss takes precedence over unfinished, so a missed word is weak even if it was never
  // completed.
  if (run.wordFlags & 1)
    run.words.SetValue(i, kSlotMiss);
  else if (run.wordTyped < CharCount(word))
    run.words.SetValue(i, kSlotUnfinished);
  DebugNull().Print("WeakNext %d: %s %d\n", static_cast<int>(i), word.c_str(),
                    static_cast<int>(run.words.Value(i)));
  // The next word is timed from this moment.
  run.wordStart = now;
  ++run.wordIndex;
  run.wordTyped = 0;
  run.wordFlags = 0;
}

TWeakTime GetWeakTime(const TWeakRun& run, double criterion) {
  // Example: start 1000, end 61000, 60 characters typed, criterion 3 gives mean 1000 and margin
  // 3000.
  const uint32_t elapsed = run.endTime - run.startTime;
  const uint32_t dt = elapsed == 0 ? 1 : elapsed;
  const uint32_t n = run.typed == 0 ? 1 : run.typed;
  TWeakTime time;
  time.mean = static_cast<double>(dt) / n;
  time.margin = time.mean * criterion;
  Cnullprintf& trace = DebugNull();
  trace.Print("GetWeakTime dt=%d / InCnt=%d\n", static_cast<int>(dt), static_cast<int>(n));
  trace.Print("-> avr=%.1fmsec wktm=%.1f\n", time.mean, time.margin);
  return time;
}

int JudgeWord(const TWeakRun& run, size_t index, const TWeakTime& time) {
  if (index >= run.words.size()) return 0;
  const str& word = run.words[index];
  const size_t k = CharCount(word);
  if (k == 0 || word == " ") return 0;
  const uint32_t t = run.words.Value(index);
  // The bit test also catches kSlotUnfinished combined with a time.
  if (t == kSlotNoTime || (t & kSlotUnfinished)) return 0;
  const double estimated = static_cast<double>(k) * time.mean;
  Cnullprintf& trace = DebugNull();
  trace.Print("%s=%d %.0f/%.0fms ", word.c_str(), static_cast<int>(k), static_cast<double>(t),
              estimated);
  // The test is strict. For six characters at mean 1000 and margin 3000, a slot of 9000 gives +1
  // and 9001 gives -1.
  const int r = static_cast<double>(t) - estimated > time.margin ? -1 : +1;
  trace.Print("%+d\n", r);
  return r;
}

void UpdateWeakWords(const TWeakRun& run, TWeakContext& context) {
  // Without weak support, nothing is judged, saved or created.
  if (!context.stage.SupportsWeak()) return;
  const TWeakTime time = GetWeakTime(run, context.criterion);
  // Indices of the weak words of each list, in run order.
  std::vector<size_t> weakEnglish, weakJapanese;
  str weakText;
  for (size_t i = 0; i < run.words.size(); ++i) {
    const int r = JudgeWord(run, i, time);
    const str& word = run.words[i];
    const TWordClass kind = ClassifyWord(word);
    // Single-character and mixed words neither enter a list nor mark the statistics; unfinished
    // ones fall into the else branch.
    if (kind.single || kind.script == TWordScript::Mixed) continue;
    const bool isJapanese = kind.script == TWordScript::Japanese;
    CStatis& statis = isJapanese ? context.japanese : context.english;
    if (r < 0) {
      (isJapanese ? weakJapanese : weakEnglish).push_back(i);
      weakText += word;
      weakText += ' ';
    } else {
      // Not weak, but the save must still advance the statistics' run counter.
      statis.MarkChanged();
    }
  }
  AddWeakWords(context.english, run, weakEnglish);
  AddWeakWords(context.japanese, run, weakJapanese);
  // The report repeats a word once per weak occurrence.
  if (!weakText.empty()) context.resultLines.Add(Utf8ToSjis("苦手: ") + weakText);

  CreateDirectories(WeakFolderPath());
  UpdateList(run, weakEnglish, EnglishList());
  UpdateList(run, weakJapanese, JapaneseList());
  // A language with no eligible words in the run stays unchanged and unsaved.
  if (context.english.Changed()) context.english.Save(StatisEnglishPath());
  if (context.japanese.Changed()) context.japanese.Save(StatisJapanesePath());
}

void UpdateWeakPractice(const TWeakRun& run, TWeakContext& context) {
  CStage& stage = context.stage;
  const TWeakTime time = GetWeakTime(run, context.criterion);
  // Byte order of the words, one total each.
  std::map<str, int> totals;
  for (size_t i = 0; i < run.words.size(); ++i) {
    const int r = JudgeWord(run, i, time);
    const str& word = run.words[i];
    // Unlike UpdateWeakWords, mixed-script words are still adjusted here.
    if (ClassifyWord(word).single || r == 0) continue;
    stage.UpdateWeak(word, r);
    totals[word] += r;
  }
  // This is taken only after all of the run's updates, so a word can be overcome by gains later in
  // the run.
  const strs overcome = stage.TakeOvercome();

  CreateDirectories(WeakFolderPath());
  // The list is saved even when nothing changed.
  SaveList(stage);

  str line;
  if (!overcome.empty()) {
    line += Utf8ToSjis("克服した単語 : ");
    for (const str& word : overcome) line += word + " ";
    line += "    ";
  }
  // Overcome words are left out of the gains, even when their total is positive.
  const std::set<str> gone(overcome.begin(), overcome.end());
  str gained;
  for (const auto& [word, total] : totals)
    if (total > 0 && !gone.count(word)) gained += word + Format("+%d", total) + " ";
  if (!gained.empty()) line += Utf8ToSjis("経験値を得た単語 : ") + gained + "    ";
  str weak;
  for (const auto& [word, total] : totals)
    if (total < 0) weak += word + " ";
  if (!weak.empty()) line += Utf8ToSjis("まだ苦手な単語 : ") + weak;
  if (line.empty()) line = Utf8ToSjis("経験値を得られませんでした。");
  context.resultLines.Add(line);
}

void AfterRun(const TWeakRun& run, TWeakContext& context) {
  const str& path = context.stage.FileName();
  // This is a substring match on the file name, so another file in the same folder is handled as
  // an ordinary source.
  if (path.find(EnglishList()) != str::npos || path.find(JapaneseList()) != str::npos)
    UpdateWeakPractice(run, context);
  else
    UpdateWeakWords(run, context);
}

}  // namespace uchiko
