/*
 * Finds the route for a request name by walking kEndpointTable from the top and taking the first
 * match, then answers which methods that route accepts. Nothing here keeps state.
 */
#include "http/endpoint_table.h"

#include "storage/player.h"

namespace rankd {
namespace {

namespace http = boost::beast::http;

// The suffix alone is refused, since an empty run of digits would otherwise pass the check below.
bool isPhotoName(std::string_view name) {
    if (!name.ends_with(kPhotoSuffix) || name.size() == kPhotoSuffix.size()) return false;
    const std::string_view digits = name.substr(0, name.size() - kPhotoSuffix.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Pattern paths are tested before the plain comparison, so a request for the literal "ID.jpg" or
// "*" never matches by equality.
bool matches(const EndpointRoute& route, std::string_view name, bool hasWeb) {
    if (route.path == kPhotoPath) return isPhotoName(name);
    if (route.path == kWebPath) return hasWeb;
    return route.path == name;
}

}  // namespace

// The pointer is into the constant table, so callers may keep it.
const EndpointRoute* routeFor(std::string_view name, bool hasWeb) {
    for (const EndpointRoute& route : kEndpointTable) {
        if (matches(route, name, hasWeb)) return &route;
    }
    return nullptr;
}

bool takes(const MethodSet& methods, http::verb method) {
    return (methods.get && method == http::verb::get) || (methods.head && method == http::verb::head) ||
           (methods.post && method == http::verb::post);
}

std::string allowHeader(const MethodSet& methods) {
    std::string allow;
    const auto add = [&allow](bool taken, std::string_view name) {
        if (!taken) return;
        if (!allow.empty()) allow += ", ";
        allow += name;
    };
    add(methods.get, "GET");
    add(methods.head, "HEAD");
    add(methods.post, "POST");
    return allow;
}

}  // namespace rankd
