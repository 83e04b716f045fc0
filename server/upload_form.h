// The upload's body: multipart/form-data as the game writes it, read whole
// once it is in. Strict, since only the game has to be understood: no
// preamble, every part named, no name twice.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gallery {

// The boundary of a "multipart/form-data; boundary=..." Content-Type (quoted
// or not, 1 to 70 characters); nullopt for any other type.
std::optional<std::string> FormBoundary(std::string_view contentType);

// The fields by name, each part's content without the CR LF that belongs to
// the next delimiter. nullopt when the body is not such a form, a part has
// no name, a name comes twice or there are more than maxParts parts. What
// follows the closing delimiter is passed over.
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body,
                                                            std::string_view boundary,
                                                            std::size_t maxParts = 16);

}  // namespace gallery
