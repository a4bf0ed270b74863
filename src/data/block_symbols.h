#pragma once
// The player's choice whether blocks carry their colour's mark, so colour goals and matches
// read by shape too (on unless turned off), kept in the key-value store.
#include <string>

namespace tf {

class KeyValueStore;

struct BlockSymbols {
    // 1 (or absent): blocks carry their mark; 0: plain colour.
    static constexpr const char* kKey = "blockSymbols";
    static bool On(const KeyValueStore& store);
    static void SetOn(KeyValueStore& store, bool on);
    // The picture of colour COL's square under that choice.
    static std::string SpriteName(int col, bool on);
};

}  // namespace tf
