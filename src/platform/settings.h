#pragma once
// Operator settings read from a JSON file in config/ (service addresses, the support address,
// switches): one flat object of strings, booleans and numbers, each kept as its text.
#include <map>
#include <string>

namespace tf {

class Settings {
  public:
    // Reads FILE; false with one line saying why in `problem` when it cannot be read (a
    // folder, a missing file) or is not a JSON object.
    bool Load(const std::string& file, std::string& problem);
    std::string Get(const std::string& key, const std::string& fallback = "") const;
    // A switch: JSON true or false (or the text "true" / "false"); FALLBACK when the key is
    // absent or holds anything else.
    bool GetBool(const std::string& key, bool fallback) const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace tf
