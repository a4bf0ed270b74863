#pragma once
// What the screens below the payment side ask of it. The coin shop and the deposit panel's
// contact mail live with the payments, above the map, the top bar and the home screen; those
// screens ask through here, and the shop and the panel say how to answer when they are made.
namespace tf {

struct ShopRequests {
    // Set by the coin shop and the deposit panel; nothing happens while they do not exist.
    static inline void (*openCoinShop)() = nullptr;
    static inline void (*sendServiceEmail)() = nullptr;

    static void OpenCoinShop() {
        if (openCoinShop) openCoinShop();
    }
    static void SendServiceEmail() {
        if (sendServiceEmail) sendServiceEmail();
    }
};

}  // namespace tf
