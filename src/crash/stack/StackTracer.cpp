// The order of the stages, their share of the progress and their failure guards.
#include "crash/stack/StackTracer.h"


TStackTracer::TStackTracer(const TStackEnvironment& environment, TTraceCaches& caches,
                           const TTraceInput& input, TProgress& progress)
    : env_(environment), caches_(caches), in_(input), progress_(progress) {}

TStackTrace TStackTracer::Run() {
  // Reads one byte at each end of the stack, so an empty or unreadable range gives an empty trace
  // before any cache is touched.
  uint64_t edge;
  if (in_.stackBegin >= in_.stackEnd || !env_.Memory().ReadExactly(in_.stackBegin, &edge, 1) ||
      !env_.Memory().ReadExactly(in_.stackEnd - 1, &edge, 1))
    return {};
  // The modules are refreshed before any stage, because function analysis and output look them up
  // in caches_.modules.
  caches_.modules.Refresh(env_);
  struct Stage {
    const char* name;
    int from, to;  // share of the progress scale, per mille; from < 0: none
    void (TStackTracer::*run)();
    bool skipped;
  };
  // The stages share items_ and their links, so each one works on what the earlier ones left. The
  // first recursion pass also drops links, while the second only hides items.
  const Stage stages[] = {
      {"CollectPossibleStackItems", 0, 25, &TStackTracer::CollectPossibleStackItems, false},
      {"RemoveRecursiveStackAreas", -1, 0, &TStackTracer::RemoveRecursiveStackAreas, false},
      {"InDeepChecks", 25, 650, &TStackTracer::InDeepChecks, false},
      {"RealizeOptimalLinkChains", 650, 1000, &TStackTracer::RealizeOptimalLinkChains,
       in_.options.skipChainSelection},
      {"RemoveRecursiveAreas", -1, 0, &TStackTracer::RemoveRecursiveAreasAgain, false},
      {"FillFinalOutput", -1, 0, &TStackTracer::FillFinalOutput, false},
      {"ComposeResult", -1, 0, &TStackTracer::ComposeResult, false},
  };
  for (const Stage& stage : stages) {
    if (stage.skipped) continue;
    // A stage with from < 0 keeps the previous stretch, and its work does not move the progress.
    if (stage.from >= 0) progress_.Stage(stage.from, stage.to);
    try {
      (this->*stage.run)();
    } catch (...) {
      TStackTrace failed;
      failed.text = std::string(">> internal error in ") + stage.name;
      return failed;
    }
  }
  // Puts the progress at 1000 per mille once every stage has run.
  progress_.Stage(1000, 1000);
  return result_;
}

void TStackTracer::RemoveRecursiveStackAreas() { RemoveRecursiveAreas(true); }
void TStackTracer::RemoveRecursiveAreasAgain() { RemoveRecursiveAreas(false); }
