// The trace of a fault against gdb's backtrace of the same fault: the subject program runs
// under gdb, which prints `bt` when the worker thread faults and then lets the subject's
// own handler hold the thread while the main thread traces it. Every line of the trace must
// be a frame gdb shows (same address, or the call instruction before gdb's return
// address), in gdb's order; and nearly all of gdb's frames in our own code must be in the
// trace. Recursion is shown once in the trace, so gdb's repeated blocks count once too.
// Frames gdb makes up from debug information (inlined calls, callers that left by a tail
// jump) have no stack frame to find: they are counted apart.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct GdbFrame {
  uint64_t pc = 0;
  std::string kind;  // "normal"; "inline" and "tailcall" frames have no stack frame of their own
  std::string function;
  bool ours = false;  // in the subject's own source
  bool Real() const { return kind == "normal"; }
};

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  pclose(pipe);
  return output;
}

// The lines frames.py prints: FRAME pc kind function source.
std::vector<GdbFrame> ParseFrames(const std::string& output) {
  std::vector<GdbFrame> frames;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string tag, pc, source;
    GdbFrame frame;
    if (!(fields >> tag >> pc >> frame.kind >> frame.function >> source) || tag != "FRAME") continue;
    frame.pc = std::stoull(pc, nullptr, 16);
    frame.ours = source.find("GdbSubject.cpp") != std::string::npos;
    frames.push_back(frame);
  }
  return frames;
}

// Drops every block of frames that repeats the block just before it (a recursion).
void FoldRepeatedBlocks(std::vector<GdbFrame>& frames) {
  auto same = [](const GdbFrame& a, const GdbFrame& b) {
    return a.pc == b.pc && a.function == b.function && a.kind == b.kind;
  };
  for (bool folded = true; folded;) {
    folded = false;
    for (size_t length = 1; length * 2 <= frames.size() && !folded; ++length)
      for (size_t at = 0; at + 2 * length <= frames.size() && !folded; ++at)
        if (std::equal(frames.begin() + long(at), frames.begin() + long(at + length),
                       frames.begin() + long(at + length), same)) {
          frames.erase(frames.begin() + long(at + length), frames.begin() + long(at + 2 * length));
          folded = true;
        }
  }
}

std::vector<uint64_t> TraceAddresses(const std::string& text) {
  std::vector<uint64_t> addresses;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) addresses.push_back(std::stoull(line.substr(0, line.find(' ')), nullptr, 16));
  return addresses;
}

bool SameFrame(uint64_t shown, const GdbFrame& frame) {
  // gdb shows the return address of an outer frame, the trace its call instruction.
  return frame.Real() && (shown == frame.pc || (frame.pc > shown && frame.pc - shown <= 7));
}

struct Agreement {
  int traceLines = 0, traceMatched = 0;
  int ourFrames = 0, ourFound = 0;  // real frames of our code
  int ourVirtualFrames = 0;         // inlined and tail-call frames of our code
};

Agreement Compare(const std::vector<uint64_t>& trace, const std::vector<GdbFrame>& frames) {
  Agreement result;
  std::vector<bool> found(frames.size());
  size_t next = 0;
  for (uint64_t shown : trace) {
    ++result.traceLines;
    for (size_t k = next; k < frames.size(); ++k)
      if (SameFrame(shown, frames[k])) {
        ++result.traceMatched;
        found[k] = true;
        next = k + 1;
        break;
      }
  }
  for (size_t k = 0; k < frames.size(); ++k) {
    if (!frames[k].ours) continue;
    if (!frames[k].Real()) {
      ++result.ourVirtualFrames;
      continue;
    }
    ++result.ourFrames;
    result.ourFound += found[k];
  }
  return result;
}

struct SubjectCase {
  const char* name;
  const char* program;
  const char* scenario;
};

class GdbAgreement : public testing::TestWithParam<SubjectCase> {};

TEST_P(GdbAgreement, TraceFramesAreGdbFrames) {
  if (access("/usr/bin/gdb", X_OK) != 0) GTEST_SKIP() << "gdb is not installed";
  const SubjectCase& c = GetParam();
  const std::string output = testing::TempDir() + "gdb_agreement_" + c.name + ".txt";
  std::remove(output.c_str());
  const std::string gdb = RunCommand(
      "timeout 120 gdb -batch -nx -ex 'set pagination off' -ex 'set print frame-arguments none' "
      "-ex run -ex 'source " GDB_FRAMES_SCRIPT "' -ex bt -ex continue --args " +
      std::string(c.program) + " " + c.scenario + " " + output + " 2>&1");
  std::ifstream file(output);
  std::stringstream trace;
  trace << file.rdbuf();
  ASSERT_FALSE(trace.str().empty()) << "no trace written; gdb said:\n" << gdb;
  std::vector<GdbFrame> frames = ParseFrames(gdb);
  ASSERT_GT(frames.size(), 10u) << gdb;
  FoldRepeatedBlocks(frames);
  const Agreement a = Compare(TraceAddresses(trace.str()), frames);
  std::printf("%s: trace lines that are gdb frames %d/%d; gdb's frames in our code in the trace %d/%d "
              "(and %d inlined or tail-call frames of our code, which have no stack frame)\n",
              c.name, a.traceMatched, a.traceLines, a.ourFound, a.ourFrames, a.ourVirtualFrames);
  EXPECT_EQ(a.traceMatched, a.traceLines) << trace.str() << "\n" << gdb;
  EXPECT_GE(a.ourFound * 100, a.ourFrames * 95) << trace.str() << "\n" << gdb;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GdbAgreement,
    testing::Values(SubjectCase{"FramePointers", GDB_SUBJECT_FP, "own"},
                    SubjectCase{"NoFramePointers", GDB_SUBJECT_NOFP, "own"},
                    SubjectCase{"FramePointersLibraryFault", GDB_SUBJECT_FP, "library"},
                    SubjectCase{"NoFramePointersLibraryFault", GDB_SUBJECT_NOFP, "library"}),
    [](const testing::TestParamInfo<SubjectCase>& info) { return info.param.name; });

}  // namespace
