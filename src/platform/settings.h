#pragma once
// Operator settings read from a JSON file in config/ (service addresses, the support address):
// one flat object of strings, switches and numbers (the latter two kept as their JSON text).
#include <map>
#include <string>

namespace tf {

class Settings {
  public:
    // Reads FILE; false (and a logged error) when it cannot be read or is not a flat object.
    bool Load(const std::string& file);
    std::string Get(const std::string& key, const std::string& fallback = "") const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace tf
