/*
 * Runs uchiko-tool's command dispatch. Commands register into a function-local map during static
 * initialisation. Run splits argv into global options, the command name, and the command's own
 * options and positional arguments, then calls the command with a Context. While the command runs,
 * Run swaps out two pieces of process-wide state, the program folder (for --home) and the
 * debugger-output sink (for --verbose), and restores both afterwards before appending the
 * Context's captured text to the caller's strings. Context also turns the UTF-8 command line into
 * the program's Shift_JIS text and paths.
 */
#include "tool/tool.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "support/debug_output.h"
#include "support/encoding.h"

namespace uchiko::tool {

namespace {
// A function-local static, so registrations made by other files' static initialisers find the map
// already constructed whatever the initialisation order.
std::map<std::string, Command>& Registry() {
  static std::map<std::string, Command> commands;
  return commands;
}

void Usage(std::string& err) {
  err += "usage: uchiko-tool [--home DIR] [--sjis] [--verbose] COMMAND [ARGS]\n"
         "(the options --home, --sjis and --verbose may also follow the command)\ncommands:\n";
  // The map is ordered by name, so the usage lists commands alphabetically.
  for (const auto& [name, c] : Registry()) err += "  uchiko-tool " + name + " " + c.usage + "\n";
}

// --home is not here because it takes a value and is handled separately.
bool IsGlobalFlag(const std::string& a) { return a == "--sjis" || a == "--verbose"; }

// The length of the whole UTF-8 character at the start of s; 0 when none starts there.
size_t Utf8Char(std::string_view s) {
  // s must be non-empty, because s[0] is read unchecked; callers pass the rest of a string at an
  // index below its size.
  const unsigned char c = static_cast<unsigned char>(s[0]);
  // The lead byte gives the length: 0xC3 & 0xE0 == 0xC0 gives 2. Continuation bytes 0x80–0xBF and
  // bytes from 0xF8 up give 0.
  const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
                 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || s.size() < n) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return 0;
  return n;
}

// "é (U+00E9)" for the UTF-8 character at the start of s; "the byte 0xE9 (no UTF-8
// character)" when none starts there.
std::string NameUtf8(std::string_view s) {
  const size_t n = Utf8Char(s);
  if (n == 0) return Format("the byte 0x%02X (no UTF-8 character)", static_cast<unsigned char>(s[0]));
  static const unsigned kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // For "é" (C3 A9): 0xC3 & 0x1F = 0x03, and (0x03 << 6) | (0xA9 & 0x3F = 0x29) = 0xE9, giving "é
  // (U+00E9)".
  unsigned code = static_cast<unsigned char>(s[0]) & kLeadMask[n];
  for (size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  return std::string(s.substr(0, n)) + Format(" (U+%04X)", code);
}

}  // namespace

bool Register(const Command& command) {
  // A later registration under the same name replaces the earlier one. It returns true so that the
  // macro can initialise a static bool with the call.
  Registry()[command.name] = command;
  return true;
}

const std::map<std::string, Command>& Commands() { return Registry(); }

std::string Context::Option(const std::string& option, const std::string& def) const {
  auto it = options.find(option);
  return it == options.end() ? def : it->second;
}

str Context::Text(size_t i) const { return i < args.size() ? Utf8ToSjis(args[i]) : str(); }

bool Context::SjisText(const std::string& utf8, const std::string& what, str& out) {
  // Each character is tried on its own so that the message can name the first one that fails. The
  // whole string is converted only after all of them pass, which leaves out untouched on failure.
  for (size_t i = 0; i < utf8.size();) {
    const std::string_view rest = std::string_view(utf8).substr(i);
    const size_t n = Utf8Char(rest);
    bool lossless = n != 0;
    if (lossless) Utf8ToSjis(rest.substr(0, n), &lossless);
    // An invalid or truncated UTF-8 character (n == 0) counts as unconvertible. Returning here
    // also keeps i += n from looping forever on n == 0.
    if (!lossless) {
      Fail(NameUtf8(rest) + " in " + what + " has no Shift_JIS form");
      return false;
    }
    i += n;
  }
  out = Utf8ToSjis(utf8);
  return true;
}

str Context::FilePath(size_t i) const { return i < args.size() ? PathOf(args[i]) : str(); }

str Context::PathOf(const std::string& name) {
  std::error_code ec;
  std::filesystem::path p = FsPath(name);
  // A file found from the current folder becomes an absolute, normalised program path. Otherwise
  // the name keeps its relative form with backslashes, to be resolved against the program folder
  // later. A filesystem error counts as no file.
  if (std::filesystem::is_regular_file(p, ec))
    return ProgramPath(FromFsPath(std::filesystem::absolute(p, ec).lexically_normal()));
  std::string rel = name;
  std::replace(rel.begin(), rel.end(), '/', '\\');
  return Utf8ToSjis(rel);
}

bool Context::KeyboardOption(bool& japanese) {
  // Without the option, japanese keeps the caller's value.
  if (!Has("--keyboard")) return true;
  const std::string value = Option("--keyboard");
  if (value != "jp" && value != "us") {
    Fail("--keyboard takes jp or us, not " + value);
    return false;
  }
  japanese = value == "jp";
  return true;
}

void Context::Note(const std::string& text) {
  err += "uchiko-tool " + command + ": " + text + "\n";
}

// Out honours --sjis, but Err always converts, so diagnostics stay UTF-8 even with --sjis.
void Context::Out(const str& text) { out += sjis ? text : SjisToUtf8(text); }
void Context::Err(const str& text) { err += SjisToUtf8(text); }

int Run(const std::vector<std::string>& argv, std::string& out, std::string& err) {
  // Global options before the command; the rest are read with the command's own.
  std::map<std::string, std::string> globals;
  // Index 0 is the program name.
  size_t at = 1;
  for (; at < argv.size(); ++at) {
    const std::string& a = argv[at];
    if (IsGlobalFlag(a)) {
      globals[a] = "";
    } else if (a == "--home" && at + 1 < argv.size()) {
      globals[a] = argv[++at];
    } else if (a == "--help" || a == "-h" || a.compare(0, 2, "--") != 0) {
      break;
    } else {
      err += "uchiko-tool: bad option " + a + "\n";
      Usage(err);
      return kExitUnusable;
    }
  }
  if (at >= argv.size() || argv[at] == "--help" || argv[at] == "-h") {
    Usage(err);
    // With no command the usage goes out with exit 1. An explicit help gives the same usage text
    // on err with exit 0.
    return at >= argv.size() ? kExitUnusable : kExitOk;
  }
  auto it = Registry().find(argv[at]);
  if (it == Registry().end()) {
    err += "uchiko-tool: unknown command " + argv[at] + "\n";
    Usage(err);
    return kExitUnusable;
  }
  const Command& c = it->second;
  Context ctx;
  ctx.command = c.name;
  ctx.options = std::move(globals);
  // Global flags and --home are accepted again after the command; a repeated option keeps the last
  // value. "--" alone and "-x" are taken as positional arguments.
  for (size_t i = at + 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool isFlag = IsGlobalFlag(a) || std::count(c.flags.begin(), c.flags.end(), a);
      bool isValued = a == "--home" || std::count(c.valued.begin(), c.valued.end(), a);
      if (isFlag) {
        ctx.options[a] = "";
      } else if (isValued && i + 1 < argv.size()) {
        ctx.options[a] = argv[++i];
      } else {
        err += "uchiko-tool " + std::string(c.name) + ": bad option " + a + "\nusage: uchiko-tool " +
               std::string(c.name) + " " + c.usage + "\n";
        return kExitUnusable;
      }
    } else {
      ctx.args.push_back(a);
    }
  }
  // Only positional arguments are counted against the command's bounds.
  if (ctx.args.size() < c.minArgs || ctx.args.size() > c.maxArgs) {
    err += "usage: uchiko-tool " + std::string(c.name) + " " + c.usage + "\n";
    return kExitUnusable;
  }
  ctx.sjis = ctx.Has("--sjis");
  // Saved before --home changes it and restored after the command, so each Run leaves the folder
  // as it found it.
  std::string previousHome = ProgramFolder();
  if (ctx.Has("--home")) {
    std::error_code ec;
    std::filesystem::path home = std::filesystem::absolute(FsPath(ctx.Option("--home")), ec);
    // The folder is made absolute before the check, but the message echoes the value as it was
    // given.
    if (!std::filesystem::is_directory(home, ec)) {
      err += "uchiko-tool: no such folder " + ctx.Option("--home") + "\n";
      return kExitUnusable;
    }
    SetProgramFolder(FromFsPath(home.lexically_normal()));
  }
  // The library's debugger notes (a plug-in without its entry point, say) are for --verbose
  // only; then they join the command's own diagnostics, readable.
  Cdprintf::Sink previousSink;
  if (ctx.Has("--verbose")) {
    // The lambda holds ctx by reference, so the old sink is restored before ctx goes out of scope.
    previousSink =
        Cdprintf::SetSink([&ctx](const str& t) { ctx.ErrUtf8(Cdprintf::ForTerminal(t)); });
  } else {
    // Without --verbose, notes are dropped instead of reaching the previous sink.
    previousSink = Cdprintf::SetSink([](const str&) {});
  }
  int rc = c.run(ctx);
  Cdprintf::SetSink(std::move(previousSink));
  SetProgramFolder(previousHome);
  out += ctx.out;
  err += ctx.err;
  return rc;
}

}  // namespace uchiko::tool
