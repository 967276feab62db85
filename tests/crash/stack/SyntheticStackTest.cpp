// Traces of stacks whose every byte the test chose: hand-assembled functions in modules with
// and without maps, and stack slots holding their return addresses, stale values and junk.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "SyntheticProcess.h"

namespace {

// The top of the synthetic stack: StackOf fills the 0x1000 bytes below it, and every trace scans
// from kStackEnd - 0x1000 up to here.
constexpr uintptr_t kStackEnd = 0x7f1000;
// Lies at the start of synth's data range, so ViaCell's call and ViaJump's jump both read a word
// of the module's own data.
constexpr uintptr_t kCell = 0x403000;  // holds the address of Inner
// Code is placed here but in no module's range, so a start here has no module, unit, line or
// function.
constexpr uintptr_t kAnonymousCode = 0x900000;
constexpr uintptr_t kBadAddress = 0x10;  // no code there

// The addresses the cases refer to, filled when the process is built.
struct Layout {
  // Each field is set by BuildProcess as it emits the matching instruction; the ret* fields hold
  // the address just after the call or jump that sets them.
  uintptr_t outer, middle, inner, retOuter, callMiddle, retMiddle, fault;
  uintptr_t retViaCell, retViaJump, ping, pong, retPing, retPong, retStartsPing, retOther;
  uintptr_t retCallsHelper, retHelper, leafFault, callThrow, retThrower, retCxa, retCallsThrower;
  uintptr_t retPlain, retCallsPlain, plainFault, middleWithoutCall;
  uintptr_t callsBad, callBad, retCallsBad, retThroughRegister;
};

// Filled only as a side effect of BuildProcess, so any reader must let Process() run first, as
// Cases does with its comma expression.
Layout layout;

// Lays out three modules and a piece of anonymous code: synth, with lines, holds the hand-built
// calls; NoLines has public names but no lines; libplain is named only by its exports. Each
// function begins with a four-byte prologue, so its first own address is the function plus 4, e.g.
// fault = 0x401204.
SyntheticProcess BuildProcess() {
  SyntheticProcess process;
  Layout& l = layout;
  TModuleEntry& synth = process.AddModule("/opt/synth/synth.so", {0x401000, 0x402000}, true, "Synth");
  synth.dataRange = {0x403000, 0x404000};
  CodeBuilder a(0x401000);
  // Pads to the given address before naming it, so every function sits at the fixed address that
  // the Call targets below use.
  auto function = [&](const char* name, uintptr_t at, int line) {
    a.PadTo(at);
    AddPublic(synth, name, at, line);
    a.Prologue();
  };
  function("Outer", l.outer = 0x401000, 10);
  AddLine(synth, a.Here(), 12);
  l.retOuter = a.Call(0x401100);
  a.Epilogue();
  function("Middle", l.middle = 0x401100, 100);
  // Four nops put Middle's call at 0x401108 and leave no call in front of it, the address
  // CodeWithoutCallBeforeIsNoItem records.
  a.Nops(4);
  l.middleWithoutCall = a.Here();
  l.callMiddle = a.Here();
  AddLine(synth, l.callMiddle, 120);
  l.retMiddle = a.Call(0x401200);
  AddLine(synth, a.Here(), 121);
  a.Epilogue();
  function("Inner", l.inner = 0x401200, 200);
  // Inner makes no call; its first address after the prologue is the fault every case starting in
  // Inner uses.
  l.fault = a.Here();
  AddLine(synth, l.fault, 205);
  a.Nops(2);
  a.Epilogue();
  function("ViaCell", 0x401300, 300);
  l.retViaCell = a.CallThrough(kCell);
  a.Epilogue();
  function("ViaJump", 0x401400, 400);
  // A jump with no epilogue after it: no call pushes the address that follows, so a word holding
  // it is no return address.
  l.retViaJump = a.JumpThrough(kCell);
  function("Ping", l.ping = 0x401500, 500);
  l.retPing = a.Call(0x401600);
  a.Epilogue();
  function("Pong", l.pong = 0x401600, 600);
  l.retPong = a.Call(0x401500);
  a.Epilogue();
  function("StartsPing", 0x401700, 700);
  l.retStartsPing = a.Call(0x401500);
  a.Epilogue();
  function("Other", 0x401800, 800);
  l.retOther = a.Call(0x401200);
  a.Epilogue();
  function("CallsHelper", 0x401900, 900);
  l.retCallsHelper = a.Call(0x601000);
  a.Epilogue();
  function("__cxa_throw", 0x401a00, 1000);
  l.retCxa = a.Call(0x401200);
  a.Epilogue();
  function("Thrower", 0x401b00, 1100);
  l.callThrow = a.Here();
  l.retThrower = a.Call(0x401a00);
  a.Epilogue();
  function("CallsThrower", 0x401c00, 1200);
  l.retCallsThrower = a.Call(0x401b00);
  a.Epilogue();
  function("CallsPlain", 0x401d00, 1300);
  l.retCallsPlain = a.Call(0x501000);
  a.Epilogue();
  function("CallsBad", l.callsBad = 0x401e00, 1400);
  l.callBad = a.Here();
  // Nothing is placed at kBadAddress, so a start there can only be tied to code through the return
  // address this call leaves.
  l.retCallsBad = a.Call(kBadAddress);
  a.Epilogue();
  function("ThroughRegister", 0x401f00, 1500);
  a.Bytes({0x48, 0x8b, 0x07});  // mov rax, [rdi]: a target no analysis can know
  a.Bytes({0xff, 0xd0});        // call rax
  l.retThroughRegister = a.Here();
  a.Epilogue();
  // Copies the builder's bytes into process memory; until then the addresses recorded above point
  // at nothing readable.
  process.PlaceCode(a, 0x401000);
  process.PlaceWords(kCell, {0x401200});

  TModuleEntry& noLines = process.AddModule("/opt/synth/nolines.so", {0x601000, 0x602000}, true, "NoLines");
  CodeBuilder b(0x601000);
  AddPublic(noLines, "Helper", 0x601000);
  b.Prologue();
  l.retHelper = b.Call(0x601100);
  b.Epilogue();
  b.PadTo(0x601100);
  AddPublic(noLines, "Leaf", 0x601100);
  b.Prologue();
  l.leafFault = b.Here();
  b.Nops(2);
  b.Epilogue();
  process.PlaceCode(b, 0x601000);

  // Added with false and without any AddPublic, so its two functions get names only from the
  // exports list, the second the name "#7".
  TModuleEntry& plain = process.AddModule("/usr/lib/libplain.so", {0x501000, 0x502000}, false);
  plain.exports = {{0x501000, "plain_call"}, {0x501100, "#7"}};
  CodeBuilder c(0x501000);
  c.Prologue();
  l.retPlain = c.Call(0x401200);
  c.Epilogue();
  c.PadTo(0x501100);
  c.Prologue();
  l.plainFault = c.Here();
  c.Nops(2);
  c.Epilogue();
  process.PlaceCode(c, 0x501000);

  process.memory.Place(kAnonymousCode, {0x90, 0x90, 0x90, 0xc3});
  return process;
}

// Built once on first use and shared by every test; StackOf rewrites only its stack bytes.
const SyntheticProcess& Process() {
  static const SyntheticProcess process = BuildProcess();
  return process;
}

// The stack: the words from the highest slot down, and junk below them up to the stack
// pointer, so the scanned range is never only the chosen words.
TTraceInput StackOf(const std::vector<uintptr_t>& topDown) {
  // Every call rewrites the whole 0x1000-byte stack range of the shared process, so no word of an
  // earlier case remains.
  SyntheticProcess& process = const_cast<SyntheticProcess&>(Process());
  // Reversed into ascending address order so topDown's first word lands in the highest slot; the
  // three junk words then take the lowest slots. With two given words, begin = kStackEnd - 8 * 5 =
  // 0x7f0fd8.
  std::vector<uintptr_t> words(topDown.rbegin(), topDown.rend());
  words.insert(words.begin(), {0, 0x1234, kStackEnd - 0x40});
  const uintptr_t begin = kStackEnd - 8 * words.size();
  // Zeroes everything from the bottom of the range up to begin.
  process.memory.Place(kStackEnd - 0x1000, std::vector<uint8_t>(0x1000 - 8 * words.size(), 0));
  process.PlaceWords(begin, words);
  TTraceInput input;
  input.stackBegin = kStackEnd - 0x1000;
  input.stackEnd = kStackEnd;
  return input;
}

// Splits on CRLF; since the loop runs while at <= size, an empty text yields one empty line and a
// trailing CRLF a final empty one, e.g. "a\r\nb" gives {"a", "b"} and "a\r\n" gives {"a", ""}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The function column of every line (the text after the last blank).
std::vector<std::string> Functions(const std::string& text) {
  std::vector<std::string> names;
  // Without this an empty trace would give {""} instead of no names.
  if (text.empty()) return names;
  // A line ending in a blank, as a start without a function does, yields "" here; a line without
  // blanks yields itself, since npos + 1 is 0.
  for (const std::string& line : Lines(text)) names.push_back(line.substr(line.rfind(' ') + 1));
  return names;
}

struct TraceCase {
  const char* name;
  std::vector<uintptr_t> stack;  // top down
  uintptr_t start;
  TTraceOptions options;
  // Handed to the trace as a pointer and count into this vector, which lives as long as the test
  // parameter.
  std::vector<TRecordedItem> recorded;
  std::vector<std::string> functions;  // innermost first
  // An address whose function is expected as the last frame; 0 leaves the creator out.
  uintptr_t creator = 0;
};

class SyntheticTrace : public testing::TestWithParam<TraceCase> {};

TEST_P(SyntheticTrace, ShowsTheExpectedFrames) {
  const TraceCase& c = GetParam();
  TTraceInput input = StackOf(c.stack);
  input.startAddress = c.start;
  input.startIsException = true;
  input.options = c.options;
  input.recorded = c.recorded.data();
  input.recordedCount = c.recorded.size();
  input.creatorAddress = c.creator;
  const TStackTrace trace = Process().Trace(input);
  // Prints the whole trace text on mismatch, so the addresses behind a wrong name are visible.
  EXPECT_EQ(Functions(trace.text), c.functions) << trace.text;
}

// Each helper sets one option by designated initializer and leaves the rest at their defaults.
TTraceOptions Hide() { return {.hideItemsWithoutLine = true}; }
TTraceOptions SkipChains() { return {.skipChainSelection = true}; }
TTraceOptions Cut() { return {.cutAtThrow = true}; }
TTraceOptions KeepRawStart() { return {.keepRawStart = true}; }

std::vector<TraceCase> Cases() {
  // The comma expression runs Process() first, so layout is filled before its fields are copied
  // into the table.
  const Layout& l = (Process(), layout);
  // Stacks are listed from the highest slot down. In StaleValueLeftOut the innermost word retOther
  // belongs to Other, which does call Inner, yet chain selection drops it and SkipChains keeps it.
  // In ScanStopsAtExceptionAddress retViaCell lies below the slot holding the fault address and is
  // not used. In EqualShownAddressesOneLine the start callMiddle equals retMiddle's shown call, so
  // Middle appears once.
  return {
      {"Chain", {l.retOuter, l.retMiddle}, l.fault, {}, {}, {"Inner", "Middle", "Outer"}},
      {"StaleValueLeftOut", {l.retOuter, l.retMiddle, l.retOther}, l.fault, {}, {}, {"Inner", "Middle", "Outer"}},
      {"StaleValueKeptWithoutChainSelection", {l.retOuter, l.retMiddle, l.retOther}, l.fault, SkipChains(), {},
       {"Inner", "Other", "Middle", "Outer"}},
      {"CallThroughMemoryCell", {l.retViaCell}, l.fault, {}, {}, {"Inner", "ViaCell"}},
      {"JumpThroughMemoryCellIsNoCall", {}, l.fault, {}, {{1, l.retViaJump}}, {"Inner"}},
      {"CodeWithoutCallBeforeIsNoItem", {}, l.fault, {}, {{1, l.retOuter}, {1, l.middleWithoutCall}, {1, l.retMiddle}},
       {"Inner", "Middle", "Outer"}},
      {"RecursionShownOnce",
       {l.retStartsPing, l.retPing, l.retPong, l.retPing, l.retPong, l.retPing, l.retPong, l.retPing},
       // The repeated block (Pong, Ping) stays once above the first call.
       l.pong, {}, {}, {"Pong", "Ping", "Pong", "Ping", "StartsPing"}},
      {"ScanStopsAtExceptionAddress", {l.retOuter, l.retMiddle, l.fault, l.retViaCell}, l.fault, {}, {},
       {"Inner", "Middle", "Outer"}},
      {"FramesWithoutLineShown", {l.retCallsHelper, l.retHelper}, l.leafFault, {}, {},
       {"Leaf", "Helper", "CallsHelper"}},
      {"HideWithoutLineKeepsStart", {l.retCallsHelper, l.retHelper}, l.leafFault, Hide(), {}, {"Leaf", "CallsHelper"}},
      {"EqualShownAddressesOneLine", {l.retOuter, l.retMiddle}, l.callMiddle, SkipChains(), {}, {"Middle", "Outer"}},
      {"ModuleWithoutMapNamedByExports", {l.retCallsPlain, l.retPlain}, l.fault, {}, {},
       {"Inner", "plain_call", "CallsPlain"}},
      {"UnnamedExportByIndex", {l.retCallsPlain}, l.plainFault, SkipChains(), {}, {"#7", "CallsPlain"}},
      {"RecordedListWithoutCut", {}, l.callThrow, {},
       {{1, l.retCallsThrower}, {1, l.retThrower}, {1, l.retCxa}}, {"Thrower", "__cxa_throw", "Thrower", "CallsThrower"}},
      {"RecordedListCutAtThrow", {}, l.callThrow, Cut(),
       {{1, l.retCallsThrower}, {1, l.retThrower}, {1, l.retCxa}}, {"Thrower", "CallsThrower"}},
      // A certain caller whose call goes nobody knows where may have called the start
      // directly; the frame that a known call links to the start still wins.
      {"UnknownCallTargetKeepsTheLinkedFrame", {}, l.fault, {},
       {{1, l.retThroughRegister}, {0, l.retMiddle}}, {"Inner", "Middle", "ThroughRegister"}},
      {"CreatorShownLast", {l.retOuter, l.retMiddle}, l.fault, {}, {}, {"Inner", "Middle", "Outer", "StartsPing"},
       l.retStartsPing - 5},
      // A jump to an address without code: the start is lost, or kept as given.
      {"BadStartDropped", {l.retOuter, l.retMiddle}, 0x10, {}, {}, {"Middle", "Outer"}},
      {"BadStartKeptRaw", {l.retOuter, l.retMiddle}, 0x10, KeepRawStart(), {}, {""}},
  };
}

// Each case's name becomes its test name, so names must stay unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Stacks, SyntheticTrace, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TraceCase>& info) { return info.param.name; });

TEST(SyntheticTraceText, ColumnsWithRelativeAddressesAndLines) {
  TTraceInput input = StackOf({layout.retOuter, layout.retMiddle});
  input.startAddress = layout.fault;
  input.startIsException = true;
  input.options.showRelativeAddresses = true;
  input.options.showRelativeLines = true;
  const TStackTrace trace = Process().Trace(input);
  EXPECT_EQ(trace.text,
            "00401204 +4 synth.so Synth 205  +5 Inner\r\n"
            "00401108 +8 synth.so Synth 120 +20 Middle\r\n"
            "00401004 +4 synth.so Synth  12  +2 Outer");
  // With startIsException the shown start is the fault itself, not an address before it.
  EXPECT_EQ(trace.startShownAddress, layout.fault);
  EXPECT_EQ(trace.startFunction, layout.inner);
}

// Without the two options the offset and relative-line columns are gone; the line column stays
// right-aligned to its widest entry, so 12 gets two leading blanks.
TEST(SyntheticTraceText, AbsoluteLinesAndNoOffsetColumn) {
  TTraceInput input = StackOf({layout.retOuter, layout.retMiddle});
  input.startAddress = layout.fault;
  input.startIsException = true;
  EXPECT_EQ(Process().Trace(input).text,
            "00401204 synth.so Synth 205 Inner\r\n"
            "00401108 synth.so Synth 120 Middle\r\n"
            "00401004 synth.so Synth  12 Outer");
}

// Module and unit columns are padded to their widest entries; libplain has no unit or line, so
// those columns stay blank.
TEST(SyntheticTraceText, ModuleColumnsOfMaplessAndUnknownCode) {
  TTraceInput input = StackOf({layout.retCallsPlain, layout.retPlain});
  input.startAddress = layout.fault;
  input.startIsException = true;
  EXPECT_EQ(Process().Trace(input).text,
            "00401204 synth.so    Synth  205 Inner\r\n"
            "00501004 libplain.so            plain_call\r\n"
            "00401d04 synth.so    Synth 1300 CallsPlain");
  // Reuses input with a fresh stack holding only junk, so only the start has anything to show.
  input = StackOf({});
  input.startAddress = kAnonymousCode;
  input.startIsException = true;
  EXPECT_EQ(Process().Trace(input).text, "00900000 ???  ");
}

TEST(SyntheticTraceText, CallToBadAddressStartsAtTheCall) {
  TTraceInput input = StackOf({});
  const TRecordedItem recorded[] = {{1, layout.retCallsBad}};
  input.recorded = recorded;
  input.recordedCount = 1;
  input.startAddress = kBadAddress;
  input.startIsException = true;
  input.options.keepRawStart = true;
  const TStackTrace trace = Process().Trace(input);
  // The start has no module, unit, line or function: blank columns.
  EXPECT_EQ(trace.text, "00000010 ???" + std::string(6 + 6 + 5, ' ') + "\r\n" +
                            "00401e04 synth.so Synth 1400 CallsBad");
  // The start line keeps the raw 0x10, but startShownAddress and startFunction point at CallsBad's
  // call, found from the recorded return address.
  EXPECT_EQ(trace.startShownAddress, layout.callBad);
  EXPECT_EQ(trace.startFunction, layout.callsBad);
}

// No bytes are placed in this range, so nothing on the stack can be read and even the start
// produces no text.
TEST(SyntheticTraceText, UnreadableStackGivesEmptyText) {
  TTraceInput input;
  input.stackBegin = 0x10000;
  input.stackEnd = 0x11000;
  input.startAddress = layout.fault;
  EXPECT_EQ(Process().Trace(input).text, "");
}

TEST(SyntheticTraceProgress, RisesToTheEnd) {
  TTraceInput input = StackOf({layout.retOuter, layout.retMiddle});
  input.startAddress = layout.fault;
  std::vector<int> seen;
  // The bool argument is ignored; only the per-mille values are checked.
  input.progress = [&](int perMille, bool) { seen.push_back(perMille); };
  Process().Trace(input);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1000);
}

}  // namespace

namespace {

// A process whose code cannot be analysed: the analysis throws.
class FailingAnalysis : public SyntheticProcess {
public:
  // Every analysis fails, so the trace stops in the first stage that analyses code.
  TFunctionInfo Analyze(uintptr_t) const override { throw std::runtime_error("analysis failed"); }
};

TEST(SyntheticTraceFailure, FailingStageNamedInsteadOfTheStack) {
  TTraceInput input = StackOf({layout.retOuter, layout.retMiddle});
  FailingAnalysis process;
  // Copied after StackOf has written this test's stack into the shared process, so the copy
  // carries that stack too.
  process.modules = Process().modules;
  process.memory = Process().memory;
  input.startAddress = layout.fault;
  input.startIsException = true;
  // The failure comes back as text naming the stage, not as an exception out of Trace.
  EXPECT_EQ(process.Trace(input).text, ">> internal error in CollectPossibleStackItems");
}

}  // namespace
