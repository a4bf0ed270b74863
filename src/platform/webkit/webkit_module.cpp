// The module's side: the entry points the program looks up after loading it.
#include "platform/webkit/webkit_module.h"

extern "C" {

tf::WebViewHost* tenfold_webkit_make_host(std::function<tf::WebViewAnchor()>* anchor) {
    return new tf::WebKitWebViewHost(anchor ? *anchor : nullptr);
}

void tenfold_webkit_pump_host(tf::WebViewHost* host) {
    static_cast<tf::WebKitWebViewHost*>(host)->Pump();
}
}
