#pragma once
// The crash dialog's decisions that do not need a window: which buttons exist, which one
// counts down, what a close request means, how far the countdown bar has run, and how a
// button image is blended onto the button face.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "crash/dialog/DialogButtons.h"

struct DialogRequest;

// A button exists when its caption is not empty; the show button also not when the
// report is visible from the start.
std::array<bool, kButtonCount> ExistingButtons(const DialogRequest& request);

// The button the countdown presses, chosen before any button exists.
std::optional<BoxButton> CountdownButton(const DialogRequest& request);

// What the close item, Alt+F4 or Escape does; nothing when no button fits.
std::optional<BoxButton> CloseRequestAction(const DialogRequest& request,
                                            std::optional<BoxButton> countdown);

// The continue button is disabled (with its "cantContinue" image) when the exception
// cannot continue and the user has restart or close to choose instead.
bool ContinueDisabled(const DialogRequest& request);

// Length in pixels of the countdown bar on a button of the given client width.
int64_t CountdownBarLength(int64_t elapsedMs, int buttonWidth, int seconds);

// One pixel of a 32-bit button image (0xAARRGGBB) on the face colour (0xRRGGBB):
// each channel becomes ((256 - c) * face + c * pixel) / 256 with c = alpha + 1.
uint32_t BlendOnFace(uint32_t pixel, uint32_t face);

// A button image: a 40-byte bitmap header, then 16 x 16 pixels of 32 bits with alpha.
inline constexpr size_t kButtonImageBytes = 1064;
// The pixels of such an image blended onto the face, top row first; nothing when the
// data is not exactly one image.
std::optional<std::array<uint32_t, 256>> BlendButtonImage(const std::string& data, uint32_t face);
