/*
 * Returns the key string set at build time, without copying it.
 */
#include "save/BuildKey.h"

namespace save {

std::string_view BuildKeyString() {
    return QUILLORA_DES_KEY;
}

}  // namespace save
