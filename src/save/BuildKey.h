#pragma once
// The key string of the save-file cipher, fixed when the game is built (QUILLORA_DES_KEY).
// Never write it to a log or an error message.
#include <string_view>

namespace save {

std::string_view BuildKeyString();

}  // namespace save
