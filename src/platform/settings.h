#pragma once
// Operator settings read from a JSON file in config/ (service addresses, the support address,
// switches): one flat object of strings, booleans and numbers, each kept as its text.
#include <map>
#include <string>

namespace tf {

// What a known key may hold. Text: a JSON string. Switch: true or false, or the text "true" or
// "false". TextOrWhole: a string or a whole number (kept as its digits).
enum class SettingKind { Text, Switch, TextOrWhole };
using SettingKinds = std::map<std::string, SettingKind>;

class Settings {
  public:
    // Reads FILE; false with one line saying why in `problem` when it cannot be read (a
    // folder, a missing file), is not a JSON object, or gives a key of KINDS a value of
    // another kind (then nothing of the file is kept). Keys KINDS does not name are kept when
    // they are strings, booleans or numbers and ignored otherwise.
    bool Load(const std::string& file, std::string& problem, const SettingKinds& kinds = {});
    std::string Get(const std::string& key, const std::string& fallback = "") const;
    // A switch: JSON true or false (or the text "true" / "false"); FALLBACK when the key is
    // absent or holds anything else.
    bool GetBool(const std::string& key, bool fallback) const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace tf
