// "InDeepChecks": links every item to the inner items that its call could have led to,
// through the functions that the analysis finds at the call targets.
#include "crash/code/Instruction.h"
#include "crash/stack/StackTracer.h"

namespace {

// A call target continues into other functions by tail jumps (a PLT stub into the
// library's function): the return addresses of all of them belong to the call.
constexpr int kMaxTailHops = 4;

}  // namespace

bool TStackTracer::FunctionValid(int function) const {
  return function != kNone &&
         (size_t(function) >= invalidFunctions_.size() || !invalidFunctions_[size_t(function)]);
}

void TStackTracer::InvalidateFunction(int function) {
  if (size_t(function) >= invalidFunctions_.size()) invalidFunctions_.resize(size_t(function) + 1);
  invalidFunctions_[size_t(function)] = 1;
  for (TStackItem& item : items_)
    for (TLinkList* list : {&item.up, &item.down}) {
      std::erase_if(list->links, [function](const TStackLink& link) { return link.function == function; });
      list->best = kNone;
    }
}

void TStackTracer::InDeepChecks() {
  TFunctionCache& functions = caches_.functions;
  const int first = in_.creatorAddress ? 1 : 0;
  for (int i = first; i < Count(); ++i) {
    progress_.Move(size_t(i), size_t(Count()));
    if (!Visible(i)) continue;
    TStackItem& item = items_[size_t(i)];
    const TStackLink* approved = nullptr;
    for (const TStackLink& link : item.down.links)
      if (FunctionValid(link.function) && functions[link.function].approved) {
        approved = &link;
        break;
      }
    if (approved) {
      const TStackLink kept = *approved;
      std::vector<int> rejected;
      for (const TStackLink& link : item.down.links)
        if (link.function != kNone && link.function != kept.function && link.callAddress != kept.callAddress)
          rejected.push_back(link.function);
      for (int function : rejected) InvalidateFunction(function);
      LinkTowardTarget(i, kept.target, true, kept.function, kept.callAddress);
      continue;
    }
    if (const int holder = functions.ApprovedHolding(item.value - 1); holder != kNone) {
      TConfirmedCall call;
      if (functions.ConfirmCallSite(holder, item.value, false, env_.Memory(), call)) {
        item.down.links.push_back({kNone, call.callAddress, call.direct, call.target, holder});
        LinkTowardTarget(i, call.target, true, holder, call.callAddress);
      } else if (!item.alwaysShown) {
        Invalidate(i);
      }
      continue;
    }
    // No function known: the call instruction itself, 2 to 7 bytes before the value.
    for (uintptr_t length = 7; length >= 2; --length) {
      if (item.value < length || !env_.Readable(item.value - length)) continue;
      const InstructionFacts facts = DecodeInstruction(item.value - length, env_.Memory(), CodeMode::Bits64);
      if (facts.valid && facts.call && facts.next == item.value)
        LinkTowardTarget(i, facts.hasTarget ? uintptr_t(facts.target) : 0, false, kNone, item.value - length);
    }
  }
}

void TStackTracer::LinkTowardTarget(int index, uintptr_t target, bool approved, int viaFunction,
                                    uintptr_t viaCall) {
  TFunctionCache& functions = caches_.functions;
  std::vector<int> targets;  // the target and the functions it continues into
  bool undetermined = target == 0;
  if (target) {
    int function = functions.Analyze(target, "", kNone, false, approved, env_, caches_.modules);
    for (int hop = 0; function != kNone && hop < kMaxTailHops; ++hop) {
      targets.push_back(function);
      for (const TUnresolvedSite& site : functions[function].info.unresolved)
        if (!site.call) undetermined = true;
      const auto& tails = functions[function].tailTargets;
      function = tails.size() == 1 ? functions.Analyze(tails[0], "", kNone, false, approved, env_, caches_.modules)
                                   : kNone;
    }
  }
  const bool fromApproved = FunctionValid(viaFunction) && functions[viaFunction].approved;
  for (int j = index + 1; j < Count(); ++j) {
    if (!Visible(j)) continue;
    TStackItem& inner = items_[size_t(j)];
    TConfirmedCall call;
    int confirmedIn = kNone;
    for (int function : targets) {
      if (!FunctionValid(function)) continue;
      // Where the thread stopped is no return address: it belongs to the call when the
      // called function holds it.
      const bool holds = inner.alwaysShown ? functions[function].Contains(inner.probe)
                                           : functions.ConfirmCallSite(function, inner.value, false, env_.Memory(), call);
      if (holds) {
        if (inner.alwaysShown) call = {inner.probe, 0, false, inner.value};
        confirmedIn = function;
        break;
      }
    }
    if (confirmedIn != kNone || undetermined) {
      bool leftOut = false;
      if (!fromApproved && confirmedIn != kNone)
        for (const TStackLink& link : inner.down.links)
          if (FunctionValid(link.function) && functions[link.function].approved &&
              link.callAddress != call.callAddress)
            leftOut = true;
      if (!leftOut) {
        if (confirmedIn != kNone)
          inner.down.links.push_back({index, call.callAddress, call.direct, call.target, confirmedIn});
        else
          inner.down.links.push_back({index, 0, false, 0, kNone});
        // Both ends of the link name the called function the inner frame lies in.
        items_[size_t(index)].up.links.push_back({j, viaCall, target != 0, target, confirmedIn});
      }
    }
    if (inner.certain) break;
  }
}
