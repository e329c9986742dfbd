// What every build's HTTP shares: headers of an answer, and addresses.
#include "sdk/http/http.h"

#include <string>
#include <string_view>

namespace sdk {

// A missing header and one with an empty value look the same to the caller.
std::string HttpResponse::Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

bool IsHttpUrl(std::string_view url) {
    std::string_view rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
    } else {
        return false;
    }
    return !rest.empty() && rest.front() != '/' && rest.front() != ':';
}

std::string LoggableUrl(std::string_view url) {
    size_t scheme = url.find("://");
    size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    std::string_view rest = url.substr(hostStart);
    // Cut first, so that an '@' in the query is not taken for the end of a password.
    rest = rest.substr(0, rest.find_first_of("?#"));
    size_t pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    return std::string(url.substr(0, hostStart)) + std::string(rest);
}

}  // namespace sdk
