/*
 * Helpers shared by the record commands. RuleArgument first reads exactly three values with
 * CValueReader and accepts nothing after them but blanks; only then does FromText parse the text
 * into the rule. OpenRecordStore reads the program folder's store whole into a CIniFile.
 * NoteDataError turns the data-error flag into a note. Every failure writes one message that
 * starts with "uchiko-tool" and the command name, and the function returns false.
 */
#include "tool/record_args.h"

#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/to_str.h"

namespace uchiko::tool {

bool RuleArgument(Context& ctx, const char* command, size_t i, TRule& rule) {
  const str text = ctx.Text(i);
  CValueReader reader(text);
  uint32_t len = 0, err = 0;
  bool bs = false;
  bool ok = reader.Read(len) && reader.Read(err) && reader.Read(bs);
  if (ok) {
    // Nothing may follow but blanks: "50,100,0,7" is no rule.
    for (size_t p = reader.Position(); p < text.size(); ++p)
      if (text[p] != ' ' && text[p] != '\t') ok = false;
  }
  if (!ok) {
    ctx.ErrUtf8(std::string("uchiko-tool ") + command + ": RULE is length,misses,backspace as in 50,100,0, not " +
                ctx.args[i] + "\n");
    return false;
  }
  // FromText runs only after the check has passed, so a rejected argument leaves `rule` as the
  // caller passed it.
  FromText(rule, text);
  return true;
}

bool OpenRecordStore(Context& ctx, const char* command, CIniFile& store) {
  const str path = RecordStorePath();
  std::string bytes;
  // A missing store and an unreadable one get different messages, and the tests look for "no
  // record store".
  if (!FileExists(path)) {
    ctx.ErrUtf8(std::string("uchiko-tool ") + command + ": no record store ");
    ctx.Err(path);
    ctx.ErrUtf8(" in the program folder " + ProgramFolder() + "\n");
    return false;
  }
  if (!ReadFile(path, bytes)) {
    ctx.ErrUtf8(std::string("uchiko-tool ") + command + ": cannot read " + NativePath(path) + "\n");
    return false;
  }
  store.LoadFromBytes(std::move(bytes));
  return true;
}

void NoteDataError(Context& ctx, const char* command, uint32_t flags) {
  if (flags & store_flags::kDataError)
    ctx.ErrUtf8(std::string("uchiko-tool ") + command +
                ": some stored values failed their check and are left out\n");
}

}  // namespace uchiko::tool
