/*
 * Decides from a DialogRequest which buttons exist, which one the countdown presses and what
 * closing the window does. It also decides whether continue is disabled. The file also holds the
 * countdown bar arithmetic and the blending of button bitmaps onto the face colour.
 */
#include "crash/dialog/DialogRules.h"

#include "crash/dialog/DialogProtocol.h"

std::array<bool, kButtonCount> ExistingButtons(const DialogRequest& request) {
  std::array<bool, kButtonCount> exists{};
  for (int i = 0; i < kButtonCount; ++i) exists[i] = !request.captions[i].empty();
  // The show button is dropped when the report is already visible at the start.
  if (request.detailsAtStart) exists[Index(BoxButton::Show)] = false;
  return exists;
}

// Close wins over restart, and restart over continue. Continue counts down only when the exception
// can continue.
std::optional<BoxButton> CountdownButton(const DialogRequest& request) {
  auto has = [&](BoxButton id) { return !request.captions[Index(id)].empty(); };
  if (request.closeConditionMet && has(BoxButton::Close)) return BoxButton::Close;
  if (request.restartConditionMet && has(BoxButton::Restart)) return BoxButton::Restart;
  if (request.countdownOnContinue && has(BoxButton::Continue) && request.canContinue)
    return BoxButton::Continue;
  return std::nullopt;
}

// Closing the window does what the countdown would do. Without a countdown it takes continue (when
// possible), then close, then restart.
std::optional<BoxButton> CloseRequestAction(const DialogRequest& request,
                                            std::optional<BoxButton> countdown) {
  if (countdown) return countdown;
  auto has = [&](BoxButton id) { return !request.captions[Index(id)].empty(); };
  if (has(BoxButton::Continue) && request.canContinue) return BoxButton::Continue;
  if (has(BoxButton::Close)) return BoxButton::Close;
  if (has(BoxButton::Restart)) return BoxButton::Restart;
  return std::nullopt;
}

bool ContinueDisabled(const DialogRequest& request) {
  auto has = [&](BoxButton id) { return !request.captions[Index(id)].empty(); };
  return !request.canContinue && (has(BoxButton::Restart) || has(BoxButton::Close));
}

int64_t CountdownBarLength(int64_t elapsedMs, int buttonWidth, int seconds) {
  // Adding half the divisor rounds to nearest; seconds must be positive. Example: 30000 ms of 60 s
  // on 120 pixels gives (3600000 + 30000) / 60000 = 60.
  return (elapsedMs * buttonWidth + int64_t(seconds) * 500) / (int64_t(seconds) * 1000);
}

uint32_t BlendOnFace(uint32_t pixel, uint32_t face) {
  // Alpha 0 to 255 becomes weight 1 to 256, so alpha 255 gives the pixel exactly. Alpha 127 gives
  // c = 128, an even mix of pixel and face.
  const uint32_t c = (pixel >> 24) + 1;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t f = (face >> shift) & 0xff, p = (pixel >> shift) & 0xff;
    out |= (((256 - c) * f + c * p) / 256) << shift;
  }
  return out;
}

std::optional<std::array<uint32_t, 256>> BlendButtonImage(const std::string& data,
                                                          uint32_t face) {
  if (data.size() != kButtonImageBytes) return std::nullopt;
  auto u32 = [&](size_t at) {
    uint32_t value = 0;
    // The four bytes are assembled little-endian.
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(data[at + i]);
    return value;
  };
  // A positive height in the header means the rows are stored bottom row first.
  const bool bottomUp = int32_t(u32(8)) > 0;
  std::array<uint32_t, 256> pixels{};
  for (int row = 0; row < 16; ++row) {
    const int stored = bottomUp ? 15 - row : row;
    for (int col = 0; col < 16; ++col)
      pixels[row * 16 + col] = BlendOnFace(u32(40 + 4 * (stored * 16 + col)), face);
  }
  return pixels;
}
