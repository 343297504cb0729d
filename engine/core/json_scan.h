#pragma once
// Reading a JSON text without building its document: the text is checked as JSON::parse checks it, and
// each string in it, keys included, is shown with where it stands. For documents from outside that are
// to be judged or mended in place, where the document value would take many times the text's size.
#include <cstddef>
#include <functional>
#include <string_view>

namespace rirazovar {

// One string of a JSON text, as the reader meets it.
struct JSONString {
    // The byte offset of its opening quote, and its length through the closing quote.
    std::size_t offset;
    std::size_t length;
    // Its text decoded as JSON::parse decodes it (escapes read, ill-formed UTF-8 repaired); valid only
    // during the call.
    std::string_view text;
    // An object's key, else a value.
    bool key;
};

using JSONStringVisitor = std::function<void(const JSONString&)>;

// Reads the text as JSON::parse reads it and calls visit for each string, in the order of the text.
// Throws the JSONParseError that JSON::parse throws, with its offset and reason, for exactly the texts
// it refuses (visit may have been called for the strings before the fault). Holds no more than the
// string being read.
void scanJSON(std::string_view text, const JSONStringVisitor& visit);

}  // namespace rirazovar
