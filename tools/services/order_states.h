#pragma once
// Order states as the game reads them from both local services (3 is paid).

namespace tf::services {

constexpr int kStatusCreated = 0;
constexpr int kStatusPaying = 1;
constexpr int kStatusFailed = 2;
constexpr int kStatusPaid = 3;
constexpr int kStatusCancelled = 9;

}  // namespace tf::services
