// "RealizeOptimalLinkChains": between two certain frames, only the most plausible chain of
// linked items stays visible.
#include "crash/stack/StackTracer.h"

namespace {

// A score keeps its weights in the upper 32 bits, and the per-link bonuses add into the lower
// part.
constexpr TChainScore HighWord(int64_t high) { return TChainScore(high) << 32; }
constexpr TChainScore kReachedTarget = HighWord(1 << 30);
constexpr TChainScore kThroughFunction = HighWord(1 << 29);
constexpr TChainScore kStartScore = HighWord(1 << 28);

// Tells whether other lies strictly past source and up to target, in either direction. For source
// 3 and target 7 this holds for 4 to 7; for source 7 and target 3 it holds for 3 to 6.
bool Between(int other, int source, int target) {
  return source < target ? other > source && other <= target : other < source && other >= target;
}

}  // namespace

// Takes each pair of neighbouring certain items from the last pair to the first. It hides
// everything between them, then shows again the items along the best links of the winning
// direction.
void TStackTracer::RealizeOptimalLinkChains() {
  std::vector<int> certain;
  for (int i = 0; i < Count(); ++i)
    if (Visible(i) && items_[size_t(i)].certain) certain.push_back(i);
  for (int c = int(certain.size()) - 1; c >= 0; --c) {
    progress_.Move(certain.size() - size_t(c), certain.size());
    const int b = certain[size_t(c)];
    const int a = c > 0 ? certain[size_t(c - 1)] : kNone;  // kNone: the virtual start before item 0
    // Neighbouring certain items have nothing between them to choose.
    if (b - a < 2) continue;
    const int pair = c;
    const TChainScore forward = a == kNone ? 0 : ScoreChain(a, b, pair);
    // Once the forward chain reaches its target, the backward chain is not scored; a zero there
    // lets forward win.
    const TChainScore backward = forward & kReachedTarget ? 0 : ScoreChain(b, a, pair);
    for (int i = a + 1; i < b; ++i) items_[size_t(i)].hidden = true;
    // When the two scores are equal, the backward chain is used.
    const bool fromOuter = forward > backward;
    int at = fromOuter ? a : b;
    while (at != kNone) {
      const TLinkList& list = fromOuter ? items_[size_t(at)].up : items_[size_t(at)].down;
      if (list.best == kNone) break;
      at = list.links[size_t(list.best)].other;
      if (at == kNone || at == (fromOuter ? b : a)) break;
      items_[size_t(at)].hidden = false;
    }
  }
}

TChainScore TStackTracer::ScoreChain(int source, int target, int pair) {
  TStackItem& item = items_[size_t(source)];
  // The key ties a cached score to one pair and one direction. Pair 3 scored downward gives key 7,
  // so a second visit in the same pass returns at once.
  const int key = pair * 2 + (target < source ? 1 : 0);
  if (item.scoreKey == key) return item.score;
  TLinkList& list = target < source ? item.down : item.up;
  TChainScore best = kStartScore;
  list.best = kNone;
  for (size_t k = 0; k < list.links.size(); ++k) {
    const TStackLink& link = list.links[k];
    if (link.other == kNone || !Between(link.other, source, target)) continue;
    TChainScore score;
    if (link.other == target) {
      // 5 << 28 sets the kReachedTarget and kStartScore bits; 7 << 28 also sets kThroughFunction.
      score = HighWord(link.function == kNone ? 5 << 28 : 7 << 28);
    } else {
      score = ScoreChain(link.other, target, pair);
    }
    if (link.function == kNone) {
      score &= ~kThroughFunction;
      const TStackItem& other = items_[size_t(link.other)];
      int bonus = 1;
      // The bonus is 1 without a map, 256 when the source item's module has one, and 1024 when
      // both items have a known line.
      if (item.module != kNone && other.module != kNone && caches_.modules[item.module].HasMap()) {
        bonus = 256;
        const TModuleEntry& otherModule = caches_.modules[other.module];
        if (otherModule.HasMap() && LineAt(*caches_.modules[item.module].map, item.value - 1) > 0 &&
            LineAt(*otherModule.map, other.value - 1) > 0)
          bonus = 1024;
      }
      score += bonus;
    } else {
      TChainScore bonus = caches_.functions[link.function].approved ? 1 << 24 : 1 << 12;
      // While the chain keeps kThroughFunction, the bonus moves up 16 bits: an approved function's
      // 1 << 24 becomes 1 << 40.
      if (score & kThroughFunction) bonus <<= 16;
      score += bonus;
    }
    // The strict comparison keeps the first of several equally scored links.
    if (score > best) {
      best = score;
      list.best = int(k);
    }
  }
  item.score = best;
  item.scoreKey = key;
  return best;
}
