#pragma once
// How the game signs what it sends to its game server, seen from the server: the canonical
// text of the parameters, the signature over it, and the sealed envelope that carries a signed
// JSON body encrypted. The checks and the seal live side by side so the server and the tests
// that play the game's part can never drift apart.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tf::services {

// Request parameters as (key, value text), in the order they arrived.
using ParamList = std::vector<std::pair<std::string, std::string>>;

// The value of the first parameter named KEY.
std::optional<std::string> FindParam(const ParamList& params, std::string_view key);

// The text the game signs: the parameters sorted by key (byte order; equal keys keep their
// order), "key=value" joined by "&"; a key "file" is left out unless it sorts first, and for a
// GET request every "&" in the value of a key containing "picture" is written "%26". A
// parameter named "signature" is the signature itself and never part of it.
std::string CanonicalText(ParamList params, bool isGet);

// The signature of PARAMS: lowercase SHA-1 of the canonical text followed by AUTHKEY.
std::string Signature(const ParamList& params, bool isGet, std::string_view authKey);

// The payment centre's signature of PARAMS: lowercase MD5 of, for every parameter sorted by
// key (byte order; equal keys keep their order), Base64 of the key, Base64 of the value and
// "&", followed by the app SECRET. "signature" itself is left out.
std::string PayCentreSignature(const ParamList& params, std::string_view secret);

// The signature of an envelope: over "encrypted=E&timestamp=T" followed by AUTHKEY.
std::string EnvelopeSignature(std::string_view encrypted, std::string_view timestamp,
                              std::string_view authKey);

// The signed JSON body inside an envelope, or why it could not be opened. The envelope is the
// JSON object {"encrypted", "timestamp", "signature"}: its signature must match, and
// "encrypted" is Base64 of zlib of the Base64 text of an AES-CBC cipher whose first block is
// the encrypted IV (dropped after decrypting).
struct OpenedEnvelope {
    std::optional<std::string> body;
    std::string why;  // for the reply message; never a key or a signed text
};
OpenedEnvelope OpenEnvelope(std::string_view envelopeJson, std::string_view encryptKey,
                            std::string_view authKey);

// The envelope the game sends for SIGNEDBODY, for the tests and tools that play the game's
// part: a fresh random IV each time.
std::string SealEnvelope(std::string_view signedBody, long long timestamp,
                         std::string_view encryptKey, std::string_view authKey);

// The signed JSON body the game sends for PARAMS: every value a JSON string, plus "signature".
std::string SignedJsonBody(const ParamList& params, std::string_view authKey);

}  // namespace tf::services
