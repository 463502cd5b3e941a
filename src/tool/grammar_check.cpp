#include "tool/grammar_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "sources/gene_stage.h"

namespace uchiko::tool {

namespace {

struct TGroup {
  std::vector<str> choices;
  str binding;
  str text;  // from its "<" to its ">" (or the end of the alternative)
  str rest;  // from its "<" to the end of the alternative, as the generator's message shows it
  bool closed = false;
};

struct TAlternative {
  size_t line;
  std::vector<TGroup> groups;
};

struct TRule {
  size_t line = 0;  // its first section line
  std::vector<TAlternative> alternatives;
};

// The groups of an alternative, parsed as the generator parses them.
std::vector<TGroup> Groups(const str& text) {
  std::vector<TGroup> groups;
  const size_t n = text.size();
  auto step = [&](size_t i) { return std::min(NextCharIndex(text, i), n); };
  for (size_t i = 0; i < n;) {
    const size_t next = step(i);
    const char c = next - i == 1 ? text[i] : 0;
    if (c == '\\') {
      i = next < n ? step(next) : next;
      continue;
    }
    if (c != '<') {
      i = next;
      continue;
    }
    TGroup group;
    str item;
    auto endItem = [&] {
      if (item.empty()) return;
      if (item[0] == '!') {
        if (item.size() > 1) group.binding = CGeneStage::kBindingPrefix + item.substr(1);
      } else {
        group.choices.push_back(item);
      }
      item.clear();
    };
    size_t j = next;
    while (j < n && !group.closed) {
      const size_t k = step(j);
      const char mark = k - j == 1 ? text[j] : 0;
      if (mark == ',' || mark == '>') {
        endItem();
        group.closed = mark == '>';
      } else if (mark != ' ') {
        item.append(text, j, k - j);
      }
      j = k;
    }
    // An unclosed group loses its last item, as in the generator.
    group.text = text.substr(i, j - i);
    group.rest = text.substr(i);
    groups.push_back(std::move(group));
    i = j;
  }
  return groups;
}

}  // namespace

strs GrammarFaults(const std::vector<TNumberedLine>& lines) {
  std::map<str, TRule> rules;
  rules["main"].line = 1;  // main starts right after the header
  str current = "main";
  CWord word;
  for (size_t i = 1; i < lines.size(); ++i) {
    const int kind = ParseWordLine(lines[i].text, word, nullptr);
    if (kind == '%') {
      current = lines[i].text.substr(2);
      TRule& rule = rules[current];
      if (rule.line == 0) rule.line = lines[i].number;
    } else if (kind == kWordLine) {
      rules[current].alternatives.push_back({lines[i].number, Groups(word.text)});
    }
  }
  std::set<str> bound;
  for (const auto& [name, rule] : rules)
    for (const TAlternative& a : rule.alternatives)
      for (const TGroup& g : a.groups)
        if (!g.binding.empty()) bound.insert(g.binding);
  // A choice the generator expands without a fault of its own.
  auto known = [&](const str& choice) {
    if (choice == "null" || bound.count(choice)) return true;
    auto it = rules.find(choice);
    return it != rules.end() && !it->second.alternatives.empty();
  };

  std::vector<std::pair<size_t, str>> faults;
  auto report = [&](size_t line, const str& text) { faults.emplace_back(line, text); };
  if (rules["main"].alternatives.empty()) report(rules["main"].line, "%main: <main> is empty!");
  for (const auto& [name, rule] : rules)
    for (const TAlternative& a : rule.alternatives)
      for (const TGroup& g : a.groups) {
        if (g.choices.empty()) {
          report(a.line, "%" + name + ": InvalidGroup " + g.rest);
          continue;
        }
        if (!g.closed) report(a.line, "%" + name + ": group without > " + g.text);
        for (const str& choice : g.choices)
          if (!known(choice)) report(a.line, "%" + name + ": <" + choice + "> is empty!");
      }

  // Reached from main through the choices of groups.
  std::set<str> used{"main"};
  std::vector<str> todo{"main"};
  while (!todo.empty()) {
    const str name = todo.back();
    todo.pop_back();
    for (const TAlternative& a : rules[name].alternatives)
      for (const TGroup& g : a.groups)
        for (const str& choice : g.choices)
          if (rules.count(choice) && choice != "null" && !bound.count(choice) &&
              used.insert(choice).second)
            todo.push_back(choice);
  }
  // A rule ends when one of its alternatives ends: when every group of it has a choice that
  // ends. Faults already reported count as ending, so that each fault is named once.
  auto Ends = [&](const TAlternative& a, const std::set<str>& ending) {
    return std::all_of(a.groups.begin(), a.groups.end(), [&](const TGroup& g) {
      return g.choices.empty() ||
             std::any_of(g.choices.begin(), g.choices.end(),
                         [&](const str& c) {
                           return c == "null" || bound.count(c) || !known(c) || ending.count(c);
                         });
    });
  };
  std::set<str> ends;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [name, rule] : rules) {
      if (ends.count(name)) continue;
      const bool any = std::any_of(rule.alternatives.begin(), rule.alternatives.end(),
                                   [&](const TAlternative& a) { return Ends(a, ends); });
      if (any || rule.alternatives.empty()) grew = ends.insert(name).second || grew;
    }
  }
  for (const auto& [name, rule] : rules) {
    if (!used.count(name))
      report(rule.line, "%" + name + " is never used");
    else if (!ends.count(name))
      report(rule.line, "%" + name + " never ends");
  }

  std::stable_sort(faults.begin(), faults.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  strs out;
  for (const auto& [line, text] : faults) {
    const str message = Format("line %zu: ", line) + text;
    if (out.IndexOf(message) < 0) out.Add(message);
  }
  return out;
}

}  // namespace uchiko::tool
