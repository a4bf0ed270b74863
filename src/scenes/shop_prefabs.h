#pragma once
// The coin shop and the payment panels: persistent objects made once in the loading scene.
#include "platform/engine.h"

namespace tf {

// The coin shop popup, the deposit panel and the payment page panel, each on its own canvas
// above the scenes' popups and below the waiting indicators.
void MakeShopObjects(Engine& engine);

}  // namespace tf
