/*
 * Stores the block-mark switch as 1 or 0, flushing each change at once, and builds sprite names
 * from it.
 */
#include "data/block_symbols.h"

#include "platform/key_value_store.h"

namespace tf {

bool BlockSymbols::On(const KeyValueStore& store) {
    return store.GetInt(kKey).value_or(1) != 0;
}

void BlockSymbols::SetOn(KeyValueStore& store, bool on) {
    store.SetInt(kKey, on ? 1 : 0);
    store.Flush();
}

// Colour 3 gives "block_3" when on and "block_3_plain" when off.
std::string BlockSymbols::SpriteName(int col, bool on) {
    return "block_" + std::to_string(col) + (on ? "" : "_plain");
}

}  // namespace tf
