#pragma once
// The crash dialog's buttons by id: the id selects the caption, the image and the action.
#include <array>
#include <string_view>

enum class BoxButton { Mail, Save, Print, Show, Continue, Restart, Close };
inline constexpr int kButtonCount = 7;

inline constexpr std::array<BoxButton, 4> kLeftGroup{BoxButton::Mail, BoxButton::Save,
                                                     BoxButton::Print, BoxButton::Show};
inline constexpr std::array<BoxButton, 3> kRightGroup{BoxButton::Continue, BoxButton::Restart,
                                                      BoxButton::Close};

inline constexpr int Index(BoxButton id) { return static_cast<int>(id); }

// The image's name: "fxi" + this is the resource. The continue button of an exception
// that cannot continue shows "cantContinue" instead.
inline constexpr std::array<std::string_view, kButtonCount> kImageNames{
    "mail", "save", "print", "show", "continue", "restart", "close"};
inline constexpr std::string_view kCantContinueImage = "cantContinue";
