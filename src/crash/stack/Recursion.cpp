// "RemoveRecursiveStackAreas" / "RemoveRecursiveAreas": a block of frames that repeats the
// block just before it comes from recursion and is shown once.
#include <algorithm>

#include "crash/stack/StackTracer.h"

namespace {

// The position, in visible, of the repeated block ending at position last: the block
// [first, last] equals the block just before it. -1 when there is none.
int RepeatedBlockStart(const std::vector<TStackItem>& items, const std::vector<int>& visible, int last) {
  const uintptr_t value = items[size_t(visible[size_t(last)])].value;
  for (int earlier = last - 1; earlier >= 0; --earlier) {
    if (items[size_t(visible[size_t(earlier)])].value != value) continue;
    const int between = last - earlier - 1;
    if (earlier < between) return -1;
    for (int t = 1; t <= between; ++t)
      if (items[size_t(visible[size_t(earlier - t)])].value != items[size_t(visible[size_t(last - t)])].value)
        return -1;
    return earlier + 1;
  }
  return -1;
}

}  // namespace

void TStackTracer::RemoveRecursiveAreas(bool removeLinks) {
  for (bool removed = true; removed;) {
    removed = false;
    std::vector<int> visible;
    for (int i = 0; i < Count(); ++i)
      if (Visible(i)) visible.push_back(i);
    for (int last = int(visible.size()) - 1; last > 0; --last) {
      const int first = RepeatedBlockStart(items_, visible, last);
      if (first < 0) continue;
      for (int position = first; position <= last; ++position) {
        const int index = visible[size_t(position)];
        items_[size_t(index)].certain = false;
        if (removeLinks) Invalidate(index);
        items_[size_t(index)].hidden = true;
      }
      visible.erase(visible.begin() + first, visible.begin() + last + 1);
      last = first;
      removed = true;
    }
  }
}

void TStackTracer::Invalidate(int index) {
  TStackItem& item = items_[size_t(index)];
  item.hidden = true;
  item.up = {};
  item.down = {};
  auto pointsHere = [index](const TStackLink& link) { return link.other == index; };
  for (TStackItem& other : items_)
    for (TLinkList* list : {&other.up, &other.down}) {
      std::erase_if(list->links, pointsHere);
      list->best = kNone;
    }
}
