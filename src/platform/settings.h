#pragma once
// Operator settings read from a JSON file in config/ (service addresses, the support address):
// one flat object of strings.
#include <map>
#include <string>

namespace tf {

class Settings {
  public:
    // Reads FILE; false with one line saying why in `problem` when it cannot be read (a
    // folder, a missing file) or is not a JSON object.
    bool Load(const std::string& file, std::string& problem);
    std::string Get(const std::string& key, const std::string& fallback = "") const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace tf
