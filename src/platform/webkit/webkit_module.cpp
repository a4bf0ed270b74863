// The module's side: the entry points the program looks up after loading it.
#include "platform/webkit/webkit_module.h"

extern "C" {

tf::WebViewHost* tenfold_webkit_make_host(std::function<tf::WebViewAnchor()>* anchor) {
    return new tf::WebKitWebViewHost(anchor ? *anchor : nullptr);
}

bool tenfold_webkit_pump_host(tf::WebViewHost* host) {
    auto* pages = static_cast<tf::WebKitWebViewHost*>(host);
    pages->Pump();
    return pages->NeedsPumping();
}
}
