#include "tool/tool.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "support/debug_output.h"
#include "support/encoding.h"

namespace uchiko::tool {

namespace {
std::map<std::string, Command>& Registry() {
  static std::map<std::string, Command> commands;
  return commands;
}

void Usage(std::string& err) {
  err += "usage: uchiko-tool COMMAND [ARGS] [--home DIR] [--sjis] [--verbose]\ncommands:\n";
  for (const auto& [name, c] : Registry()) err += "  uchiko-tool " + name + " " + c.usage + "\n";
}
}  // namespace

bool Register(const Command& command) {
  Registry()[command.name] = command;
  return true;
}

const std::map<std::string, Command>& Commands() { return Registry(); }

std::string Context::Option(const std::string& option, const std::string& def) const {
  auto it = options.find(option);
  return it == options.end() ? def : it->second;
}

str Context::Text(size_t i) const { return i < args.size() ? Utf8ToSjis(args[i]) : str(); }

str Context::FilePath(size_t i) const {
  if (i >= args.size()) return str();
  std::error_code ec;
  std::filesystem::path p(args[i]);
  if (std::filesystem::is_regular_file(p, ec))
    return ProgramPath(std::filesystem::absolute(p, ec).lexically_normal().string());
  std::string rel = args[i];
  std::replace(rel.begin(), rel.end(), '/', '\\');
  return Utf8ToSjis(rel);
}

void Context::Out(const str& text) { out += sjis ? text : SjisToUtf8(text); }
void Context::Err(const str& text) { err += SjisToUtf8(text); }

int Run(const std::vector<std::string>& argv, std::string& out, std::string& err) {
  if (argv.size() < 2 || argv[1] == "--help" || argv[1] == "-h") {
    Usage(err);
    return argv.size() < 2 ? kExitUnusable : kExitOk;
  }
  auto it = Registry().find(argv[1]);
  if (it == Registry().end()) {
    err += "uchiko-tool: unknown command " + argv[1] + "\n";
    Usage(err);
    return kExitUnusable;
  }
  const Command& c = it->second;
  Context ctx;
  for (size_t i = 2; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool isFlag =
          a == "--sjis" || a == "--verbose" || std::count(c.flags.begin(), c.flags.end(), a);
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
  if (ctx.args.size() < c.minArgs || ctx.args.size() > c.maxArgs) {
    err += "usage: uchiko-tool " + std::string(c.name) + " " + c.usage + "\n";
    return kExitUnusable;
  }
  ctx.sjis = ctx.Has("--sjis");
  std::string previousHome = ProgramFolder();
  if (ctx.Has("--home")) {
    std::error_code ec;
    std::filesystem::path home = std::filesystem::absolute(ctx.Option("--home"), ec);
    if (!std::filesystem::is_directory(home, ec)) {
      err += "uchiko-tool: no such folder " + ctx.Option("--home") + "\n";
      return kExitUnusable;
    }
    SetProgramFolder(home.lexically_normal().string());
  }
  // The library's debugger notes (a plug-in without its entry point, say) are for --verbose
  // only; then they join the command's own diagnostics, readable.
  Cdprintf::Sink previousSink;
  if (ctx.Has("--verbose")) {
    previousSink =
        Cdprintf::SetSink([&ctx](const str& t) { ctx.ErrUtf8(Cdprintf::ForTerminal(t)); });
  } else {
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
