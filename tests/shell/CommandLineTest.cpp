/*
 * Tests three text helpers. SplitArguments splits a string by the C runtime's blank, quote and
 * backslash rules. CompactorCommandLine joins the compactor and a configuration path, quoting the
 * path only where needed. SplitCommandLine separates the program from its arguments, using a
 * predicate that says which names are programs. The round-trip test feeds CompactorCommandLine's
 * output back through SplitCommandLine, and the path must come out as exactly one unchanged
 * argument.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <set>

namespace {
using Args = std::vector<std::string>;

// Backslashes are literal unless a quote follows them. Before a quote, each pair becomes one
// backslash, and an odd one left over escapes the quote. So three backslashes followed by a quote
// give a backslash and a literal quote, while two give one backslash and the quote closes the
// group.
TEST(SplitArguments, FollowsTheCRuntimeRules) {
  struct Case {
    const char* label;
    const char* text;
    Args expected;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"only blanks", " \t ", {}},
      {"one path", "/cfg/nightly.cfg", {"/cfg/nightly.cfg"}},
      {"blanks and tabs separate", " a\tb  c ", {"a", "b", "c"}},
      {"quotes group a path with blanks", "\"/my cfg/a b.cfg\" x", {"/my cfg/a b.cfg", "x"}},
      {"quotes inside a word", "a\"b c\"d", {"ab cd"}},
      {"empty quoted argument", "\"\" x", {"", "x"}},
      {"doubled quote inside quotes", "\"a\"\"b\"", {"a\"b"}},
      {"escaped quote", "a\\\"b", {"a\"b"}},
      {"even backslashes before a quote", "\"a\\\\\" b", {"a\\", "b"}},
      {"odd backslashes before a quote", "a\\\\\\\"b", {"a\\\"b"}},
      {"backslashes without a quote are literal", "C:\\Tools\\x.cfg", {"C:\\Tools\\x.cfg"}},
      {"trailing backslashes", "a\\\\", {"a\\\\"}},
      {"unterminated quote runs to the end", "\"a b", {"a b"}},
      {"shell characters stay text", "x; rm -rf $HOME `id` | y", {"x;", "rm", "-rf", "$HOME", "`id`", "|", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SplitArguments(c.text), c.expected) << "row: " << c.label;
  }
}

// The compactor must receive a configuration path as one argument exactly, whatever it
// holds; a path without blanks or quotes keeps its plain form.
TEST(CompactorCommandLine, ConfigurationPathArrivesAsOneArgumentExactly) {
  struct Case {
    const char* label;
    std::string path;
    const char* line;
  };
  const Case cases[] = {
      {"plain path stays plain", "/cfg/nightly.cfg", "/opt/Brenvoll.exe /cfg/nightly.cfg"},
      {"backslashes of a plain path stay", "C:\\Cfg\\n.cfg", "/opt/Brenvoll.exe C:\\Cfg\\n.cfg"},
      {"one blank", "/my cfg/n.cfg", "/opt/Brenvoll.exe \"/my cfg/n.cfg\""},
      {"two blanks in a row", "/cfg/two  spaces.cfg", "/opt/Brenvoll.exe \"/cfg/two  spaces.cfg\""},
      {"blanks at both ends", " n.cfg ", "/opt/Brenvoll.exe \" n.cfg \""},
      {"a tab", "a\tb.cfg", "/opt/Brenvoll.exe \"a\tb.cfg\""},
      {"a double quote", "it\"s.cfg", "/opt/Brenvoll.exe \"it\\\"s.cfg\""},
      {"a quote at one end only", "\"a b.cfg", "/opt/Brenvoll.exe \"\\\"a b.cfg\""},
      {"backslash before a quote", "a\\\"b c", "/opt/Brenvoll.exe \"a\\\\\\\"b c\""},
      {"trailing backslash with a blank", "my dir\\", "/opt/Brenvoll.exe \"my dir\\\\\""},
      {"never saved", "", "/opt/Brenvoll.exe "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Trailing backslashes are doubled inside the quotes, so "my dir\" becomes "my dir\\" and its
    // last backslash cannot escape the closing quote.
    const std::string line = CompactorCommandLine("/opt/Brenvoll.exe", c.path);
    EXPECT_EQ(line, c.line);
    // The predicate accepts only the exact compactor path, so that path must be taken as the
    // program.
    const CommandLine parts =
        SplitCommandLine(line, [](const std::string& p) { return p == "/opt/Brenvoll.exe"; });
    EXPECT_EQ(parts.program, "/opt/Brenvoll.exe");
    // An empty path leaves the line ending in a blank, and that line must yield no arguments.
    EXPECT_EQ(parts.arguments, c.path.empty() ? Args{} : Args{c.path});
  }
  // A path the user already enclosed in double quotes passes as typed; the compactor gets
  // the path inside them, as it would on the platform the files come from.
  const std::string line = CompactorCommandLine("/opt/Brenvoll.exe", "\"/my cfg/n.cfg\"");
  EXPECT_EQ(line, "/opt/Brenvoll.exe \"/my cfg/n.cfg\"");
  // "/opt/Brenvoll.exe " is 18 characters, 17 for the path and one blank, so the substring is just
  // the quoted argument.
  EXPECT_EQ(SplitArguments(line.substr(18)), Args{"/my cfg/n.cfg"});
}

// A quoted program ends at its closing quote. Without quotes, the prefixes that end before a blank
// are tried from shortest to longest, and the first one the predicate accepts wins, with the whole
// line as the last candidate. If none is accepted, the first word is the program.
TEST(SplitCommandLine, FindsTheProgramLikeTheWindowsLoader) {
  struct Case {
    const char* label;
    const char* line;
    std::set<std::string> programs;  // the names that are programs
    std::string program;
    Args arguments;
  };
  const Case cases[] = {
      {"program, blank, configuration", "/opt/Brenvoll.exe /cfg/a.cfg", {"/opt/Brenvoll.exe"},
       "/opt/Brenvoll.exe", {"/cfg/a.cfg"}},
      {"quoted program with blanks", "\"/my tools/b.exe\" \"/my cfg/a.cfg\"", {},
       "/my tools/b.exe", {"/my cfg/a.cfg"}},
      {"arguments glued to the closing quote", "\"/t/b.exe\"x y", {}, "/t/b.exe", {"x", "y"}},
      {"unquoted blanks: the longer prefix is the program", "/my tools/b.exe /c/a.cfg",
       {"/my tools/b.exe"}, "/my tools/b.exe", {"/c/a.cfg"}},
      {"the shorter prefix wins when it is a program", "/my tools/b.exe /c/a.cfg",
       {"/my", "/my tools/b.exe"}, "/my", {"tools/b.exe", "/c/a.cfg"}},
      {"the whole line as the last candidate", "/my tools/b c", {"/my tools/b c"},
       "/my tools/b c", {}},
      {"no candidate: the first word", "/missing/b.exe /c/a.cfg", {}, "/missing/b.exe",
       {"/c/a.cfg"}},
      {"leading blanks skipped", "  /t/b.exe a", {"/t/b.exe"}, "/t/b.exe", {"a"}},
      {"runs of blanks between words", "/my  tools/b a", {"/my  tools/b"}, "/my  tools/b", {"a"}},
      {"unterminated quoted program", "\"/t/b.exe a", {}, "/t/b.exe a", {}},
      {"empty line", "", {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CommandLine split = SplitCommandLine(
        c.line, [&](const std::string& name) { return c.programs.count(name) > 0; });
    EXPECT_EQ(split.program, c.program) << "row: " << c.label;
    EXPECT_EQ(split.arguments, c.arguments) << "row: " << c.label;
  }
}
}  // namespace
