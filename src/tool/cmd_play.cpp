// uchiko-tool play PROBLEM [options]: whole practice cycles without a window, on a simulated
// game clock, writing records, weak-word lists and statistics as the program would.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "input/key_names.h"
#include "sources/random.h"
#include "support/encoding.h"
#include "tool/play_driver.h"
#include "tool/tool.h"

namespace uchiko::tool {
namespace {

// Base 16 is used for --seed and base 10 elsewhere; the sign check keeps strtoul from wrapping a
// negative input into a large value.
bool ParseNumber(const std::string& text, int base, uint32_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text.c_str(), &end, base);
  if (*end != 0 || errno != 0 || v > UINT32_MAX) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// "I,J,K" or, with pairs, "I:MS,J:MS".
bool ParseList(const std::string& text, std::set<uint32_t>* indices,
               std::map<uint32_t, uint32_t>* pairs) {
  // Each comma-separated item is parsed in turn, so an empty text, an empty item or a trailing
  // comma ("1,") fails parsing. Repeated indices collapse in the set, and repeated pauses add up:
  // "3:200,3:100" gives pauseAt[3] = 300.
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint32_t index = 0, ms = 0;
    if (pairs) {
      size_t colon = item.find(':');
      if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), 10, index) ||
          !ParseNumber(item.substr(colon + 1), 10, ms))
        return false;
      (*pairs)[index] += ms;
    } else {
      if (!ParseNumber(item, 10, index)) return false;
      indices->insert(index);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

bool ParseRule(const std::string& text, TRule& rule) {
  uint32_t len = 0, err = 0, bs = 0;
  // Needs at least two commas; a third field with another comma fails because ParseNumber refuses
  // trailing text. Example: "50,100,0" gives len 50, err 100, bs false; a len of 0 or a bs above 1
  // is refused.
  size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
  if (b == std::string::npos || !ParseNumber(text.substr(0, a), 10, len) ||
      !ParseNumber(text.substr(a + 1, b - a - 1), 10, err) ||
      !ParseNumber(text.substr(b + 1), 10, bs) || len == 0 || bs > 1)
    return false;
  rule.len = len;
  rule.err = err;
  rule.bs = bs != 0;
  return true;
}

int Fail(Context& ctx, const std::string& message) {
  ctx.ErrUtf8("uchiko-tool play: " + message + "\n");
  return kExitUnusable;
}

int RunPlay(Context& ctx) {
  TPlayOptions o;
  o.problem = ctx.FilePath(0);
  {
    // A throwaway Context resolves the method path exactly as a positional file argument would be
    // resolved.
    Context m;
    m.args.push_back(ctx.Option("--method", "ローマ字\\msime.rom"));
    o.method = m.FilePath(0);
  }
  if (ctx.Has("--rule") && !ParseRule(ctx.Option("--rule"), o.rule))
    return Fail(ctx, "--rule needs LEN,ERR,BS (for example 50,100,0), not " + ctx.Option("--rule"));
  if (ctx.Has("--seed")) {
    if (!ParseNumber(ctx.Option("--seed"), 16, o.seed))
      return Fail(ctx, "--seed needs a hexadecimal number, not " + ctx.Option("--seed"));
    o.seeded = true;
  }
  uint32_t value = 0;
  if (ctx.Has("--runs")) {
    if (!ParseNumber(ctx.Option("--runs"), 10, value) || value == 0)
      return Fail(ctx, "--runs needs a number above 0, not " + ctx.Option("--runs"));
    o.runs = value;
  }
  if (ctx.Has("--width")) {
    if (!ParseNumber(ctx.Option("--width"), 10, value))
      return Fail(ctx, "--width needs a number, not " + ctx.Option("--width"));
    // Widths above 1000 are clamped rather than refused.
    o.width = static_cast<int>(std::min<uint32_t>(value, 1000));
  }
  if (ctx.Has("--ms-per-key")) {
    if (!ParseNumber(ctx.Option("--ms-per-key"), 10, o.msPerKey))
      return Fail(ctx, "--ms-per-key needs a number, not " + ctx.Option("--ms-per-key"));
  }
  if (ctx.Has("--miss-at") && !ParseList(ctx.Option("--miss-at"), &o.missAt, nullptr))
    return Fail(ctx, "--miss-at needs character indices I[,I...], not " + ctx.Option("--miss-at"));
  if (ctx.Has("--pause-at") && !ParseList(ctx.Option("--pause-at"), nullptr, &o.pauseAt))
    return Fail(ctx, "--pause-at needs I:MS[,I:MS...], not " + ctx.Option("--pause-at"));
  if (ctx.Has("--abort-at")) {
    if (!ParseNumber(ctx.Option("--abort-at"), 10, o.abortAt))
      return Fail(ctx, "--abort-at needs a character index, not " + ctx.Option("--abort-at"));
  }
  o.autoType = ctx.Has("--auto");
  // Fails both when the two are given together and when neither is given.
  if (o.autoType == ctx.Has("--keys")) return Fail(ctx, "give either --auto or --keys KEYS");
  if (!o.autoType) {
    std::string error;
    if (ctx.Has("--names")) {
      CKeyNames names;
      if (!names.LoadFile(KeyNameFilePath())) return Fail(ctx, "cannot read the key-name file");
      str keys;
      // With --names the option is decoded as Shift-JIS text and its words are looked up in the
      // key-name file.
      if (!ctx.SjisText(ctx.Option("--keys"), "--keys", keys)) return kExitUnusable;
      if (!NamedSteps(keys, names, o.keys, error)) return Fail(ctx, error);
      o.keysJapanese = true;
    } else {
      str ignored;
      // Without --names the decoded text is only a validity check; the raw option bytes are what
      // PlainSteps parses.
      if (!ctx.SjisText(ctx.Option("--keys"), "--keys", ignored)) return kExitUnusable;
      if (!PlainSteps(ctx.Option("--keys"), false, o.keys, error)) return Fail(ctx, error);
    }
  }
  if (ctx.Has("--png")) {
    std::error_code ec;
    // The error_code overloads keep filesystem calls from throwing; only the final is_directory
    // check decides success, so an existing folder passes even if creation reported an error.
    std::filesystem::path dir = std::filesystem::absolute(ctx.Option("--png"), ec);
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec))
      return Fail(ctx, "cannot make the folder " + ctx.Option("--png"));
    o.pngDir = dir.string();
  }

  // Drawing needs the toolkit's application object; without a display it draws offscreen.
  std::unique_ptr<QGuiApplication> app;
  if (!QGuiApplication::instance()) {
    // The offscreen platform is chosen only when the variable is unset, so a platform set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static storage because the application object keeps referring to argc and argv for as long
    // as it lives.
    static int argc = 1;
    static char name[] = "uchiko-tool";
    static char* argv[] = {name, nullptr};
    // The toolkit's notes (a missing runtime folder, font fallbacks) are no concern of a
    // headless run; only its errors are shown.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  // Without --seed, startup entropy is fed before any run draws numbers.
  if (!o.seeded) FeedStartupEntropy();

  std::vector<TPlayedRun> runs;
  std::vector<std::string> notes;
  std::string error;
  const bool ok = PlayCycles(o, runs, error, notes);
  // Finished runs are printed before the notes and before any error, so partial output survives a
  // failing cycle.
  for (const TPlayedRun& run : runs) ctx.Out(RunLines(run));
  for (const std::string& note : notes) ctx.ErrUtf8("uchiko-tool play: " + note + "\n");
  if (!ok) return Fail(ctx, error);
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"play",
                     "PROBLEM [--method FILE] [--rule LEN,ERR,BS] [--seed HEX] [--runs N] "
                     "[--width N] (--auto [--ms-per-key N] [--miss-at I,...] [--pause-at I:MS,...] "
                     "[--abort-at I] | --keys KEYS [--names] [--ms-per-key N]) [--png DIR]",
                     {"--auto", "--names"},
                     {"--method", "--rule", "--seed", "--runs", "--width", "--ms-per-key", "--miss-at",
                      "--pause-at", "--abort-at", "--keys", "--png"},
                     1, 1, RunPlay});

}  // namespace uchiko::tool
