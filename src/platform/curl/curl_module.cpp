// The module's side: the entry point the program looks up after loading it.
#include "platform/curl/curl_module.h"

extern "C" {

tf::HttpClient* tenfold_curl_make_client(const tf::HttpClientOptions* options) {
    return tf::MakeCurlHttpClient(options ? *options : tf::HttpClientOptions{}).release();
}
}
