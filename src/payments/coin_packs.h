#pragma once
// The coin packs sold for real money: every pack gives 100 coins per dollar.
#include <map>
#include <string>

namespace tf {

struct ProductData {
    int index = 0;
    double amount = 0;  // US dollars
    int coinCount = 0;
    std::string productId;
};

// The packs by index, 1 to 7.
inline const std::map<int, ProductData>& CoinPacks() {
    static const std::map<int, ProductData> packs = {
        {1, {1, 5.0, 500, "1"}},     {2, {2, 10.0, 1000, "2"}},   {3, {3, 20.0, 2000, "3"}},
        {4, {4, 50.0, 5000, "4"}},   {5, {5, 100.0, 10000, "5"}}, {6, {6, 200.0, 20000, "6"}},
        {7, {7, 500.0, 50000, "7"}},
    };
    return packs;
}

// The pack's picture: a pile of this many coins (one, two or three), bigger for bigger packs.
inline int CoinPileSize(const ProductData& pack) {
    return pack.index <= 2 ? 1 : pack.index <= 4 ? 2 : 3;
}
constexpr int kLargestCoinPile = 3;

// The pack of INDEX, or null when there is none.
inline const ProductData* FindCoinPack(int index) {
    auto it = CoinPacks().find(index);
    return it == CoinPacks().end() ? nullptr : &it->second;
}

}  // namespace tf
