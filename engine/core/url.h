#pragma once
// A web address as the engine keeps it: its text with the scheme and host read out once, for the
// checks made before a web view or a client is pointed at it.
#include <optional>
#include <string>
#include <string_view>

namespace rirazovar {

class Url {
public:
    // Absent for a text that is no absolute URL: no scheme, a scheme with characters outside
    // letters, digits, "+", "-" and ".", or any space or control character in the text.
    [[nodiscard]] static std::optional<Url> parse(std::string_view text);

    [[nodiscard]] const std::string& text() const { return text_; }
    // As written; compare it without regard to case.
    [[nodiscard]] const std::string& scheme() const { return scheme_; }
    // The host of the authority ("//user@host:port"), without user, port or IPv6 brackets; absent
    // when the address has no authority.
    [[nodiscard]] const std::optional<std::string>& host() const { return host_; }

    // An https address with a non-empty host; a plain http address never counts.
    [[nodiscard]] bool isPlainHTTPS() const;

    friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

private:
    Url() = default;

    std::string text_;
    std::string scheme_;
    std::optional<std::string> host_;
};

// The text with every byte but ASCII letters, digits and the `kept` marks written as "%" and two
// uppercase hexadecimal digits. The default keeps what RFC 3986 calls unreserved, so that no "&", "=",
// "+", "/" or "#" of a value can change what an address says.
[[nodiscard]] std::string percentEncoded(std::string_view text, std::string_view kept = "-._~");

}  // namespace rirazovar
