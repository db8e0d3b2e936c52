// The service dialogs' word on a firmware image they cannot send.
#pragma once

#include <string>

// `why` is the reason platform::OpenRegularFile or the image checks gave
// ("missing", "a folder", "a FIFO", "empty", "larger than the size field",
// or a system error text). A missing image keeps the unit's "%s 가 존재하지
// 않습니다."; every other reason gets a text that names it.
std::u16string ImageRefusalText(const std::u16string& path, const std::string& why);

// The reason for an image larger than the 32-bit size field of a download.
inline constexpr const char* kImageTooLarge = "larger than the size field";
